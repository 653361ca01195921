// Setup commands of the emulated register: the decimal point, the service-centre password, the
// summary and settings resets, the exchange parameters of each interface, the authorization
// key and the SD card's files, loaded block by block.

#include "kestrel/FileLimits.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuFiscalStore.h"
#include "kestrel/emulator/EmuSetup.h"
#include "kestrel/emulator/EmuStatus.h"
#include "kestrel/emulator/EmuTlv.h"

namespace kestrel::emu {

namespace {

constexpr int kModeClosed = 4;
constexpr int kMaxSCPassword = 99999999; // eight digits
constexpr int kSdBlockSize = 128;
constexpr int kAuthKeySize = 16;
const QString kSCPassword = QStringLiteral("service.scPassword");
const QString kAuthKey = QStringLiteral("auth.key");

int mode(Device &dev) { return status::ecrMode(dev, status::load(dev)); }

// Amounts are shown with two decimals or none; only a closed shift may change it.
int setPointPosition(Call &c)
{
    const bool two = c.get<bool>(Prop::PointPosition);
    c.put8(two ? 1 : 0);
    c.note("PointPosition", two);
    if (mode(c.dev) != kModeClosed)
        return rc::Unsupported;
    c.dev.setPointPosition(two);
    return rc::Ok;
}

// The old password must match; the new one has at most eight digits. The factory value is the
// register's setting "service.scPassword" (0 when not set).
int setSCPassword(Call &c)
{
    const int oldPassword = c.getInt(Prop::SCPassword);
    const int newPassword = c.getInt(Prop::NewSCPassword);
    c.putSecret(littleEndian(quint32(oldPassword), 4));
    c.putSecret(littleEndian(quint32(newPassword), 4));
    if (c.dev.value(kSCPassword, 0).toLongLong() != oldPassword)
        return rc::WrongPassword;
    if (newPassword < 0 || newPassword > kMaxSCPassword)
        return rc::BadParams;
    c.dev.setValue(kSCPassword, newPassword);
    return rc::Ok;
}

bool fiscalized(Device &dev)
{
    return fiscal::FiscalStore(dev).state().registrationCount > 0;
}

// The summary reset of a register not yet registered, with the shift closed. The register
// keeps no money registers beyond the FN's; it prints the reset.
int resetSummary(Call &c)
{
    if (mode(c.dev) != kModeClosed || fiscalized(c.dev))
        return rc::Unsupported;
    c.dev.print(QStringLiteral("ОБЩЕЕ ГАШЕНИЕ"), 1);
    c.dev.feed(3);
    c.dev.cut();
    return rc::Ok;
}

// Every device table back to its factory values; the shift must be closed.
int resetSettings(Call &c)
{
    if (mode(c.dev) != kModeClosed)
        return rc::Unsupported;
    c.dev.resetTables();
    c.dev.print(QStringLiteral("ТЕХНОЛОГИЧЕСКОЕ ОБНУЛЕНИЕ"), 1);
    c.dev.feed(3);
    c.dev.cut();
    return rc::Ok;
}

// Only registers without an FN (the older fiscal-memory ones) have an EEPROM to initialise.
int initEEPROM(Call &c)
{
    if (c.dev.profile().params.value(71, true).toBool())
        return rc::Unsupported;
    if (mode(c.dev) != kModeClosed)
        return rc::Unsupported;
    c.dev.resetTables();
    return rc::Ok;
}

// Exchange parameters per interface: 0 RS-232, 1 Bluetooth, 2 USB, 3 WiFi, 128 TCP socket.
bool knownInterface(int code) { return (code >= 0 && code <= 3) || code == 128; }

QString exchangeKey(int port, const char *name)
{
    return QStringLiteral("exchange.%1.%2").arg(port).arg(QLatin1String(name));
}

int decodeTcpPort(int code) { return ((code & 0xF0) << 8) | 0x30 | (code & 0x0F); }
int encodeTcpPort(int port) { return ((port >> 8) & 0xF0) | (port & 0x0F); }

constexpr int kFactoryBaud = 6;      // 115200
constexpr int kFactoryTimeout = 100; // ms
constexpr int kFactoryPort = 7778;

int getExchangeParam(Call &c)
{
    const int port = c.getInt(Prop::PortNumber);
    c.put8(quint8(port));
    c.note("PortNumber", port);
    if (!knownInterface(port))
        return rc::BadParams;
    const int baud = c.dev.value(exchangeKey(port, "baud"), kFactoryBaud).toInt();
    const int timeout = c.dev.value(exchangeKey(port, "timeout"), kFactoryTimeout).toInt();
    const int tcp = c.dev.value(exchangeKey(port, "tcp"), encodeTcpPort(kFactoryPort)).toInt();
    c.set<int>(Prop::BaudRate, baud);
    c.set<int>(Prop::Timeout, timeout);
    c.set<int>(Prop::TCPPort, decodeTcpPort(tcp));
    c.reply8(quint8(baud));
    c.reply16(quint16(timeout));
    c.reply8(quint8(tcp));
    return rc::Ok;
}

int setExchangeParam(Call &c)
{
    const int port = c.getInt(Prop::PortNumber);
    const int baud = c.getInt(Prop::BaudRate);
    const int timeout = c.getInt(Prop::Timeout);
    // The register keeps the port as its one-byte code.
    const int tcp = encodeTcpPort(c.getInt(Prop::TCPPort));
    c.put8(quint8(port));
    c.put8(quint8(baud));
    c.put16(quint16(timeout));
    c.put8(quint8(tcp));
    c.note("PortNumber", port);
    if (!knownInterface(port) || baud < 0 || baud > 9 || timeout < 0 || timeout > 0xFFFF)
        return rc::BadParams;
    c.dev.setValue(exchangeKey(port, "baud"), baud);
    c.dev.setValue(exchangeKey(port, "timeout"), timeout);
    c.dev.setValue(exchangeKey(port, "tcp"), tcp);
    return rc::Ok;
}

// An open receipt is what the wait is for; the emulated register answers at once.
int waitForCheckClose(Call &c)
{
    return c.dev.openDocument() ? rc::Timeout : rc::Ok;
}

// The key is 16 bytes given as hex text (blanks allowed); anything else is refused.
std::optional<QByteArray> authKey(Call &c)
{
    QString text = c.getText(Prop::AuthKey);
    text.remove(QLatin1Char(' '));
    const QByteArray latin = text.toLatin1();
    if (text.size() != kAuthKeySize * 2)
        return std::nullopt;
    for (const char ch : latin)
        if (!std::isxdigit(static_cast<unsigned char>(ch)))
            return std::nullopt;
    return QByteArray::fromHex(latin);
}

bool hasAuthKey(Device &dev) { return !dev.value(kAuthKey).toByteArray().isEmpty(); }

int storeAuthKey(Call &c, bool replace)
{
    const std::optional<QByteArray> key = authKey(c);
    // The key never reaches the status panel, not even a malformed one.
    c.putSecret(key ? *key : QByteArray(kAuthKeySize, '\0'));
    if (!key)
        return rc::BadParams;
    if (!replace && hasAuthKey(c.dev))
        return rc::Unsupported;
    c.dev.setValue(kAuthKey, *key);
    return rc::Ok;
}

int writeAuthKey(Call &c) { return storeAuthKey(c, false); }
int rewriteAuthKey(Call &c) { return storeAuthKey(c, true); }

int resetAuthKey(Call &c)
{
    c.dev.removeValue(kAuthKey);
    return rc::Ok;
}

// SD card: one file per type (0 boot loader, 1 firmware). Block 0 starts the file, each next
// block carries the next number, an empty block finalises it. The card holds 32 MiB: each of
// its two files may be as large as the largest firmware image and no larger, so a stray upload
// cannot grow the state file without bound.
QString sdKey(int type, const char *name) { return QStringLiteral("sd.%1.%2").arg(type).arg(QLatin1String(name)); }

int loadBlockOnSDCard(Call &c)
{
    const int type = c.getInt(Prop::FileType);
    const int block = c.getInt(Prop::BlockNumber);
    const QByteArray data = c.get<QByteArray>(Prop::BlockData);
    c.put8(quint8(type));
    c.put16(quint16(block));
    c.putBytes(data);
    c.note("FileType", type);
    c.note("BlockNumber", block);
    if ((type != 0 && type != 1) || block < 0 || data.size() > kSdBlockSize)
        return rc::BadParams;
    const int next = c.dev.value(sdKey(type, "next"), 0).toInt();
    if (data.isEmpty()) {
        if (next == 0 || c.dev.value(sdKey(type, "final"), false).toBool())
            return rc::BadParams;
        c.dev.setValue(sdKey(type, "final"), true);
        return rc::Ok;
    }
    qint64 size = c.dev.value(sdKey(type, "size"), 0).toLongLong();
    if (block == 0) {
        c.dev.sql("DELETE FROM sd_blocks WHERE file_type = ?1").bind(1, type).exec();
        c.dev.setValue(sdKey(type, "final"), false);
        size = 0;
    } else if (block != next || c.dev.value(sdKey(type, "final"), false).toBool()) {
        return rc::BadParams;
    }
    if (size + data.size() > MaxFirmwareFileSize) {
        c.detail = QStringLiteral("на SD-карте нет места: файл больше %1 МБ").arg(MaxFirmwareFileSize / (1024 * 1024));
        return rc::BadParams;
    }
    c.dev.sql("INSERT INTO sd_blocks (file_type, block, data) VALUES (?1, ?2, ?3)")
        .bind(1, type).bind(2, block).bind(3, data).exec();
    c.dev.setValue(sdKey(type, "next"), block + 1);
    c.dev.setValue(sdKey(type, "size"), size + data.size());
    return rc::Ok;
}

} // namespace

void formatSdCard(Device &dev)
{
    dev.sql("DELETE FROM sd_blocks").exec();
    for (int type : {0, 1}) {
        dev.removeValue(sdKey(type, "next"));
        dev.removeValue(sdKey(type, "final"));
        dev.removeValue(sdKey(type, "size"));
    }
}

void registerSetupOps(Engine &e)
{
    e.schema(QStringLiteral("setup"), {
        [](Device &d) {
            execSql(d.db(), "CREATE TABLE IF NOT EXISTS sd_blocks (file_type INTEGER NOT NULL, block INTEGER NOT NULL,"
                            " data BLOB NOT NULL, PRIMARY KEY (file_type, block))");
        }, // 1
    });
    e.onReset([](Device &dev) { dev.sql("DELETE FROM sd_blocks").exec(); });

    e.add(Op::SetPointPosition, setPointPosition);
    e.add(Op::SetSCPassword, setSCPassword, {.needsPassword = false});
    e.add(Op::ResetSummary, resetSummary);
    e.add(Op::ResetSettings, resetSettings);
    e.add(Op::InitEEPROM, initEEPROM);
    e.add(Op::GetExchangeParam, getExchangeParam);
    e.add(Op::SetExchangeParam, setExchangeParam);
    e.add(Op::WaitForCheckClose, waitForCheckClose, {.needsPassword = false});
    e.add(Op::WriteAuthKey, writeAuthKey);
    e.add(Op::RewriteAuthKey, rewriteAuthKey);
    e.add(Op::ResetAuthKey, resetAuthKey);
    e.add(Op::LoadBlockOnSDCard, loadBlockOnSDCard);
}

} // namespace kestrel::emu

// The boot loader's version, the link the register reports, the firmware update and program
// memory, the DFU mode, and the service settings of table 10 that take the service password.

#include "kestrel/emulator/EmuFirmware.h"

#include "common/Checksums.h"
#include "common/UserFile.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuStatus.h"
#include "kestrel/ResultCodes.h"

#include <QtEndian>

namespace kestrel::emu {

namespace {

const QString kDfuKey = QStringLiteral("dfu.mode");
const QString kServicePasswordKey = QStringLiteral("service.password");
constexpr int kTcpConnection = 6;
constexpr int kMethodDfu = 0;
constexpr int kMethodXmodem = 1;
// These are compared with what portNumberOf returns. Its other results, 2 and 3, suit neither
// update method, so start refuses an update over those links.
constexpr int kPortSerial = 0;
constexpr int kPortUsb = 1;

// The first source with an answer wins: a stored number of 0 or more, the main board, the driver's
// TCP connection, then USB or serial by profile. A stored 1 is therefore reported even over TCP.
int portNumberOf(const TKestrel &drv, Device &dev)
{
    const int stored = status::load(dev).portNumber;
    if (stored >= 0)
        return stored;
    const ModelProfile &p = dev.profile();
    if (p.mainBoard)
        return 3;
    if (drv.get<int>(Prop::ConnectionType) == kTcpConnection)
        return 2;
    return p.usbLink ? kPortUsb : kPortSerial;
}

// Service settings of table 10 (tape width, FN timeout, sensor sensitivity, FN workaround,
// logging): written only with the service password, which writes nothing else.
bool serviceField(int table, int field)
{
    return table == 10 && (field == 7 || field == 10 || field == 11 || field == 14 || field == 15);
}

int readLoaderVersion(Call &c)
{
    c.set<QString>(Prop::LoaderVersion, c.dev.profile().loaderVersion);
    c.replyBytes(c.dev.profile().loaderVersion.toLatin1());
    return rc::Ok;
}

} // namespace

int linkPortNumber(Call &c) { return portNumberOf(c.drv, c.dev); }

int servicePassword(Device &dev) { return dev.value(kServicePasswordKey, DefaultServicePassword).toInt(); }

bool isServicePassword(Device &dev, int password) { return password == servicePassword(dev); }

bool inDfuMode(Device &dev) { return dev.value(kDfuKey, false).toBool(); }

void setDfuMode(Device &dev, bool on)
{
    // Off removes the key instead of storing false; inDfuMode reads a missing key as false.
    if (on)
        dev.setValue(kDfuKey, true);
    else
        dev.removeValue(kDfuKey);
}

namespace firmware {

namespace {

constexpr char Mark[] = "KFWR";
constexpr int FormatVersion = 1;

// Lets a parser give its reason and return in one statement. The error pointer may be null, as
// installedVersion passes it.
std::optional<FirmwareFile> refuse(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

// The model and version of a header, the image left empty.
std::optional<FirmwareFile> parseHeader(const QByteArray &data, QString *error)
{
    // The size check guards the fixed offsets below, which are read straight from the buffer
    // without another bounds check.
    if (data.size() < HeaderSize || !data.startsWith(Mark))
        return refuse(error, QStringLiteral("нет заголовка прошивки ККТ"));
    const auto *h = reinterpret_cast<const uchar *>(data.constData());
    if (h[4] != FormatVersion)
        return refuse(error, QStringLiteral("неизвестная версия формата %1").arg(h[4]));
    FirmwareFile fw;
    fw.model = qFromLittleEndian<quint16>(h + 5);
    const QByteArray version = data.mid(7, VersionSize);
    // The length up to the first zero byte, or 8 without one. For "C.5" it is 3: bytes 0 to 2 must
    // lie in 0x21..0x7E, so a space is refused, and bytes 3 to 7 must be zero. An empty version is
    // refused as well.
    const qsizetype used = version.indexOf('\0') < 0 ? VersionSize : version.indexOf('\0');
    bool printable = used > 0;
    for (qsizetype i = 0; i < VersionSize; ++i)
        printable = printable && (i < used ? version[i] > 0x20 && version[i] < 0x7F : version[i] == '\0');
    if (!printable)
        return refuse(error, QStringLiteral("неверная версия прошивки в заголовке"));
    fw.version = QString::fromLatin1(version.left(used));
    return fw;
}

} // namespace

std::optional<FirmwareFile> parseFile(const QByteArray &data, QString *error)
{
    std::optional<FirmwareFile> fw = parseHeader(data, error);
    if (!fw)
        return std::nullopt;
    // parseHeader has made sure of 23 bytes, so the reads at offsets 15 and 19 stay inside the
    // data.
    const auto *h = reinterpret_cast<const uchar *>(data.constData());
    const quint32 length = qFromLittleEndian<quint32>(h + 15);
    if (length == 0)
        return refuse(error, QStringLiteral("образ прошивки пуст"));
    // Equality refuses both a truncated file and trailing bytes: a file of 1023 bytes must state a
    // length of 1000.
    if (qint64(length) != data.size() - HeaderSize)
        return refuse(error, QStringLiteral("длина образа %1 байт не совпадает с заголовком (%2)")
                                 .arg(data.size() - HeaderSize).arg(length));
    fw->image = data.mid(HeaderSize);
    if (Crc32(fw->image) != qFromLittleEndian<quint32>(h + 19))
        return refuse(error, QStringLiteral("контрольная сумма образа не совпадает"));
    return fw;
}

// Fields go out in the order the parsers read them: 4 + 1 + 2 + 8 + 4 + 4 = 23 bytes, then the
// image. The version is cut or zero-padded to 8 bytes so that the later offsets hold.
QByteArray writeFile(const FirmwareFile &firmware)
{
    QByteArray out(Mark, 4);
    out.append(char(FormatVersion));
    uchar word[4];
    qToLittleEndian<quint16>(quint16(firmware.model), word);
    out.append(reinterpret_cast<const char *>(word), 2);
    out.append(firmware.version.toLatin1().left(VersionSize).leftJustified(VersionSize, '\0'));
    qToLittleEndian<quint32>(quint32(firmware.image.size()), word);
    out.append(reinterpret_cast<const char *>(word), 4);
    qToLittleEndian<quint32>(Crc32(firmware.image), word);
    out.append(reinterpret_cast<const char *>(word), 4);
    out.append(firmware.image);
    return out;
}

int readFile(const QString &path, QByteArray &data, QString &error)
{
    UserFileRead read = ReadUserFile(path, MaxImageSize, UserFileEmpty::Refused);
    error = read.message();
    data = std::move(read.data);
    return rc::ofUserFile(read.fault);
}

QString checkFile(const QString &path, const QByteArray &data, int model)
{
    QString why;
    const std::optional<FirmwareFile> fw = parseFile(data, &why);
    // An empty reason is the verdict "accepted" here, so each refusal in the parsers has to supply
    // text; one without it would let the file through.
    if (fw && fw->model != model)
        why = QStringLiteral("прошивка для модели %1, а модель ККТ - %2").arg(fw->model).arg(model);
    if (why.isEmpty())
        return QString();
    return QStringLiteral("Файл \"%1\" не является прошивкой этой ККТ: %2").arg(path, why);
}

QByteArray programMemory(Device &dev)
{
    auto st = dev.sql("SELECT image FROM firmware_image WHERE id = 1");
    return st.next() ? st.blob(0) : QByteArray();
}

void storeProgramMemory(Device &dev, const QByteArray &image)
{
    // The fixed id keeps a single row, so a new image replaces the previous one.
    dev.sql("INSERT OR REPLACE INTO firmware_image (id, image) VALUES (1, ?1)").bind(1, image).exec();
}

QString installedVersion(Device &dev)
{
    // The header alone: the status is asked often, the image was checked when it was written.
    Stmt q = dev.sql("SELECT substr(image, 1, ?1) FROM firmware_image WHERE id = 1");
    // Binds the length for substr, which counts bytes in a blob. A missing row, a header that does
    // not parse or another model's code all lead to the profile's version below.
    q.bind(1, HeaderSize);
    const auto header = q.next() ? parseHeader(q.blob(0), nullptr) : std::nullopt;
    return header && header->model == dev.profile().uModel ? header->version : dev.profile().softVersion;
}

// Checks run in the order file, contents, method, link, and the first failure decides the code.
// Each failure goes through fail, so message() can report it later. Nothing is written to the
// device here; refresh does that when the time is up.
int Update::start(TKestrel &drv, const std::shared_ptr<Device> &dev, QString &detail)
{
    m_dev = dev;
    m_image.clear();
    m_percent = 0;
    const int method = drv.get<int>(Prop::UpdateFirmwareMethod);
    const QString path = drv.get<QString>(Prop::FileName);
    QByteArray image;
    int port = 0;
    int model = 0;
    bool dfu = false;
    {
        // Held only while the link, model and DFU state are read. The file is read after it is
        // released, so a slow disk does not hold up other users of the device.
        QMutexLocker lock(&dev->mutex());
        port = portNumberOf(drv, *dev);
        model = dev->profile().uModel;
        dfu = inDfuMode(*dev);
    }
    if (const int code = readFile(path, image, detail); code != rc::Ok) {
        fail(detail);
        return code;
    }
    // Another file, or another model's firmware, never reaches program memory.
    detail = checkFile(path, image, model);
    if (!detail.isEmpty()) {
        fail(detail);
        return rc::BadData;
    }
    // DFU runs over USB, XMODEM over RS-232; a register in DFU mode takes DFU only.
    const bool suits = (method == kMethodDfu && port == kPortUsb) || (method == kMethodXmodem && port == kPortSerial && !dfu);
    // An unknown method also leaves suits false, so it is tested first to get BadParams instead of
    // the link error.
    if (method != kMethodDfu && method != kMethodXmodem) {
        detail = QStringLiteral("неизвестный метод обновления %1").arg(method);
        fail(detail);
        return rc::BadParams;
    }
    if (!suits) {
        detail = method == kMethodDfu ? QStringLiteral("обновление по DFU требует подключения по USB")
                                      : QStringLiteral("обновление по XMODEM требует подключения по RS-232");
        fail(detail);
        return rc::NotAvailable;
    }
    {
        QMutexLocker lock(&dev->mutex());
        m_started = dev->now();
    }
    m_image = image;
    // A second or so for every 32 KiB, and the restart.
    m_seconds = 20 + image.size() / 32768;
    // Set once the image, start time and duration are in place, because refresh acts on all three
    // as soon as it sees this state.
    m_state = Running;
    m_reason.clear();
    return rc::Ok;
}

void Update::cancel()
{
    // Only a running update can be cancelled; a finished or failed one keeps its result. The image
    // has not been stored yet at this point, so dropping it leaves program memory as it was.
    if (m_state != Running)
        return;
    m_state = Cancelled;
    m_image.clear();
}

// There is no timer: progress is worked out when this is called, and the image is stored by the
// first call after the duration has passed.
void Update::refresh()
{
    if (m_state != Running || !m_dev)
        return;
    QMutexLocker lock(&m_dev->mutex());
    // A register clock set back counts as no time elapsed, which keeps the percentage from going
    // negative.
    const qint64 elapsed = qMax<qint64>(0, m_started.secsTo(m_dev->now()));
    if (elapsed < m_seconds) {
        // Multiplied before dividing, as integer division would otherwise give 0. A 327680-byte
        // file takes 20 + 10 = 30 seconds, so 12 seconds in it shows 1200 / 30 = 40. The duration
        // is at least 20, so the divisor is not zero.
        m_percent = int(elapsed * 100 / m_seconds);
        return;
    }
    // The image and the end of DFU mode share one transaction, and Done is set only after the
    // commit. An exception on the way ends in Failed, with its text kept for message().
    try {
        Transaction tr = m_dev->transaction();
        storeProgramMemory(*m_dev, m_image);
        setDfuMode(*m_dev, false); // the register restarts on its new firmware
        tr.commit();
        m_state = Done;
    } catch (const std::exception &e) {
        m_state = Failed;
        m_reason = QString::fromUtf8(e.what());
    }
    // Released after success and failure alike; a failed update needs a new start, which reads the
    // file again.
    m_image.clear();
}

QString Update::message() const
{
    switch (m_state) {
    case Running: return QStringLiteral("Идет обновление прошивки: %1%").arg(m_percent);
    case Done: return QStringLiteral("Прошивка обновлена");
    case Failed: return QStringLiteral("Ошибка обновления прошивки: ") + m_reason;
    case Cancelled: return QStringLiteral("Обновление прошивки прервано");
    default: return QStringLiteral("Обновление прошивки не запускалось");
    }
}

void Update::fail(const QString &reason)
{
    m_state = Failed;
    m_reason = reason;
    m_image.clear();
}

} // namespace firmware

void registerFirmwareOps(Engine &e)
{
    e.schema(QStringLiteral("firmware"), {
        [](Device &d) { execSql(d.db(), "CREATE TABLE IF NOT EXISTS firmware_image (id INTEGER PRIMARY KEY, image BLOB NOT NULL)"); },
    });
    // With the row gone, installedVersion falls back to the profile's version.
    e.onReset([](Device &d) { execSql(d.db(), "DELETE FROM firmware_image"); });
    e.add(Op::ReadLoaderVersion, readLoaderVersion);

    // Lets the service password past the general password check; without this the wrapper below
    // would not get to judge it.
    e.acceptServicePassword(Op::WriteTable);
    // Wrapping needs an existing handler, so the module that answers WriteTable has to be
    // registered before this one.
    e.wrap(Op::WriteTable, [](Handler inner) -> Handler {
        return [inner](Call &c) {
            const int password = c.getInt(Prop::Password);
            // An operator's password takes precedence: a number that is also in the password table
            // counts as the operator's.
            const bool service = isServicePassword(c.dev, password) && !operatorFor(c.dev, password);
            // Refuses a mismatch in either direction. An operator writing table 10 field 7 is
            // refused and so is the service password on field 8, while the opposite pairs go on to
            // the inner handler.
            if (service != serviceField(c.getInt(Prop::TableNumber), c.getInt(Prop::FieldNumber)))
                return rc::WrongPassword;
            return inner(c);
        };
    });

    // The print-layout settings take the values of both layouts: the QR code and compact
    // print fields of table 17 hold a layout number.
    e.adjustProfiles([](ModelProfile &p) {
        // Profiles without table 17 are left alone. Fields are stored from index 0, so field 18 is
        // at index 17, and the size check skips a field the table does not have.
        auto it = p.tables.find(17);
        if (it == p.tables.end())
            return;
        for (const int n : {18, 56})
            if (n <= it->fields.size())
                it->fields[n - 1].max = 6;
        // Older firmware has no compact print setting: table 17 ends before it.
        if (p.id == QLatin1String("oldfirmware"))
            it->fields = it->fields.mid(0, 55);
    });
}

} // namespace kestrel::emu

// Raw command exchange: the caller sends whole command frames of the register's own protocol,
// a command byte followed by its data. The answer is the command byte, the error byte and the
// answer data; a command the register does not know answers 55, and one whose data is missing
// or short answers a format error without acting on anything.

#include "common/BinUtils.h"
#include "kestrel/DriverCore.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuFirmware.h"
#include "kestrel/emulator/EmuSetup.h"
#include "kestrel/emulator/EmuStatus.h"
#include "kestrel/ResultCodes.h"

#include <QtEndian>
#include <array>

namespace kestrel::emu {

namespace {

// Data of a command after its command byte, and the answer data it gives on success.
struct Frame
{
    Call &call;
    QByteArray data;
    QByteArray answer;
    int operatorNumber = 0;
};

struct RawCommand
{
    quint8 code;
    int dataSize;  // the shortest data the command accepts
    bool password; // the data starts with an operator password (4 bytes, little-endian)
    int (*run)(Frame &f);
};

QByteArray serviceKey(Device &dev)
{
    return dev.value(QStringLiteral("exchange.key"), DefaultServiceKey).toByteArray();
}

// 10h: operator, ECR flags (2 bytes), mode, advanced mode.
int shortStatus(Frame &f)
{
    const status::DeviceStatus s = status::load(f.call.dev);
    const quint16 flags = quint16(status::ecrFlags(f.call.dev, s));
    f.answer.append(char(f.operatorNumber));
    f.answer.append(char(flags & 0xFF));
    f.answer.append(char(flags >> 8));
    f.answer.append(char(status::ecrMode(f.call.dev, s)));
    f.answer.append(char(s.advancedMode));
    return rc::Ok;
}

// 13h: a beep; the answer is the operator.
int beep(Frame &f)
{
    f.answer.append(char(f.operatorNumber));
    return rc::Ok;
}

// FCh: model code and name.
int deviceType(Frame &f)
{
    const ModelProfile &p = f.call.dev.profile();
    f.answer.append(char(p.uModel));
    f.answer.append(p.name.toUtf8());
    return rc::Ok;
}

// FEh: the service family, a sub-command byte and four argument bytes. Its pages read the
// answers as they always were: the key update answers its result byte alone, the board's
// version comes after the two command bytes.
int service(Frame &f)
{
    Call &c = f.call;
    const quint8 sub = quint8(f.data[0]);
    const QByteArray args = f.data.mid(1);
    switch (sub) {
    case 0xE1: // update the marking-code check keys
    case 0xE2: // date of the last fiscal document
        c.redacted.append({2, int(qMin<qsizetype>(4, args.size()))});
        if (args != serviceKey(c.dev))
            return rc::BadParams;
        if (sub == 0xE1)
            c.answer = QByteArray(1, char(c.dev.value(QStringLiteral("okp.result"), 0).toInt()));
        return rc::Ok;
    case 0x04: // format the SD card
        if (args != QByteArray(4, '\0'))
            return rc::BadParams;
        formatSdCard(c.dev);
        return rc::Ok;
    case 0xED: // firmware update mode: no link until the register is switched off and on
        if (args != QByteArray(4, '\0'))
            return rc::BadParams;
        setDfuMode(c.dev, true);
        return rc::Ok;
    case 0x0E: // 100 Mbit Ethernet
        if (!c.dev.profile().fastEthernet)
            return rc::Unsupported;
        if (args.size() != 4 || args[0] != 1 || quint8(args[1]) > 1)
            return rc::BadParams;
        c.dev.setValue(QStringLiteral("ethernet.100mbit"), args[1] == 1);
        return rc::Ok;
    case 0xEB: // firmware version of the upgrade board
        if (!c.dev.profile().upgradeBoard)
            return rc::Unsupported;
        if (args != QByteArray(4, '\0'))
            return rc::BadParams;
        c.answer = QByteArray::fromHex("FEEB") + QByteArray(" 2.05 ");
        return rc::Ok;
    default:
        return rc::Unsupported;
    }
}

constexpr std::array<RawCommand, 4> kCommands = {{
    {0x10, 4, true, shortStatus},
    {0x13, 4, true, beep},
    {0xFC, 0, false, deviceType},
    {0xFE, 1, false, service},
}};

const RawCommand *findCommand(quint8 code)
{
    for (const RawCommand &cmd : kCommands)
        if (cmd.code == code)
            return &cmd;
    return nullptr;
}

// The error byte of the command; the answer data, if any, in f.answer or in the call's answer.
int runCommand(Frame &f, const RawCommand *cmd)
{
    if (!cmd)
        return rc::Unsupported;
    // The password never reaches the status panel, even a short one.
    if (cmd->password)
        f.call.redacted.append({1, 4});
    if (f.data.size() < cmd->dataSize)
        return rc::BadParams;
    if (cmd->password) {
        const auto oper = operatorFor(f.call.dev, int(qFromLittleEndian<quint32>(f.data.constData())));
        if (!oper)
            return rc::WrongPassword;
        f.operatorNumber = *oper;
        f.call.set<int>(Prop::OperatorNumber, *oper);
    }
    return cmd->run(f);
}

int exchangeBytes(Call &c)
{
    c.rawFrames = true;
    const QString text = c.getText(Prop::TransferBytes);
    const bool hex = c.getInt(Prop::BinaryConversion) == 1;
    QByteArray cmd;
    const bool parsed = hex ? TryHexToStr(text, cmd) : (cmd = text.toLatin1(), true); // one character a byte
    // The answer replaces the command: none until the register gives one.
    c.set<QString>(Prop::TransferBytes, QString());
    if (!parsed || cmd.isEmpty())
        return rc::BadData;
    c.request = cmd;
    const quint8 code = quint8(cmd[0]);
    // The call log names the command, never a password byte.
    const RawCommand *known = findCommand(code);
    c.note("Command", bytesToHexText(cmd.left(known && known->password ? 1 : 2)));

    Frame f{c, cmd.mid(1), {}};
    const int error = runCommand(f, known);
    if (error != rc::Ok || c.answer.isEmpty()) {
        c.answer = QByteArray(1, char(code));
        c.answer.append(char(error));
        if (error == rc::Ok)
            c.answer.append(f.answer);
    }
    c.set<QString>(Prop::TransferBytes, hex ? bytesToHexText(c.answer) : QString::fromLatin1(c.answer));
    return error;
}

} // namespace

void registerExchangeOps(Engine &e)
{
    // Raw frames carry their own password, if any.
    e.add(Op::ExchangeBytes, exchangeBytes, {.needsPassword = false});
}

} // namespace kestrel::emu

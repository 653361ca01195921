// Raw command exchange: the caller sends whole command frames as bytes.

#include "kestrel/DriverCore.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuEngine.h"

namespace kestrel::emu {

namespace {

std::optional<QByteArray> parseHex(const QString &text)
{
    QByteArray out;
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &p : parts) {
        if (p.size() % 2 != 0)
            return std::nullopt;
        for (int i = 0; i < p.size(); i += 2) {
            bool ok = false;
            const int b = p.mid(i, 2).toInt(&ok, 16);
            if (!ok)
                return std::nullopt;
            out.append(char(b));
        }
    }
    return out;
}

QByteArray serviceKey(Device &dev)
{
    return dev.value(QStringLiteral("exchange.key"), DefaultServiceKey).toByteArray();
}

int answerCommand(Call &c, const QByteArray &cmd, QByteArray &answer)
{
    const quint8 first = quint8(cmd[0]);
    if (first == 0x10 && cmd.size() == 1) { // short status
        answer = QByteArray::fromHex("1000") + QByteArray(1, char(c.dev.pointPosition() ? 2 : 0));
        return rc::Ok;
    }
    if (first == 0xFC && cmd.size() == 1) { // device type
        const ModelProfile &p = c.dev.profile();
        answer = QByteArray::fromHex("FC00") + QByteArray(1, char(p.uModel)) + p.name.toUtf8();
        return rc::Ok;
    }
    if (first != 0xFE || cmd.size() < 2)
        return rc::Unsupported;
    const quint8 sub = quint8(cmd[1]);
    const QByteArray args = cmd.mid(2);
    switch (sub) {
    case 0xE1: // update the marking-code check keys
    case 0xE2: // date of the last fiscal document
        c.redacted.append({2, int(qMin<qsizetype>(4, args.size()))});
        if (args != serviceKey(c.dev))
            return rc::BadParams;
        if (sub == 0xE1)
            answer = QByteArray(1, char(c.dev.value(QStringLiteral("okp.result"), 0).toInt()));
        return rc::Ok;
    case 0x04: // format the SD card
    case 0xED: // firmware update mode
        return args == QByteArray(4, '\0') ? rc::Ok : rc::BadParams;
    case 0x0E: // 100 Mbit Ethernet
        if (args.size() != 4 || args[0] != 1 || quint8(args[1]) > 1)
            return rc::BadParams;
        c.dev.setValue(QStringLiteral("ethernet.100mbit"), args[1] == 1);
        return rc::Ok;
    case 0xEB: // firmware version of the upgrade board
        if (args != QByteArray(4, '\0'))
            return rc::BadParams;
        answer = QByteArray::fromHex("FEEB") + QByteArray(" 2.05 ");
        return rc::Ok;
    default:
        return rc::Unsupported;
    }
}

int exchangeBytes(Call &c)
{
    c.rawFrames = true;
    const QString text = c.getText(Prop::TransferBytes);
    const int conversion = c.getInt(Prop::BinaryConversion);
    std::optional<QByteArray> cmd;
    if (conversion == 1)
        cmd = parseHex(text);
    else
        cmd = text.toLatin1(); // one character a byte
    if (!cmd || cmd->isEmpty())
        return rc::BadData;
    c.request = *cmd;
    c.note("Command", QString::fromLatin1(cmd->left(2).toHex(' ').toUpper()));
    QByteArray answer;
    const int code = answerCommand(c, *cmd, answer);
    c.answer = answer;
    c.set<QString>(Prop::TransferBytes, conversion == 1 ? bytesToHexText(answer) : QString::fromLatin1(answer));
    return code;
}

} // namespace

void registerExchangeOps(Engine &e)
{
    // Raw frames carry their own password, if any.
    e.add(Op::ExchangeBytes, exchangeBytes, {.needsPassword = false});
}

} // namespace kestrel::emu

#pragma once
// The emulated registers of this process and the test side of them: where they answer,
// injected results, latency, the call log, and direct access to their state. Not part of
// the driver's interface; programs use only the defaults.

#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuDevice.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace kestrel::emu {

// The register every default driver setting reaches: COM1 at 115200 and 127.0.0.1:7778.
inline const QString MainDevice = QStringLiteral("main");
constexpr int MainComNumber = 1;
constexpr int MainBaudRate = 6;
constexpr int MainTcpPort = 7778;
// The four bytes the register expects after its FE E1 / FE E2 service commands (a device
// setting, "exchange.key" in the register's key-value area).
inline const QByteArray DefaultServiceKey = QByteArray::fromHex("4B455354");
// The one-digit password of the register's service settings ("service.password").
constexpr int DefaultServicePassword = 0;

struct CallRecord
{
    QString device;
    QString op;
    QString detail; // "Table=18 Row=1 Field=3"
    int code = 0;
};

class Control
{
public:
    // Where the registers keep their databases (default: the user's data folder +
    // "/Orvella/Kestrel", or $KESTREL_EMULATOR_DIR). Changing it closes every register;
    // driver objects reopen at their next operation.
    static void setDataFolder(const QString &path);
    static QString dataFolder();

    // Registers and their addresses. A register exists once added; "main" always exists.
    static void addDevice(const QString &id, const QString &profile = QString());
    static void bindSerial(const QString &id, int comNumber, int baudRate);
    static void bindTcp(const QString &id, const QString &host, int port);
    static void unbindTcp(const QString &id, const QString &host, int port);
    static void unbindAll(const QString &id);
    // An absent register answers nowhere (no link) until made present again.
    static void setPresent(const QString &id, bool present);
    // Switches the register off and on: it leaves DFU mode.
    static void powerCycle(const QString &id = MainDevice);
    static QStringList devices();
    // The register answering at this address, if any (used by the driver).
    static std::shared_ptr<Device> serialDevice(int comNumber, int baudRate);
    static std::shared_ptr<Device> tcpDevice(const QString &host, int port);
    // COM numbers at which a present register is bound (at any rate), ascending.
    static QList<int> serialPorts();
    static std::shared_ptr<Device> device(const QString &id = MainDevice);
    // Counts changes of the registry so links opened before a change reconnect.
    static quint64 generation();

    // Runs fn on a register with its lock held, in one transaction committed when fn returns
    // (state setters of later modules; a Transaction inside becomes a savepoint).
    static void withDevice(const QString &id, const std::function<void(Device &)> &fn);

    // State.
    static void setProfile(const QString &profile, const QString &id = MainDevice);
    static void setModelParam(int number, const QVariant &value, const QString &id = MainDevice);
    static void setClockOffset(qint64 seconds, const QString &id = MainDevice);
    static void setTableValue(int table, int row, int field, const QVariant &v, const QString &id = MainDevice);
    static QVariant tableValue(int table, int row, int field, const QString &id = MainDevice);
    static QList<PaperLine> paper(const QString &id = MainDevice);
    static QStringList printedLines(const QString &id = MainDevice); // text lines only
    static void clearPaper(const QString &id = MainDevice);
    // Factory state of one register (or of all, with the injections, latency and log). The
    // operator's reset keeps a copy of every file that holds anything (Device::factoryReset).
    static void reset(const QString &id = MainDevice, Device::KeepCopy keep = Device::KeepCopy::IfFailing);
    static void resetAll();

    // The next count calls of op (on any register) answer code without running.
    static void injectResult(kestrel::Op op, int code, int count = 1);
    static void clearInjections();
    static std::optional<int> takeInjected(kestrel::Op op);

    // Every operation waits this long before reaching the register.
    static void setLatency(int ms);
    static int latency();

    // The log of operations that reached a register.
    static QList<CallRecord> calls();
    static QList<CallRecord> calls(kestrel::Op op);
    static void clearCalls();
    static void record(const CallRecord &r);
};

} // namespace kestrel::emu

#pragma once
// The driver's inner working behind TKestrel: its stored settings, the link to the
// emulated register, and the one place where every operation's result is recorded.

#include "kestrel/TKestrel.h"

#include <QStringList>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace kestrel {

namespace emu { class Device; }
namespace emu::firmware { class Update; }
namespace receiptdb { struct Record; class CatchUp; }

// The driver's own version; Morwen refuses drivers older than 4.13.0.594.
constexpr int DriverVersionMajor = 4;
constexpr int DriverVersionMinor = 15;
constexpr int DriverVersionRelease = 0;
constexpr int DriverVersionBuild = 702;

class DriverCore
{
public:
    explicit DriverCore(TKestrel &owner);
    ~DriverCore();

    // Runs one operation with the owner's lock held; sets ResultCode, ResultCodeDescription,
    // ECRInput, ECROutput and OperatorNumber. callLock, when given, is the call's own hold of
    // that lock, which a driver dialog lets go while it is up.
    int execute(Op op, std::optional<TKestrel::SequenceLock> *callLock = nullptr);
    void propertyWritten(Prop p);
    // Before a property is read: the firmware update's state follows the register's clock.
    void propertyRead(Prop p);

private:
    int connect();
    int probeLink();
    int ensureLink();
    int findDevice();
    void dropLink();
    int runDeviceOp(Op op, QByteArray &request, QByteArray &answer);
    int runDialog(Op op, std::optional<TKestrel::SequenceLock> *callLock);
    void finish(int code, const QByteArray &request, const QByteArray &answer);
    // What the operator must learn once: said in this operation's result and handed to the
    // program's notice box (DriverDialogs.h) as the operation ends. Empty text adds nothing.
    void addNotice(const QString &text);
    // What the registers of this process have to tell about their state files (emu::takeStateNotices).
    void takeStateNotices();
    // The register's state file failed an operation (emu::Device::operationFailed); its lock held.
    void storeFailed(emu::Device &dev, const std::exception &error);
    void init(Prop p, const QVariant &v);
    void noteMachinePort();
    // The receipt database: its operations and the documents a register operation closed.
    // Rebuilt: the query is asked again of a file built anew after it met a damaged one.
    int runReceiptDbOp(Op op, QByteArray &request, QByteArray &answer, bool rebuilt = false);
    // A query met Error in the file at Path: a damaged one of the linked register's FN in the
    // driver's folder is kept aside and built anew (true); any other is only told.
    bool keepDamagedDbAside(const QString &path, const std::exception &error);
    int receiptDbPath(QString &path);
    void putRecord(const receiptdb::Record &r);
    // How a catch-up's failure is told: in the result's description (documents were just
    // closed; a file moved aside is being built anew) or in the log alone.
    enum class CatchUpFailure { Logged, NotRecorded, NotBuilt };
    // Dev: the register whose archive builds a file moved aside anew (NotBuilt: the catch-up
    // was that build). True when it built the file anew from the whole archive.
    bool finishCatchUp(receiptdb::CatchUp &catchUp, const std::shared_ptr<emu::Device> &dev, CatchUpFailure failure);
    // The receipt database reconciled with the register's whole FN archive (a link opened, a
    // query to answer, a file moved aside: NotBuilt).
    void catchUpReceiptDb(const std::shared_ptr<emu::Device> &dev, CatchUpFailure failure = CatchUpFailure::Logged);
    int startUpdate();
    void publishUpdate();

    TKestrel &m_drv;
    std::shared_ptr<emu::Device> m_dev;
    quint64 m_generation = 0;
    bool m_freshLink = false;
    bool m_rawAnswered = false; // the register's handler answered the raw exchange itself
    quint64 m_writeCounter = 0;
    std::array<quint64, PropCount> m_stamps{};
    QString m_detail; // added to the result's description of the current operation
    QString m_notice; // see addNotice
    QStringList m_noticeRecords; // kept beside the state files until m_notice is shown
    bool m_catchUpDue = false; // a link opened: the receipt database catches up at its first call
    int m_running = 0; // register operations running: their outputs do not act on the link
    std::unique_ptr<emu::firmware::Update> m_update; // the firmware update this object runs
    bool m_mirroring = false; // writing the other view of the barcode bytes
    // The shift a DBQueryDocumentsInSession chose: its file, and the last document handed out.
    struct DbCursor
    {
        bool active = false;
        QString path;
        int session = 0;
        int lastNumber = 0;
    } m_dbCursor;
};

// Hex text of bytes as the driver shows them: "01 AB".
QString bytesToHexText(const QByteArray &bytes);
// The two bytes that name an operation in its request and answer frames (high byte first).
QByteArray commandCode(Op op);

} // namespace kestrel

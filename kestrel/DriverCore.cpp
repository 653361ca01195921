#include "kestrel/DriverCore.h"

#include "common/BinUtils.h"
#include "kestrel/DriverDialogs.h"
#include "kestrel/DriverSettings.h"
#include "kestrel/emulator/EmuClosedDocs.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuFirmware.h"
#include "kestrel/emulator/EmuPorts.h"
#include "kestrel/emulator/EmuPrintServer.h"
#include "kestrel/emulator/EmuStateFile.h"
#include "kestrel/LogicalDevices.h"
#include "kestrel/ReceiptDb.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/SerialPortNames.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QThread>

#include <utility>

namespace kestrel {

namespace {

Q_LOGGING_CATEGORY(lcDriver, "kestrel.driver")

bool isReceiptDbOp(Op op)
{
    switch (op) {
    case Op::DBFindDocument: case Op::DBPrintDocument: case Op::DBQueryDocumentsInSession:
    case Op::DBGetNextDocument: case Op::DBPrintNextDocument:
        return true;
    default:
        return false;
    }
}

// The register's FN archive as the receipt database reads it; the register's lock held.
class FnArchive final : public receiptdb::Archive
{
public:
    explicit FnArchive(emu::Device &dev) : m_dev(dev) {}

    std::optional<std::pair<int, int>> range(int from, int to) override
    {
        const auto r = emu::archiveRange(m_dev, quint32(qMax(from, 0)), quint32(to));
        return r ? std::make_optional(std::make_pair(int(r->first), int(r->second))) : std::nullopt;
    }

    void walk(int from, int to, const std::function<bool(const receiptdb::Record &)> &visit) override
    {
        emu::walkArchive(m_dev, quint32(from), quint32(to), [&visit](const emu::ClosedDocument &c) {
            receiptdb::Record r;
            r.number = int(c.document.number);
            r.session = c.document.sessionNumber;
            r.docType = receiptdb::docTypeOf(c.document.type, c.document.operationType);
            r.when = c.document.when.toQDateTime();
            r.total = c.document.sum;
            r.fiscalSign = QString::number(c.document.fiscalSign);
            r.text = c.textKept ? c.text : receiptdb::restoredText();
            return visit(r);
        });
    }

private:
    emu::Device &m_dev;
};

bool isLinkSetting(Prop p)
{
    switch (p) {
    case Prop::ConnectionType: case Prop::ComNumber: case Prop::BaudRate: case Prop::IPAddress:
    case Prop::TCPPort: case Prop::ComputerName: case Prop::UseIPAddress:
        return true;
    default:
        return false;
    }
}

} // namespace

QString bytesToHexText(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

QByteArray commandCode(Op op)
{
    const int slot = opInfo(op).slot;
    QByteArray code;
    code.append(char((slot >> 8) & 0xFF));
    code.append(char(slot & 0xFF));
    return code;
}

DriverCore::DriverCore(TKestrel &owner) : m_drv(owner)
{
    // The owner is still being built: write the stored values directly, without notifications.
    const DriverSettings s = loadSettings();
    init(Prop::ConnectionType, s.connectionType);
    init(Prop::ComNumber, s.comNumber);
    init(Prop::BaudRate, s.baudRate);
    init(Prop::IPAddress, s.ipAddress);
    init(Prop::ComputerName, s.computerName);
    init(Prop::TCPPort, s.tcpPort);
    init(Prop::Timeout, s.timeout);
    init(Prop::Password, s.password);
    init(Prop::SysAdminPassword, s.sysAdminPassword);
    init(Prop::TolvarCashRegisterCode, s.tolvarCashRegisterCode);
    init(Prop::PointPosition, true);
    // No tax-inspector password accepted yet (no password is negative).
    init(Prop::EnteredTaxPassword, -1);
    init(Prop::UseIPAddress, true);
    init(Prop::DriverMajorVersion, DriverVersionMajor);
    init(Prop::DriverMinorVersion, DriverVersionMinor);
    init(Prop::DriverRelease, DriverVersionRelease);
    init(Prop::DriverBuild, DriverVersionBuild);
    init(Prop::DriverVersion, QStringLiteral("%1.%2.%3.%4").arg(DriverVersionMajor).arg(DriverVersionMinor)
                                  .arg(DriverVersionRelease).arg(DriverVersionBuild));
    // The emulated register announces itself on the network when asked to.
    emu::startAnnouncements();
}

DriverCore::~DriverCore() { emu::releasePorts(&m_drv); }

void DriverCore::init(Prop p, const QVariant &v) { m_drv.m_values[int(p)] = v; }

void DriverCore::propertyWritten(Prop p)
{
    m_stamps[int(p)] = ++m_writeCounter;
    // BarCode and BarcodeHex are two views of one byte buffer (one character a byte).
    if ((p == Prop::BarCode || p == Prop::BarcodeHex) && !m_mirroring) {
        m_mirroring = true;
        if (p == Prop::BarCode)
            m_drv.set<QString>(Prop::BarcodeHex, StrToHex(m_drv.get<QString>(Prop::BarCode).toLatin1()));
        else
            m_drv.set<QString>(Prop::BarCode, QString::fromLatin1(HexToStr(m_drv.get<QString>(Prop::BarcodeHex))));
        m_mirroring = false;
    }
    // The register's outputs (the exchange parameters) leave the link alone.
    if (m_running > 0)
        return;
    // New connection settings take effect at the next operation.
    if (isLinkSetting(p) && m_dev)
        dropLink();
    // Writing Connected connects or disconnects; the result shows as the operation's.
    if (p == Prop::Connected)
        execute(m_drv.get<bool>(Prop::Connected) ? Op::Connect : Op::Disconnect);
}

// The emulated registers on serial ports, each port at every rate from the fastest down.
int DriverCore::findDevice()
{
    for (const int com : emu::Control::serialPorts())
        for (int baud = 9; baud >= 0; --baud)
            if (emu::Control::serialDevice(com, baud)) {
                m_drv.set<int>(Prop::ComNumber, com);
                m_drv.set<int>(Prop::BaudRate, baud);
                return connect();
            }
    dropLink();
    return rc::NoLink;
}

void DriverCore::dropLink()
{
    m_dev.reset();
    m_drv.m_values[int(Prop::Connected)] = false;
}

int DriverCore::connect()
{
    dropLink();
    const int type = m_drv.get<int>(Prop::ConnectionType);
    std::shared_ptr<emu::Device> dev;
    m_generation = emu::Control::generation();
    if (type == 6) {
        // By address, or by host name when UseIPAddress is off.
        const Prop host = m_drv.get<bool>(Prop::UseIPAddress) ? Prop::IPAddress : Prop::ComputerName;
        dev = emu::Control::tcpDevice(m_drv.get<QString>(host), m_drv.get<int>(Prop::TCPPort));
    }
    else
        dev = emu::Control::serialDevice(m_drv.get<int>(Prop::ComNumber), m_drv.get<int>(Prop::BaudRate));
    if (!dev) {
        noteMachinePort();
        return rc::NoLink;
    }
    m_dev = std::move(dev);
    m_freshLink = true;
    m_catchUpDue = true;
    m_drv.m_values[int(Prop::Connected)] = true;
    return rc::Ok;
}

// The driver speaks only to emulated registers. A serial link to any other port names the
// device it stands for, so the user sees which port was tried.
void DriverCore::noteMachinePort()
{
    if (m_drv.get<int>(Prop::ConnectionType) == 6)
        return;
    const int com = m_drv.get<int>(Prop::ComNumber);
    if (emu::Control::serialPorts().contains(com))
        return; // an emulated port at another rate: the plain answer
    const QString path = devicePathOfComNumber(com);
    if (path.isEmpty())
        m_detail = QStringLiteral("порт COM%1 не найден").arg(com);
    else if (!QFileInfo::exists(path))
        m_detail = QStringLiteral("порт %1 не найден").arg(path);
    else
        m_detail = QStringLiteral("порт %1: связь с физической ККТ не поддерживается").arg(path);
}

int DriverCore::execute(Op op, std::optional<TKestrel::SequenceLock> *callLock)
{
    m_detail.clear();
    QByteArray request, answer;
    int code = rc::Ok;
    m_rawAnswered = false;
    // While the firmware goes to the register, the register takes nothing else.
    if (m_update)
        m_update->refresh();
    if (m_update && m_update->running() && op != Op::CancelFirmwareUpdate) {
        publishUpdate();
        finish(rc::Busy, request, answer);
        return rc::Busy;
    }
    switch (op) {
    case Op::UpdateFirmware:
        code = startUpdate();
        break;
    case Op::CancelFirmwareUpdate:
        if (m_update)
            m_update->cancel();
        publishUpdate();
        break;
    case Op::ShowProperties:
    case Op::ShowTablesDlg:
        code = runDialog(op, callLock);
        break;
    case Op::Disconnect:
        dropLink();
        emu::releasePorts(&m_drv);
        break;
    // The port itself, not the register behind it: it opens at any rate.
    case Op::LockPort:
    case Op::UnlockPort:
        code = emu::portOperation(m_drv, op);
        if (code == rc::NoLink)
            noteMachinePort();
        break;
    case Op::Connect:
        code = connect();
        if (code == rc::Ok)
            code = runDeviceOp(op, request, answer);
        if (code == rc::Ok)
            code = probeLink();
        break;
    // The interface was bound on the way here (TKestrel::execute); nothing reaches the register.
    case Op::GetControlInterface:
        break;
    case Op::ServerConnect:
    case Op::ServerDisconnect:
    case Op::AdminUnlockPort:
    case Op::AdminUnlockPorts:
        code = emu::printServerOperation(m_drv, op);
        break;
    case Op::FindDevice:
        code = findDevice();
        break;
    // The driver's own settings, the payment service's link among them.
    case Op::SaveParams:
        m_detail = saveSettings(m_drv);
        if (!m_detail.isEmpty())
            code = rc::FileError;
        break;
    // The driver's own: the last result becomes success.
    case Op::ClearResult:
        break;
    // The emulated register answers at once: a link now, or none within any timeout.
    case Op::WaitConnection:
        code = connect() == rc::Ok ? rc::Ok : rc::Timeout;
        break;
    default:
        if (isLogicalDeviceOp(op))
            code = runLogicalDeviceOp(m_drv, op, &m_detail);
        else if (isReceiptDbOp(op))
            code = runReceiptDbOp(op, request, answer);
        else
            code = runDeviceOp(op, request, answer);
        break;
    }
    // The restarted register is reached again at the next call.
    if (op == Op::RebootKKT && code == rc::Ok)
        dropLink();
    // The raw exchange's answer replaces its command. One the register never gave (no link, an
    // injected result) leaves none, so the command never passes for an answer.
    if (op == Op::ExchangeBytes && !m_rawAnswered)
        m_drv.set<QString>(Prop::TransferBytes, QString());
    // A serial number left from another call must not pass for the one just read.
    if (op == Op::ReadSerialNumber && code != rc::Ok)
        m_drv.set<QString>(Prop::SerialNumber, QString());
    finish(code, request, answer);
    return code;
}

// A link just opened is checked as the settings ask: the short or the full status query
// (StatusCommand 1 or otherwise) and, with CheckFMConnection, the FN's status as well. A link
// that fails the check is dropped.
int DriverCore::probeLink()
{
    QByteArray request, answer;
    const Op status = m_drv.get<int>(Prop::StatusCommand) == 1 ? Op::GetShortECRStatus : Op::GetECRStatus;
    int code = runDeviceOp(status, request, answer);
    if (code == rc::Ok && m_drv.get<bool>(Prop::CheckFMConnection))
        code = runDeviceOp(Op::FNGetStatus, request, answer);
    if (code != rc::Ok)
        dropLink();
    return code;
}

int DriverCore::startUpdate()
{
    if (!m_update)
        m_update = std::make_unique<emu::firmware::Update>();
    int code = ensureLink();
    // Why a start failed shows in the update's state message and in the result.
    QString reason;
    if (code == rc::Ok) {
        code = m_update->start(m_drv, m_dev, reason);
        if (code != rc::Ok)
            m_detail = reason;
    } else {
        m_update->fail(rc::text(code));
    }
    publishUpdate();
    if (m_dev)
        emu::Control::record({m_dev->id(), QString::fromLatin1(opInfo(Op::UpdateFirmware).name),
                              QStringLiteral("Method=%1").arg(m_drv.get<int>(Prop::UpdateFirmwareMethod)), code});
    return code;
}

void DriverCore::publishUpdate()
{
    m_drv.m_values[int(Prop::UpdateFirmwareStatus)] = m_update ? m_update->state() : int(emu::firmware::Idle);
    m_drv.m_values[int(Prop::UpdateFirmwareStatusMessage)] =
        m_update ? m_update->message() : emu::firmware::Update().message();
}

void DriverCore::propertyRead(Prop p)
{
    if ((p != Prop::UpdateFirmwareStatus && p != Prop::UpdateFirmwareStatusMessage) || !m_update)
        return;
    m_update->refresh();
    publishUpdate();
}

int DriverCore::runDialog(Op op, std::optional<TKestrel::SequenceLock> *callLock)
{
    const DialogHook hook = op == Op::ShowProperties ? propertiesDialog() : tablesDialog();
    if (!hook)
        return rc::NotAvailable;
    // A modal dialog waits for the operator: neither a page request's lock nor this call's own
    // is held meanwhile, so workers go on. Each step of the dialog (reading the settings,
    // applying them at OK) takes the lock for itself.
    const TDriverLockPause pause;
    if (callLock)
        callLock->reset();
    int code = rc::NotAvailable;
    try {
        code = hook(m_drv);
    } catch (const std::exception &e) {
        qCWarning(lcDriver) << "driver dialog failed:" << e.what();
    }
    if (callLock)
        callLock->emplace(m_drv);
    // What the workers' calls left meanwhile is theirs, not the dialog's.
    m_detail.clear();
    return code;
}

int DriverCore::ensureLink()
{
    if (!m_dev || m_generation != emu::Control::generation())
        return connect();
    return rc::Ok;
}

int DriverCore::runDeviceOp(Op op, QByteArray &request, QByteArray &answer)
{
    if (const int code = ensureLink(); code != rc::Ok)
        return code;
    // Latency is spent before the register is locked, so other objects keep working.
    if (const int ms = emu::Control::latency(); ms > 0)
        QThread::msleep(ulong(ms));

    const std::shared_ptr<emu::Device> dev = m_dev;
    const emu::Engine &eng = emu::engine();
    ++m_running;
    const auto running = qScopeGuard([this] { --m_running; });
    emu::Call call{m_drv, *dev, op};
    call.stamps = &m_stamps;
    int code = rc::Ok;
    std::optional<receiptdb::CatchUp> catchUp; // the documents this operation closed
    {
        QMutexLocker lock(&dev->mutex());
        try {
            dev->followMovedFile();
            if (m_freshLink) {
                // The driver learns the model when it opens the link, as a real one does. Only
                // pure outputs: an input such as PointPosition belongs to the caller.
                m_drv.set<int>(Prop::UModel, dev->profile().uModel);
                m_drv.set<QString>(Prop::UDescription, dev->profile().name);
                m_freshLink = false;
            }
            if (emu::inDfuMode(*dev)) {
                // Only a power cycle brings the register back.
                code = rc::NoLink;
                call.log << QStringLiteral("dfu");
            } else if (const auto injected = emu::Control::takeInjected(op)) {
                code = *injected;
                call.log << QStringLiteral("injected");
            } else if (op == Op::Connect) {
                code = rc::Ok;
            } else if (!eng.has(op)) {
                code = rc::Unsupported;
            } else {
                emu::Transaction tr = dev->transaction();
                const emu::ClosedMark mark = emu::closedMark(*dev);
                if (eng.options(op).needsPassword) {
                    const auto oper = emu::operatorFor(*dev, m_drv.get<int>(Prop::Password));
                    if (oper)
                        m_drv.set<int>(Prop::OperatorNumber, *oper);
                    else if (!eng.options(op).servicePassword ||
                             !emu::isServicePassword(*dev, m_drv.get<int>(Prop::Password)))
                        code = rc::WrongPassword;
                }
                if (code == rc::Ok)
                    code = eng.handler(op)(call);
                // A failed command leaves the register as it was, unless its failure is itself a
                // change of state.
                if (code == rc::Ok || call.keepState) {
                    // The walk reads in this transaction; the database is written after it.
                    if (receiptdb::enabled() && emu::keepClosedTexts(*dev, mark)) {
                        catchUp.emplace(emu::fnSerial(*dev));
                        FnArchive archive(*dev);
                        catchUp->newest(archive);
                    }
                    tr.commit();
                }
            }
        } catch (const std::exception &e) {
            qCWarning(lcDriver) << "emulated register" << dev->id() << "failed:" << e.what();
            code = rc::StorageFailure;
            // Nothing of a failed operation reaches the receipt database; a file it moved aside
            // is built anew at the next call.
            if (catchUp && catchUp->rebuildDue()) {
                addNotice(catchUp->noticeText());
                m_catchUpDue = true;
            }
            catchUp.reset();
            // The user must see which file failed and why, not only the log.
            m_detail = emu::storeFailureText(dev->databasePath(), e);
            call.request.clear();
            call.answer.clear();
            call.rawFrames = false;
            storeFailed(*dev, e);
        }
        takeStateNotices();
    }
    if (m_detail.isEmpty())
        m_detail = call.detail;
    emu::Control::record({dev->id(), QString::fromLatin1(opInfo(op).name), call.log.join(QLatin1Char(' ')), code});
    // The receipt database follows the FN: after documents were closed, and with the whole
    // archive once a link opens (a crash may have left documents out of it), also when the
    // first operation closed documents; a rebuild has walked the whole archive already.
    const bool reconcileDue = m_catchUpDue && code != rc::StorageFailure;
    const bool rebuilt = catchUp && finishCatchUp(*catchUp, dev, CatchUpFailure::NotRecorded);
    if (reconcileDue && !rebuilt)
        catchUpReceiptDb(dev);

    for (const auto &[offset, length] : std::as_const(call.redacted))
        for (int i = offset; i < offset + length && i < call.request.size(); ++i)
            call.request[i] = '\0';
    if (call.rawFrames) {
        m_rawAnswered = true;
        request = call.request;
        answer = code >= 0 ? call.answer : QByteArray();
        return code;
    }
    // Our own frame: command code (the operation's slot), data; the answer repeats the
    // command code, then the error byte and the answer data.
    // Built byte by byte: QByteArray{char, char} would be the (size, fill) constructor.
    const QByteArray cmd = commandCode(op);
    request = cmd + call.request;
    if (code >= 0) {
        answer = cmd;
        answer.append(char(code & 0xFF));
        if (code == rc::Ok)
            answer.append(call.answer);
    }
    return code;
}

// The register has closed its documents whatever happens here: a database that cannot be
// written is told in the result's description and the log, never as a failed receipt someone
// might close again. A file moved aside on the way is built anew from the archive at once.
bool DriverCore::finishCatchUp(receiptdb::CatchUp &catchUp, const std::shared_ptr<emu::Device> &dev,
                               CatchUpFailure failure)
{
    QString detail;
    const int code = catchUp.finish(detail);
    // Pending like the register's own notice: the user learns once that the file was moved aside.
    addNotice(catchUp.noticeText());
    if (code == rc::Ok) {
        if (!catchUp.rebuildDue())
            return false;
        // A rebuild is not started again from a rebuild: moved aside again while being built,
        // the file is built at the next call.
        if (failure == CatchUpFailure::NotBuilt) {
            m_catchUpDue = true;
            return false;
        }
        catchUpReceiptDb(dev, CatchUpFailure::NotBuilt);
        return true;
    }
    qCWarning(lcDriver) << "receipt database not written:" << detail;
    QString text;
    if (failure == CatchUpFailure::NotRecorded)
        text = QStringLiteral("документ не записан в БД чеков: %1").arg(detail);
    else if (failure == CatchUpFailure::NotBuilt)
        text = QStringLiteral("БД чеков не построена по архиву ФН: %1").arg(detail);
    if (!text.isEmpty())
        m_detail = m_detail.isEmpty() ? text : m_detail + QStringLiteral("; ") + text;
    return false;
}

void DriverCore::catchUpReceiptDb(const std::shared_ptr<emu::Device> &dev, CatchUpFailure failure)
{
    // The whole archive is walked here: what a link's opening asked for is done, or failed for
    // a reason the next call meets again.
    m_catchUpDue = false;
    std::optional<receiptdb::CatchUp> catchUp;
    {
        QMutexLocker lock(&dev->mutex());
        try {
            dev->followMovedFile();
            catchUp.emplace(emu::fnSerial(*dev));
            FnArchive archive(*dev);
            catchUp->reconcile(archive);
        } catch (const std::exception &e) {
            qCWarning(lcDriver) << "receipt database not brought up to the FN:" << emu::storeFailureText(dev->databasePath(), e);
            storeFailed(*dev, e);
            return;
        }
    }
    finishCatchUp(*catchUp, dev, failure);
}

int DriverCore::receiptDbPath(QString &path)
{
    QString serial = m_drv.get<QString>(Prop::SerialNumber);
    // The connected register's FN, without writing it into SerialNumber.
    if (serial.isEmpty()) {
        if (const int code = ensureLink(); code != rc::Ok)
            return code;
        const std::shared_ptr<emu::Device> dev = m_dev;
        QMutexLocker lock(&dev->mutex());
        dev->followMovedFile();
        serial = emu::fnSerial(*dev);
    }
    return receiptdb::filePath(m_drv.get<QString>(Prop::DBFilePath), serial, path);
}

void DriverCore::putRecord(const receiptdb::Record &r)
{
    m_drv.set<int>(Prop::DocumentNumber, r.number);
    m_drv.set<int>(Prop::SessionNumber, r.session);
    m_drv.set<int>(Prop::DBDocType, r.docType);
    m_drv.set<TDateTime>(Prop::Date, TDateTime::fromDate(r.when.date()));
    m_drv.set<TDateTime>(Prop::Time, TDateTime::fromTime(r.when.time()));
    m_drv.set<Currency>(Prop::Summ1, r.total);
    m_drv.set<QString>(Prop::FiscalSignAsString, r.fiscalSign);
    m_drv.set<QString>(Prop::StringForPrinting, r.text);
}

int DriverCore::runReceiptDbOp(Op op, QByteArray &request, QByteArray &answer, bool rebuilt)
{
    // The test control's injected results reach the driver's own database operations too.
    if (const auto injected = emu::Control::takeInjected(op))
        return *injected;
    // A query answers from a database that holds what the register's FN holds. Only a register
    // already linked, or the one the query names by an empty serial, is asked.
    if (op != Op::DBGetNextDocument && op != Op::DBPrintNextDocument &&
        (m_dev || m_drv.get<QString>(Prop::SerialNumber).isEmpty()) && ensureLink() == rc::Ok)
        catchUpReceiptDb(m_dev);
    QString path;
    try {
        std::optional<receiptdb::Record> found;
        switch (op) {
        case Op::DBQueryDocumentsInSession: {
            m_dbCursor = {};
            if (const int code = receiptDbPath(path); code != rc::Ok)
                return code;
            // A shift without documents is a query like any other: its walk ends at once.
            m_dbCursor = {true, path, m_drv.get<int>(Prop::SessionNumber), 0};
            return rc::Ok;
        }
        case Op::DBGetNextDocument:
        case Op::DBPrintNextDocument:
            if (!m_dbCursor.active)
                return rc::DbNoQuery;
            path = m_dbCursor.path;
            found = receiptdb::nextInSession(m_dbCursor.path, m_dbCursor.session, m_dbCursor.lastNumber);
            if (!found)
                return rc::DbNoMoreRecords;
            break;
        default:
            if (const int code = receiptDbPath(path); code != rc::Ok)
                return code;
            found = receiptdb::find(path, m_drv.get<int>(Prop::DocumentNumber));
            if (!found)
                return rc::DbNotFound;
            break;
        }
        putRecord(*found);
        if (op == Op::DBPrintDocument || op == Op::DBPrintNextDocument)
            if (const int code = runDeviceOp(op, request, answer); code != rc::Ok)
                return code; // the same document again at the next call
        if (op != Op::DBFindDocument && op != Op::DBPrintDocument)
            m_dbCursor.lastNumber = found->number;
        return rc::Ok;
    } catch (const emu::StoreError &e) {
        // A damaged page met only now in the driver's own file: kept aside and built anew as at
        // a catch-up, and the query asked once more of the new file.
        if (!rebuilt && keepDamagedDbAside(path, e))
            return runReceiptDbOp(op, request, answer, true);
        // Before a path is known, the register's state file failed (its FN's serial is read there).
        m_detail = emu::storeFailureText(path.isEmpty() && m_dev ? m_dev->databasePath() : path, e);
        return rc::StorageFailure;
    }
}

bool DriverCore::keepDamagedDbAside(const QString &path, const std::exception &error)
{
    // Only the linked register's FN has an archive here to build its file from.
    const std::shared_ptr<emu::Device> dev = m_dev;
    if (!dev || path.isEmpty())
        return false;
    std::optional<receiptdb::CatchUp> catchUp;
    try {
        QMutexLocker lock(&dev->mutex());
        catchUp.emplace(emu::fnSerial(*dev));
    } catch (const std::exception &) {
        return false; // the query's own failure is told
    }
    if (!catchUp->queryFailed(path, error))
        return false;
    finishCatchUp(*catchUp, dev, CatchUpFailure::Logged);
    return true;
}

void DriverCore::addNotice(const QString &text)
{
    if (!text.isEmpty())
        m_notice = m_notice.isEmpty() ? text : m_notice + QStringLiteral("; ") + text;
}

void DriverCore::takeStateNotices()
{
    const emu::StateNotices taken = emu::takeStateNotices();
    addNotice(taken.text);
    m_noticeRecords += taken.records;
}

// A damaged page met by an operation: the register's way out is the one it takes at open.
void DriverCore::storeFailed(emu::Device &dev, const std::exception &error)
{
    try {
        dev.operationFailed(error);
    } catch (const std::exception &e) {
        const QString text = emu::storeFailureText(dev.databasePath(), e);
        // Whether the file was kept aside before this failed, its notice says.
        qCWarning(lcDriver) << "register not started afresh after a failed state file:" << text;
        m_detail = m_detail.isEmpty() ? text : m_detail + QStringLiteral("; ") + text;
    }
}

void DriverCore::finish(int code, const QByteArray &request, const QByteArray &answer)
{
    // A register's file may also open outside a register operation (the receipt database's
    // catch-up or query, the driver's dialog, a register not linked to this object): what it
    // said then comes with this result.
    takeStateNotices();
    QString detail = m_detail;
    if (!m_notice.isEmpty())
        detail = detail.isEmpty() ? m_notice : detail + QStringLiteral("; ") + m_notice;
    m_drv.set<int>(Prop::ResultCode, code);
    m_drv.set<QString>(Prop::ResultCodeDescription, detail.isEmpty() ? rc::text(code) : rc::text(code) + QStringLiteral(": ") + detail);
    m_drv.set<QString>(Prop::ECRInput, bytesToHexText(request));
    m_drv.set<QString>(Prop::ECROutput, bytesToHexText(answer));
    // Said once: in this result, and to the operator through the program's box. Reads of the
    // description (a status panel, a loop saving its result) take nothing away.
    if (m_notice.isEmpty())
        return;
    qCWarning(lcDriver).noquote() << m_notice;
    if (const NoticeHook hook = noticeHook())
        hook(m_notice);
    m_notice.clear();
    // Shown: the records that kept it for a next start go.
    emu::stateNoticesShown(std::exchange(m_noticeRecords, QStringList()));
}

} // namespace kestrel

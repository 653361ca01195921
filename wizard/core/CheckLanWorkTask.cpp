/*
 * Finds the register's network address and proves it with one status request over TCP. DoExecute
 * runs Check and turns a normal return or a caught exception into the final Stop call of the task
 * state. Check takes the host and port from the controller or through the shared driver object,
 * lets that object go, and then connects with a local TKestrel of its own. A cancel from outside
 * only marks the state; the task notices it at its CheckStopFlag calls.
 */
#include "wizard/core/CheckLanWorkTask.h"

#include "wizard/core/DriverLink.h"
#include "wizard/core/untController.h"
#include "wizard/core/untDriver.h"

#include <QElapsedTimer>
#include <QThread>

namespace morwen {

namespace {

constexpr int kDhcpLeased = 10;

// One table read of the shared object, under its lock: the GUI thread may use it too.
int ReadInt(int ATable, int AField)
{
    // The lock covers one read only, so during the DHCP wait other users of the shared object get
    // their turn between polls.
    const auto lock = Driver().sequenceLock();
    return ReadTableInt(ATable, 1, AField);
}

} // namespace

TCheckLANWorkTask::TCheckLANWorkTask(QObject *parent) : TWorkThread(parent)
{
    Clock = [] {
        QElapsedTimer t;
        t.start();
        return t.msecsSinceReference();
    };
    Sleep = [](int AMs) { QThread::msleep(ulong(AMs)); };
}

void TCheckLANWorkTask::Cancel()
{
    State().UserCancel();
    TWorkThread::Cancel();
}

void TCheckLANWorkTask::DoExecute()
{
    try {
        Check();
        State().Stop(State().SuccessText(), true);
    } catch (const ETaskAbort &e) {
        State().Stop(e.message(), false);
    } catch (const EWizardError &e) {
        State().Stop(e.message(), false);
    } catch (const std::exception &e) {
        State().Stop(QString::fromUtf8(e.what()), false);
    }
}

void TCheckLANWorkTask::Check()
{
    TTaskState &state = State();
    state.Start(2);
    // Cancel may have come before Start, so the request is entered into the state again before the
    // first flag check.
    if (StopRequested()) {
        state.UserCancel();
        state.CheckStopFlag();
    }
    const TController &c = Controller();
    QString host;
    int port = 0;
    {
        // The shared object is let go whatever happens: the check talks to the register
        // over TCP with its own object next.
        TDisconnectAtEnd disconnect;
        if (c.IsRNDIS) {
            host = c.IP;
            port = c.TCPPort;
        } else {
            // Only a zero in field 1 leads to the DHCP wait; any other value goes straight to the
            // stored address.
            if (ReadInt(16, 1) == 0) {
                state.SetText(QStringLiteral("Ожидание получения IP адреса..."));
                const qint64 start = Clock();
                int dhcp = 0;
                for (;;) {
                    dhcp = ReadInt(16, 2);
                    state.CheckStopFlag();
                    // The time is compared after the read, so a lease seen on the last poll still
                    // counts. With pauses of 50 ms in 60000 ms there are at most about 1200 polls.
                    if (dhcp == kDhcpLeased || Clock() - start > DhcpWaitMs)
                        break;
                    Sleep(DhcpPollMs);
                }
                if (dhcp != kDhcpLeased)
                    throw EWizardError(QStringLiteral("Не удается получить IP по DHCP %1").arg(dhcp));
            }
            state.StepProgress(1);
            host = QStringLiteral("%1.%2.%3.%4")
                       .arg(ReadInt(16, 3))
                       .arg(ReadInt(16, 4))
                       .arg(ReadInt(16, 5))
                       .arg(ReadInt(16, 6));
            port = ReadInt(21, 4);
        }
        state.SetText(QStringLiteral("Подключение по сети... %1: %2").arg(host).arg(port));
    }

    TKestrel drv;
    try {
        drv.ConnectionType = 6;
        drv.UseIPAddress = false;
        drv.ComputerName = host;
        drv.TCPPort = port;
        drv.TCPConnectionTimeout = ConnectionTimeoutMs;
        if (drv.GetECRStatus() != 0)
            throw EWizardError(QStringLiteral("Ошибка подключения к : %1:%2, %3 \r\nПроверьте настройки сети")
                                   .arg(host)
                                   .arg(port)
                                   .arg(drv.ResultCodeDescription.value()));
    } catch (...) {
        // The error text is already built from ResultCodeDescription when this runs, so
        // disconnecting cannot change what the operator reads.
        drv.Disconnect();
        throw;
    }
    drv.Disconnect();
    state.StepProgress(1);
    state.SetSuccessText(QStringLiteral("Связь успешно установлена: %1:%2\r\nНажмите \"Далее\"").arg(host).arg(port));
    state.Success();
}

} // namespace morwen

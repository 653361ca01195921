/*
 * Looks for a register on one port by trying the baud rates in list order until one gets an
 * answer. SetParams chooses the port, Search starts Execute on a worker thread, and the caller
 * polls GetState until Finished is set. Results cross between the threads in FState, FName,
 * FSerial and FParams under FLock. FDevice has no lock, so SetParams, which also uses it, must not
 * be called while a search runs.
 */
#include "wizard/core/KestrelSearchDevice.h"

#include "common/NotifyThread.h"
#include "wizard/core/untUtils2.h"

namespace morwen {

namespace {

constexpr int kAttemptTimeout = 1000;
constexpr int kSearchTimeout = 600;

} // namespace

TKestrelSearchDevice::TKestrelSearchDevice()
    : FBaudrates{115200, 4800, 230400, 460800, 921600, 57600, 19200, 9600, 38400},
      FDevice(std::make_unique<TKestrelDevice>())
{
    FDevice->OFDExchangeSuspended = true;
    FParams.Timeout = 600;
}

TKestrelSearchDevice::~TKestrelSearchDevice()
{
    // The flag goes first so that the worker stops trying rates and the wait is short. The driver
    // object is touched only after the worker has ended.
    FCancel = true;
    FThread.Free();
    try {
        FDevice->Disconnect();
    } catch (...) {
        // the object goes anyway
    }
}

void TKestrelSearchDevice::Search()
{
    FThread.reset();
    // Reset here, not on the worker: a Stop between Search and the thread's start must hold.
    FCancel = false;
    {
        // The name, serial and DeviceID of an earlier find are not cleared, so they belong to this
        // search only once Succeded is set.
        QMutexLocker lock(&FLock);
        FState.Finished = false;
        FState.Succeded = false;
        FState.Added = false;
        FState.Text.clear();
    }
    FThread.reset(TDriverThread::CreateThread([this](TNotifyThread *) {
        try {
            Execute();
        } catch (const std::exception &e) {
            // A driver failure ends the probe like a port that does not answer.
            QMutexLocker lock(&FLock);
            // Without Finished a caller polling the state would wait forever after an exception.
            FState.Finished = true;
            FState.Succeded = false;
            FState.Text = QString::fromUtf8(e.what());
        }
    }));
    FThread->start();
}

void TKestrelSearchDevice::Stop() { FCancel = true; }

void TKestrelSearchDevice::Added()
{
    QMutexLocker lock(&FLock);
    FState.Added = true;
}

QString TKestrelSearchDevice::GetName() const
{
    QMutexLocker lock(&FLock);
    return FName;
}

QString TKestrelSearchDevice::GetSerial() const
{
    QMutexLocker lock(&FLock);
    return FSerial;
}

TSearchState TKestrelSearchDevice::GetState() const
{
    QMutexLocker lock(&FLock);
    return FState;
}

TSearchParamsRec TKestrelSearchDevice::GetParams() const
{
    QMutexLocker lock(&FLock);
    return FParams;
}

void TKestrelSearchDevice::SetParams(const TSearchParamsRec &AParams)
{
    {
        QMutexLocker lock(&FLock);
        FParams = AParams;
    }
    // The lock is already released here, so slow driver calls do not hold up readers of the state.
    FDevice->Disconnect();
    FDevice->PortNumber = AParams.PortNumber;
    FDevice->Timeout = AParams.Timeout;
    FDevice->ConnectionType = 0;
    FDevice->ProtocolType = 0;
}

void TKestrelSearchDevice::SetText(const QString &AText)
{
    QMutexLocker lock(&FLock);
    FState.Text = AText;
}

// Runs on the probe's thread; only FDevice is used there, and the state under FLock.
void TKestrelSearchDevice::Execute()
{
    const int portNumber = GetParams().PortNumber;
    TKestrelDevice &drv = *FDevice;

    for (int i = 0; i < FBaudrates.size(); ++i) {
        const int rate = FBaudrates.at(i);
        bool cancelled = false;
        bool found = false;
        // The flag is read once per rate, so a Stop during an attempt takes effect at the next
        // one. After it the loop runs through the remaining rates without opening the port, and
        // the last pass reports the cancel. A Stop during the last rate comes too late and an
        // unanswered port ends as not found.
        if (FCancel) {
            cancelled = true;
        } else {
            SetText(QStringLiteral("Поиск: %1").arg(rate));
            drv.Disconnect();
            drv.ConnectionType = 0;
            drv.ProtocolType = 0;
            drv.ComNumber = portNumber;
            // Replaces the Timeout that SetParams gave the object; each attempt uses the fixed
            // limits and a single send and read, since eight of the nine rates are expected to
            // fail.
            drv.Timeout = kAttemptTimeout;
            drv.SearchTimeout = kSearchTimeout;
            drv.MaxCommandSendCount = 1;
            drv.MaxAnswerReadCount = 1;
            drv.BaudRate = TKestrelBaudrate::BaudrateToCode(rate);
            if (drv.LockPort() == 0) {
                const int metrics = drv.GetDeviceMetrics();
                // A positive code is an error reported for a device that was reached, so it counts
                // as a find and is added to the text; only a negative code moves on to the next
                // rate.
                if (metrics >= 0) {
                    // Copied now because ReadSerialNumber may replace the description.
                    const QString metricsText = drv.ResultCodeDescription;
                    const int model = drv.UModel;
                    const QString serialText = drv.ReadSerialNumber() == 0 ? drv.SerialNumber.value()
                                                                           : drv.ResultCodeDescription.value();
                    const QString description = drv.UDescription.value().trimmed();
                    QString text = QStringLiteral("%1, COM%2, %3, ЗН: %4")
                                       .arg(description)
                                       .arg(drv.PortNumber.value())
                                       .arg(rate)
                                       .arg(serialText);
                    if (metrics > 0)
                        text += QStringLiteral(": %1, %2").arg(metrics).arg(metricsText);
                    // The find is published under one lock, so a caller that sees Finished and
                    // then asks for the name or serial gets the values of this find.
                    QMutexLocker lock(&FLock);
                    FState.DeviceID = model;
                    FState.Finished = true;
                    FState.Succeded = true;
                    FState.Text = text;
                    FName = description;
                    FSerial = serialText.trimmed();
                    FParams.Baudrate = rate;
                    found = true;
                }
                drv.UnlockPort();
            }
        }
        // Runs before the return too, so a found register's port is free for whoever connects
        // next.
        drv.Disconnect();
        if (found)
            return;
        if (i == FBaudrates.size() - 1) {
            QMutexLocker lock(&FLock);
            FState.Finished = true;
            FState.Succeded = false;
            FState.Text = cancelled ? QStringLiteral("Поиск отменен") : QStringLiteral("Не найдено");
        }
    }
}

} // namespace morwen

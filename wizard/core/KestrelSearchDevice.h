#pragma once
// The serial probe: looks for a register on one port at nine rates, on its own worker thread
// with its own driver object (a TDriverThread, as every thread that calls the driver).

#include "common/NotifyThread.h"
#include "wizard/core/KestrelDevice.h"
#include "wizard/core/SearchDeviceIntf.h"

#include <QMutex>
#include <atomic>
#include <memory>

namespace morwen {

class TKestrelSearchDevice : public ISearchDevice
{
public:
    // Raises KestrelError when the driver object cannot be created.
    TKestrelSearchDevice();
    // Asks the worker to end and waits for it: call on the GUI thread, never on the worker.
    ~TKestrelSearchDevice() override;
    TKestrelSearchDevice(const TKestrelSearchDevice &) = delete;
    TKestrelSearchDevice &operator=(const TKestrelSearchDevice &) = delete;

    void Search() override;
    void Stop() override;
    void Added() override;
    QString GetName() const override;
    QString GetSerial() const override;
    TSearchState GetState() const override;
    TSearchParamsRec GetParams() const override;
    void SetParams(const TSearchParamsRec &AParams) override;
    QList<int> GetBaudrates() const override { return FBaudrates; }

    TSearchParamsRec Params() const { return GetParams(); }
    TSearchState State() const { return GetState(); }

private:
    void Execute();
    void SetText(const QString &AText);

    QList<int> FBaudrates;
    std::unique_ptr<TKestrelDevice> FDevice;
    TSearchParamsRec FParams;
    TSearchState FState;
    TDriverThreadPtr FThread;
    std::atomic<bool> FCancel{false};
    QString FName;
    QString FSerial;
    // Guards FParams, FState, FName and FSerial between the worker and the GUI thread.
    mutable QMutex FLock;
};

} // namespace morwen

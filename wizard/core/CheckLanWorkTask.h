#pragma once
// The network check after the register's network settings were written: the register's
// address (by DHCP, static, or the RNDIS address the operator gave), then a TCP connection
// to it with a driver object of the task's own.

#include "wizard/core/WorkThread.h"

#include <functional>

namespace morwen {

class TCheckLANWorkTask : public TWorkThread
{
    Q_OBJECT

public:
    explicit TCheckLANWorkTask(QObject *parent = nullptr);

    // Monotonic milliseconds and the pause between DHCP polls; tests replace them so the
    // minute's wait runs at once. Set before Execute.
    std::function<qint64()> Clock;
    std::function<void(int AMs)> Sleep;

    static constexpr int DhcpWaitMs = 60000;
    static constexpr int DhcpPollMs = 50;
    static constexpr int ConnectionTimeoutMs = 10000;

protected:
    void DoExecute() override;
    void Cancel() override;

private:
    void Check();
};

} // namespace morwen

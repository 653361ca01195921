#pragma once
// The driver's inner working behind TKestrel: its stored settings, the link to the
// emulated register, and the one place where every operation's result is recorded.

#include "kestrel/TKestrel.h"

namespace kestrel {

class DriverCore
{
public:
    explicit DriverCore(TKestrel &owner);
    ~DriverCore();

    // Runs one operation with the owner's lock held; sets ResultCode, ResultCodeDescription,
    // ECRInput, ECROutput and OperatorNumber.
    int execute(Op op);
    void propertyWritten(Prop p);

private:
    TKestrel &m_drv;
};

} // namespace kestrel

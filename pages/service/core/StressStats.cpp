#include "pages/service/core/StressStats.h"

namespace stress {

quint64 Speed(quint64 Cycles, quint64 ElapsedMs)
{
    if (ElapsedMs == 0)
        return 0;
    // Cycles * 1000 would overflow near 1.8e16 cycles; split it instead.
    return Cycles / ElapsedMs * 1000 + Cycles % ElapsedMs * 1000 / ElapsedMs;
}

double ErrorRate(quint64 Errors, quint64 Cycles)
{
    return Cycles == 0 ? 0.0 : double(Errors) * 100.0 / double(Cycles);
}

quint64 CommandTime(quint64 ElapsedMs, quint64 Cycles) { return Cycles == 0 ? 0 : ElapsedMs / Cycles; }

} // namespace stress

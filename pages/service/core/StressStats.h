#pragma once
// Figures of the link stress test: speed, error rate and time per command from the counts
// and the elapsed milliseconds. All 64-bit: a fast link reaches billions of cycles.

#include <QtGlobal>

namespace stress {

// Calls per second, truncated; 0 while no time has passed.
quint64 Speed(quint64 Cycles, quint64 ElapsedMs);
// Percent of the cycles that failed; 0 while no cycle has run.
double ErrorRate(quint64 Errors, quint64 Cycles);
// Milliseconds per call, truncated; 0 while no cycle has run.
quint64 CommandTime(quint64 ElapsedMs, quint64 Cycles);

} // namespace stress

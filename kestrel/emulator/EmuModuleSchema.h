#pragma once
// A module's own tables as an ordered list of schema steps (version 1, 2, ...): a register
// opened by an older build runs the steps it has not seen, and records the version in its
// key-value area under the module's key. Every step must be idempotent (IF NOT EXISTS), so a
// step cut short simply runs again.

#include "kestrel/emulator/EmuDevice.h"

#include <span>

namespace kestrel::emu {

inline void runSchemaSteps(Device &dev, const QString &versionKey, std::span<const char *const> steps)
{
    const int have = dev.value(versionKey, 0).toInt();
    for (int i = qMax(0, have); i < int(steps.size()); ++i)
        execSql(dev.db(), steps[size_t(i)]);
    if (have < int(steps.size()))
        dev.setValue(versionKey, int(steps.size()));
}

} // namespace kestrel::emu

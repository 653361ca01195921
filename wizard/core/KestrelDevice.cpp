/*
 * Turns a non-zero driver result code into an exception carrying the code and the driver's own
 * description.
 */
#include "wizard/core/KestrelDevice.h"

#include "wizard/core/MorwenErrors.h"

namespace morwen {

void TKestrelDevice::Check(int ACode)
{
    if (ACode == 0)
        return;
    const QString description = ResultCodeDescription;
    throw EDriverError(ACode, QStringLiteral("%1, %2").arg(ACode).arg(description));
}

} // namespace morwen

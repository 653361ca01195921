/*
 * Decides by model and platform first, then by the version text, compared with case: "D.1" passes,
 * "d.1" does not.
 */
#include "wizard/core/FFDCheck.h"

namespace morwen {

bool FirmwareSupportsFFD12(int AUModel, bool AKelvory, const QString &ASoftVersion)
{
    if (AUModel == 152 || AKelvory)
        return true;
    return ASoftVersion.startsWith(QLatin1Char('D')) || ASoftVersion == QLatin1String("C.4")
        || ASoftVersion == QLatin1String("C.3") || ASoftVersion == QLatin1String("E.3");
}

} // namespace morwen

#pragma once
// Whether the register's firmware is likely to support FFD 1.2.

#include <QString>

namespace morwen {

// Model 152 and the Kelvory platform always do; other registers do with a firmware version
// beginning with "D", or "C.3", "C.4" or "E.3".
bool FirmwareSupportsFFD12(int AUModel, bool AKelvory, const QString &ASoftVersion);

} // namespace morwen

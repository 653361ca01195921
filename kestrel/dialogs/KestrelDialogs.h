#pragma once
// Hands the driver's Qt dialogs and its notice box to the driver; the programs call it once at
// start.

namespace kestrel {

void installDialogs();

} // namespace kestrel

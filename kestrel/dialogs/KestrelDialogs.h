#pragma once
// Hands the driver's Qt dialogs to the driver; the programs call it once at start.

namespace kestrel {

void installDialogs();

} // namespace kestrel

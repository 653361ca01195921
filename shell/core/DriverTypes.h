#pragma once
// Per-user folder of the driver's test programs (language file and the like).

#include <QString>

// The user's configuration folder, then "Orvella/Kestrel", without a trailing separator;
// missing levels are created.
QString GetUserOrvellaPath();

#pragma once
// The value types the shared helpers work with.

#include "kestrel/KestrelTypes.h" // Currency: money with four decimal places
#include "shell/core/UserError.h"  // the error the helpers raise for bad input

#include <QByteArray>

// Narrow text used as bytes, one element a byte (device data, CP866/CP1251 text).
using TByteString = QByteArray;

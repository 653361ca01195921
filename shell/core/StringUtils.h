#pragma once
// Text helpers of the pages. StrToHex and HexToStr are the ones of BinUtils: one implementation,
// so a unit that includes both headers still calls a single function.

#include "common/BinUtils.h"

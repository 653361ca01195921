#pragma once
// The driver object of one search probe; its check keeps the short "%d, %s" text that the
// probe shows in its state line.

#include "kestrel/TKestrel.h"

namespace morwen {

class TKestrelDevice : public TKestrel
{
public:
    using TKestrel::TKestrel;
    // Raises EDriverError "<code>, <description>" on a non-zero code.
    void Check(int ACode);
};

} // namespace morwen

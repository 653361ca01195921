#pragma once
// Pages free the register when a step that used it ends, also when the step fails.

#include "wizard/core/untDriver.h"

namespace morwen {

// Disconnects the shared driver object when it goes out of scope.
class TDisconnectAtEnd
{
public:
    TDisconnectAtEnd() = default;
    TDisconnectAtEnd(const TDisconnectAtEnd &) = delete;
    TDisconnectAtEnd &operator=(const TDisconnectAtEnd &) = delete;
    ~TDisconnectAtEnd()
    {
        // Disconnect reports no failure the step could act on.
        if (DriverExists())
            Driver().Disconnect();
    }
};

} // namespace morwen

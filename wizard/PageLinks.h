#pragma once
// Pages that follow the connection pages, found among the frame's pages by class name so the
// connection pages do not depend on their units.

#include "wizard/core/untController.h"

namespace morwen {

// The work-type page; none while the frame has no such page (Next then stays).
TParamPageClass WorkTypePageClass();

} // namespace morwen

#pragma once
// Pages that follow the connection pages, found among the frame's pages by class name so the
// connection pages do not depend on their units.

#include "wizard/core/untController.h"

namespace morwen {

// The frame's first page whose class has this qualified name; none without a frame or page.
TParamPageClass PageClassNamed(const char *AClassName);

// The work-type page; none while the frame has no such page (Next then stays).
TParamPageClass WorkTypePageClass();
// The confirmation page that runs the registration; none while the frame has no such page.
TParamPageClass FiscalizationBeforePageClass();

} // namespace morwen

#pragma once
// Pages that the wizard's pages lead to but that their own units build. Each is named by
// its class; a unit not yet part of the wizard gives none, and the step that would lead there
// is not offered (the work-type list leaves its entry out). Once every unit below is in the
// tree this header reduces to the includes.

#include "wizard/core/untController.h"

#if __has_include("wizard/fmuUserParams.h")
#include "wizard/fmuUserParams.h"
#endif

namespace morwen {

inline TParamPageClass UserParamsPageClass()
{
#if __has_include("wizard/fmuUserParams.h")
    return PageClass<TfmUserParams>();
#else
    return nullptr;
#endif
}

} // namespace morwen

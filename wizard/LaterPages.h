#pragma once
// Pages that the wizard's pages lead to but that their own units build. Each is named by
// its class; a unit not yet part of the wizard gives none, and the step that would lead there
// is not offered (the work-type list leaves its entry out). Once every unit below is in the
// tree this header reduces to the includes.

#include "wizard/core/untController.h"

#if __has_include("wizard/fmuUserParams.h")
#include "wizard/fmuUserParams.h"
#endif
#if __has_include("wizard/fmuCalculationStateReport.h")
#include "wizard/fmuCalculationStateReport.h"
#endif
#if __has_include("wizard/fmuBeforeCloseFN.h")
#include "wizard/fmuBeforeCloseFN.h"
#endif
#if __has_include("wizard/fmuFinalMessage.h")
#include "wizard/fmuFinalMessage.h"
#endif
#if __has_include("wizard/fmuKKTParamsBrisk.h")
#include "wizard/fmuKKTParamsBrisk.h"
#endif
#if __has_include("wizard/fmuFiscalizationBefore.h")
#include "wizard/fmuFiscalizationBefore.h"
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

inline TParamPageClass CalculationStateReportPageClass()
{
#if __has_include("wizard/fmuCalculationStateReport.h")
    return PageClass<TfmCalculationStateReport>();
#else
    return nullptr;
#endif
}

inline TParamPageClass BeforeCloseFNPageClass()
{
#if __has_include("wizard/fmuBeforeCloseFN.h")
    return PageClass<TfmBeforeCloseFN>();
#else
    return nullptr;
#endif
}

inline TParamPageClass FinalMessagePageClass()
{
#if __has_include("wizard/fmuFinalMessage.h")
    return PageClass<TfmFinalMessage>();
#else
    return nullptr;
#endif
}

inline TParamPageClass KKTParamsBriskPageClass()
{
#if __has_include("wizard/fmuKKTParamsBrisk.h")
    return PageClass<TfmKKTParamsBrisk>();
#else
    return nullptr;
#endif
}

inline TParamPageClass FiscalizationBeforePageClass()
{
#if __has_include("wizard/fmuFiscalizationBefore.h")
    return PageClass<TfmFiscalizationBefore>();
#else
    return nullptr;
#endif
}

} // namespace morwen

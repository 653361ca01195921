/*
 * Describes the wizard's pages as data for the frame to build from. Each entry pairs a page class
 * with a function that creates one page of it, so putting the table together constructs no page.
 * The start class and the program folder travel in the same structure, which is returned by value
 * and shares no state between calls.
 */
#include "wizard/WizardPages.h"

#include "common/VersionInfo.h"
#include "wizard/fmuBeforeCloseFN.h"
#include "wizard/fmuCalculationStateReport.h"
#include "wizard/fmuCheckEthernet.h"
#include "wizard/fmuCheckRNDIS.h"
#include "wizard/fmuCheckStatus.h"
#include "wizard/fmuCloseFN.h"
#include "wizard/fmuConnectDevice.h"
#include "wizard/fmuEthernetParams.h"
#include "wizard/fmuFFD.h"
#include "wizard/fmuFinalMessage.h"
#include "wizard/fmuFiscalizationBefore.h"
#include "wizard/fmuFiscalizationInfo.h"
#include "wizard/fmuINN.h"
#include "wizard/fmuKKTParamsBrisk.h"
#include "wizard/fmuOFDExchangeState.h"
#include "wizard/fmuOFDParams.h"
#include "wizard/fmuOpenRegParamsBrisk.h"
#include "wizard/fmuRegParamsBrisk.h"
#include "wizard/fmuRNDISParams.h"
#include "wizard/fmuSearchDevice.h"
#include "wizard/fmuSelectClientType.h"
#include "wizard/fmuSelectNetType.h"
#include "wizard/fmuSelectPortType.h"
#include "wizard/fmuSelectWorkType.h"
#include "wizard/fmuSerial.h"
#include "wizard/fmuTCPParams.h"
#include "wizard/fmuUserParams.h"
#include "wizard/fmuWiFiParams.h"
#include "wizard/fmuWorkMode.h"

// A page unit joins the wizard with its line below (and its include here). The order is
// fixed: lookups by class take the first registered page, so position 26 serves every
// "status check before closing" and its second instance at 29 is never shown.

namespace morwen {

TWizardSetup DefaultWizardSetup()
{
    TWizardSetup setup;
    // Each Create call returns a new page without a parent, which the caller must then give an
    // owner. Order also matters between related classes: TParamPages::IndexOfClass accepts derived
    // classes, so one registered ahead of its base would be returned when the base is looked up.
    setup.Pages = {
        TPageEntry::Of<TfmConnectDevice>(), // 0
        TPageEntry::Of<TfmSearchDevice>(), // 1
        TPageEntry::Of<TfmSelectWorkType>(), // 2
        TPageEntry::Of<TfmSelectClientType>(), // 3
        TPageEntry::Of<TfmEnterSerial>(), // 4
        TPageEntry::Of<TfmOFDParams>(), // 5
        TPageEntry::Of<TfmUserParams>(), // 6
        TPageEntry::Of<TfmWorkMode>(), // 7
        TPageEntry::Of<TfmINN>(), // 8
        TPageEntry::Of<TfmFiscalizationBefore>(), // 9
        TPageEntry::Of<TfmFiscalizationInfo>(), // 10
        TPageEntry::Of<TfmSelectNetType>(), // 11
        TPageEntry::Of<TfmEthernetParams>(), // 12
        TPageEntry::Of<TfmRNDISParams>(), // 13
        TPageEntry::Of<TfmWiFiParams>(), // 14
        TPageEntry::Of<TfmCheckRNDIS>(), // 15
        TPageEntry::Of<TfmOFDExchangeState>(), // 16
        TPageEntry::Of<TfmFinalMessage>(), // 17
        TPageEntry::Of<TfmSelectPortType>(), // 18
        TPageEntry::Of<TfmTCPParams>(), // 19
        TPageEntry::Of<TfmCheckEthernet>(), // 20
        TPageEntry::Of<TfmBeforeCloseFN>(), // 21
        TPageEntry::Of<TfmFFD>(), // 22
        TPageEntry::Of<TfmCloseFN>(), // 23
        TPageEntry::Of<TfmKKTParamsBrisk>(), // 24
        TPageEntry::Of<TfmOpenRegParamsBrisk>(), // 25
        TPageEntry::Of<TFmCheckStatusBeforeCloseFN>(), // 26
        TPageEntry::Of<TfmRegParamsBrisk>(), // 27
        TPageEntry::Of<TfmCalculationStateReport>(), // 28
        TPageEntry::Of<TFmCheckStatusBeforeCloseFN>(), // 29
        TPageEntry::Of<TFmCheckStatusBeforeRegistration>(), // 30
        TPageEntry::Of<TFmCheckStatusBeforeReRegistration>(), // 31
    };
    // This class must also stand in the table above, where it is position 2; otherwise a lookup by
    // class would find no page for the first Next.
    setup.StartNextClass = PageClass<TfmSelectWorkType>();
    // TWizardSetup requires a closing '/' here, because the marker file's name is to follow
    // directly.
    setup.ProgramFolder = GetModuleFolder();
    return setup;
}

} // namespace morwen

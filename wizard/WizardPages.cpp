#include "wizard/WizardPages.h"

#include "shell/common/VersionInfo.h"
#include "wizard/fmuCheckEthernet.h"
#include "wizard/fmuCheckRNDIS.h"
#include "wizard/fmuCheckStatus.h"
#include "wizard/fmuConnectDevice.h"
#include "wizard/fmuEthernetParams.h"
#include "wizard/fmuFFD.h"
#include "wizard/fmuINN.h"
#include "wizard/fmuOFDExchangeState.h"
#include "wizard/fmuOFDParams.h"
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
        // 9  TPageEntry::Of<TfmFiscalizationBefore>(),
        // 10 TPageEntry::Of<TfmFiscalizationInfo>(),
        TPageEntry::Of<TfmSelectNetType>(), // 11
        TPageEntry::Of<TfmEthernetParams>(), // 12
        TPageEntry::Of<TfmRNDISParams>(), // 13
        TPageEntry::Of<TfmWiFiParams>(), // 14
        TPageEntry::Of<TfmCheckRNDIS>(), // 15
        TPageEntry::Of<TfmOFDExchangeState>(), // 16
        // 17 TPageEntry::Of<TfmFinalMessage>(),
        TPageEntry::Of<TfmSelectPortType>(), // 18
        TPageEntry::Of<TfmTCPParams>(), // 19
        TPageEntry::Of<TfmCheckEthernet>(), // 20
        // 21 TPageEntry::Of<TfmBeforeCloseFN>(),
        TPageEntry::Of<TfmFFD>(), // 22
        // 23 TPageEntry::Of<TfmCloseFN>(),
        // 24 TPageEntry::Of<TfmKKTParamsBrisk>(),
        // 25 TPageEntry::Of<TfmOpenRegParamsBrisk>(),
        TPageEntry::Of<TFmCheckStatusBeforeCloseFN>(), // 26
        // 27 TPageEntry::Of<TfmRegParamsBrisk>(),
        // 28 TPageEntry::Of<TfmCalculationStateReport>(),
        TPageEntry::Of<TFmCheckStatusBeforeCloseFN>(), // 29
        TPageEntry::Of<TFmCheckStatusBeforeRegistration>(), // 30
        TPageEntry::Of<TFmCheckStatusBeforeReRegistration>(), // 31
    };
    setup.StartNextClass = PageClass<TfmSelectWorkType>();
    setup.ProgramFolder = GetModuleFolder();
    return setup;
}

} // namespace morwen

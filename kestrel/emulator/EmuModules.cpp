// The one list of the emulated register's behaviour modules. A new area of behaviour is a new
// module file with its register function and one line here.

#include "kestrel/emulator/EmuEngine.h"

namespace kestrel::emu {

void registerModelParamOps(Engine &e);
void registerTableOps(Engine &e);
void registerPrintingOps(Engine &e);
void registerTextPrintOps(Engine &e);
void registerTagOps(Engine &e);
void registerExchangeOps(Engine &e);
void registerKelvoryOps(Engine &e);
void registerStatusOps(Engine &e);
void registerNetworkOps(Engine &e);
void registerServiceOps(Engine &e);
void registerSetupOps(Engine &e);
void registerOfdExchangeOps(Engine &e);
void registerNetSetupOps(Engine &e);
void registerGraphicsOps(Engine &e);
void registerBarcodeOps(Engine &e);
void registerTolvarOps(Engine &e);

void registerFiscalOps(Engine &e);
void registerFnQueryOps(Engine &e);
void registerFnShiftOps(Engine &e);
void registerFnRegistrationOps(Engine &e);
void registerFnDocumentOps(Engine &e);
void registerReportOps(Engine &e);
void registerFnReceiptOps(Engine &e);
void registerFnCashOps(Engine &e);
void registerFirmwareOps(Engine &e);
void registerDumpOps(Engine &e);
void registerFontOps(Engine &e);
void registerPresenterOps(Engine &e);
void registerIbmOps(Engine &e);
void registerMarkingCodeOps(Engine &e);
void registerMarkingOps(Engine &e);
void registerMarkingServerOps(Engine &e);
void registerRegisterOps(Engine &e);
void registerWareOps(Engine &e);
void registerTableIOOps(Engine &e);
void registerDrawerOps(Engine &e);
void registerFnNotifyOps(Engine &e);
void registerFnArchiveOps(Engine &e);
void registerFnDocReadOps(Engine &e);
void registerFnCorrectionOps(Engine &e);
void registerFnRequisiteOps(Engine &e);
void registerOfdTicketOps(Engine &e);
void registerClosedDocOps(Engine &e);
void registerFiscalMemoryOps(Engine &e);
void registerEklzOps(Engine &e);
void registerTaxLockOps(Engine &e);
void registerLegacyReceiptOps(Engine &e);

void registerAllModules(Engine &e)
{
    registerModelParamOps(e);
    registerTableOps(e);
    registerPrintingOps(e);
    registerTextPrintOps(e);
    registerTagOps(e);
    registerExchangeOps(e);
    registerKelvoryOps(e);
    registerStatusOps(e);
    registerNetworkOps(e);
    registerServiceOps(e);
    registerSetupOps(e);
    registerOfdExchangeOps(e);
    registerFiscalOps(e);
    registerFnQueryOps(e);
    registerFnShiftOps(e);
    // Registers with a fiscal memory: their shift, between the FN's and the Z report's wrap.
    registerFiscalMemoryOps(e);
    registerEklzOps(e);
    registerFnRegistrationOps(e);
    registerFnDocumentOps(e);
    registerReportOps(e); // wraps the FN's closing of the shift
    registerFnReceiptOps(e);
    registerFnCashOps(e);
    registerFontOps(e);
    registerPresenterOps(e); // wraps the status queries
    registerIbmOps(e);
    registerMarkingCodeOps(e);
    registerMarkingOps(e); // wraps the receipt's opening, items and closing
    registerMarkingServerOps(e);
    registerRegisterOps(e); // wraps the FN's FNCountersSync
    registerWareOps(e);
    registerTableIOOps(e);
    registerDrawerOps(e);
    registerFnNotifyOps(e);
    registerFnArchiveOps(e);
    registerFnDocReadOps(e); // wraps the FN's document text: after registerFnDocumentOps
    registerFnCorrectionOps(e);
    registerFnRequisiteOps(e);
    registerOfdTicketOps(e);
    registerClosedDocOps(e); // the driver's receipt database prints through the register
    registerLegacyReceiptOps(e); // wraps the FN's OpenCheck
    // Wraps the table access and the reboot: after registerTableOps and registerServiceOps.
    registerNetSetupOps(e);
    registerGraphicsOps(e);
    registerBarcodeOps(e);
    registerTolvarOps(e);
    // Wraps the table writes: after registerTableOps.
    registerFirmwareOps(e);
    registerDumpOps(e);
    // Wraps the printing operations and the status queries: last.
    registerTaxLockOps(e);
}

} // namespace kestrel::emu

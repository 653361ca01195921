// The page tree: the twelve groups of the main window and the test pages of each, in order.
// Each page task adds its include and one AddTabItem line to its group.

#include "pages/fiscal/fmuFN.h"
#include "pages/fiscal/fmuFNAgent.h"
#include "pages/fiscal/fmuFNArchive.h"
#include "pages/fiscal/fmuFNData.h"
#include "pages/fiscal/fmuFNFiscalization.h"
#include "pages/printing/fmuFont.h"
#include "pages/printing/fmuIBMPrinter.h"
#include "pages/printing/fmuPresenter.h"
#include "pages/fiscal/fmuFNKTN.h"
#include "pages/fiscal/fmuFNKTN2.h"
#include "pages/fiscal/fmuFNCheckAttributes.h"
#include "pages/fiscal/fmuFNOFD.h"
#include "pages/fiscal/fmuFNOperation2.h"
#include "pages/fiscal/fmuMinimizeEF.h"
#include "pages/printing/fmuPrintAttribute.h"
#include "pages/printing/fmuPrintBuffer.h"
#include "pages/printing/fmuPrintHeader.h"
#include "pages/printing/fmuPrintImage.h"
#include "pages/printing/fmuPrintImage2.h"
#include "pages/printing/fmuPrintLine.h"
#include "pages/fiscal/fmuTolvar.h"
#include "pages/printing/fmuPrintBarcode.h"
#include "pages/printing/fmuPrintBarcodePrinter.h"
#include "pages/printing/fmu2DBarcode.h"
#include "pages/printing/fmuPDF417.h"
#include "pages/printing/fmuPrintOperations.h"
#include "pages/printing/fmuPrintTest.h"
#include "pages/printing/fmuPrintText.h"
#include "pages/printing/fmuReports.h"
#include "pages/printing/fmuTestEncoding.h"
#include "pages/fiscal/fmuFNOperation.h"
#include "pages/fiscal/fmuFNTag.h"
#include "pages/fiscal/fmuReceipt.h"
#include "pages/fiscal/fmuTestMultiReceipt.h"
#include "pages/fiscal/fmuTestReceipt.h"
#include "pages/service/fmuAuthKey.h"
#include "pages/service/fmuCashControl.h"
#include "pages/service/fmuCommand.h"
#include "pages/service/fmuConnection.h"
#include "pages/service/fmuDB.h"
#include "pages/service/fmuDBSession.h"
#include "pages/service/fmuDateTime.h"
#include "pages/service/fmuDeviceStatus.h"
#include "pages/service/fmuExtendedService.h"
#include "pages/service/fmuFindDevice.h"
#include "pages/service/fmuFirmwareUpdate.h"
#include "pages/service/fmuFullStatus.h"
#include "pages/service/fmuCashTotalizer.h"
#include "pages/service/fmuCashDrawer.h"
#include "pages/service/fmuConnectionTest.h"
#include "pages/service/fmuKelvory.h"
#include "pages/service/fmuPrintCheckAttributeParams.h"
#include "pages/service/fmuPrintServer.h"
#include "pages/service/fmuTest.h"
#include "pages/service/fmuLoader.h"
#include "pages/service/fmuNonClearableSumm.h"
#include "pages/service/fmuTable.h"
#include "pages/service/fmuTotalizers.h"
#include "pages/service/fmuWares.h"
#include "pages/service/fmuWorkTotalizer.h"
#include "pages/service/fmuLogicDevice.h"
#include "pages/service/fmuReadDump.h"
#include "pages/service/fmuReboot.h"
#include "pages/service/fmuResetSettings.h"
#include "pages/service/fmuSDCard.h"
#include "pages/service/fmuTaxOfficer.h"
#include "pages/service/fmuTaxOfficer2.h"
#include "pages/fiscal/fmuRNM.h"
#include "pages/service/fmuWriteSerial.h"
#include "shell/core/LangUtils.h"
#include "shell/main/fmuMain.h"

// Builds the navigation of the main window once, when FinishCreation calls it. Every AddTabbedPage
// call makes a hidden group and its entry in ListBox, and the AddTabItem calls after it fill that
// group's tabs. FPages must exist before this runs, because groups and pages are handed to it as
// their owner, and InitializePages and LoadParams must come after it. The order of the calls is
// stored data too: SaveParams writes the group and the tab as bare positions. An exception here
// ends the start early, so LoadParams never runs and nothing is saved at exit.
void TfmMain::CreatePages()
{
    TfmTabbedPage *Group;

    // GetRes is asked for the caption here and the result becomes the fixed text of the list
    // entry. The constructor has therefore selected the language before, and a language chosen
    // later shows in the list only after a restart.
    Group = AddTabbedPage(GetRes("Состояние"));
    AddTabItem<TfmDeviceStatus>(Group);
    AddTabItem<TfmFullStatus>(Group);
    // Second group, so row 1 of ListBox, and its object name gets the suffix "_1" from
    // FGroupCount. Putting a group in front of it changes both the row and the suffix of this
    // group and those after it.
    Group = AddTabbedPage(GetRes("ФН сервис"));
    AddTabItem<TfmFN>(Group);
    AddTabItem<TfmFNFiscalization>(Group);
    AddTabItem<TfmFNData>(Group);
    AddTabItem<TfmFNOFD>(Group);
    AddTabItem<TfmFNArchive>(Group);
    AddTabItem<TfmRNM>(Group);
    // Group is reused for each block, so an AddTabItem line belongs to the nearest assignment
    // above it. Moving a line across an assignment moves the page to another group.
    Group = AddTabbedPage(GetRes("ФН чеки (ФФД 1.05-1.2)"));
    AddTabItem<TfmFNOperation>(Group);
    AddTabItem<TfmFNCheckAttributes>(Group);
    AddTabItem<TfmFNTag>(Group);
    AddTabItem<TfmFNOperation2>(Group);
    AddTabItem<TfmFNKTN>(Group);
    AddTabItem<TfmFNKTN2>(Group);
    AddTabItem<TfmFNAgent>(Group);
    Group = AddTabbedPage(GetRes("Чеки (ФФД 1.0)"));
    AddTabItem<TfmReceipt>(Group);
    AddTabItem<TfmTestReceipt>(Group);
    AddTabItem<TfmTestMultiReceipt>(Group);
    // A group with a single page has only tab 0. If a larger TabIndex was stored, LoadParams
    // ignores it here and leaves the group on the tab it has.
    Group = AddTabbedPage(GetRes("Отчеты"));
    AddTabItem<TfmReports>(Group);
    Group = AddTabbedPage(GetRes("Печать текста"));
    AddTabItem<TfmPrintText>(Group);
    AddTabItem<TfmPrintHeader>(Group);
    AddTabItem<TfmPrintAttribute>(Group);
    AddTabItem<TfmPrintBuffer>(Group);
    AddTabItem<TfmPrintOperations>(Group);
    AddTabItem<TfmPrintTest>(Group);
    AddTabItem<TfmTestEncoding>(Group);
    Group = AddTabbedPage(GetRes("Печать графики"));
    AddTabItem<TfmPrintImage>(Group);
    AddTabItem<TfmPrintImage2>(Group);
    AddTabItem<TfmPrintBarcode>(Group);
    AddTabItem<TfmPrintBarcodePrinter>(Group);
    AddTabItem<TfmPrintLine>(Group);
    AddTabItem<Tfm2DBarcode>(Group);
    AddTabItem<TfmPDF417>(Group);
    // Tab positions count from 0 in the order of the lines, so TfmFont is 4 and TfmWares is 5.
    // With a new page put in before TfmFont, a stored TabIndex of 5 would open TfmFont instead of
    // TfmWares; adding at the end of a group keeps old positions valid.
    Group = AddTabbedPage(GetRes("Параметры устройства"));
    AddTabItem<TfmTable>(Group);
    AddTabItem<TfmTotalizers>(Group);
    AddTabItem<TfmCashTotalizer>(Group);
    AddTabItem<TfmWorkTotalizer>(Group);
    AddTabItem<TfmFont>(Group);
    AddTabItem<TfmWares>(Group);
    AddTabItem<TfmLoader>(Group);
    AddTabItem<TfmNonClearableSumm>(Group);
    AddTabItem<TfmPrintCheckAttributeParams>(Group);
    AddTabItem<TfmMinimizeEF>(Group);
    Group = AddTabbedPage(GetRes("Сервис"));
    AddTabItem<TfmFirmwareUpdate>(Group);
    AddTabItem<TfmDateTime>(Group);
    AddTabItem<TfmWriteSerial>(Group);
    AddTabItem<TfmResetSettings>(Group);
    AddTabItem<TfmReadDump>(Group);
    AddTabItem<TfmCashDrawer>(Group);
    AddTabItem<TfmSDCard>(Group);
    AddTabItem<TfmTaxOfficer>(Group);
    AddTabItem<TfmTaxOfficer2>(Group);
    AddTabItem<TfmAuthKey>(Group);
    AddTabItem<TfmReboot>(Group);
    // Row 9 of the list. The stored PageIndex has no name beside it, so a group added above this
    // one makes a stored 9 open whatever group then stands in that row.
    Group = AddTabbedPage(GetRes("БД чеков"));
    AddTabItem<TfmDB>(Group);
    AddTabItem<TfmDBSession>(Group);
    Group = AddTabbedPage(GetRes("Прочее"));
    AddTabItem<TfmExtendedService>(Group);
    AddTabItem<TfmConnectionTest>(Group);
    AddTabItem<TfmLogicDevice>(Group);
    AddTabItem<TfmFindDevice>(Group);
    AddTabItem<TfmPrintServer>(Group);
    AddTabItem<TfmCashControl>(Group);
    AddTabItem<TfmPresenter>(Group);
    AddTabItem<TfmIBMPrinter>(Group);
    AddTabItem<TfmCommand>(Group);
    AddTabItem<TfmKelvory>(Group);
    AddTabItem<TfmTest>(Group);
    AddTabItem<TfmConnection>(Group);
    // The caption is a literal that does not pass through GetRes, so it reads the same in both
    // languages. This is row 11, the last one; a stored PageIndex of 12 or more falls back to row
    // 0 in LoadParams.
    Group = AddTabbedPage(QStringLiteral("Tolvar"));
    AddTabItem<TfmTolvar>(Group);
}

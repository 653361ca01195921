/*
 * Shows the jobs available for the connected register and turns the chosen one into registration
 * flags and a next page. FormShow resets the registration parameters, asks the register whether it
 * has an OFD table and builds the list from the answer. Each row carries its job code, and Next
 * reads that code, not the row number. TargetOf maps codes to pages for both FillList and Next, so
 * an entry is listed just when it leads somewhere.
 */
#include "wizard/fmuSelectWorkType.h"

#include "wizard/ChoiceList.h"
#include "wizard/LaterPages.h"
#include "wizard/core/DriverLink.h"
#include "wizard/core/untDriver.h"
#include "wizard/fmuCalculationStateReport.h"
#include "wizard/fmuCheckStatus.h"
#include "wizard/fmuConnectDevice.h"
#include "wizard/fmuKKTParamsBrisk.h"
#include "wizard/fmuOFDParams.h"
#include "wizard/WizardFonts.h"

#include <QLabel>
#include <QListWidget>

namespace morwen {

namespace {

// Holds the entry's code in the list item, because row numbers shift when an entry is left out.
constexpr int kCodeRole = Qt::UserRole;
// Model parameter: the register's own number of the OFD table, 0 without one.
constexpr int kOFDTableParam = 73;

struct TEntry
{
    int Code;
    const char *Text;
};

const TEntry kEntries[] = {
    {TfmSelectWorkType::wtRegistration, "Регистрация новой ККТ"},
    {TfmSelectWorkType::wtReRegistration, "Перерегистрация ККТ без замены ФН"},
    {TfmSelectWorkType::wtReRegistrationNewFN, "Перерегистрация ККТ с заменой ФН"},
    {TfmSelectWorkType::wtCalculationReport, "Отчет о текущем состоянии расчетов"},
    {TfmSelectWorkType::wtCloseFN, "Закрытие архива ФН"},
    {TfmSelectWorkType::wtOFDSetting, "Настройка связи с ОФД"},
};

} // namespace

TfmSelectWorkType::TfmSelectWorkType(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmSelectWorkType"));
    setWindowTitle(QStringLiteral("Выберите тип работы"));

    lblDevice = new QLabel(this);
    lblDevice->setObjectName(QStringLiteral("lblDevice"));
    lblDevice->setFont(BoldArial(16));
    lblDevice->move(0, 24);

    listBox = NewChoiceList(this, QStringLiteral("Тип работы"), 400);
    listBox->move(0, 64);
    FormResize();
}

TParamPageClass TfmSelectWorkType::TargetOf(int ACode) const
{
    const TController &c = Controller();
    switch (ACode) {
    case wtRegistration: return PageClass<TFmCheckStatusBeforeRegistration>();
    case wtReRegistration:
    case wtReRegistrationNewFN:
        // Both kinds of re-registration share a page; Next tells them apart through the NewFN
        // flag.
        return c.BriskMode ? PageClass<TfmKKTParamsBrisk>() : PageClass<TFmCheckStatusBeforeReRegistration>();
    case wtCalculationReport: return PageClass<TfmCalculationStateReport>();
    case wtCloseFN: return PageClass<TFmCheckStatusBeforeCloseFN>();
    case wtOFDSetting: return PageClass<TfmOFDParams>();
    default: return nullptr;
    }
}

void TfmSelectWorkType::FillList(bool AOFDEnabled)
{
    QStringList texts;
    QList<int> codes;
    for (const TEntry &e : kEntries) {
        if (e.Code == wtOFDSetting && !AOFDEnabled)
            continue;
        // An entry without a target page would give Next nowhere to go, so it is not offered.
        if (!TargetOf(e.Code))
            continue;
        texts << QString::fromUtf8(e.Text);
        codes << e.Code;
    }
    SetChoices(listBox, texts);
    // Runs after SetChoices, since the items must exist. Texts and codes were appended in pairs,
    // so item i belongs to code i even after an entry was skipped.
    for (int i = 0; i < codes.size(); ++i)
        listBox->item(i)->setData(kCodeRole, codes.at(i));
}

void TfmSelectWorkType::FormShow()
{
    TController &c = Controller();
    // Back always leads to the connection page, whichever way the register was found.
    if (TParamPage *connect = c.FindPageByClass(PageClass<TfmConnectDevice>()))
        PrevPage = connect;
    c.ClearRegParams();
    // Filled before the driver is asked, so the page has its basic entries even if the read below
    // fails.
    FillList(false);

    TDisconnectAtEnd disconnect;
    TKestrel &drv = Driver();
    drv.ModelParamNumber = kOFDTableParam;
    CheckResult(drv.ReadModelParamValue());
    // Table number 0 means no OFD table and hides the OFD entry; a number such as 3 shows it.
    c.RegParams.OFDEnabled = drv.ModelParamValue.value().toInt() > 0;
    FillList(c.RegParams.OFDEnabled);
    listBox->setCurrentRow(0);
    listBox->setFocus();
    lblDevice->setText(c.KKTName + QStringLiteral(", зав. номер ") + c.KKTSN);
    lblDevice->adjustSize();
}

int TfmSelectWorkType::SelectedWorkType() const
{
    const QListWidgetItem *item = listBox->currentItem();
    // With no selection the -1 matches no case in Next, and TargetOf turns it into a null page
    // class.
    return item ? item->data(kCodeRole).toInt() : -1;
}

void TfmSelectWorkType::SelectWorkType(int ACode)
{
    // A code that is not in the list leaves the selection as it was.
    for (int i = 0; i < listBox->count(); ++i)
        if (listBox->item(i)->data(kCodeRole).toInt() == ACode)
            listBox->setCurrentRow(i);
}

void TfmSelectWorkType::Next()
{
    TController &c = Controller();
    TRegParams &r = c.RegParams;
    // Reset on each pass, so an earlier choice of the OFD entry does not carry over into another
    // job.
    c.IsOFDSettingMode = false;
    const int code = SelectedWorkType();
    switch (code) {
    case wtRegistration:
        r.FirstTime = true;
        // A True left by an earlier FN-change run would send reason 1 with a first registration.
        r.NewFN = false;
        break;
    case wtReRegistration:
        r.FirstTime = false;
        r.NewFN = false;
        break;
    case wtReRegistrationNewFN:
        r.FirstTime = false;
        r.NewFN = true;
        break;
    case wtOFDSetting:
        c.IsOFDSettingMode = true;
        break;
    default:
        break;
    }
    c.NextPageClass = TargetOf(code);
}

void TfmSelectWorkType::resizeEvent(QResizeEvent *event)
{
    TParamPage::resizeEvent(event);
    FormResize();
}

void TfmSelectWorkType::FormResize()
{
    CentreChoiceList(listBox);
    // Follows the list sideways only; the height set in the constructor stays.
    lblDevice->move(listBox->x(), lblDevice->y());
}

} // namespace morwen

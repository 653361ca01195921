/*
 * Requests short reports by shifts or by dates and the parameters of an activation, and shows them
 * in one common result group. Handlers pass the inputs through the shared driver's properties, and
 * each button is guarded by AskNI. Both report handlers finish in ShowShortReport, while the
 * activation handler fills its own fields. A failure of any request empties the whole result
 * group, but a success rewrites only the fields that request supplies.
 */
#include "pages/service/fmuTaxOfficer2.h"

#include "pages/fiscal/core/FNReports.h"
#include "pages/service/ServicePageParts.h"
#include "pages/service/TaxInspector.h"
#include "shell/core/untDriver.h"
#include "shell/forms/FieldValues.h"
#include "shell/forms/SpinBoxes.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>

// The three groups are built one after another and stacked at the end; within each, the widgets
// have to exist before they are placed in its grid.
TfmTaxOfficer2::TfmTaxOfficer2(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmTaxOfficer2"));
    setWindowTitle(N_("НИ 2"));

    auto *gbReports = new QGroupBox(N_("Короткие отчеты ЭКЛЗ"), this);
    gbReports->setObjectName(QStringLiteral("gbShortReports"));
    auto *grid = new QGridLayout(gbReports);
    grid->setColumnStretch(1, 1);
    int row = 0;
    seFirstSessionNumber = NewSpin(gbReports, "seFirstSessionNumber", "FirstSessionNumber", 1);
    seLastSessionNumber = NewSpin(gbReports, "seLastSessionNumber", "LastSessionNumber", 1);
    dtpFirstSessionDate = NewDatePicker(gbReports, "dtpFirstSessionDate", "FirstSessionDate");
    dtpLastSessionDate = NewDatePicker(gbReports, "dtpLastSessionDate", "LastSessionDate");
    btnGetShortReportInSessionRange = NewNIButton(
        this, gbReports, "btnGetShortReportInSessionRange", N_NOOP("Запрос короткого отчета по диапазону смен"),
        QStringLiteral("GetShortReportInSessionRange"), &TfmTaxOfficer2::btnGetShortReportInSessionRangeClick,
        &TfmTaxOfficer2::AskNI);
    btnGetShortReportInDatesRange = NewNIButton(
        this, gbReports, "btnGetShortReportInDatesRange", N_NOOP("Запрос короткого отчета по диапазону дат"),
        QStringLiteral("GetShortReportInDatesRange"), &TfmTaxOfficer2::btnGetShortReportInDatesRangeClick,
        &TfmTaxOfficer2::AskNI);
    // The same row variable goes through all four calls, and AddGridRow moves it on, so the order
    // of the calls is the order on the page. Each button is given with the first field of the
    // range it sends.
    AddGridRow(gbReports, grid, row, N_NOOP("Начальная смена:"), seFirstSessionNumber, btnGetShortReportInSessionRange);
    AddGridRow(gbReports, grid, row, N_NOOP("Конечная смена:"), seLastSessionNumber);
    AddGridRow(gbReports, grid, row, N_NOOP("Начальная дата:"), dtpFirstSessionDate, btnGetShortReportInDatesRange);
    AddGridRow(gbReports, grid, row, N_NOOP("Конечная дата:"), dtpLastSessionDate);

    auto *gbActivation = new QGroupBox(N_("Активизация ЭКЛЗ"), this);
    gbActivation->setObjectName(QStringLiteral("gbActivation"));
    auto *activationGrid = new QGridLayout(gbActivation);
    activationGrid->setColumnStretch(1, 1);
    int activationRow = 0;
    seRegistrationNumber = NewSpin(gbActivation, "seRegistrationNumber", "RegistrationNumber", 1);
    btnReadEKLZActivizationParams = NewNIButton(
        this, gbActivation, "btnReadEKLZActivizationParams", N_NOOP("Чтение параметров активизации ЭКЛЗ"),
        QStringLiteral("ReadEKLZActivizationParams"), &TfmTaxOfficer2::btnReadEKLZActivizationParamsClick,
        &TfmTaxOfficer2::AskNI);
    AddGridRow(gbActivation, activationGrid, activationRow, N_NOOP("№ активизации:"), seRegistrationNumber,
               btnReadEKLZActivizationParams);

    auto *gbResult = new QGroupBox(N_("Результат"), this);
    gbResult->setObjectName(QStringLiteral("gbResult"));
    auto *resultGrid = new QGridLayout(gbResult);
    for (int column : {1, 3})
        resultGrid->setColumnStretch(column, 1);
    edtSessionNumber = NewOutput(gbResult, "edtSessionNumber", "SessionNumber");
    edtSumm1 = NewOutput(gbResult, "edtSumm1", "Summ1");
    edtSumm2 = NewOutput(gbResult, "edtSumm2", "Summ2");
    edtSumm3 = NewOutput(gbResult, "edtSumm3", "Summ3");
    edtSumm4 = NewOutput(gbResult, "edtSumm4", "Summ4");
    // All four sums get the width of the longest possible one, so this has to follow their
    // creation above.
    for (QLineEdit *edit : {edtSumm1, edtSumm2, edtSumm3, edtSumm4})
        FitValue(edit, LongestSum());
    edtECRDate = NewDateOutput(gbResult, "edtECRDate", "Date");
    edtEKLZNumber = NewOutput(gbResult, "edtEKLZNumber", "EKLZNumber");
    // Two sums a row, each whole; the page fits the main window's start size without scrolling.
    AddGridPair(resultGrid, 0, 0, N_NOOP("Продажа:"), edtSumm1);
    AddGridPair(resultGrid, 0, 2, N_NOOP("Покупка:"), edtSumm2);
    AddGridPair(resultGrid, 1, 0, N_NOOP("Возврат продаж:"), edtSumm3);
    AddGridPair(resultGrid, 1, 2, N_NOOP("Возврат покупок:"), edtSumm4);
    AddGridPair(resultGrid, 2, 0, N_NOOP("Номер смены:"), edtSessionNumber);
    AddGridPair(resultGrid, 2, 2, N_NOOP("Регистр. номер:"), edtEKLZNumber);
    AddGridPair(resultGrid, 3, 0, N_NOOP("Дата:"), edtECRDate);
    StackGroups(this, {gbReports, gbActivation, gbResult});
}

// Leaves the inputs alone, so that a failed request can be corrected and repeated. It covers the
// results of both kinds of request, the report's and the activation's.
void TfmTaxOfficer2::ClearPage()
{
    for (QLineEdit *edit : {edtECRDate, edtSessionNumber, edtSumm1, edtSumm2, edtSumm3, edtSumm4, edtEKLZNumber})
        edit->clear();
}

// Expects the code of a report request that has just returned, because the range and sums are read
// from the driver's current properties.
void TfmTaxOfficer2::ShowShortReport(int ResultCode)
{
    if (ResultCode != 0) {
        // Clearing everything keeps the sums of an earlier range from standing beside the inputs
        // of the failed one.
        ClearPage();
        return;
    }
    TDriver &drv = Driver();
    // The range goes back into the input fields, replacing the entered one with what the driver
    // holds after the request.
    ShowSessionRange(seFirstSessionNumber, seLastSessionNumber, dtpFirstSessionDate, dtpLastSessionDate);
    // The order follows the captions: 1 is sales, 2 purchases, 3 sale returns and 4 purchase
    // returns. The shift, date and registration number are not part of a report and keep what the
    // last activation request showed.
    edtSumm1->setText(drv.AmountToStr(drv.Summ1));
    edtSumm2->setText(drv.AmountToStr(drv.Summ2));
    edtSumm3->setText(drv.AmountToStr(drv.Summ3));
    edtSumm4->setText(drv.AmountToStr(drv.Summ4));
}

// Passes false where the "НИ" page passes true to the same ConfirmNI.
bool TfmTaxOfficer2::AskNI() { return ConfirmNI(this, false); }

// Only the shift numbers are set. The driver call is made as the argument of ShowShortReport, so
// its code and its properties are used together, with no other request of this page in between.
void TfmTaxOfficer2::btnGetShortReportInSessionRangeClick()
{
    TDriver &drv = Driver();
    drv.FirstSessionNumber = seFirstSessionNumber->value();
    drv.LastSessionNumber = seLastSessionNumber->value();
    ShowShortReport(drv.GetShortReportInSessionRange());
}

void TfmTaxOfficer2::btnGetShortReportInDatesRangeClick()
{
    TDriver &drv = Driver();
    // Picker dates are converted to the driver's TDateTime; the shift fields are not sent with
    // this request, though a successful answer updates them.
    drv.FirstSessionDate = TDateTime::fromDate(dtpFirstSessionDate->date());
    drv.LastSessionDate = TDateTime::fromDate(dtpLastSessionDate->date());
    ShowShortReport(drv.GetShortReportInDatesRange());
}

// Looks up one activation by its number and shows its date, shift and EKLZ number.
void TfmTaxOfficer2::btnReadEKLZActivizationParamsClick()
{
    TDriver &drv = Driver();
    drv.RegistrationNumber = seRegistrationNumber->value();
    if (drv.ReadEKLZActivizationParams() != 0) {
        // This also removes the four sums of a previous report, although they come from another
        // request; after a success they remain.
        ClearPage();
        return;
    }
    edtECRDate->setText(fnreport::DateText(drv.Date));
    edtSessionNumber->setText(QString::number(drv.SessionNumber.value()));
    edtEKLZNumber->setText(drv.EKLZNumber);
}

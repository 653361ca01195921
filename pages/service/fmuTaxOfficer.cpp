/*
 * Builds a page of two groups and carries out each button's request on the shared driver. A
 * handler copies the fields into the driver's properties, calls the method and, when results are
 * to be shown, copies properties back after a zero code. The driver object is the only link
 * between request and answer, so inputs must be set before the call and results read before
 * another request overwrites them. Each button is created with both a handler and a question,
 * AskNI or AskFiscalization, that guards it.
 */
#include "pages/service/fmuTaxOfficer.h"

#include "common/widgets/MessageBoxes.h"
#include "pages/fiscal/core/FNReports.h"
#include "pages/service/ServicePageParts.h"
#include "pages/service/TaxInspector.h"
#include "shell/core/untDriver.h"
#include "shell/core/untUtil.h"
#include "shell/forms/FieldValues.h"
#include "shell/forms/SpinBoxes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>

// Creates the widgets first and places them in the grids afterwards, because the layout calls take
// the member pointers that the creation steps fill in.
TfmTaxOfficer::TfmTaxOfficer(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmTaxOfficer"));
    setWindowTitle(N_("НИ"));

    // Digits and "." only, pasted text included.
    auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this);
    // The edit is taken by reference since the member pointer itself is assigned here; a field
    // must pass through this helper before anything else uses it. Every such field starts as "0".
    auto input = [&](QLineEdit *&edit, QWidget *parent, const char *name, const char *hint) {
        edit = new QLineEdit(QStringLiteral("0"), parent);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(100);
        // One validator, owned by the page, serves all three fields. Its pattern also matches an
        // empty text and a lone ".", so the password still needs the integer check made in
        // btnFiscalizationClick.
        edit->setValidator(digits);
        edit->setToolTip(QString::fromLatin1(hint));
    };

    auto *gbFiscalization = new QGroupBox(N_("Фискализация"), this);
    gbFiscalization->setObjectName(QStringLiteral("gbFiscalization"));
    auto *fiscalGrid = new QGridLayout(gbFiscalization);
    fiscalGrid->setColumnStretch(1, 1);
    fiscalGrid->setColumnStretch(3, 1);
    input(edtNewPasswordTI, gbFiscalization, "edtNewPasswordTI", "NewPasswordTI");
    edtNewPasswordTI->setEchoMode(QLineEdit::Password);
    SetTag(edtNewPasswordTI, TagNotStored);
    input(edtRNM, gbFiscalization, "edtRNM", "RNM");
    input(edtINN, gbFiscalization, "edtINN", "INN");
    // The zeros are sample texts: RNM should have room for 16 digits and INN for 12. They are not
    // input limits; the limit given to the fields above is 100 characters.
    FitValue(edtRNM, QString(16, QLatin1Char('0')));
    FitValue(edtINN, QString(12, QLatin1Char('0')));
    seRegistrationNumber = NewSpin(gbFiscalization, "seRegistrationNumber", "RegistrationNumber", 0);
    edtFreeRegistration = NewOutput(gbFiscalization, "edtFreeRegistration", "FreeRegistration");
    edtSessionNumber = NewOutput(gbFiscalization, "edtSessionNumber", "SessionNumber");
    edtDate = NewDateOutput(gbFiscalization, "edtDate", "Date");
    btnFiscalization = NewNIButton(this, gbFiscalization, "btnFiscalization", N_NOOP("Фискализация"),
                                   QStringLiteral("Fiscalization"), &TfmTaxOfficer::btnFiscalizationClick,
                                   &TfmTaxOfficer::AskFiscalization);
    btnGetFiscalizationParameters = NewNIButton(this, gbFiscalization, "btnGetFiscalizationParameters",
                                                N_NOOP("Параметры фискализации"), QStringLiteral("GetFiscalizationParameters"),
                                                &TfmTaxOfficer::btnGetFiscalizationParametersClick, &TfmTaxOfficer::AskNI);
    // Two columns of fields with the buttons under the right one: the page fits the main
    // window's start size without scrolling.
    AddGridPair(fiscalGrid, 0, 0, N_NOOP("Новый пароль НИ:"), edtNewPasswordTI);
    AddGridPair(fiscalGrid, 1, 0, N_NOOP("РНМ:"), edtRNM);
    AddGridPair(fiscalGrid, 2, 0, N_NOOP("ИНН:"), edtINN);
    AddGridPair(fiscalGrid, 3, 0, N_NOOP("Дата фискализации:"), edtDate);
    AddGridPair(fiscalGrid, 0, 2, N_NOOP("Номер фискализации:"), seRegistrationNumber);
    AddGridPair(fiscalGrid, 1, 2, N_NOOP("Количество оставшихся фискализаций:"), edtFreeRegistration);
    AddGridPair(fiscalGrid, 2, 2, N_NOOP("Номер смены перед фискализацией:"), edtSessionNumber);
    auto *fiscalButtons = new QHBoxLayout;
    fiscalButtons->addWidget(btnFiscalization);
    fiscalButtons->addWidget(btnGetFiscalizationParameters);
    // The right column has only three field rows, 0 to 2, against four on the left, so the buttons
    // take its free row 3 and span both the caption and the value column.
    fiscalGrid->addLayout(fiscalButtons, 3, 2, 1, 2);
    // The long captions of the right column wrap, so RNM and INN keep room for all their digits.
    for (int row = 1; row < 3; ++row)
        if (auto *label = qobject_cast<QLabel *>(fiscalGrid->itemAtPosition(row, 2)->widget()))
            label->setWordWrap(true);

    auto *gbReports = new QGroupBox(N_("Фискальные отчеты"), this);
    gbReports->setObjectName(QStringLiteral("gbReports"));
    auto *reportGrid = new QGridLayout(gbReports);
    reportGrid->setColumnStretch(1, 1);
    reportGrid->setColumnStretch(3, 1);
    seFirstSessionNumber = NewSpin(gbReports, "seFirstSessionNumber", "FirstSessionNumber", 0);
    seLastSessionNumber = NewSpin(gbReports, "seLastSessionNumber", "LastSessionNumber", 0);
    dtpFirstSessionDate = NewDatePicker(gbReports, "dtpFirstSessionDate", "FirstSessionDate");
    dtpLastSessionDate = NewDatePicker(gbReports, "dtpLastSessionDate", "LastSessionDate");
    cbReportType = new QComboBox(gbReports);
    cbReportType->setObjectName(QStringLiteral("cbReportType"));
    // The order of the two items matters: the report handlers compare the current index with 1, so
    // the long report has to stay second.
    cbReportType->addItem(GetRes("короткий"));
    cbReportType->addItem(GetRes("длинный"));
    cbReportType->setCurrentIndex(0);
    cbReportType->setToolTip(QStringLiteral("ReportType"));
    AddGridPair(reportGrid, 0, 0, N_NOOP("Начальная смена:"), seFirstSessionNumber);
    AddGridPair(reportGrid, 0, 2, N_NOOP("Начальная дата:"), dtpFirstSessionDate);
    AddGridPair(reportGrid, 1, 0, N_NOOP("Конечная смена:"), seLastSessionNumber);
    AddGridPair(reportGrid, 1, 2, N_NOOP("Конечная дата:"), dtpLastSessionDate);
    AddGridPair(reportGrid, 2, 0, N_NOOP("Тип отчета:"), cbReportType);

    auto *buttons = new QGridLayout;
    // Creates a button of this group, stores it in the member passed by reference and puts it at
    // row r, column c of the inner grid. AskNI is fixed here, so a button that needs another
    // question cannot be made with this helper.
    auto button = [&](QPushButton *&btn, const char *name, const char *caption, const char *hint,
                      void (TfmTaxOfficer::*handler)(), int r, int c) {
        btn = NewNIButton(this, gbReports, name, caption, QString::fromLatin1(hint), handler, &TfmTaxOfficer::AskNI);
        buttons->addWidget(btn, r, c);
    };
    button(btnGetRangeDatesAndSessions, "btnGetRangeDatesAndSessions", N_NOOP("Получить диапазон дат и смен"),
           "GetRangeDatesAndSessions", &TfmTaxOfficer::btnGetRangeDatesAndSessionsClick, 0, 0);
    button(btnFiscalReportForDatesRange, "btnFiscalReportForDatesRange", N_NOOP("Отчёт по диапазону дат"),
           "FiscalReportforDatesRange", &TfmTaxOfficer::btnFiscalReportForDatesRangeClick, 0, 1);
    button(btnFiscalReportForSessionRange, "btnFiscalReportForSessionRange", N_NOOP("Отчёт по диапазону смен"),
           "FiscalReportforSessionRange", &TfmTaxOfficer::btnFiscalReportForSessionRangeClick, 0, 2);
    button(btnInterruptFullReport, "btnInterruptFullReport", N_NOOP("Прервать полный отчёт"), "InterruptFullReport",
           &TfmTaxOfficer::btnInterruptFullReportClick, 1, 0);
    button(btnPrintOperationalTaxReport, "btnPrintOperationalTaxReport", N_NOOP("Оперативный отчет НИ"),
           "PrintOperationalTaxReport", &TfmTaxOfficer::btnPrintOperationalTaxReportClick, 1, 1);
    // Row 3 is the first one below the three rows of fields; spanning all four columns gives the
    // buttons the full width of the group.
    reportGrid->addLayout(buttons, 3, 0, 1, 4);

    StackGroups(this, {gbFiscalization, gbReports});
}

// Overwrites the same fields the user enters a range in, so the next report starts from the range
// the driver gave back. Callers use it only after a zero result code, which leaves the entered
// range in place after a failure.
void TfmTaxOfficer::ShowRange()
{
    ShowSessionRange(seFirstSessionNumber, seLastSessionNumber, dtpFirstSessionDate, dtpLastSessionDate);
}

bool TfmTaxOfficer::AskNI() { return ConfirmNI(this, true); }

// Asks up to two questions. The warning appears only if the driver reports CapTaxPasswordLock;
// otherwise the short circuit skips it and AskNI alone decides.
bool TfmTaxOfficer::AskFiscalization()
{
    if (Driver().CapTaxPasswordLock()
        && ShowMessage(this, GetRes("Внимание!"), GetRes("Фискализацию аппарата нельзя отменить.") + QStringLiteral("\r\n") + GetRes("Вы хотите продолжить?"),
                       QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return false;
    // A Yes to the warning is not enough by itself: the usual confirmation must be given as well.
    return AskNI();
}

// Sends the new password, RNM and INN and shows what the driver reports afterwards. RNM and INN go
// as typed, while the password is turned into a number.
void TfmTaxOfficer::btnFiscalizationClick()
{
    TDriver &drv = Driver();
    // The text is checked and converted before any property is set: a refused one calls nothing.
    CheckIntStr(edtNewPasswordTI->text(), GetRes("Новый пароль НИ"));
    drv.NewPasswordTI = IntOf(edtNewPasswordTI);
    drv.RNM = edtRNM->text();
    drv.INN = edtINN->text();
    if (drv.Fiscalization() == 0) {
        // The number of the new fiscalization lands in the field that
        // btnGetFiscalizationParametersClick reads, so pressing that button next asks about the
        // one just made.
        seRegistrationNumber->setValue(drv.RegistrationNumber);
        edtFreeRegistration->setText(QString::number(drv.FreeRegistration.value()));
        edtSessionNumber->setText(QString::number(drv.SessionNumber.value()));
        edtDate->setText(fnreport::DateText(drv.Date));
    } else {
        // Only the outputs are emptied, so nothing from an earlier success is taken for this
        // attempt. The password, RNM, INN and fiscalization number stay for another try.
        edtFreeRegistration->clear();
        edtSessionNumber->clear();
        edtDate->clear();
    }
}

// Runs opposite to btnFiscalizationClick: the fiscalization number is the input, and the password,
// RNM and INN fields receive the stored values, replacing whatever was typed there.
void TfmTaxOfficer::btnGetFiscalizationParametersClick()
{
    TDriver &drv = Driver();
    drv.RegistrationNumber = seRegistrationNumber->value();
    if (drv.GetFiscalizationParameters() == 0) {
        edtNewPasswordTI->setText(QString::number(drv.NewPasswordTI.value()));
        edtRNM->setText(GetRNM(drv.RNM));
        edtINN->setText(GetINN(drv.INN));
        edtSessionNumber->setText(QString::number(drv.SessionNumber.value()));
        edtDate->setText(fnreport::DateText(drv.Date));
    } else {
        // After a failure the date and shift are cleared, but the password, RNM and INN keep their
        // text, since they are also inputs for a fiscalization. The count of remaining
        // fiscalizations is not touched by this request at all.
        edtDate->clear();
        edtSessionNumber->clear();
    }
}

// Needs no input from the page; a successful answer fills both the shift and the date fields,
// ready to be narrowed for a report.
void TfmTaxOfficer::btnGetRangeDatesAndSessionsClick()
{
    if (Driver().GetRangeDatesAndSessions() == 0)
        ShowRange();
}

void TfmTaxOfficer::btnFiscalReportForDatesRangeClick()
{
    TDriver &drv = Driver();
    // Index 0, the short report, gives false and index 1, the long one, gives true.
    drv.ReportType = cbReportType->currentIndex() == 1;
    // The pickers hold plain dates while the driver property is a TDateTime, hence the conversion
    // of both ends.
    drv.FirstSessionDate = TDateTime::fromDate(dtpFirstSessionDate->date());
    drv.LastSessionDate = TDateTime::fromDate(dtpLastSessionDate->date());
    if (drv.FiscalReportForDatesRange() == 0)
        ShowRange();
}

// The counterpart of the report by dates: it sets only the shift numbers and the report type, so
// the dates on the page have no effect on the request. On success ShowRange still refreshes the
// dates too.
void TfmTaxOfficer::btnFiscalReportForSessionRangeClick()
{
    TDriver &drv = Driver();
    drv.ReportType = cbReportType->currentIndex() == 1;
    drv.FirstSessionNumber = seFirstSessionNumber->value();
    drv.LastSessionNumber = seLastSessionNumber->value();
    if (drv.FiscalReportForSessionRange() == 0)
        ShowRange();
}

// There is nothing to show afterwards, so the result code is not used and the page stays as it
// was.
void TfmTaxOfficer::btnInterruptFullReportClick() { Driver().InterruptFullReport(); }

void TfmTaxOfficer::btnPrintOperationalTaxReportClick() { Driver().PrintOperationalTaxReport(); }

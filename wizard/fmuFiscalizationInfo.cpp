/*
 * Reads back the result of the registration, shows it as a report and offers to print or save it.
 * FormShow updates the controller's record and BuildReport turns it into the text in Memo.
 * Printing and the plain save take their lines from Memo, while the Brisk file is written from the
 * record, so both must be filled before the buttons are of use.
 */
#include "wizard/fmuFiscalizationInfo.h"

#include "common/widgets/MessageBoxes.h"
#include "wizard/core/BriskFiles.h"
#include "wizard/core/DriverLink.h"
#include "wizard/core/RegistrationRun.h"
#include "wizard/fmuFinalMessage.h"
#include "wizard/PageControls.h"
#include "wizard/WizardFonts.h"
#include "wizard/WizardGuard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace morwen {

namespace {

// Splitting an empty text would give one empty string, and a blank line would be printed or saved;
// an empty list avoids that. Blank lines inside the report are kept.
QStringList memoLines(const QPlainTextEdit *AMemo)
{
    const QString text = AMemo->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

} // namespace

TfmFiscalizationInfo::TfmFiscalizationInfo(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmFiscalizationInfo"));
    setWindowTitle(QStringLiteral("Печать чека о фискализации"));
    // Two replaceable functions with the same default. The second holds a copy, so replacing one
    // leaves the other alone.
    dlgSave = [this](const QString &AProposed) { return AskTextFileName(window(), AProposed); };
    dlgSaveBrisk = dlgSave;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    const QFont labelFont = PixelFont(QStringLiteral("Arial"), 15);
    // labelFont is captured by reference, which is sound only while the lambda is used inside this
    // constructor. The order of calls sets the place on the page: lbl1 goes above Memo, lbl2 and
    // lbl3 below the buttons.
    auto addLabel = [this, layout, &labelFont](const char *AName, const QString &AText) {
        auto *label = new QLabel(AText, this);
        label->setObjectName(QLatin1String(AName));
        label->setFont(labelFont);
        label->setWordWrap(true);
        layout->addWidget(label);
        return label;
    };
    lbl1 = addLabel("lbl1", QString());
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setAccessibleName(QStringLiteral("Отчет о регистрации"));
    Memo->setFont(PixelFont(QStringLiteral("Courier New"), 13));
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(Memo, 1);

    auto *buttons = new QHBoxLayout;
    auto addButton = [this, buttons](const char *AName, const QString &AText) {
        auto *button = new QPushButton(AText, this);
        button->setObjectName(QLatin1String(AName));
        buttons->addWidget(button);
        return button;
    };
    btnPrintReceipt = addButton("btnPrintReceipt", QStringLiteral("Распечатать чек для регистрации в ЛК ОФД"));
    btnSave = addButton("btnSave", QStringLiteral("Сохранить..."));
    btnSaveBrisk = addButton("btnSaveBrisk", QStringLiteral("Сохранить в формате Brisk..."));
    buttons->addStretch(1);
    layout->addLayout(buttons);
    lbl2 = addLabel("lbl2", QStringLiteral("Необходимо зарегистрировать ККТ в личном кабинете ОФД"));
    lbl3 = addLabel("lbl3", QStringLiteral("Для продолжения нажмите \"Далее\""));

    connect(btnPrintReceipt, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { btnPrintReceiptClick(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { btnSaveClick(); }); });
    connect(btnSaveBrisk, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { btnSaveBriskClick(); }); });
}

void TfmFiscalizationInfo::FormShow()
{
    TController &c = Controller();
    // The registration has run: Back and a second Next would register again.
    c.EnablePrev(false);
    // Set on each show, because the mode belongs to the controller and not to this page.
    btnSaveBrisk->setVisible(c.BriskMode);
    TDisconnectAtEnd disconnect;
    // A failed read keeps the record and the report as they were.
    TRegParams R = c.RegParams;
    // The copy begins as the whole record, so fields that the reading does not touch keep the
    // values entered earlier.
    ReadFiscalizationResult(R);
    c.RegParams = R;
    BuildReport();
}

// Works from the record as FormShow has just stored it. The slip is cleared first, so showing the
// page again replaces the report and does not lengthen it, and its width and alignment are set
// before any lines are added.
void TfmFiscalizationInfo::BuildReport()
{
    const TRegParams &R = Controller().RegParams;
    FSlip.Clear();
    FSlip.setWidth(GetLineWidth(1));
    FSlip.setRightAligned(true);
    lbl1->setText(R.FirstTime ? QStringLiteral("Произведена фискализация ККТ со следующими параметрами:")
                              : QStringLiteral("Произведена перерегистрация ККТ со следующими параметрами:"));
    Memo->clear();
    AddRegistrationReport(FSlip, true, R);
    Memo->setPlainText(FSlip.Lines().join(QLatin1Char('\n')));
}

void TfmFiscalizationInfo::btnPrintReceiptClick()
{
    // Kept outside the block because the count is needed after the link guard has ended. The
    // warning box can stay open for a long time, and the connection should not wait for it.
    int failed = 0;
    {
        TDisconnectAtEnd disconnect;
        // Returns how many lines failed: 2 failures give one warning with the number 2, and 0
        // gives none.
        failed = PrintReport(memoLines(Memo));
    }
    if (failed > 0)
        ShowMessage(window(), QStringLiteral("Внимание!"),
                    QStringLiteral("Не удалось напечатать строк отчета: %1").arg(failed), QMessageBox::Warning);
}

void TfmFiscalizationInfo::btnSaveClick()
{
    // No name is proposed here, unlike the Brisk save. An empty answer means that no file was
    // chosen, and nothing is written.
    const QString file = dlgSave(QString());
    if (!file.isEmpty())
        SaveTextLines(memoLines(Memo), file);
}

void TfmFiscalizationInfo::btnSaveBriskClick()
{
    const TRegParams &R = Controller().RegParams;
    // Date, document type, factory code and serial come from the record that FormShow refreshed,
    // so the proposed name and the contents of the file agree.
    const QString file = dlgSaveBrisk(BriskFileName(R.DateTime.date(), R.DocType, R.BriskFactoryCode, R.KKTSerial));
    if (!file.isEmpty())
        SaveRegistrationReport(R, file);
}

void TfmFiscalizationInfo::Next() { Controller().NextPageClass = PageClass<TfmFinalMessage>(); }

} // namespace morwen

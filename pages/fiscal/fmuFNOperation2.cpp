#include "pages/fiscal/fmuFNOperation2.h"

#include "pages/fiscal/FormSheet.h"
#include "pages/fiscal/ResultTabButton.h"
#include "pages/fiscal/core/FNReports.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/core/untUtil.h"
#include "shell/forms/FieldValues.h"
#include "shell/forms/NarrowComboBox.h"
#include "shell/forms/PageControl.h"
#include "shell/forms/ReportMemo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

const char *const SummLabels[TfmFNOperation2::SummCount] = {
    N_NOOP("Сумма расчета:"),
    N_NOOP("Сумма по чеку нал:"),
    N_NOOP("Сумма по чеку безналичн.:"),
    N_NOOP("Сумма по чеку предопл:"),
    N_NOOP("Сумма по чеку постопл.:"),
    N_NOOP("Сумма по чеку встречн. предост.:"),
    N_NOOP("Сумма НДС 22%:"),
    N_NOOP("Сумма НДС 10%:"),
    N_NOOP("Сумма расч. по ставке 0%:"),
    N_NOOP("Сумма расч. по чеку без НДС:"),
    N_NOOP("Сумма расч. по расч. ст.22/122:"),
    N_NOOP("Сумма расч. по расч. ст.10/110:"),
    N_NOOP("Сумма НДС 5%"),
    N_NOOP("Сумма НДС 7%"),
    N_NOOP("Сумма  рас. рпл расч. ст. 5/105"),
    N_NOOP("Сумма  рас. рпл расч. ст. 7/107"),
};

KestrelProperty<Currency> TKestrel::*const SummProps[TfmFNOperation2::SummCount] = {
    &TKestrel::Summ1,  &TKestrel::Summ2,  &TKestrel::Summ3,  &TKestrel::Summ4,  &TKestrel::Summ5,  &TKestrel::Summ6,
    &TKestrel::Summ7,  &TKestrel::Summ8,  &TKestrel::Summ9,  &TKestrel::Summ10, &TKestrel::Summ11, &TKestrel::Summ12,
    &TKestrel::Summ17, &TKestrel::Summ18, &TKestrel::Summ19, &TKestrel::Summ20};

} // namespace

TfmFNOperation2::TfmFNOperation2(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmFNOperation2"));
    setWindowTitle(N_("Чек коррекции (ФФД 1.05)"));

    Groups = new TPageControl(this);
    Groups->setObjectName(QStringLiteral("pgcGroups"));
    auto place = [this](QGridLayout *Grid, int &Cell, int Columns, QWidget *Control, const char *Name, const char *Label) {
        Control->setObjectName(QString::fromLatin1(Name));
        auto *label = new QLabel(Translate(Label), this);
        label->setBuddy(Control);
        const int row = Cell / Columns, col = (Cell % Columns) * 2;
        Grid->addWidget(label, row, col);
        Grid->addWidget(Control, row, col + 1);
        ++Cell;
    };
    auto combo = [this](std::initializer_list<QString> Items) {
        auto *c = new TNarrowComboBox(6, this);
        c->addItems(Items);
        return c;
    };

    // The buttons above the tabs (their captions are long), two pairs of fields a row below.
    QGridLayout *main = AddFormSheet(Groups, N_("Чек коррекции"), 2);
    main->setColumnStretch(1, 1);
    main->setColumnStretch(3, 1);
    main->setHorizontalSpacing(4);
    int cell = 0;
    // The Russian texts as the device has them (the first begins with a Latin C and ends with a blank).
    cbCorrectionType = combo({GetRes("0. Cамостоятельно "), GetRes("1. По предписанию")});
    place(main, cell, 2, cbCorrectionType, "cbCorrectionType", N_NOOP("Тип коррекции:"));
    cbCalculationSign = combo({GetRes("1. Коррекция прихода"), GetRes("3. Коррекция расхода")});
    place(main, cell, 2, cbCalculationSign, "cbCalculationSign", N_NOOP("Признак расчета:"));
    cbTaxSystem = combo({});
    for (const auto &[text, bit] : {std::pair{N_NOOP("Общая"), 0}, {N_NOOP("УСН доход"), 1}, {N_NOOP("УСН доход - расход"), 2}, {N_NOOP("ЕСН"), 4}, {N_NOOP("ПСН"), 5}})
        cbTaxSystem->addItem(QString::fromUtf8(text), bit);
    place(main, cell, 2, cbTaxSystem, "cbTaxSystem", N_NOOP("Сист. налогообл.:"));
    QGridLayout *taxes = AddFormSheet(Groups, N_("Суммы налогов"), 2);
    taxes->setColumnStretch(1, 1);
    taxes->setColumnStretch(3, 1);
    taxes->setHorizontalSpacing(4);
    int taxCell = 0;
    cell = 6; // below the combos (rows 0, 1) and the check box (row 2)
    for (int i = 0; i < SummCount; ++i) {
        auto *e = new QLineEdit(QStringLiteral("0"), this);
        e->setMaxLength(16);
        FitValue(e, LongestSum());
        edtSumms[i] = e;
        // The payment sums with the receipt, the tax sums on their own tab.
        const bool tax = SummNumber(i) >= 7;
        place(tax ? taxes : main, tax ? taxCell : cell, 2, e,
              QStringLiteral("edtSumm%1").arg(SummNumber(i)).toLatin1().constData(), SummLabels[i]);
    }
    chkAddTaxes = new QCheckBox(N_("Передавать суммы НДС: 5%, 7%, 5/105, 7/107  "), this);
    chkAddTaxes->setObjectName(QStringLiteral("chkAddTaxes"));
    main->addWidget(chkAddTaxes, 2, 0, 1, 4);
    // Long captions wrap, so each sum keeps room for its widest value.
    for (QGridLayout *grid : {main, taxes})
        for (int i = 0; i < grid->count(); ++i)
            if (auto *label = qobject_cast<QLabel *>(grid->itemAt(i)->widget()))
                label->setWordWrap(true);

    QGridLayout *basis = AddFormSheet(Groups, N_("Основание коррекции"), 2);
    basis->setColumnStretch(1, 1);
    cell = 0;
    edtDocNumber = new QLineEdit(QStringLiteral("0"), this);
    edtDocNumber->setMaxLength(32);
    place(basis, cell, 1, edtDocNumber, "edtDocNumber", N_NOOP("Номер док-та основания:"));
    dtpDate = new QDateEdit(QDate::currentDate(), this);
    dtpDate->setCalendarPopup(true);
    place(basis, cell, 1, dtpDate, "dtpDate", N_NOOP("Дата док-та основания корр.:"));

    QWidget *resultSheet = Groups->AddSheet(N_("Результат"));
    Memo = CreateReportMemo(resultSheet);
    resultSheet->layout()->addWidget(Memo);

    auto *buttons = new QVBoxLayout;
    auto addButton = [&](const char *Name, const QString &Caption, const char *Hint, void (TfmFNOperation2::*Handler)()) {
        buttons->addWidget(NewResultTabButton(this, Groups, Name, Caption, QString::fromLatin1(Hint), Handler, true));
    };
    addButton("btnFNBeginCorrectionReceipt", N_("Начать форм. чека коррекции (ФФД 1.05)"), "FNBeginCorrectionReceipt",
              &TfmFNOperation2::btnFNBeginCorrectionReceiptClick);
    addButton("btnFNBuildCorrectionReceipt2", N_("Сформировать чек коррекции v2 (ФФД 1.05)"),
              "FNBuildCorrectionReceipt2", &TfmFNOperation2::btnFNBuildCorrectionReceipt2Click);
    addButton("btnCorrectionReceiptWithTags", N_("Сформировать чек коррекции с основанием (ФФД 1.05)"), "",
              &TfmFNOperation2::btnCorrectionReceiptWithTagsClick);
    addButton("btnFNBuildCorrectionReceipt", N_("Сформировать чек коррекции v1 (устаревш.)"), "FNBuildCorrectionReceipt",
              &TfmFNOperation2::btnFNBuildCorrectionReceiptClick);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    buttons->setSpacing(1);
    layout->addLayout(buttons);
    layout->addWidget(Groups, 1);
}

QLineEdit *TfmFNOperation2::SummEdit(int Number) const
{
    for (int i = 0; i < SummCount; ++i)
        if (SummNumber(i) == Number)
            return edtSumms[i];
    return nullptr;
}

int TfmFNOperation2::TaxTypeMask() const { return 1 << cbTaxSystem->currentData().toInt(); }

std::array<Currency, TfmFNOperation2::SummCount> TfmFNOperation2::ReadSumms() const
{
    std::array<Currency, SummCount> summs{};
    for (int i = 0; i < SummCount; ++i)
        summs[i] = GetSumm(edtSumms[i]->text(), QStringLiteral("Summ%1").arg(SummNumber(i)));
    return summs;
}

void TfmFNOperation2::BeginCorrection() { Check(Driver().FNBeginCorrectionReceipt()); }

void TfmFNOperation2::SendTags()
{
    TDriver &drv = Driver();
    drv.SendTagStr(1179, edtDocNumber->text());
    // The basis date alone: midnight whatever the picker's time.
    drv.SendTagUnixTime(1178, TDateTime::fromDate(dtpDate->date()));
}

void TfmFNOperation2::BuildCorrection2(const std::array<Currency, SummCount> &Summs)
{
    TDriver &drv = Driver();
    for (int i = 0; i < SummCount; ++i)
        drv.*SummProps[i] = Summs[i];
    drv.AddTaxesEnabled = chkAddTaxes->isChecked();
    drv.CorrectionType = cbCorrectionType->currentIndex();
    drv.CalculationSign = cbCalculationSign->currentIndex() == 0 ? 1 : 3;
    drv.TaxType = TaxTypeMask();
    Check(drv.FNBuildCorrectionReceipt2());
    ShowResult();
}

void TfmFNOperation2::ShowResult()
{
    TDriver &drv = Driver();
    TReportLines r;
    r.AddField("Номер чека", fnreport::UnsignedText(drv.ReceiptNumber));
    r.AddField("Номер ФД", fnreport::UnsignedText(drv.DocumentNumber));
    r.AddField("Фискальный признак", fnreport::UnsignedText(drv.FiscalSign));
    ShowReport(Memo, r);
}

void TfmFNOperation2::btnFNBeginCorrectionReceiptClick()
{
    Memo->clear();
    BeginCorrection();
}

void TfmFNOperation2::btnFNBuildCorrectionReceipt2Click()
{
    Memo->clear();
    BuildCorrection2(ReadSumms());
}

void TfmFNOperation2::btnCorrectionReceiptWithTagsClick()
{
    Memo->clear();
    const auto summs = ReadSumms();
    BeginCorrection();
    SendTags();
    BuildCorrection2(summs);
}

void TfmFNOperation2::btnFNBuildCorrectionReceiptClick()
{
    Memo->clear();
    const Currency summ = GetSumm(SummEdit(1)->text(), QStringLiteral("Summ1"));
    TDriver &drv = Driver();
    drv.Summ1 = summ;
    drv.CheckType = cbCalculationSign->currentIndex() == 0 ? 1 : 3;
    Check(drv.FNBuildCorrectionReceipt());
    ShowResult();
}

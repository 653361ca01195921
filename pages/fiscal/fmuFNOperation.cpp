/*
 * Takes a receipt through its life: opening, adding items, subtotal, closing or cancelling, with
 * cash movements and a few register queries beside it. The handlers copy the page's fields into
 * the shared driver object and then run one command, and the item and closing handlers parse their
 * texts before writing the first property. The extended payment sums live in a separate dialog and
 * are fetched when the receipt is closed. Agent data is sent by the Agent page, directly after the
 * item it belongs to. Answers go to the memo on the result tab.
 */
#include "pages/fiscal/fmuFNOperation.h"

#include "common/widgets/MessageBoxes.h"
#include "pages/fiscal/CodedItems.h"
#include "pages/fiscal/fmuExPayments.h"
#include "pages/fiscal/fmuFNAgent.h"
#include "pages/fiscal/FormSheet.h"
#include "pages/fiscal/ResultTabButton.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/core/untUtil.h"
#include "shell/core/UserError.h"
#include "shell/forms/FieldValues.h"
#include "shell/forms/NarrowComboBox.h"
#include "shell/forms/PageControl.h"
#include "shell/forms/ReportMemo.h"
#include "shell/forms/untRequest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// The sum as plain decimal text: the locale's separator, no trailing zeros.
QString PlainSumm(Currency Value)
{
    // The shortest precision prints just the digits needed to restore the number: 1234.50 becomes
    // "1234,5" in a locale with a decimal comma, and 100 stays "100".
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(Value.toDouble(), 'f', QLocale::FloatingPointShortest);
}

// The driver hands over 32-bit numbers as signed int, so values above 2147483647 arrive negative.
// The cast restores them: -1 is shown as 4294967295.
QString Unsigned(int Value) { return QString::number(quint32(Value)); }

} // namespace

TfmFNOperation::TfmFNOperation(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmFNOperation"));
    setWindowTitle(QStringLiteral("Операции ФН"));

    auto makeEdit = [this](const char *name, const QString &text, int maxLength) {
        auto *e = new QLineEdit(text, this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLength);
        e->setMinimumWidth(50);
        return e;
    };
    auto makeCombo = [this](const char *name) {
        // Long item texts must not widen the page beyond the main window.
        auto *c = new TNarrowComboBox(4, this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    auto makeCheck = [this](const char *name, const char *caption) {
        auto *c = new QCheckBox(QString::fromUtf8(caption), this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    // A grid of "label: control" pairs, Columns pairs a row.
    auto place = [this](QGridLayout *Grid, int &Cell, int Columns, QWidget *Control, const char *Label, QWidget *Lead = nullptr) {
        // A pair takes two grid columns. With Columns = 2, cell 5 lands in row 2, with its label
        // in column 2 and its control in column 3. Cell is taken by reference and advanced here,
        // so the caller resets it to 0 for a new sheet.
        const int row = Cell / Columns;
        const int col = (Cell % Columns) * 2;
        if (Lead) {
            Grid->addWidget(Lead, row, col);
            // A Lead must be a QCheckBox, since the cast result is used unchecked. It stands in
            // for the label, so the control takes its accessible name from the box's caption
            // without the colon: "Сумма:" gives "Сумма".
            Control->setAccessibleName(qobject_cast<QCheckBox *>(Lead)->text().remove(QLatin1Char(':')));
        } else {
            auto *label = new QLabel(QString::fromUtf8(Label), this);
            label->setBuddy(Control);
            Grid->addWidget(label, row, col);
        }
        Grid->addWidget(Control, row, col + 1);
        ++Cell;
    };

    // Item.
    edtName = makeEdit("edtName", QStringLiteral("Товар"), 4096);
    edtPrice = makeEdit("edtPrice", QStringLiteral("100"), 16);
    chkSumm1EnabledPosition = makeCheck("chkSumm1EnabledPosition", "Сумма:");
    edtSumm1Position = makeEdit("edtSumm1Position", QStringLiteral("0"), 16);
    chbTaxValue = makeCheck("chbTaxValue", "Налог:");
    edtTaxValue = makeEdit("edtTaxValue", QStringLiteral("0"), 16);
    edtQuantity = makeEdit("edtQuantity", QStringLiteral("1"), 25);
    cbPaymentTypeSign = makeCombo("cbPaymentTypeSign");
    // Position matters: SetItemProperties sends the index plus one, so the first item is 1 and the
    // seventh 7.
    cbPaymentTypeSign->addItems({QStringLiteral("1. Предоплата 100%"), QStringLiteral("2. Частичная предоплата"),
                                 QStringLiteral("3. Аванс"), QStringLiteral("4. Полный расчет"),
                                 QStringLiteral("5. Частичный расчет и кредит"), QStringLiteral("6. Передача в кредит"),
                                 QStringLiteral("7. Оплата кредита")});
    cbPaymentItemSign = makeCombo("cbPaymentItemSign");
    // The numbers jump from 27 to 30, so the position cannot serve as the code: "30. АТНМ" is at
    // index 27. Readers of this list must use CodeOf, as UpdateForm and SetItemProperties do.
    AddCodedItems(cbPaymentItemSign,
                  {"1. Товар", "2. Подакцизный товар", "3. Работа", "4. Услуга", "5. Ставка азартной игры",
                   "6. Выигрыш азартной игры", "7. Лотерейный билет", "8. Выигрыш лотереи", "9. Предоставление РИД",
                   "10. Платеж", "11. Агентское вознаграждение", "12. Выплата", "13. Иной предмет расчета",
                   "14. Имущественное право", "15. Внереализационный доход", "16. Страховые взносы",
                   "17. Торговый сбор", "18. Туристический налог", "19. Залог", "20. Расход",
                   "21. Взносы на ОПС ИП", "22. Взносы на ОПС", "23. Взносы на ОМС ИП", "24. Взносы на ОМС",
                   "25. Взносы на ОСС", "26. Платеж казино", "27. Выдача ДС", "30. АТНМ", "31. АТМ", "32. ТНМ",
                   "33. ТМ"});
    cbProductAssignedStatus = makeCombo("cbProductAssignedStatus");
    AddCodedItems(cbProductAssignedStatus,
                  {"0. Автоматический выбор", "1. Штучный товар реализован", "2. Мерный товар в стадии реализации",
                   "3. Штучный товар возвращен", "4. Часть товара возвращена", "5. Штучный товар, в стадии реализации",
                   "6. Мерный товар, реализован", "255. Статус товара не изменился"});
    chkDivisionalQuantity = makeCheck("chkDivisionalQuantity", "Дробное кол-во (ФФД 1.2):");
    // The pattern also accepts an empty text, so the validator keeps out other characters but does
    // not guarantee a number.
    auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    edtNumerator = makeEdit("edtNumerator", QStringLiteral("1"), 25);
    edtNumerator->setValidator(digits);
    edtDenominator = makeEdit("edtDenominator", QStringLiteral("1"), 25);
    edtDenominator->setValidator(digits);
    cbMeasureUnit = makeCombo("cbMeasureUnit");
    AddMeasureUnits(cbMeasureUnit);
    cbTax1 = makeCombo("cbTax1");
    // Sent as the index plus one in Tax1. The ten rates stand in the same order as taxLabels and
    // the TaxValue1 to TaxValue10 properties used at closing, so a change here has to be made
    // there too.
    cbTax1->addItems({QStringLiteral("1. НДС 22%"), QStringLiteral("2. НДС 10%"), QStringLiteral("3. НДС 0%"),
                      QStringLiteral("4. БЕЗ НДС"), QStringLiteral("5. НДС 22/122"), QStringLiteral("6. НДС 10/110"),
                      QStringLiteral("7. НДС 5%"), QStringLiteral("8. НДС 7%"), QStringLiteral("9. НДС 5/105"),
                      QStringLiteral("10.НДС 7/107")});
    cbCheckType = makeCombo("cbCheckType");
    // This order is translated in two ways: GetCheckType maps it through a table for opening a
    // receipt, and SetItemProperties sends the index plus one for an item. Reordering the texts
    // would break both.
    cbCheckType->addItems({QStringLiteral("Приход"), QStringLiteral("Возврат прихода"), QStringLiteral("Расход"),
                           QStringLiteral("Возврат расхода")});
    cbDepartment = makeCombo("cbDepartment");
    // Seventeen entries, from 0 to 16, so the index is itself the department number that is sent.
    for (int i = 0; i <= 16; ++i)
        cbDepartment->addItem(GetRes("%1 отдел").arg(i));

    // The inputs in groups on tabs that wrap into rows, the result on the last tab, the buttons
    // in a column beside them: the page fits the main window's start size.
    Groups = new TPageControl(this);
    Groups->setObjectName(QStringLiteral("pgcGroups"));
    auto sheet = [this](const QString &Caption) { return AddFormSheet(Groups, Caption, 2); };

    QGridLayout *itemGrid = sheet(N_("Предмет расчета"));
    itemGrid->setColumnStretch(1, 1);
    int cell = 0;
    place(itemGrid, cell, 1, edtName, "Наименов.:");
    place(itemGrid, cell, 1, edtPrice, "Цена:");
    place(itemGrid, cell, 1, edtSumm1Position, nullptr, chkSumm1EnabledPosition);
    place(itemGrid, cell, 1, edtTaxValue, nullptr, chbTaxValue);
    place(itemGrid, cell, 1, edtQuantity, "Кол-во:");
    place(itemGrid, cell, 1, cbTax1, "Налог:");
    place(itemGrid, cell, 1, cbCheckType, "Тип:");
    place(itemGrid, cell, 1, cbDepartment, "Отдел:");
    // Explains the starred button beside.
    auto *agentNote = new QLabel(QStringLiteral("*Данные агента указываются на закладке \"Агент\""), this);
    agentNote->setWordWrap(true);
    // With one pair a row, cell equals the number of rows used, so the note lands in the first
    // free row, 8, across both columns.
    itemGrid->addWidget(agentNote, cell, 0, 1, 2);

    QGridLayout *signGrid = sheet(N_("Признаки"));
    signGrid->setColumnStretch(1, 1);
    cell = 0;
    place(signGrid, cell, 1, cbPaymentTypeSign, "Призн. способа расч.:");
    place(signGrid, cell, 1, cbPaymentItemSign, "Призн. предм. расч.:");
    place(signGrid, cell, 1, cbProductAssignedStatus, "Присв. статус товара:");
    place(signGrid, cell, 1, cbMeasureUnit, "Мера кол-ва (ФФД 1.2):");
    // The box spans the row and bypasses place, so the counter is advanced by hand. Rows 0 to 3
    // are taken above, the box gets row 4, and the numerator and denominator follow in 5 and 6.
    signGrid->addWidget(chkDivisionalQuantity, cell++, 0, 1, 2);
    place(signGrid, cell, 1, edtNumerator, "Числитель:");
    place(signGrid, cell, 1, edtDenominator, "Знаменатель:");

    // Closing.
    edtStringForPrint = makeEdit("edtStringForPrint", QStringLiteral("Строка для печати"), 4096);
    edtSumm1 = makeEdit("edtSumm1", QStringLiteral("0"), 16);
    edtSumm2 = makeEdit("edtSumm2", QStringLiteral("0"), 16);
    edtSumm14 = makeEdit("edtSumm14", QStringLiteral("0"), 16);
    edtSumm15 = makeEdit("edtSumm15", QStringLiteral("0"), 16);
    edtSumm16 = makeEdit("edtSumm16", QStringLiteral("0"), 16);
    // The object names run from edtTaxValue1 to edtTaxValue10, one ahead of the array index. The
    // temporary byte array lives until the call returns, which is long enough for makeEdit to copy
    // the name.
    for (int i = 0; i < 10; ++i)
        edtTaxValues[i] = makeEdit(QStringLiteral("edtTaxValue%1").arg(i + 1).toLatin1().constData(), QStringLiteral("0"), 16);
    chkAddTaxes = makeCheck("chkAddTaxes", "Передавать НДС: 5%, 7%, 5/105, 7/107  ");
    edtRoundingSumm = makeEdit("edtRoundingSumm", QStringLiteral("0"), 100);
    cbTaxSystem = makeCombo("cbTaxSystem");
    // The codes are given explicitly because they are not consecutive: the fourth item, "ЕСХН", is
    // sent as 16. The value to send is therefore CodeOf, never the index.
    AddCodedItems(cbTaxSystem, {{"ОСН", 1}, {"УСНД", 2}, {"УСНДМР", 4}, {"ЕСХН", 16}, {"ПСН", 32}});

    QGridLayout *closeGrid = sheet(N_("Закрытие чека"));
    closeGrid->setColumnStretch(1, 1);
    cell = 0;
    place(closeGrid, cell, 1, edtStringForPrint, "Текст:");
    place(closeGrid, cell, 1, cbTaxSystem, "СНО:");
    place(closeGrid, cell, 1, edtSumm1, "Наличн.:");
    place(closeGrid, cell, 1, edtSumm2, "Безнал.:");
    place(closeGrid, cell, 1, edtSumm14, "Аванс:");
    place(closeGrid, cell, 1, edtSumm15, "Кредит:");
    place(closeGrid, cell, 1, edtSumm16, "ВП:");
    place(closeGrid, cell, 1, edtRoundingSumm, "Округление до рубля, коп.:");

    QGridLayout *taxGrid = sheet(N_("Налоги чека"));
    taxGrid->setColumnStretch(1, 1);
    taxGrid->setColumnStretch(3, 1);
    cell = 0;
    static const char *const taxLabels[10] = {"НДС 22%, сумма:",    "НДС 10%, сумма:",    "НДС 0%, сумма:",
                                              "БЕЗ НДС, сумма:",    "НДС 22/122, сумма:", "НДС 10/110, сумма:",
                                              "НДС 5%, сумма:",     "НДС 7%, сумма:",     "НДС 5/105, сумма:",
                                              "НДС 7/107, сумма:"};
    // Two pairs a row keep the tab low; a little less room between them keeps it narrow.
    taxGrid->setHorizontalSpacing(4);
    for (int i = 0; i < 10; ++i) {
        edtTaxValues[i]->setMinimumWidth(40);
        place(taxGrid, cell, 2, edtTaxValues[i], taxLabels[i]);
    }
    // Ten pairs at two a row leave cell at 10, so the box goes into row 5 and spans all four
    // columns.
    taxGrid->addWidget(chkAddTaxes, cell / 2, 0, 1, 4);

    QWidget *resultSheet = Groups->AddSheet(N_("Результат"));
    memResult = CreateReportMemo(resultSheet);
    memResult->setObjectName(QStringLiteral("memResult"));
    resultSheet->layout()->addWidget(memResult);

    // Fifteen buttons: close together so the column keeps within the window's height.
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(0);
    auto addButton = [&](const char *name, const char *caption, const char *hint, void (TfmFNOperation::*handler)(),
                         bool request = true) {
        auto *btn =
            NewResultTabButton(this, Groups, name, QString::fromUtf8(caption), QString::fromLatin1(hint), handler, request);
        buttons->addWidget(btn);
    };
    addButton("btnOpenCheck", "Открыть чек", "OpenCheck", &TfmFNOperation::btnOpenCheckClick);
    addButton("btnOpenCheckNDS20", "Открыть чек с НДС 20", "OpenCheckNDS20", &TfmFNOperation::btnOpenCheckNDS20Click);
    addButton("btnFNOpenCorrectionReceipt", "Открыть чек коррекции", "FNOpenCheckCorrection",
              &TfmFNOperation::btnFNOpenCorrectionReceiptClick);
    addButton("btnFNOpenCorrectionReceiptNDS20", "Открыть чек коррекции с НДС 20", "FNOpenCheckCorrectionNDS20",
              &TfmFNOperation::btnFNOpenCorrectionReceiptNDS20Click);
    addButton("btnFNOperation", "Добавить позицию v2", "FNOperation", &TfmFNOperation::btnFNOperationClick);
    addButton("btnFNOperationAgent", "Добавить позицию v2 + Агент*", "FNOperation",
              &TfmFNOperation::btnFNOperationAgentClick);
    addButton("btnSubtotal", "Подытог чека", "CheckSubTotal", &TfmFNOperation::btnSubtotalClick);
    addButton("btnFNCloseCheckEx", "Закрытие чека расширенное v2", "FNCloseCheckEx",
              &TfmFNOperation::btnFNCloseCheckExClick);
    // This button only opens a dialog and sends no command, so it is the one created with request
    // = false.
    addButton("btnSummEx", "Расширен. типы оплат...", nullptr, &TfmFNOperation::btnSummExClick, false);
    addButton("btnCancelCheck", "Адм. отмена чека", "SysAdminCancelCheck", &TfmFNOperation::btnCancelCheckClick);
    addButton("btnCashIncome", "Внесение", "CashIncome", &TfmFNOperation::btnCashIncomeClick);
    addButton("btnCashOutcome", "Выплата", "CashOutcome", &TfmFNOperation::btnCashOutcomeClick);
    addButton("btnContinuePrint", "Продолжить печать", "ContinuePrint", &TfmFNOperation::btnContinuePrintClick);
    addButton("btnRepeatDocument", "Печать копии последнего документа", "RepeatDocument",
              &TfmFNOperation::btnRepeatDocumentClick);
    addButton("btnFNGetClearableSumm", "Запрос необнуляемых сумм", "FNGetNonClearableSumm",
              &TfmFNOperation::btnFNGetClearableSummClick);
    buttons->addStretch();

    LayOutGroupsAndButtons(this, Groups, buttons);

    // Connected once the lists are filled and the widgets exist, because filling a combo box
    // already emits currentIndexChanged. The call below sets the first state.
    connect(chkDivisionalQuantity, &QCheckBox::toggled, this, &TfmFNOperation::UpdateForm);
    connect(cbPaymentItemSign, &QComboBox::currentIndexChanged, this, &TfmFNOperation::UpdateForm);
    UpdateForm();
}

void TfmFNOperation::UpdatePage() { UpdateForm(); }

// The quantity and the fraction exclude each other. The assigned status is open for item codes 30
// to 33 alone, and SetItemProperties relies on this enabled state when it picks the value to send.
void TfmFNOperation::UpdateForm()
{
    const bool fraction = chkDivisionalQuantity->isChecked();
    edtQuantity->setEnabled(!fraction);
    edtNumerator->setEnabled(fraction);
    edtDenominator->setEnabled(fraction);
    const int item = CodeOf(cbPaymentItemSign);
    cbProductAssignedStatus->setEnabled(item >= 30 && item <= 33);
}

int TfmFNOperation::GetCheckType() const
{
    // Opening a receipt numbers the types differently from the list: "Возврат прихода" at index 1
    // gives 2, and "Расход" at index 2 gives 1. An index outside the list, such as -1 for no
    // selection, falls back to 0.
    static const int codes[4] = {0, 2, 1, 3};
    const int index = cbCheckType->currentIndex();
    return index >= 0 && index < 4 ? codes[index] : 0;
}

// CheckType has to be in the driver before the command runs. The four opening buttons differ just
// in the member function they pass, so a change here affects them all.
void TfmFNOperation::OpenReceipt(int (TKestrel::*Operation)())
{
    memResult->clear();
    TDriver &drv = Driver();
    drv.CheckType = GetCheckType();
    (drv.*Operation)();
}

void TfmFNOperation::btnOpenCheckClick() { OpenReceipt(&TKestrel::OpenCheck); }

void TfmFNOperation::btnOpenCheckNDS20Click() { OpenReceipt(&TKestrel::OpenCheckNDS20); }

void TfmFNOperation::btnFNOpenCorrectionReceiptClick() { OpenReceipt(&TKestrel::FNOpenCheckCorrection); }

void TfmFNOperation::btnFNOpenCorrectionReceiptNDS20Click() { OpenReceipt(&TKestrel::FNOpenCheckCorrectionNDS20); }

// Fills the driver but sends nothing; both callers follow it with FNOperation. The sum and tax
// texts are parsed even when their boxes are unticked, so they must hold valid amounts then too.
void TfmFNOperation::SetItemProperties()
{
    TDriver &drv = Driver();
    memResult->clear();
    // Every text is read before the first property is set, so a bad one changes nothing.
    CheckIntStr(edtQuantity->text(), Translate("Количество"));
    const Currency taxValue = GetSumm(edtTaxValue->text(), QStringLiteral("TaxValue"));
    const Currency summ1 = GetSumm(edtSumm1Position->text(), QStringLiteral("Summ1"));
    const Currency price = GetSumm(edtPrice->text(), QStringLiteral("Price"));
    // Sent also while the edit is disabled (fractional quantity).
    const double quantity = FloatOf(edtQuantity);
    // The amounts are written in either case; these two flags tell the driver whether the entered
    // tax and sum apply.
    drv.TaxValueEnabled = chbTaxValue->isChecked();
    drv.Summ1Enabled = chkSumm1EnabledPosition->isChecked();
    // An item counts its types from 1 in list order, unlike the opening of the receipt: "Расход"
    // is 3 here but 1 in GetCheckType.
    drv.CheckType = cbCheckType->currentIndex() + 1;
    drv.TaxValue = taxValue;
    drv.Tax1 = cbTax1->currentIndex() + 1;
    drv.Summ1 = summ1;
    drv.PaymentTypeSign = cbPaymentTypeSign->currentIndex() + 1;
    drv.PaymentItemSign = CodeOf(cbPaymentItemSign);
    // A disabled list still keeps its selection, so 0 is sent in its place. Item code 31 with
    // status 255 sends 255, while item code 1 sends 0 whatever is selected.
    drv.ProductAssignedStatus = cbProductAssignedStatus->isEnabled() ? CodeOf(cbProductAssignedStatus) : 0;
    drv.Department = cbDepartment->currentIndex();
    drv.Price = price;
    drv.Quantity = quantity;
    drv.StringForPrinting = edtName->text();
    drv.MeasureUnit = CodeOf(cbMeasureUnit);
    // The numerator and denominator are written regardless of the box, and this flag says whether
    // they count.
    drv.DivisionalQuantity = chkDivisionalQuantity->isChecked();
    drv.Numerator = edtNumerator->text();
    drv.Denominator = edtDenominator->text();
}

void TfmFNOperation::btnFNOperationClick()
{
    SetItemProperties();
    Driver().FNOperation();
}

void TfmFNOperation::btnFNOperationAgentClick()
{
    SetItemProperties();
    // The item has to be registered before the agent data can follow it, so a failed command stops
    // here and nothing of the agent is sent.
    Check(Driver().FNOperation());
    // Pages() can be null when the page is used outside a page set; that case and a missing Agent
    // page end in the same error.
    TfmFNAgent *agent = Pages() ? Pages()->PageByClass<TfmFNAgent>() : nullptr;
    if (!agent)
        throw UserError(QStringLiteral("Cannot find Agent page"));
    agent->SendAgentSignPosition();
    agent->SendAgentDataPosition();
    agent->SendSupplierINN();
    agent->SendSupplierDataPosition();
}

void TfmFNOperation::btnSubtotalClick()
{
    memResult->clear();
    TDriver &drv = Driver();
    Check(drv.CheckSubTotal());
    TReportLines r;
    // The subtotal comes back in Summ1, the same property that carries the cash sum at closing and
    // the sum of a cash movement.
    r.AddRaw(Translate("Подытог чека: ") + drv.AmountToStr(drv.Summ1));
    ShowReport(memResult, r);
}

// Shifts the dialog's payment numbers to a zero-based array, so Summ(First) lands in FSumm[0]. The
// range First to Last must match the eleven sums that closing hands over.
void TfmFNOperation::UpdateExPayments()
{
    TfmExPayments *dialog = fmExPayments();
    for (int i = TfmExPayments::First; i <= TfmExPayments::Last; ++i)
        FSumm[i - TfmExPayments::First] = dialog->Summ(i);
}

void TfmFNOperation::btnFNCloseCheckExClick()
{
    TDriver &drv = Driver();
    memResult->clear();
    // The dialog's sums are fetched at the moment of closing, so edits made there after the items
    // were added still count.
    UpdateExPayments();
    const Currency summ1 = GetSumm(edtSumm1->text(), QStringLiteral("Summ1"));
    const Currency summ2 = GetSumm(edtSumm2->text(), QStringLiteral("Summ2"));
    const Currency summ14 = GetSumm(edtSumm14->text(), QStringLiteral("Summ14"));
    const Currency summ15 = GetSumm(edtSumm15->text(), QStringLiteral("Summ15"));
    const Currency summ16 = GetSumm(edtSumm16->text(), QStringLiteral("Summ16"));
    // The texts are parsed into locals first, so a bad one leaves the driver's payment and tax
    // properties as they were.
    std::array<Currency, 10> taxes;
    for (int i = 0; i < 10; ++i)
        taxes[i] = GetSumm(edtTaxValues[i]->text(), QStringLiteral("TaxValue%1").arg(i + 1));
    const int rounding = IntOf(edtRoundingSumm);

    drv.Summ1 = summ1;
    drv.Summ2 = summ2;
    // Payment types 3 to 13 come from the dialog: FSumm[0] goes to Summ3, FSumm[4] to Summ7 and
    // FSumm[10] to Summ13. Zero sums are written as well, which replaces amounts left from an
    // earlier receipt or another command.
    KestrelProperty<Currency> *extra[11] = {&drv.Summ3, &drv.Summ4,  &drv.Summ5,  &drv.Summ6,
                                            &drv.Summ7, &drv.Summ8,  &drv.Summ9,  &drv.Summ10,
                                            &drv.Summ11, &drv.Summ12, &drv.Summ13};
    for (int i = 0; i < 11; ++i)
        *extra[i] = FSumm[i];
    drv.Summ14 = summ14;
    drv.Summ15 = summ15;
    drv.Summ16 = summ16;
    KestrelProperty<Currency> *taxProps[10] = {&drv.TaxValue1, &drv.TaxValue2, &drv.TaxValue3, &drv.TaxValue4,
                                               &drv.TaxValue5, &drv.TaxValue6, &drv.TaxValue7, &drv.TaxValue8,
                                               &drv.TaxValue9, &drv.TaxValue10};
    for (int i = 0; i < 10; ++i)
        *taxProps[i] = taxes[i];
    drv.AddTaxesEnabled = chkAddTaxes->isChecked();
    // A whole number of kopecks, unlike the sums around it, which are currency amounts.
    drv.RoundingSumm = rounding;
    drv.TaxType = CodeOf(cbTaxSystem);
    drv.StringForPrinting = edtStringForPrint->text();
    // After a failure the change, document number and fiscal sign would not belong to this
    // receipt, so the memo stays empty.
    if (drv.FNCloseCheckEx() != 0)
        return;
    TReportLines r;
    r.AddRaw(Translate("Сдача: ") + drv.AmountToStr(drv.Change));
    r.AddRaw(Translate("№ ФД : ") + Unsigned(drv.DocumentNumber));
    r.AddRaw(Translate("ФП   : ") + Unsigned(drv.FiscalSign));
    ShowReport(memResult, r);
}

void TfmFNOperation::btnCancelCheckClick()
{
    memResult->clear();
    Driver().SysAdminCancelCheck();
    // Reset after each cancel, whatever result the command returned.
    Driver().OperationBlockFirstString = 0;
}

// Uses the cash field of the closing tab, so the amount for a cash movement is typed there. The
// text is checked before Summ1 is written.
void TfmFNOperation::SetCashSumm()
{
    CheckIntStr(edtSumm1->text(), Translate("Сумма 1"));
    Driver().Summ1 = GetSumm(edtSumm1->text(), QStringLiteral("Summ1"));
}

void TfmFNOperation::btnCashIncomeClick()
{
    SetCashSumm();
    Driver().CashIncome();
}

void TfmFNOperation::btnCashOutcomeClick()
{
    SetCashSumm();
    Driver().CashOutcome();
}

void TfmFNOperation::btnContinuePrintClick() { Driver().ContinuePrint(); }

void TfmFNOperation::btnRepeatDocumentClick() { Driver().RepeatDocument(); }

void TfmFNOperation::btnFNGetClearableSummClick()
{
    memResult->clear();
    TDriver &drv = Driver();
    // Only sums the register reported; after a failure the properties hold older values.
    Check(drv.FNGetNonClearableSumm());
    // The register's four sums arrive in the properties that otherwise carry payments, so they are
    // copied before being formatted.
    const Currency sums[4] = {drv.Summ1, drv.Summ2, drv.Summ3, drv.Summ4};
    TReportLines r;
    for (int i = 0; i < 4; ++i)
        r.AddRaw(Translate("Сумма %1: ").arg(i + 1) + PlainSumm(sums[i]));
    ShowReport(memResult, r);
}

// This is the same dialog object that UpdateExPayments reads, so the sums entered here stay in it
// until the receipt is closed.
void TfmFNOperation::btnSummExClick() { ExecModal(*fmExPayments()); }

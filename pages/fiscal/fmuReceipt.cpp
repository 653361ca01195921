/*
 * Offers the older receipt commands as buttons beside three tabs of inputs. A typical handler
 * copies the inputs it needs into properties of the shared driver, runs one command and, where
 * there is a result, shows it in the outputs below the tabs. Item commands go through
 * ItemOperation and SetParams; the closing commands share helpers for checking texts, setting sums
 * and showing the change. The driver properties outlive a click and several commands use the same
 * ones, so a handler has to set what its command needs before running it.
 */
#include "pages/fiscal/fmuReceipt.h"

#include "common/widgets/MessageBoxes.h"
#include "pages/fiscal/CodedItems.h"
#include "pages/fiscal/fmuExPayments.h"
#include "pages/fiscal/FormSheet.h"
#include "shell/core/LangUtils.h"
#include "shell/core/FieldNumbers.h"
#include "shell/core/untDriver.h"
#include "shell/core/untUtil.h"
#include "shell/forms/FieldValues.h"
#include "shell/forms/FixedFont.h"
#include "shell/forms/NarrowComboBox.h"
#include "shell/forms/PageControl.h"
#include "shell/forms/SpinBoxes.h"
#include "shell/forms/untRequest.h"
#include "shell/forms/WideComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfmReceipt::TfmReceipt(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmReceipt"));
    setWindowTitle(N_("Регистрация (устаревш.)"));
    setMinimumWidth(551);

    const QFont fixed = FixedPitchFont();
    auto makeEdit = [this](const char *name, const QString &text, int maxLength) {
        auto *e = new QLineEdit(text, this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLength);
        e->setMinimumWidth(40);
        return e;
    };
    auto makeOutput = [this](const char *name) { return NewOutputEdit(this, name); };
    auto makeCombo = [this](const char *name) {
        auto *c = new TNarrowWideComboBox(4, this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    // "label: control" pairs, Columns pairs a row.
    auto place = [this](QGridLayout *Grid, int &Cell, int Columns, QWidget *Control, const char *Label) {
        // A pair takes two grid columns, label then control: with two pairs a row, cell 5 lands in
        // row 2, column 2. The calls below place one pair a row, so there the row equals the cell
        // and the label is in column 0. The cell is passed by reference and ends on the next free
        // row.
        const int row = Cell / Columns;
        const int col = (Cell % Columns) * 2;
        if (Label) {
            auto *label = new QLabel(GetRes(Label), this);
            label->setBuddy(Control);
            Grid->addWidget(label, row, col);
        }
        Grid->addWidget(Control, row, col + 1);
        ++Cell;
    };

    // Item.
    edtPrice = makeEdit("edtPrice", QStringLiteral("100"), 16);
    FitValue(edtPrice, LongestSum());
    seDepartment = NewSpin(this, "seDepartment", 1);
    FitValue(seDepartment);
    cbCheckType = makeCombo("cbCheckType");
    // The code stored with an item is what btnOpenCheckClick sends as CheckType.
    AddCodedItems(cbCheckType, {{N_NOOP("Продажа"), 0}, {N_NOOP("Покупка"), 1}, {N_NOOP("Возврат продажи"), 2}, {N_NOOP("Возврат покупки"), 3}});
    for (int i = 0; i < 4; ++i) {
        cbTaxes[i] = makeCombo(QStringLiteral("cbTax%1").arg(i + 1).toLatin1().constData());
        // The position in this list is itself the value sent: "нет" is 0 and groups 1 to 6 are 1
        // to 6. SetTaxes uses currentIndex(), so an item inserted or moved here would change the
        // tax sent.
        cbTaxes[i]->addItem(GetRes("нет"));
        for (int g = 1; g <= 6; ++g)
            cbTaxes[i]->addItem(Translate("%1 группа").arg(g));
    }
    edtQuantity = makeEdit("edtQuantity", QStringLiteral("1"), 25);
    edtName = makeEdit("edtName", QStringLiteral("Булка"), 4096);
    edtName->setFont(fixed);
    edtWareCode = NewSpin(this, "edtWareCode", 1);
    FitValue(edtWareCode);
    cbUseWareCode = new QCheckBox(GetRes("Исп. код товара"), this);
    cbUseWareCode->setObjectName(QStringLiteral("cbUseWareCode"));

    // Closing.
    for (int i = 0; i < 4; ++i) {
        edtSumms[i] = makeEdit(QStringLiteral("edtSumm%1").arg(i + 1).toLatin1().constData(), QStringLiteral("0"), 16);
        FitValue(edtSumms[i], LongestSum());
    }
    edtDiscountOnCheck = makeEdit("edtDiscountOnCheck", QStringLiteral("0"), 100);
    edtStringForPrint = makeEdit("edtStringForPrint", QStringLiteral("Строка для печати"), 4096);
    edtStringForPrint->setFont(fixed);
    edtDiscountValue = makeEdit("edtDiscountValue", QStringLiteral("0"), 25);
    edtChargeValue = makeEdit("edtChargeValue", QStringLiteral("0"), 25);

    // Other.
    cbNumber = makeCombo("cbNumber");
    // The first item has to stay the one without a number, as UpdateNumber enables the number
    // field for an index above 0.
    cbNumber->addItems({GetRes("без номера"), GetRes("№ ТРК"), GetRes("№ счета")});
    seNumber = NewSpin(this, "seNumber", 1);
    FitValue(seNumber);
    edtBarcode = makeEdit("edtBarcode", QStringLiteral("0"), 32767);
    cbOperationType = makeCombo("cbOperationType");
    // The storno codes are the plain ones plus 16, so item 4 has code 16 and item 7 has code 19.
    // The handler has to read the code and not the index.
    AddCodedItems(cbOperationType, {{N_NOOP("Продажа"), 0},
                                    {N_NOOP("Покупка"), 1},
                                    {N_NOOP("Возврат продажи"), 2},
                                    {N_NOOP("Возврат покупки"), 3},
                                    {N_NOOP("Сторно продажи"), 16},
                                    {N_NOOP("Сторно покупки"), 17},
                                    {N_NOOP("Сторно возврата продажи"), 18},
                                    {N_NOOP("Сторно возврата покупки"), 19}});
    seExciseCode = NewSpin(this, "seExciseCode", 1);
    FitValue(seExciseCode);

    // Outputs, below the tabs.
    edtCheckSubTotal = makeOutput("edtCheckSubTotal");
    edtChange = makeOutput("edtChange");
    edtKPKStr = makeOutput("edtKPKStr");

    Groups = new TPageControl(this);
    Groups->setObjectName(QStringLiteral("pgcGroups"));
    // Two fields a row, the texts a row of their own.
    // Rows a pixel apart, as the buttons: the item tab's ten rows keep within the window's
    // height also where the texts' fixed-pitch face is a tall one.
    auto pairSheet = [this](const QString &Caption) {
        // Columns 1 and 3 share the spare width, leaving columns 0 and 2 as narrow as their
        // contents allow.
        QGridLayout *grid = AddFormSheet(Groups, Caption, 1);
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(3, 1);
        grid->setHorizontalSpacing(4);
        return grid;
    };
    // A text across the row below the pairs.
    auto placeWide = [this](QGridLayout *Grid, int Row, QWidget *Control, const char *Label) {
        auto *label = new QLabel(GetRes(Label), this);
        label->setBuddy(Control);
        Grid->addWidget(label, Row, 0);
        Grid->addWidget(Control, Row, 1, 1, 3);
    };
    // One field a row on the item and closing tabs: sums and codes show their widest values whole.
    QGridLayout *itemGrid = pairSheet(N_("Позиция"));
    // Counts the cells of one sheet and is set back to 0 before the next grid is filled.
    int cell = 0;
    place(itemGrid, cell, 1, edtPrice, N_NOOP("Цена:"));
    place(itemGrid, cell, 1, edtQuantity, N_NOOP("Кол-во:"));
    place(itemGrid, cell, 1, seDepartment, N_NOOP("Отдел:"));
    place(itemGrid, cell, 1, cbCheckType, N_NOOP("Тип:"));
    static const char *const taxLabels[4] = {N_NOOP("Налог1:"), N_NOOP("Налог2:"), N_NOOP("Налог3:"), N_NOOP("Налог4:")};
    for (int i = 0; i < 4; ++i)
        place(itemGrid, cell, 1, cbTaxes[i], taxLabels[i]);
    place(itemGrid, cell, 1, edtWareCode, N_NOOP("Код товара:"));
    // The counter has already moved past the ware code, so cell - 1 is that field's row. Price,
    // quantity, department, type and four taxes fill rows 0 to 7, the ware code and this box stand
    // in row 8, and the name below goes to row 9.
    itemGrid->addWidget(cbUseWareCode, cell - 1, 2, 1, 2);
    placeWide(itemGrid, cell, edtName, N_NOOP("Название:"));

    QGridLayout *closeGrid = pairSheet(N_("Закрытие чека"));
    cell = 0;
    static const char *const summLabels[4] = {N_NOOP("Сумма1:"), N_NOOP("Сумма2:"), N_NOOP("Сумма3:"), N_NOOP("Сумма4:")};
    for (int i = 0; i < 4; ++i)
        place(closeGrid, cell, 1, edtSumms[i], summLabels[i]);
    place(closeGrid, cell, 1, edtDiscountOnCheck, N_NOOP("Скидка на чек,%"));
    place(closeGrid, cell, 1, edtDiscountValue, N_NOOP("Абс. скидка (Бел.):"));
    place(closeGrid, cell, 1, edtChargeValue, N_NOOP("Абс. надбавка (Бел.):"));
    // The seven pairs above took rows 0 to 6, so the text goes across row 7.
    placeWide(closeGrid, cell, edtStringForPrint, N_NOOP("Строка:"));

    QGridLayout *otherGrid = AddFormSheet(Groups, N_("Акциз и номер"), 2);
    otherGrid->setColumnStretch(1, 1);
    cell = 0;
    place(otherGrid, cell, 1, cbOperationType, N_NOOP("Операция:"));
    place(otherGrid, cell, 1, seExciseCode, N_NOOP("Акциз:"));
    place(otherGrid, cell, 1, edtBarcode, N_NOOP("Штрихкод:"));
    place(otherGrid, cell, 1, cbNumber, N_NOOP("Исп. номер:"));
    place(otherGrid, cell, 1, seNumber, N_NOOP("Номер:"));

    // These fields stay outside the tabs, so a result can be seen whichever tab is open.
    auto *outputs = new QGridLayout;
    cell = 0;
    place(outputs, cell, 1, edtCheckSubTotal, N_NOOP("Подытог:"));
    place(outputs, cell, 1, edtChange, N_NOOP("Сдача"));
    place(outputs, cell, 1, edtKPKStr, N_NOOP("КПК:"));
    outputs->setColumnStretch(1, 1);

    // The buttons in two close columns keep within the window's height.
    auto *buttons = new QGridLayout;
    buttons->setSpacing(1);
    int count = 0;
    // Fills the grid down a column of 14 and then starts the next one: button 13, counted from 0,
    // is at the foot of column 0 and button 14 at the top of column 1. The order of the calls
    // below is therefore the order on the screen. The request flag chooses between connectRequest
    // and connectHandler, and the button is returned so that its pointer can be kept.
    auto addButton = [&](const char *name, const char *caption, void (TfmReceipt::*handler)(), bool request = true) {
        auto *btn = new QPushButton(GetRes(caption), this);
        btn->setObjectName(QString::fromLatin1(name));
        if (request)
            connectRequest(btn, this, handler);
        else
            connectHandler(btn, &QPushButton::clicked, this, handler);
        buttons->addWidget(btn, count % 14, count / 14);
        ++count;
        return btn;
    };
    addButton("btnSale", N_NOOP("Продажа"), &TfmReceipt::btnSaleClick);
    addButton("btnBuy", N_NOOP("Покупка"), &TfmReceipt::btnBuyClick);
    addButton("btnReturnSale", N_NOOP("Возврат продажи"), &TfmReceipt::btnReturnSaleClick);
    addButton("btnReturnBuy", N_NOOP("Возврат покупки"), &TfmReceipt::btnReturnBuyClick);
    // The pointers to this button, the two other storno buttons and the cancel button are kept
    // because UpdatePage changes their captions.
    btnStorno = addButton("btnStorno", N_NOOP("Сторно"), &TfmReceipt::btnStornoClick);
    addButton("btnSaleEx", N_NOOP("Продажа (Точно)"), &TfmReceipt::btnSaleExClick);
    addButton("btnCharge", N_NOOP("Надбавка"), &TfmReceipt::btnChargeClick);
    btnStornoCharge = addButton("btnStornoCharge", N_NOOP("Сторно надбавки"), &TfmReceipt::btnStornoChargeClick);
    addButton("btnDiscount", N_NOOP("Скидка"), &TfmReceipt::btnDiscountClick);
    btnStornoDiscount = addButton("btnStornoDiscount", N_NOOP("Сторно скидки"), &TfmReceipt::btnStornoDiscountClick);
    addButton("btnCheckSubTotal", N_NOOP("Подытог чека"), &TfmReceipt::btnCheckSubTotalClick);
    addButton("btnCashIncome", N_NOOP("Внесение"), &TfmReceipt::btnCashIncomeClick);
    addButton("btnCashOutcome", N_NOOP("Выплата"), &TfmReceipt::btnCashOutcomeClick);
    addButton("btnOpenCheck", N_NOOP("Открыть чек"), &TfmReceipt::btnOpenCheckClick);
    addButton("btnCloseCheck", N_NOOP("Закрыть чек"), &TfmReceipt::btnCloseCheckClick);
    addButton("btnCloseCheckWithKPK", N_NOOP("Закр. чека c КПК"), &TfmReceipt::btnCloseCheckWithKPKClick);
    addButton("btnCloseCheckEx", N_NOOP("Закрыть чек расш."), &TfmReceipt::btnCloseCheckExClick);
    // Passes false because the handler opens a dialog and runs no driver command.
    addButton("btnSumm", N_NOOP("Сумма5 – Сумма16..."), &TfmReceipt::btnSummExClick, false);
    addButton("btnCloseCheckBel", N_NOOP("Закрыть чек Бел."), &TfmReceipt::btnCloseCheckBelClick);
    addButton("btnRepeatDocument", N_NOOP("Печать копии чека"), &TfmReceipt::btnRepeatDocumentClick);
    btnCancelCheck = addButton("btnCancelCheck", N_NOOP("Аннулировать"), &TfmReceipt::btnCancelCheckClick);
    addButton("btnSysAdminCancelCheck", N_NOOP("Адм. отмена чека"), &TfmReceipt::btnSysAdminCancelCheckClick);
    addButton("btnBeep", N_NOOP("Гудок"), &TfmReceipt::btnBeepClick);
    addButton("btnExcisableOperation", N_NOOP("Подакцизн. операция"), &TfmReceipt::btnExcisableOperationClick);
    addButton("btnContinuePrint", N_NOOP("Продолжить печать"), &TfmReceipt::btnContinuePrintClick);
    // Row 14 lies just below the 14 button rows and takes the spare height, which keeps the
    // buttons together at the top.
    buttons->setRowStretch(14, 1);

    auto *left = new QVBoxLayout;
    left->addWidget(Groups, 1);
    left->addLayout(outputs);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    connect(cbNumber, &QComboBox::currentIndexChanged, this, &TfmReceipt::UpdateNumber);
    // The combo box already stands on its first item, and the signal was connected after that, so
    // the number field needs this call to start disabled.
    UpdateNumber();
}

void TfmReceipt::UpdateNumber() { EnableEdtControl(seNumber, cbNumber->currentIndex() > 0); }

// Chooses the captions of four buttons by a parameter of the device model. Each early return
// leaves the captions as they were: without a driver, with model index 0, or when the parameter
// cannot be read. Both wordings are assigned below, so the captions also change back when another
// model gives another value.
void TfmReceipt::UpdatePage()
{
    if (!DriverExists())
        return;
    TDriver &drv = Driver();
    if (drv.ModelIndex == 0)
        return;
    // The number selects which parameter the next call reads, so it has to be set first; the value
    // is then found in ModelParamValue.
    drv.ModelParamNumber = 31;
    if (drv.ReadModelParamValue() != 0)
        return;
    // The device's own numbering: with 3 the storno operations are corrections.
    const bool correction = FieldInt(drv.ModelParamValue.value().toString()) == 3;
    btnStorno->setText(GetRes(correction ? N_NOOP("Коррекция") : N_NOOP("Сторно")));
    btnStornoCharge->setText(GetRes(correction ? N_NOOP("Коррекция надбавки") : N_NOOP("Сторно надбавки")));
    btnStornoDiscount->setText(GetRes(correction ? N_NOOP("Коррекция скидки") : N_NOOP("Сторно скидки")));
    btnCancelCheck->setText(GetRes(correction ? N_NOOP("Отменить чек") : N_NOOP("Аннулировать")));
}

// Fills the driver for the ten item commands, whichever of them was clicked. The values come from
// the item tab except for the sum, which is the first one of the closing tab.
void TfmReceipt::SetParams()
{
    TDriver &drv = Driver();
    // The text of the quantity is checked before the first property is assigned.
    CheckIntStr(edtQuantity->text(), Translate("Количество"));
    drv.Summ1 = GetSumm(edtSumms[0]->text(), QStringLiteral("Summ1"));
    drv.Price = GetSumm(edtPrice->text(), QStringLiteral("Price"));
    drv.Quantity = FloatOf(edtQuantity);
    drv.Department = seDepartment->value();
    SetTaxes();
    drv.UseWareCode = cbUseWareCode->isChecked();
    drv.WareCode = edtWareCode->value();
    drv.Connect();
    // StringForPrinting is shared: item commands put the name here, while closing and excise
    // commands put the text of the closing tab there. A command that prints text must therefore
    // set it anew and not rely on what the last one left.
    drv.StringForPrinting = edtName->text();
}

void TfmReceipt::SetTaxes()
{
    TDriver &drv = Driver();
    // Pointers to the four separate properties let one loop fill them from the array of combo
    // boxes.
    KestrelProperty<int> *taxes[4] = {&drv.Tax1, &drv.Tax2, &drv.Tax3, &drv.Tax4};
    for (int i = 0; i < 4; ++i)
        *taxes[i] = cbTaxes[i]->currentIndex();
}

void TfmReceipt::SetPaymentSumms()
{
    TDriver &drv = Driver();
    // The driver counts sums from 1 and the array from 0, so Summ(1) comes from edtSumms[0] and
    // Summ(4) from edtSumms[3].
    for (int i = 1; i <= 4; ++i)
        drv.Summ(i) = GetSumm(edtSumms[i - 1]->text(), QStringLiteral("Summ%1").arg(i));
}

// The command arrives as a pointer to a TKestrel method and is called on the driver object, which
// keeps the button handlers to one line. The parameters have to be set before the call, as the
// command takes no arguments.
void TfmReceipt::ItemOperation(int (TKestrel::*Operation)())
{
    SetParams();
    (Driver().*Operation)();
}

void TfmReceipt::btnSaleClick() { ItemOperation(&TKestrel::Sale); }
void TfmReceipt::btnBuyClick() { ItemOperation(&TKestrel::Buy); }
void TfmReceipt::btnReturnSaleClick() { ItemOperation(&TKestrel::ReturnSale); }
void TfmReceipt::btnReturnBuyClick() { ItemOperation(&TKestrel::ReturnBuy); }
void TfmReceipt::btnStornoClick() { ItemOperation(&TKestrel::Storno); }
void TfmReceipt::btnSaleExClick() { ItemOperation(&TKestrel::SaleEx); }
void TfmReceipt::btnChargeClick() { ItemOperation(&TKestrel::Charge); }
void TfmReceipt::btnStornoChargeClick() { ItemOperation(&TKestrel::StornoCharge); }
void TfmReceipt::btnDiscountClick() { ItemOperation(&TKestrel::Discount); }
void TfmReceipt::btnStornoDiscountClick() { ItemOperation(&TKestrel::StornoDiscount); }

void TfmReceipt::btnCheckSubTotalClick()
{
    TDriver &drv = Driver();
    // The subtotal comes back in Summ1, the same property that carries the first payment sum into
    // other commands. Those handlers write it again from their own field, so the subtotal left
    // here is not taken for a payment. On failure the field is cleared so that no old subtotal
    // remains.
    if (drv.CheckSubTotal() == 0)
        edtCheckSubTotal->setText(drv.AmountToStr(drv.Summ1));
    else
        edtCheckSubTotal->clear();
}

// Cash going in or out needs one sum, which is taken from the first sum of the closing tab. Its
// text is checked before it is converted.
void TfmReceipt::CashOperation(int (TKestrel::*Operation)())
{
    CheckIntStr(edtSumms[0]->text(), Translate("Сумма 1"));
    Driver().Summ1 = GetSumm(edtSumms[0]->text(), QStringLiteral("Summ1"));
    (Driver().*Operation)();
}

void TfmReceipt::btnCashIncomeClick() { CashOperation(&TKestrel::CashIncome); }
void TfmReceipt::btnCashOutcomeClick() { CashOperation(&TKestrel::CashOutcome); }

void TfmReceipt::btnOpenCheckClick()
{
    // The type is taken from the item tab, through the code of the chosen item.
    Driver().CheckType = CodeOf(cbCheckType);
    Driver().OpenCheck();
}

// Receives the result of a closing command that has already run, so Change belongs to that
// command. A failed closing empties the field and does not leave the change of an earlier receipt
// on view.
void TfmReceipt::ShowChange(int ResultCode)
{
    if (ResultCode == 0)
        edtChange->setText(Driver().AmountToStr(Driver().Change));
    else
        edtChange->clear();
}

// Looks at the texts without touching the driver, which is why the closing handlers call it before
// they set parameters. The extended and the "Бел." closing ask for the four sums to be checked;
// the plain one and the one with KPK check the discount alone.
void TfmReceipt::CheckClosingTexts(bool AllSumms)
{
    if (AllSumms)
        for (int i = 1; i <= 4; ++i)
            CheckIntStr(edtSumms[i - 1]->text(), Translate("Сумма %1").arg(i));
    CheckIntStr(edtDiscountOnCheck->text(), Translate("Скидка на чек"));
}

// Sets what three of the closing commands have in common: the four sums, the taxes, the receipt
// discount and the text.
void TfmReceipt::SetClosingParams(bool ExtraSumms)
{
    TDriver &drv = Driver();
    SetPaymentSumms();
    // FSumm starts at the first extra payment, so the number First is stored at index 0 and Last
    // at index Last - First. The values are those of the latest UpdateExPayments call, which must
    // come before a call with true.
    if (ExtraSumms)
        for (int i = TfmExPayments2::First; i <= TfmExPayments2::Last; ++i)
            drv.Summ(i) = FSumm[size_t(i - TfmExPayments2::First)];
    SetTaxes();
    drv.DiscountOnCheck = FloatOf(edtDiscountOnCheck);
    drv.StringForPrinting = edtStringForPrint->text();
}

// The pattern of the closing handlers: check the texts, set the parameters, run the command and
// show the change.
void TfmReceipt::btnCloseCheckClick()
{
    CheckClosingTexts(false);
    SetClosingParams(false);
    ShowChange(Driver().CloseCheck());
}

void TfmReceipt::btnCloseCheckWithKPKClick()
{
    CheckClosingTexts(false);
    SetClosingParams(false);
    // The code is kept because it decides two fields. A failure empties both the change and the
    // KPK text.
    const int code = Driver().CloseCheckWithKPK();
    ShowChange(code);
    edtKPKStr->setText(code == 0 ? QString(Driver().KPKStr) : QString());
}

// Copies the extra sums out of their dialog, with the same index shift as in SetClosingParams. The
// dialog does not need to be open, as the object is asked for its stored sums.
void TfmReceipt::UpdateExPayments()
{
    TfmExPayments2 *dialog = fmExPayments2();
    for (int i = TfmExPayments2::First; i <= TfmExPayments2::Last; ++i)
        FSumm[size_t(i - TfmExPayments2::First)] = dialog->Summ(i);
}

void TfmReceipt::btnCloseCheckExClick()
{
    // The copy is made at the moment of closing, so the latest sums from the dialog are used and
    // they are in FSumm before SetClosingParams reads it.
    UpdateExPayments();
    CheckClosingTexts(true);
    SetClosingParams(true);
    ShowChange(Driver().CloseCheckEx());
}

// No taxes and no text: the absolute discount and charge instead.
void TfmReceipt::btnCloseCheckBelClick()
{
    TDriver &drv = Driver();
    CheckClosingTexts(true);
    // The payment sums are set directly because SetClosingParams would also set the taxes and the
    // text.
    SetPaymentSumms();
    drv.DiscountValue = GetSumm(edtDiscountValue->text(), QStringLiteral("DiscountValue"));
    drv.ChargeValue = GetSumm(edtChargeValue->text(), QStringLiteral("ChargeValue"));
    drv.DiscountOnCheck = FloatOf(edtDiscountOnCheck);
    ShowChange(drv.CloseCheckBel());
}

void TfmReceipt::btnRepeatDocumentClick() { Driver().RepeatDocument(); }

void TfmReceipt::btnCancelCheckClick()
{
    Driver().CancelCheck();
    // The property is set back to 0 whatever the command returned, as its result is not tested
    // here. The administrator's cancel below does the same, and the two should stay alike.
    Driver().OperationBlockFirstString = 0;
}

void TfmReceipt::btnSysAdminCancelCheckClick()
{
    Driver().SysAdminCancelCheck();
    Driver().OperationBlockFirstString = 0;
}

void TfmReceipt::btnBeepClick() { Driver().Beep(); }

// Gathers its parameters from three tabs: the price, the department and the taxes from the item
// tab, the text from the closing tab, and the operation, the excise code and the barcode from its
// own. A field that looks unrelated on a hidden tab can therefore affect this command.
void TfmReceipt::btnExcisableOperationClick()
{
    TDriver &drv = Driver();
    CheckIntStr(edtPrice->text(), Translate("Цена"));
    // The code and not the position is sent, so "Сторно продажи", the fifth item, gives 16.
    drv.OperationType = CodeOf(cbOperationType);
    drv.ExciseCode = seExciseCode->value();
    drv.Department = seDepartment->value();
    drv.Price = GetSumm(edtPrice->text(), QStringLiteral("Price"));
    SetTaxes();
    drv.StringForPrinting = edtStringForPrint->text();
    drv.BarCode = edtBarcode->text();
    drv.ExcisableOperation();
}

void TfmReceipt::btnContinuePrintClick() { Driver().ContinuePrint(); }

// Nothing is copied when the dialog closes. The sums stay in it until btnCloseCheckExClick fetches
// them, so the other closing commands do not use them.
void TfmReceipt::btnSummExClick() { ExecModal(*fmExPayments2()); }

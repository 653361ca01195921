/*
 * Prints series of test receipts on the register, with fields that can be fixed, random or cycled.
 * Start copies the inputs into FParams, seeds FRandom, readies the register and runs PrintDay once
 * per shift; PrintDay calls PrintReceipt, which calls PrintReceiptItem for its lines. Steps that
 * may meet a busy or printing register go through Retried, and result codes go to CheckStep, which
 * throws on a storage failure and leaves the rest to Check. FState carries the counters, and
 * FStopFlag is looked at before a shift, before a receipt line and during retries, so a long run
 * can be broken off.
 */
#include "pages/fiscal/fmuTestMultiReceipt.h"

#include "kestrel/ResultCodes.h"
#include "pages/fiscal/CodedItems.h"
#include "pages/fiscal/FormSheet.h"
#include "pages/fiscal/PortRequest.h"
#include "shell/core/LangUtils.h"
#include "shell/core/LongLoop.h"
#include "shell/core/SilentAbort.h"
#include "shell/core/UserError.h"
#include "shell/core/untDriver.h"
#include "shell/core/untUtil.h"
#include "shell/forms/FieldValues.h"
#include "shell/forms/NarrowComboBox.h"
#include "shell/forms/PageControl.h"
#include "shell/forms/SpinBoxes.h"
#include "shell/forms/untRequest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

TfmTestMultiReceipt::TfmTestMultiReceipt(QWidget *AOwner) : TPage(AOwner), Clock(GuiRetryClock())
{
    setObjectName(QStringLiteral("fmTestMultiReceipt"));
    setWindowTitle(N_("Тестовые чеки"));

    auto makeCombo = [this](const char *name, std::initializer_list<const char *> items) {
        auto *c = new TNarrowComboBox(6, this);
        c->setObjectName(QString::fromLatin1(name));
        for (const char *item : items)
            c->addItem(GetRes(item));
        return c;
    };
    // The order of the three entries matters: the index is stored as the apply type and compared
    // with atExact and atRandom, so a new way of choosing cannot be put in between without
    // changing those constants.
    auto makeApply = [&](const char *name) {
        return makeCombo(name, {N_NOOP("Точное значение"), N_NOOP("Случайное значение"), N_NOOP("Перебирать до")});
    };
    auto makeCheck = [this](const char *name, const char *caption) {
        auto *c = new QCheckBox(GetRes(caption), this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    // Counts from 1 up.
    auto makeCount = [this](const char *name) {
        QSpinBox *s = NewSpinBox(this, name, 1, std::numeric_limits<int>::max(), 1);
        FitValue(s);
        return s;
    };
    auto makeEdit = [this](const char *name, const QString &text) {
        auto *e = new QLineEdit(text, this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(50);
        return e;
    };
    auto makeOutput = [this](const char *name) { return NewOutputEdit(this, name); };

    cbReceiptType = makeCombo("cbReceiptType", {N_NOOP("приход"), N_NOOP("возврат прихода"), N_NOOP("расход"), N_NOOP("возврат расхода")});
    cbReceipTypeApplyType = makeApply("cbReceipTypeApplyType");
    cbDepartment = makeCombo("cbDepartment", {});
    // Departments start at 0, so here the list index is the department number itself; the other
    // numbered lists start at 1 and are read as index + 1.
    for (int i = 0; i <= 15; ++i)
        cbDepartment->addItem(QString::number(i));
    cbDepartmentApplyType = makeApply("cbDepartmentApplyType");
    cbTax = makeCombo("cbTax", {N_NOOP("НДС 20%"), N_NOOP("НДС 10%"), N_NOOP("НДС 0%"), N_NOOP("БЕЗ НДС"), N_NOOP("НДС 20/120"), N_NOOP("НДС 10/110")});
    cbTaxApplyType = makeApply("cbTaxApplyType");
    cbItemType = makeCombo("cbItemType", {N_NOOP("1. Предоплата 100%"), N_NOOP("2. Частичная предоплата"), N_NOOP("3. Аванс"), N_NOOP("4. Полный расчет"),
                                          N_NOOP("5. Частичный расчет и кредит"), N_NOOP("6. Передача в кредит"), N_NOOP("7. Оплата кредита")});
    cbItemTypeApplyType = makeApply("cbItemTypeApplyType");
    cbItemSign = makeCombo("cbItemSign", {});
    // The numbers in this list jump from 27 to 30, so index + 1 is not the code past that point:
    // "30. АТНМ" stands at index 27. The code therefore has to be read from the item, through
    // CodeOf or itemData.
    AddCodedItems(cbItemSign,
                  {N_NOOP("1. Товар"), N_NOOP("2. Подакцизный товар"), N_NOOP("3. Работа"), N_NOOP("4. Услуга"), N_NOOP("5. Ставка азартной игры"),
                   N_NOOP("6. Выигрыш азартной игры"), N_NOOP("7. Лотерейный билет"), N_NOOP("8. Выигрыш лотереи"), N_NOOP("9. Предоставление РИД"),
                   N_NOOP("10. Платеж"), N_NOOP("11. Агентское вознаграждение"), N_NOOP("12. Выплата"), N_NOOP("13. Иной предмет расчета"),
                   N_NOOP("14. Имущественное право"), N_NOOP("15. Внереализационный доход"), N_NOOP("16. Страховые взносы"),
                   N_NOOP("17. Торговый сбор"), N_NOOP("18. Курортный сбор"), N_NOOP("19. Залог"), N_NOOP("20. Расход"), N_NOOP("21. Взносы на ОПС ИП"),
                   N_NOOP("22. Взносы на ОПС"), N_NOOP("23. Взносы на ОМС ИП"), N_NOOP("24. Взносы на ОМС"), N_NOOP("25. Взносы на ОСС"),
                   N_NOOP("26. Платеж казино"), N_NOOP("27. Выдача ДС"), N_NOOP("30. АТНМ"), N_NOOP("31. АТМ"), N_NOOP("32. ТНМ"), N_NOOP("33. ТМ")});
    cbItemSignApplyType = makeApply("cbItemSignApplyType");
    cbPaymentType = makeCombo("cbPaymentType", {N_NOOP("1 - наличные"), N_NOOP("2 - безналичные")});
    // Filled in number order between the two fixed heads and the three last entries, so that index
    // + 1 stays the payment number from 1 to 16.
    for (int i = 3; i <= 13; ++i)
        cbPaymentType->addItem(Translate("%1 - иной тип оплаты").arg(i));
    cbPaymentType->addItems({GetRes("14 - аванс"), GetRes("15 - кредит"), GetRes("16 - встречн. предост.")});
    cbPaymentApplyType = makeApply("cbPaymentApplyType");
    cbSNO = makeCombo("cbSNO", {N_NOOP("ОСН"), N_NOOP("УСН доход"), N_NOOP("УСН доход - расход"), N_NOOP("ЕНВД"), N_NOOP("ЕСХН"), N_NOOP("Патент")});
    cbSNOApplyType = makeApply("cbSNOApplyType");

    edtQuantity = makeEdit("edtQuantity", QStringLiteral("1"));
    chbRandomQuantity = makeCheck("chbRandomQuantity", N_NOOP("Случайное количество"));
    edtPrice = makeEdit("edtPrice", QStringLiteral("100"));
    FitValue(edtPrice, LongestSum());
    chbRandomPrice = makeCheck("chbRandomPrice", N_NOOP("Случайная цена"));
    seOperationCount = makeCount("seOperationCount");
    chbRandomOperationCount = makeCheck("chbRandomOperationCount", N_NOOP("Случайное количество операций"));
    seReceiptCount = makeCount("seReceiptCount");
    chbRandomReceiptCount = makeCheck("chbRandomReceiptCount", N_NOOP("Случайное количество чеков"));
    chbCloseDay = makeCheck("chbCloseDay", N_NOOP("Закрывать смену"));
    seDayCount = makeCount("seDayCount");
    chbUnlimitedDayCount = makeCheck("chbUnlimitedDayCount", N_NOOP("Бесконечное количество смен"));
    edtPositionName = makeEdit("edtPositionName", QStringLiteral("Товар"));
    edtPositionName->setMaxLength(128);
    chkPositionAddNumber = makeCheck("chkPositionAddNumber", N_NOOP("Добавить номер"));
    chkPositionAddNumber->setChecked(true);
    chkGetExchangeStatus = makeCheck("chkGetExchangeStatus", N_NOOP("Запрашивать док. и статус обмена"));
    edtDayCount = makeOutput("edtDayCount");
    edtRecCount = makeOutput("edtRecCount");
    edtTimeLeft = makeOutput("edtTimeLeft");

    auto label = [this](QWidget *Control, const char *Caption) {
        auto *l = new QLabel(GetRes(Caption), this);
        l->setBuddy(Control);
        return l;
    };
    Groups = new TPageControl(this);
    Groups->setObjectName(QStringLiteral("pgcGroups"));
    // Each value with the way it is chosen.
    QGridLayout *values = AddFormSheet(Groups, N_("Значения"), 2);
    values->setColumnStretch(1, 1);
    values->setColumnStretch(2, 1);
    int row = 0;
    for (const auto &[value, apply, caption] :
         {std::tuple{cbReceiptType, cbReceipTypeApplyType, N_NOOP("Тип чека:")}, {cbDepartment, cbDepartmentApplyType, N_NOOP("Отдел:")},
          {cbTax, cbTaxApplyType, N_NOOP("Налог:")}, {cbItemType, cbItemTypeApplyType, N_NOOP("Способ расчета:")},
          {cbItemSign, cbItemSignApplyType, N_NOOP("Предмет расчета:")}, {cbPaymentType, cbPaymentApplyType, N_NOOP("Тип оплаты:")},
          {cbSNO, cbSNOApplyType, N_NOOP("СНО:")}}) {
        values->addWidget(label(value, caption), row, 0);
        values->addWidget(value, row, 1);
        values->addWidget(apply, row, 2);
        // The label's buddy is the value list, so the list beside it would have no name of its
        // own; it takes the caption without the colon.
        apply->setAccessibleName(GetRes(caption).remove(QLatin1Char(':')));
        ++row;
    }
    QGridLayout *counts = AddFormSheet(Groups, N_("Количество"), 2);
    counts->setColumnStretch(1, 1);
    row = 0;
    // The tuple type is spelled out because the first column mixes line edits and spin boxes;
    // deduced from the first row it would accept line edits alone.
    for (const auto &[edit, check, caption] :
         {std::tuple<QWidget *, QCheckBox *, const char *>{edtQuantity, chbRandomQuantity, N_NOOP("Количество:")},
          {edtPrice, chbRandomPrice, N_NOOP("Цена:")},
          {seOperationCount, chbRandomOperationCount, N_NOOP("Операций в чеке:")},
          {seReceiptCount, chbRandomReceiptCount, N_NOOP("Чеков в смене:")},
          {seDayCount, chbUnlimitedDayCount, N_NOOP("Количество смен:")},
          {edtPositionName, chkPositionAddNumber, N_NOOP("Наименование:")}}) {
        counts->addWidget(label(edit, caption), row, 0);
        counts->addWidget(edit, row, 1);
        counts->addWidget(check, row, 2);
        ++row;
    }
    counts->addWidget(chbCloseDay, row++, 0, 1, 3);
    counts->addWidget(chkGetExchangeStatus, row++, 0, 1, 3);

    auto *side = new QGridLayout;
    btnStart = new QPushButton(GetRes("Начать"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    connectPortRequest(btnStart, this, &TfmTestMultiReceipt::btnStartClick);
    btnStop = new QPushButton(GetRes("Прервать"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    AddStopButton(btnStop);
    connect(btnStop, &QPushButton::clicked, this, &TfmTestMultiReceipt::btnStopClick);
    // The buttons and the counters under the groups, which keep the page's width for the values
    // and their choices.
    side->addWidget(btnStart, 0, 0, 1, 2);
    side->addWidget(btnStop, 0, 2, 1, 2);
    int column = 0;
    for (const auto &[edit, caption] : {std::pair{edtDayCount, N_NOOP("Количество смен:")}, {edtRecCount, N_NOOP("Количество чеков:")},
                                        {edtTimeLeft, N_NOOP("Прошло:")}}) {
        side->addWidget(label(edit, caption), 1, column++);
        side->addWidget(edit, 1, column);
        side->setColumnStretch(column++, 1);
    }
    // The counter's label repeats the input's; assistive technology tells them apart by name.
    edtDayCount->setAccessibleName(GetRes("Проведено смен"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Groups, 1);
    layout->addLayout(side);

    for (QComboBox *apply : {cbReceipTypeApplyType, cbDepartmentApplyType, cbTaxApplyType, cbItemTypeApplyType,
                             cbItemSignApplyType, cbPaymentApplyType, cbSNOApplyType})
        connect(apply, &QComboBox::currentIndexChanged, this, &TfmTestMultiReceipt::OnUpdatePage);
    // The boxes for adding a number and for asking the exchange status are left out, as no control
    // is enabled or disabled by them.
    for (QCheckBox *check : {chbRandomQuantity, chbRandomPrice, chbRandomOperationCount, chbRandomReceiptCount,
                             chbCloseDay, chbUnlimitedDayCount})
        connect(check, &QCheckBox::toggled, this, &TfmTestMultiReceipt::OnUpdatePage);
    // The signals above report changes only, so the first enabled state has to be set by hand.
    OnUpdatePage();
}

void TfmTestMultiReceipt::UpdatePage()
{
    OnUpdatePage();
    ShowCounters();
}

// Enables the inputs that the current choices make use of. A value list is switched off for a
// random choice but stays on for a cycled one, because there the selected entry is the upper end
// of the cycle.
void TfmTestMultiReceipt::OnUpdatePage()
{
    const std::pair<QComboBox *, QComboBox *> lists[] = {
        {cbReceiptType, cbReceipTypeApplyType}, {cbDepartment, cbDepartmentApplyType}, {cbSNO, cbSNOApplyType},
        {cbTax, cbTaxApplyType}, {cbItemType, cbItemTypeApplyType}, {cbItemSign, cbItemSignApplyType},
        {cbPaymentType, cbPaymentApplyType}};
    for (const auto &[value, apply] : lists)
        value->setEnabled(apply->currentIndex() != atRandom);
    edtQuantity->setEnabled(!chbRandomQuantity->isChecked());
    edtPrice->setEnabled(!chbRandomPrice->isChecked());
    seOperationCount->setEnabled(!chbRandomOperationCount->isChecked());
    seReceiptCount->setEnabled(!chbRandomReceiptCount->isChecked());
    // The number of shifts counts only when shifts are closed and not unlimited, the same rule by
    // which btnStartClick works out its limit.
    seDayCount->setEnabled(chbCloseDay->isChecked() && !chbUnlimitedDayCount->isChecked());
    chbUnlimitedDayCount->setEnabled(chbCloseDay->isChecked());
}

// Takes a snapshot of the inputs, so that most edits made during a run wait for the next one. The
// exceptions are the payment, tax system and item sign lists, which PrintReceipt and
// PrintReceiptItem read again, and the exchange status box.
TTestReceiptParams TfmTestMultiReceipt::ReadParams() const
{
    TTestReceiptParams p;
    p.ReceiptType = cbReceiptType->currentIndex() + 1;
    p.Department = cbDepartment->currentIndex();
    p.DepartmentApplyType = cbDepartmentApplyType->currentIndex();
    p.Quantity = FloatOf(edtQuantity);
    p.RandomQuantity = chbRandomQuantity->isChecked();
    p.Price = GetSumm(edtPrice->text(), QStringLiteral("Price"));
    p.RandomPrice = chbRandomPrice->isChecked();
    p.OperationCount = seOperationCount->value();
    p.RandomOperationCount = chbRandomOperationCount->isChecked();
    p.ReceiptCount = seReceiptCount->value();
    p.RandomReceiptCount = chbRandomReceiptCount->isChecked();
    p.CloseDay = chbCloseDay->isChecked();
    p.DayCount = seDayCount->value();
    p.UnlimitedDayCount = chbUnlimitedDayCount->isChecked();
    p.PaymentApplyType = cbPaymentApplyType->currentIndex();
    p.PaymentType = cbPaymentType->currentIndex() + 1;
    // Stored already converted by SetSNO. The exact choice in PrintReceipt uses it as it is;
    // converting it a second time there would give a wrong tax system.
    p.SNO = SetSNO(cbSNO->currentIndex() + 1);
    p.SNOApplyType = cbSNOApplyType->currentIndex();
    p.PositionName = edtPositionName->text();
    p.PositionAddNumber = chkPositionAddNumber->isChecked();
    p.Tax = cbTax->currentIndex() + 1;
    p.TaxApplyType = cbTaxApplyType->currentIndex();
    p.ReceiptTypeApplyType = cbReceipTypeApplyType->currentIndex();
    p.ItemType = cbItemType->currentIndex() + 1;
    p.ItemSign = CodeOf(cbItemSign);
    p.ItemTypeApplyType = cbItemTypeApplyType->currentIndex();
    p.ItemSignApplyType = cbItemSignApplyType->currentIndex();
    return p;
}

void TfmTestMultiReceipt::CheckStep(int Code)
{
    // The register cannot keep its state (a full disk, a read-only folder): the run cannot go on,
    // and the box says why rather than the run just stopping.
    if (Code == kestrel::rc::StorageFailure)
        throw UserError(Translate("Тестовые чеки остановлены: %1").arg(QString(Driver().ResultCodeDescription)));
    Check(Code);
}

// Runs Step again while it returns the one given Code, with the waiting left to Clock and
// FStopFlag able to break it off. Step may run several times, so it must set all the driver
// properties it needs itself and not rely on what an earlier try left. The returned code still has
// to go through CheckStep.
int TfmTestMultiReceipt::Retried(const std::function<int(TDriver &)> &Step, int Code)
{
    return CallRetried([&Step] { return Step(Driver()); }, {Code}, Clock, FStopFlag);
}

void TfmTestMultiReceipt::btnStartClick()
{
    // Unreadable numbers stop the run before the port is locked.
    FParams = ReadParams();
    FState = {0, 0, QDateTime::currentDateTime()};
    // With Seed set, the same inputs give the same sequence of random values in each run; without
    // it the clock supplies the seed.
    FRandom.seed(Seed.value_or(quint32(QDateTime::currentMSecsSinceEpoch())));
    // Without closing there is a single pass; 0 means no limit. With closing on and 3 shifts asked
    // for, the loop below runs at counts 0, 1 and 2 and leaves at 3.
    const int limit = !FParams.CloseDay ? 1 : (FParams.UnlimitedDayCount ? 0 : FParams.DayCount);

    // The flag is cleared before the loop object gets it, or a stop left from the previous run
    // would end this one at once. The loop object and the button guard are locals, so they end
    // however the function is left, by an exception too.
    FStopFlag = false;
    TLongLoop loop(&FStopFlag);
    const TStopButtonOn stopOn(btnStop);
    TDriver &drv = Driver();
    CheckStep(drv.LockPort());
    // Must come before the test of ECRMode, which is meaningful only once the status has been
    // read.
    CheckStep(drv.GetECRStatus());
    // A receipt left open (by a stopped run) is cancelled first.
    if (drv.ECRMode == 8)
        CheckStep(drv.SysAdminCancelCheck());
    CheckStep(drv.WaitForPrinting());
    // Starts the document count from the number the FN reports. The box is read live here and
    // again after each receipt, not from FParams.
    if (chkGetExchangeStatus->isChecked()) {
        CheckStep(drv.FNGetStatus());
        FCurrentDocumentNumber = drv.DocumentNumber;
    }
    FState.DayCount = 0;
    while (true) {
        if (FStopFlag)
            Abort();
        if (limit > 0 && FState.DayCount >= limit)
            break;
        PrintDay();
        FState.DayCount += 1;
        ShowCounters();
    }
}

// Prints one shift: its receipts, then the closing report if asked for, then a wait for the
// printer. Receipt numbers start again from 1 in each shift, and with them the cycled values,
// while FState.RecCount goes on over the whole run.
void TfmTestMultiReceipt::PrintDay()
{
    if (FStopFlag)
        Abort();
    TDriver &drv = Driver();
    // The upper bound of bounded is exclusive, so a random shift has 1 to 100 receipts.
    const int count = FParams.RandomReceiptCount ? FRandom.bounded(1, 101) : FParams.ReceiptCount;
    for (int r = 1; r <= count; ++r) {
        // The random type is one of the first three, never N_NOOP("возврат расхода").
        const int type = ApplyValue(FParams.ReceiptTypeApplyType, FParams.ReceiptType, 1, 3, r, FRandom);
        PrintReceipt(r, type);
        FState.RecCount += 1;
        ShowCounters();
    }
    // The closing report makes a document of its own, so the count moves on by one. The next
    // receipt replaces the count with the number the driver gives.
    if (FParams.CloseDay) {
        CheckStep(Retried([](TDriver &drv) { return drv.PrintReportWithCleaning(); }, kestrel::rc::Busy));
        FCurrentDocumentNumber += 1;
    }
    CheckStep(drv.WaitForPrinting());
}

// Takes one receipt through opening, items, subtotal and closing, in that order; the closing needs
// the subtotal as its payment sum. Type is converted for OpenCheck alone, since PrintReceiptItem
// passes the same Type to FNOperation unconverted, so the two must not be mixed up.
void TfmTestMultiReceipt::PrintReceipt(int Receipt, int Type)
{
    TDriver &drv = Driver();
    drv.CheckType = CheckTypeToOldType(Type);
    CheckStep(drv.OpenCheck());
    // Random receipts have 1 to 20 items, as the upper bound is exclusive.
    const int items = FParams.RandomOperationCount ? FRandom.bounded(1, 21) : FParams.OperationCount;
    for (int i = 1; i <= items; ++i) {
        // Stopped between items: the receipt stays open; the next run cancels it.
        if (FStopFlag)
            Abort();
        PrintReceiptItem(i, Receipt, Type);
    }
    const QString subtotalText = QStringLiteral("%1 #%2 ").arg(Translate("Чек")).arg(Receipt);
    Currency subtotal;
    // The sum is copied out of Summ1 inside the step, right after the call, because Summ1 is a
    // shared driver property that item steps also write. Taking the register's own total saves
    // adding up prices and quantities here, where rounding could differ.
    CheckStep(Retried([&](TDriver &drv) {
        drv.StringForPrinting = subtotalText;
        const int code = drv.CheckSubTotal();
        subtotal = drv.Summ1;
        return code;
    }, kestrel::rc::Busy));
    // The exact payment type is read from its list now, as the list stays live during a run.
    const int payment = ApplyValue(FParams.PaymentApplyType, cbPaymentType->currentIndex() + 1, 1, 16, Receipt, FRandom);
    // Exact: the snapshot's mask; random: one of the first five systems, never N_NOOP("Патент");
    // cycled: the systems from the first up to the one now selected.
    const int taxType = FParams.SNOApplyType == atExact
                            ? int(FParams.SNO)
                            : int(SetSNO(ApplyValue(FParams.SNOApplyType, cbSNO->currentIndex() + 1, 1, 5, Receipt, FRandom)));
    // Everything the closing uses is set again at each try. Tax1 was last set to an item's tax on
    // this same driver, and the tax values, rounding and discount could hold something from
    // another operation, so they are cleared before the call. This step is repeated while the
    // register is printing, unlike the subtotal and the items, which are repeated while it is
    // busy.
    CheckStep(Retried([&](TDriver &drv) {
        SetPaymentSumms(drv, payment, subtotal);
        drv.Tax1 = 0;
        drv.Tax2 = 0;
        drv.Tax3 = 0;
        drv.Tax4 = 0;
        drv.RoundingSumm = 0;
        for (KestrelProperty<Currency> *tax : {&drv.TaxValue1, &drv.TaxValue2, &drv.TaxValue3, &drv.TaxValue4,
                                               &drv.TaxValue5, &drv.TaxValue6, &drv.TaxValue7, &drv.TaxValue8,
                                               &drv.TaxValue9, &drv.TaxValue10})
            *tax = Currency();
        drv.DiscountOnCheck = 0.0;
        drv.TaxType = taxType;
        return drv.FNCloseCheckEx();
    }, kestrel::rc::Printing));
    // The number the FN gave, so a document the count does not know of (a shift opened by
    // the receipt) never makes it read an older one.
    FCurrentDocumentNumber = drv.DocumentNumber;
    // Looks up the receipt just closed and then asks for the exchange status. A failure in either
    // step goes to CheckStep like a failed print, so it can end the run.
    if (chkGetExchangeStatus->isChecked()) {
        drv.DocumentNumber = FCurrentDocumentNumber;
        CheckStep(drv.FNFindDocument());
        CheckStep(drv.FNGetInfoExchangeStatus());
    }
    CheckStep(drv.WaitForPrinting());
}

// Registers one item. The values are drawn outside the retried step, so a repeated try sends the
// same item and takes nothing more from FRandom. Moving or adding a draw changes all that a fixed
// seed prints after it.
void TfmTestMultiReceipt::PrintReceiptItem(int Item, int Receipt, int Type)
{
    // The values first, drawn in this order for a given seed; the step sets them at each try.
    const Currency price =
        FParams.RandomPrice ? Currency::fromUnits(FRandom.bounded(qint64(10000), qint64(10010000))) : FParams.Price;
    // A random quantity lies from 1 up to but not including 11, with a fractional part.
    const double quantity = FParams.RandomQuantity ? 1.0 + FRandom.bounded(10.0) : FParams.Quantity;
    // ApplyValue gets the receipt number, not the item number, here and below, so the items of one
    // receipt share the same place in a cycle. The bounds follow the lists: departments 0 to 15,
    // taxes 1 to 6, item types 1 to 7.
    const int department = ApplyValue(FParams.DepartmentApplyType, FParams.Department, 0, 15, Receipt, FRandom);
    const int tax = ApplyValue(FParams.TaxApplyType, FParams.Tax, 1, 6, Receipt, FRandom);
    const int typeSign = ApplyValue(FParams.ItemTypeApplyType, FParams.ItemType, 1, 7, Receipt, FRandom);
    // The subject sign by its position in the list: exact the snapshot's code, random any
    // item, cycled the items from the first up to the one now selected.
    int itemSign = FParams.ItemSign;
    if (FParams.ItemSignApplyType != atExact) {
        const int position =
            ApplyValue(FParams.ItemSignApplyType, cbItemSign->currentIndex() + 1, 1, cbItemSign->count(), Receipt, FRandom);
        // Positions count from 1 and indexes from 0: position 28 is index 27, the entry labelled
        // 30, so the position must not be sent as the code.
        itemSign = cbItemSign->itemData(position - 1).toInt();
    }
    // Drawn for each item even when all choices are exact, so the generator moves on in any case.
    // The number is not padded, so its length varies.
    const QString barcode = QString::number(FRandom.bounded(1234567890));
    const QString text = PositionText(Item, FParams.PositionName, FParams.PositionAddNumber);
    // All properties are set at each try, including the ones that are cleared: the driver object
    // is shared, and the previous receipt's subtotal came back in Summ1 and its closing set the
    // taxes.
    CheckStep(Retried([&](TDriver &drv) {
        drv.Price = price;
        drv.Quantity = quantity;
        drv.Department = department;
        drv.Tax1 = tax;
        drv.PaymentTypeSign = typeSign;
        drv.PaymentItemSign = itemSign;
        drv.Tax2 = 0;
        drv.Tax3 = 0;
        drv.Tax4 = 0;
        drv.Summ1 = Currency();
        drv.Summ2 = Currency();
        drv.BarCode = barcode;
        drv.Summ1Enabled = false;
        drv.TaxValueEnabled = false;
        drv.CheckType = Type;
        drv.StringForPrinting = text;
        return drv.FNOperation();
    }, kestrel::rc::Busy));
    // Lets waiting window events run after each item, so a click on the stop button can be handled
    // before the next item's check of FStopFlag.
    TLongLoop::ProcessMessages();
}

// Shows the run's counters and the time since its start. Before the first run StartTime is not
// valid and the time stays blank. It also handles waiting events, so other handlers may run before
// it returns.
void TfmTestMultiReceipt::ShowCounters()
{
    if (FState.StartTime.isValid())
        edtTimeLeft->setText(ElapsedText(FState.StartTime.msecsTo(QDateTime::currentDateTime())));
    edtDayCount->setText(QString::number(FState.DayCount));
    edtRecCount->setText(QString::number(FState.RecCount));
    TLongLoop::ProcessMessages();
}

/*
 * Builds the page for one ware and runs four driver requests on it. A handler copies the ware
 * code, and for an update the other fields too, into the driver object, then calls one driver
 * method. The two reading requests copy results back only when that method returns zero. Driver
 * properties are the sole channel between the edits and the device, so inputs must be set before
 * the call and results taken after it.
 */
#include "pages/service/fmuWares.h"

#include "pages/service/ServicePageParts.h"
#include "shell/core/untDriver.h"
#include "shell/core/untUtil.h"
#include "shell/forms/FixedFont.h"
#include "shell/forms/ReportMemo.h"
#include "shell/forms/SpinBoxes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

namespace {

// Same order as cbTax and the captions: index i means one tax in all three, and the read and
// update loops rely on it.
const kestrel::Prop kTaxes[4] = {kestrel::Prop::Tax1, kestrel::Prop::Tax2, kestrel::Prop::Tax3, kestrel::Prop::Tax4};

} // namespace

TfmWares::TfmWares(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmWares"));
    setWindowTitle(N_("Товары"));

    auto *grid = new QGridLayout;
    int row = 0;
    auto addRow = [&](const char *caption, QWidget *input) { AddGridRow(this, grid, row, caption, input); };
    // The pointer is taken by reference, so the helper fills the page's own field. It must run
    // before addRow, because the field has no value until then.
    auto spin = [this](QSpinBox *&edit, const char *name, const char *hint) {
        edit = NewSpinBox(this, name, 0, std::numeric_limits<int>::max(), 0);
        edit->setToolTip(QString::fromLatin1(hint));
    };
    spin(edtWareCode, "edtWareCode", "WareCode");
    addRow(N_NOOP("Код товара:"), edtWareCode);
    edtPrice = new QLineEdit(QStringLiteral("0"), this);
    edtPrice->setObjectName(QStringLiteral("edtPrice"));
    edtPrice->setMaxLength(100);
    edtPrice->setToolTip(QStringLiteral("Price"));
    addRow(N_NOOP("Цена:"), edtPrice);
    spin(edtDepartment, "edtDepartment", "Department");
    addRow(N_NOOP("Отдел:"), edtDepartment);
    static const char *const taxCaptions[4] = {N_NOOP("Налог 1:"), N_NOOP("Налог 2:"), N_NOOP("Налог 3:"), N_NOOP("Налог 4:")};
    for (int i = 0; i < 4; ++i) {
        cbTax[i] = new QComboBox(this);
        cbTax[i]->setObjectName(QStringLiteral("cbTax%1").arg(i + 1));
        // The item's index is the value exchanged with the driver: 0 for no tax, 1 to 4 for the
        // group. Reordering or inserting items would change what is written.
        cbTax[i]->addItems({N_("нет"), N_("1 группа"), N_("2 группа"), N_("3 группа"), N_("4 группа")});
        cbTax[i]->setToolTip(QStringLiteral("Tax%1").arg(i + 1));
        addRow(taxCaptions[i], cbTax[i]);
    }
    edtStringForPrinting = new QLineEdit(this);
    edtStringForPrinting->setObjectName(QStringLiteral("edtStringForPrinting"));
    edtStringForPrinting->setToolTip(QStringLiteral("StringForPrinting"));
    addRow(N_NOOP("Текст:"), edtStringForPrinting);
    grid->setColumnStretch(1, 1);

    memOut = new QPlainTextEdit(this);
    memOut->setObjectName(QStringLiteral("memOut"));
    memOut->setAccessibleName(N_("Регистры товара"));
    memOut->setFont(FixedPitchFont());
    // Without wrapping, a long register name and its value stay on one line.
    memOut->setLineWrapMode(QPlainTextEdit::NoWrap);
    memOut->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memOut->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    btnReadWare = NewRequestButton(this, "btnReadWare", "Считать товар из базы товаров", "ReadWare", &TfmWares::btnReadWareClick);
    btnUpdateWare = NewRequestButton(this, "btnUpdateWare", "Обновить товар в базе товаров", "UpdateWare",
                                     &TfmWares::btnUpdateWareClick);
    btnRemoveWare = NewRequestButton(this, "btnRemoveWare", "Удалить товар", "RemoveWare", &TfmWares::btnRemoveWareClick);
    btnGetWareBaseCashRegs = NewRequestButton(this, "btnGetWareBaseCashRegs", "Прочитать регистры", "GetWareBaseCashRegs",
                                              &TfmWares::btnGetWareBaseCashRegsClick);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *btn : {btnReadWare, btnUpdateWare, btnRemoveWare, btnGetWareBaseCashRegs})
        buttons->addWidget(btn);
    buttons->addStretch(1);

    auto *top = new QHBoxLayout;
    top->addLayout(grid, 1);
    top->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(memOut, 1);
}

void TfmWares::btnReadWareClick()
{
    TDriver &drv = Driver();
    drv.WareCode = edtWareCode->value();
    // On a non-zero code the edits keep what they held.
    if (drv.ReadWare() != 0)
        return;
    edtDepartment->setValue(drv.Department);
    edtPrice->setText(drv.AmountToStr(drv.Price));
    edtStringForPrinting->setText(drv.StringForPrinting);
    // The box has indices 0 to 4, so the driver's value is clamped: 3 selects the third group, 7
    // would select the fourth, and anything below zero becomes -1, which leaves the box with no
    // selection.
    for (int i = 0; i < 4; ++i)
        cbTax[i]->setCurrentIndex(qBound(-1, drv.get<int>(kTaxes[i]), 4));
}

void TfmWares::btnUpdateWareClick()
{
    // The price is parsed before any driver property is set, so an exception from the parsing
    // leaves the driver's fields as they were.
    const Currency price = GetSumm(edtPrice->text(), GetRes("Цена"));
    TDriver &drv = Driver();
    drv.WareCode = edtWareCode->value();
    drv.Department = edtDepartment->value();
    drv.Price = price;
    drv.StringForPrinting = edtStringForPrinting->text();
    for (int i = 0; i < 4; ++i)
        drv.set<int>(kTaxes[i], cbTax[i]->currentIndex());
    // Nothing is copied back, so the edits stay as typed whatever the result.
    drv.UpdateWare();
}

void TfmWares::btnRemoveWareClick()
{
    TDriver &drv = Driver();
    // The code alone selects the ware; the other edits are neither sent nor cleared.
    drv.WareCode = edtWareCode->value();
    drv.RemoveWare();
}

void TfmWares::btnGetWareBaseCashRegsClick()
{
    // Cleared before the request, so that a failed read leaves an empty list instead of the
    // previous ware's registers.
    memOut->clear();
    // The registers are read from the first line on.
    const auto atStart = qScopeGuard([this] { ShowMemoStart(memOut); });
    TDriver &drv = Driver();
    drv.WareCode = edtWareCode->value();
    if (drv.GetWareBaseCashRegs() != 0)
        return;
    // The array order is the order of the printed lines: four registers of the receipt, then the
    // same four of the shift. Labels stay untranslated here and go through Translate when printed.
    const std::pair<const char *, Currency> regs[8] = {
        {N_NOOP("Регистр продаж по данному товару в чеке"), drv.RegSaleRec},
        {N_NOOP("Регистр покупок по данному товару в чеке"), drv.RegBuyRec},
        {N_NOOP("Регистр возврата продаж по данному товару в чеке"), drv.RegSaleReturnRec},
        {N_NOOP("Регистр возврата покупок по данному товару в чеке"), drv.RegBuyReturnRec},
        {N_NOOP("Регистр продаж по данному товару за смену"), drv.RegSaleSession},
        {N_NOOP("Регистр покупок по данному товару за смену"), drv.RegBuySession},
        {N_NOOP("Регистр возврата продаж по данному товару за смену"), drv.RegSaleReturnSession},
        {N_NOOP("Регистр возврата покупок по данному товару за смену"), drv.RegBuyReturnSession},
    };
    memOut->appendPlainText(QStringLiteral("%1: %2").arg(GetRes("Запрос денежных регистров по коду товара")).arg(drv.WareCode.value()));
    memOut->appendPlainText(QString());
    // Values follow the default locale with two decimals: 12.5 prints as "12,50" in a Russian
    // locale and "12.50" in an English one.
    for (const auto &[label, value] : regs)
        memOut->appendPlainText(QStringLiteral("%1: %2").arg(Translate(label), QLocale().toString(value.toDouble(), 'f', 2)));
}

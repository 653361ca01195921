/*
 * Edits a bit mask kept in one table field of the register, with a check box for each bit that has
 * an entry in Bits. Reading passes the number to SetValue, which shows it and ticks the boxes; a
 * toggled box recalculates the shown number through GetValue. Writing also takes GetValue, so the
 * boxes are the source of what is sent and the read-only text is a display.
 */
#include "pages/fiscal/fmuMinimizeEF.h"

#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/untRequest.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The address of the mask, shared by the read and the write handler. The label beside the value
// field repeats the table and field numbers as plain text and has to be changed together with
// these.
constexpr int Table = 17;
constexpr int Row = 1;
constexpr int Field = 28;

// The texts are stored untranslated, marked with N_NOOP, and pass through Translate when the boxes
// are built.
struct BitBox
{
    int bit;
    const char *caption;
    const char *hint;
};

// The bit is stored explicitly because the numbers have a gap: they run from 0 to 5 and go on at
// 10, so the seventh entry is bit 10 and not bit 6.
const BitBox Bits[] = {
    {0, N_NOOP("Не формировать тег 1048  \"Наименование пользователя\""), N_NOOP("Необязательный в электронной форме")},
    {1, N_NOOP("Не формировать тег 1018 \"ИНН пользователя\""), N_NOOP("Необязательный в электронной форме")},
    {2, N_NOOP("Не формировать тег 1009 \"Адрес расчетов\""),
     N_NOOP("Необязательный в электронной форме при расчетах в интернете; нужна прошивка с поддержкой минимизации и действующая подписка")},
    {3, N_NOOP("Не формировать тег 1187 \"Место расчетов\""),
     N_NOOP("Необязательный в электронной форме при расчетах в интернете; нужна прошивка с поддержкой минимизации и действующая подписка")},
    {4, N_NOOP("Не формировать тег 1200 \"Сумма НДС за предмет расчета\""),
     N_NOOP("Необязательный в электронной форме; нужна прошивка с поддержкой минимизации")},
    {5, N_NOOP("Не формировать автоматически тег 1212 \"Признак предмета расчета\" (только для ФФД 1.05)"),
     N_NOOP("Необязательный в ФФД 1.05; нужна прошивка с поддержкой минимизации")},
    {10, N_NOOP("Не формировать тег 1199 \"Ставка НДС\""),
     N_NOOP("Необязательный в электронной форме; нужна прошивка с поддержкой минимизации")},
    {11, N_NOOP("Не формировать тег 1060 \"Адрес сайта ФНС\""),
     N_NOOP("Необязательный в электронной форме; нужна прошивка с поддержкой минимизации")},
    {12, N_NOOP("Формировать тег 1200 \"Сумма НДС за предмет расчета\""),
     N_NOOP("Тег добавляется в электронную форму; нужна прошивка с поддержкой минимизации и действующая подписка")},
};

// One name for the place where the bit number is set and the three methods that read it. A box
// without the property would read as 0 and pass for bit 0.
const char *const BitProperty = "Tag";

} // namespace

TfmMinimizeEF::TfmMinimizeEF(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmMinimizeEF"));
    setWindowTitle(N_("Минимизация ЭФ"));

    auto *layout = new QVBoxLayout(this);
    // The longest caption needs nearly the whole width of the page.
    layout->setContentsMargins(2, 2, 2, 2);
    auto *top = new QHBoxLayout;
    edtValue = new QLineEdit(QStringLiteral("0"), this);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    edtValue->setReadOnly(true);
    auto *label = new QLabel(N_("Значение Т17 П28:"), this);
    label->setBuddy(edtValue);
    top->addWidget(label);
    top->addWidget(edtValue);
    auto addButton = [&](const char *Name, const QString &Caption, void (TfmMinimizeEF::*Handler)()) {
        auto *btn = new QPushButton(Caption, this);
        btn->setObjectName(QString::fromLatin1(Name));
        connectRequest(btn, this, Handler);
        top->addWidget(btn);
    };
    addButton("btnReadValue", N_("Прочитать"), &TfmMinimizeEF::btnReadValueClick);
    addButton("btnWriteValue", N_("Записать"), &TfmMinimizeEF::btnWriteValueClick);
    top->addStretch();
    layout->addLayout(top);

    for (const BitBox &b : Bits) {
        auto *box = new QCheckBox(Translate(b.caption), this);
        box->setObjectName(QStringLiteral("chkBit%1").arg(b.bit));
        box->setProperty(BitProperty, b.bit);
        box->setToolTip(Translate(b.hint));
        // Any change of the box counts: a click, the space bar, an assistive tool's toggle.
        connect(box, &QCheckBox::toggled, this, [this] { edtValue->setText(QString::number(GetValue())); });
        layout->addWidget(box);
        Boxes.append(box);
    }
    layout->addStretch();
}

// Returns null for a bit that has no box, such as 7, so a caller must test the result.
QCheckBox *TfmMinimizeEF::BoxOfBit(int Bit) const
{
    for (QCheckBox *box : Boxes)
        if (box->property(BitProperty).toInt() == Bit)
            return box;
    return nullptr;
}

int TfmMinimizeEF::GetValue() const
{
    int value = 0;
    // With the boxes of bits 0, 2 and 10 ticked the result is 1 + 4 + 1024 = 1029.
    for (const QCheckBox *box : Boxes)
        if (box->isChecked())
            value |= 1 << box->property(BitProperty).toInt();
    return value;
}

void TfmMinimizeEF::SetValue(int Value)
{
    edtValue->setText(QString::number(Value));
    for (QCheckBox *box : Boxes) {
        // Without the blocker each box that changes would rewrite the text from a half-updated set
        // of boxes. For 1029, bit 10 is tested as (1029 >> 10) & 1 = 1 and bit 1 as (1029 >> 1) &
        // 1 = 0.
        const QSignalBlocker blocker(box);
        box->setChecked((Value >> box->property(BitProperty).toInt()) & 1);
    }
}

void TfmMinimizeEF::btnReadValueClick() { SetValue(Driver().ReadTableInt(Table, Row, Field)); }

// The highest bit in the list is 12, so the mask is not negative and the cast keeps its value.
void TfmMinimizeEF::btnWriteValueClick() { Driver().WriteTableInt(Table, Row, Field, quint32(GetValue())); }

/*
 * Shows one table cell of the register as a column of check boxes, one for each bit, and writes it
 * back. The AttributeBits array defines the boxes, and an entry's index is its bit number
 * throughout. Reading goes through SetValue, which shows the number and ticks the boxes; a click
 * on a box goes the other way and recomputes the number. Writing takes its value from the boxes,
 * not from the text field.
 */
#include "pages/service/fmuPrintCheckAttributeParams.h"

#include "pages/service/ServicePageParts.h"

#include "shell/core/untDriver.h"
#include "shell/forms/ScrollSheet.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <iterator>

namespace {

// The cell that both btnReadClick and btnWriteClick address; the two must use the same one.
constexpr int MaskTable = 17;
constexpr int MaskRow = 1;
constexpr int MaskField = 12;

// N_NOOP leaves these strings untranslated here; the constructor passes them through GetRes when
// it builds the boxes.
const char *const HintRequired = N_NOOP("Обязательно. Можно отключить, если печатается в шапке в таблице 4");
const char *const HintOptional = N_NOOP("Не обязателен");
const char *const HintFfd12 = N_NOOP("Не обязателен на ФФД 1.05. Обязателен на ФФД 1.2.");
const char *const HintOptionalDot = N_NOOP("Не обязателен.");

struct AttributeBit
{
    const char *caption;
    const char *hint;
};

// Indexed by bit number.
const AttributeBit AttributeBits[] = {
    {N_NOOP("(1048) Наименование пользователя"), HintRequired},
    {N_NOOP("(1009) Адрес расчетов"), HintRequired},
    {N_NOOP("(1178) Место расчетов"), HintRequired},
    {N_NOOP("(1117) Эл. почта отправителя"), N_NOOP("Более нет печатной формы.")},
    {N_NOOP("(1008) Тел. или адр. покупателя"), HintOptional},
    {N_NOOP("(1212) Признак предмета расчета"), HintOptional},
    {N_NOOP("(1060) Не печатать сайт ФНС"), HintOptional},
    {N_NOOP(" (1102, 1103, 1104, 1105, 1106, 1107) Не печатать налог на весь чек целиком"),
     N_NOOP("Обязателен только при продажам юр лицам и ИП. Не обязателен при продаже физ лицам")},
    {N_NOOP(" (1199, 1200) Не печатать ставку и сумму НДС за предмет расчета"), HintOptional},
    {N_NOOP("(1227) Не печатать наименование покупателя"), HintFfd12},
    {N_NOOP(" (1222, 1223, 1005, 1016, 1026, 1044, 1073, 1074, 1075) Не печатать признак и данные агента по предмету расчета"),
     HintFfd12},
    {N_NOOP(" (1224, 1171, 1225, 1226) Не печатать данные и ИНН поставщика"), HintFfd12},
    {N_NOOP("(1229) Не печатать акциз"), HintOptional},
    {N_NOOP("(1230) Не печатать код страны происхождения"), HintOptional},
    {N_NOOP("(1038, 1042) Печатать номер смены и номер чека в смене"), N_NOOP("Нет печатной формы.")},
    {N_NOOP(" (2106) Не печатать результат проверки КТ"), HintOptionalDot},
    {N_NOOP("(1055) Печатать СНО на 6, 7 и 9 форматах чека"), HintOptionalDot},
    {N_NOOP("(1208) (ФФД 1.2) Не печатать меру количества предмета расчета"), HintOptionalDot},
    {N_NOOP("(1228) (ФФД 1.2) Печатать ИНН покупателя"), N_NOOP("Нет печатной формы.")},
};

// Sets how many boxes are built. An entry added at the end takes the next bit, while one inserted
// in the middle would shift the bits of all that follow. The masks are 32 bits wide, so there can
// be no more than 32 entries.
constexpr int AttributeBitCount = int(std::size(AttributeBits));

} // namespace

TfmPrintCheckAttributeParams::TfmPrintCheckAttributeParams(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmPrintCheckAttributeParams"));
    setWindowTitle(N_("Печать реквизитов"));

    // The boxes scroll: nineteen long captions do not fit the window's start size.
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlBits"));
    auto *bits = new QVBoxLayout(panel);
    for (int bit = 0; bit < AttributeBitCount; ++bit) {
        auto *box = new QCheckBox(GetRes(AttributeBits[bit].caption), panel);
        box->setObjectName(QStringLiteral("chkBit%1").arg(bit));
        box->setToolTip(GetRes(AttributeBits[bit].hint));
        // toggled also fires when code changes a box, not just on a user's click, which is why
        // SetValue has to block it.
        connect(box, &QCheckBox::toggled, this, &TfmPrintCheckAttributeParams::CheckBoxClick);
        bits->addWidget(box);
        // Appended in bit order, so the list position equals the bit number; GetValue, SetValue
        // and BoxOfBit depend on this.
        FBoxes.append(box);
    }
    bits->addStretch(1);
    // Measured when the page is, not while the window starts.
    auto *scroll = new TScrollSheet(this, panel);
    scroll->setObjectName(QStringLiteral("sbBits"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(scroll, 0, 0, 1, 4);
    int row = 1;
    // Starts at 0 to agree with the boxes, which are all unticked until a read or a click.
    edtValue = new QLineEdit(QStringLiteral("0"), this);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    edtValue->setReadOnly(true);
    edtValue->setAccessibleName(GetRes("Значение Т17 П12:"));
    auto *lblValue = new QLabel(N_("Значение Т17 П12:"), this);
    lblValue->setBuddy(edtValue);
    grid->addWidget(lblValue, row, 0);
    grid->addWidget(edtValue, row++, 1);
    btnRead = NewRequestButton(this, "btnRead", "Прочитать", "ReadTable", &TfmPrintCheckAttributeParams::btnReadClick);
    btnWrite = NewRequestButton(this, "btnWrite", "Записать", "WriteTable", &TfmPrintCheckAttributeParams::btnWriteClick);
    grid->addWidget(btnRead, row, 0);
    grid->addWidget(btnWrite, row++, 1, Qt::AlignLeft);
    // Only the scroll area reaches into column 3, so the spare width goes there and the field and
    // buttons stay at the left.
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(0, 1);
}

// QList::value returns a null pointer for a position outside the list, such as -1 or 19, so the
// caller must test the result.
QCheckBox *TfmPrintCheckAttributeParams::BoxOfBit(int Bit) const { return FBoxes.value(Bit); }

// Builds the number from the boxes alone. With boxes 0, 2 and 7 ticked it is 1 + 4 + 128 = 133;
// with all nineteen ticked it is 524287.
quint32 TfmPrintCheckAttributeParams::GetValue() const
{
    quint32 value = 0;
    for (int bit = 0; bit < FBoxes.size(); ++bit)
        if (FBoxes[bit]->isChecked())
            value |= 1u << bit;
    return value;
}

void TfmPrintCheckAttributeParams::SetValue(quint32 Value)
{
    edtValue->setText(QString::number(Value));
    for (int bit = 0; bit < FBoxes.size(); ++bit) {
        // Unblocked, each box that changes would run CheckBoxClick and replace the number with a
        // half-set one: going from 0 to 3, the field would pass through 1.
        const QSignalBlocker blocker(FBoxes[bit]);
        // The masked bit is nonzero when set, whatever its position, and converts to true: for
        // 133, boxes 0, 2 and 7 are ticked and the rest cleared.
        FBoxes[bit]->setChecked(Value & (1u << bit));
    }
}

// Recomputes the whole number instead of flipping one bit, so it cannot drift from the boxes.
void TfmPrintCheckAttributeParams::CheckBoxClick() { edtValue->setText(QString::number(GetValue())); }

void TfmPrintCheckAttributeParams::btnReadClick()
{
    // The cast makes the value unsigned, as the bit tests in SetValue expect.
    SetValue(quint32(Driver().ReadTableInt(MaskTable, MaskRow, MaskField)));
}

void TfmPrintCheckAttributeParams::btnWriteClick()
{
    Driver().WriteTableInt(MaskTable, MaskRow, MaskField, GetValue());
}

/*
 * Builds a form for one fiscal tag and exchanges its contents with the shared driver object. The
 * chosen type decides, through UpdateControls, which value controls are enabled, and
 * UpdateDrvObject later reads the value controls that are enabled, so the enabled state is what
 * carries the choice from one to the other. Both send handlers fill the driver properties first
 * and then run their command. The description handler works the other way: it sends the number
 * alone and brings the type, the length and the description back into the form.
 */
#include "pages/fiscal/fmuFNTag.h"

#include "common/BinUtils.h"
#include "pages/fiscal/CodedItems.h"
#include "shell/core/untDriver.h"
#include "shell/forms/FieldValues.h"
#include "shell/forms/untRequest.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

TfmFNTag::TfmFNTag(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmFNTag"));
    setWindowTitle(QStringLiteral("Теги ОФД"));

    auto *grid = new QGridLayout;
    // The row is taken once, before the label goes in: placing the label makes the grid grow, and
    // a second rowCount() call would put the control one row lower.
    auto addRow = [&](QWidget *Control, const char *Name, const char *Label) {
        Control->setObjectName(QString::fromLatin1(Name));
        auto *label = new QLabel(QString::fromUtf8(Label), this);
        label->setBuddy(Control);
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(Control, row, 1);
    };
    auto edit = [&](const char *Name, const char *Label, const QString &Text) {
        auto *e = new QLineEdit(Text, this);
        addRow(e, Name, Label);
        return e;
    };
    edtTagNumber = edit("edtTagNumber", "Номер тега:", QStringLiteral("0"));
    cbTagType = new QComboBox(this);
    // The code travels as item data because the position in the list is not the code: the fifth
    // item, index 4, is FVLN with code 11. GetTagType and SetTagType go through that data, so
    // items may be reordered but must keep their codes.
    for (const auto &[text, code] : {std::pair{"0. Тип Byte", 0}, {"1. Тип Uint16", 1}, {"2. Тип UInt32", 2},
                                     {"3. Тип VLN", 3}, {"11. Тип FVLN", 11}, {"5. Тип \"битовое поле\"", 5},
                                     {"6. Тип UnixTime\"", 6}, {"7. Тип \"строка\"\"", 7}, {"8. Тип STLV", 8},
                                     {"9. Тип ByteArray", 9}})
        cbTagType->addItem(QString::fromUtf8(text), code);
    addRow(cbTagType, "cbTagType", "Тип тега:");
    edtTagValueInt = edit("edtTagValueInt", "Значение тега целое:", QStringLiteral("0"));
    // The field starts with one space, and an untouched field therefore sends that space as the
    // string value.
    edtTagValueStr = edit("edtTagValueStr", "Значение тега строка:", QStringLiteral(" "));

    dtPickerDate = new QDateEdit(QDate::currentDate(), this);
    dtPickerDate->setObjectName(QStringLiteral("dtPickerDate"));
    dtPickerDate->setCalendarPopup(true);
    dtPickerTime = new QTimeEdit(QTime::currentTime(), this);
    dtPickerTime->setObjectName(QStringLiteral("dtPickerTime"));
    dtPickerTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // The label is not the pickers' sibling, so its name is not found from the buddy.
    dtPickerDate->setAccessibleName(QStringLiteral("Дата тега"));
    dtPickerTime->setAccessibleName(QStringLiteral("Время тега"));
    auto *btnSetCurrent = new QPushButton(QStringLiteral("Текущие дата и время"), this);
    btnSetCurrent->setObjectName(QStringLiteral("btnSetCurrent"));
    connect(btnSetCurrent, &QPushButton::clicked, this, [this] { RunHandler(this, [this] { btnSetCurrentClick(); }); });
    {
        // The two pickers and the button share one grid cell through this container, which becomes
        // their parent when they enter its layout.
        auto *w = new QWidget(this);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(dtPickerDate);
        h->addWidget(dtPickerTime);
        h->addWidget(btnSetCurrent);
        auto *label = new QLabel(QStringLiteral("Значение тега дата и время:"), this);
        label->setBuddy(dtPickerDate);
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(w, row, 1);
    }
    edtTagVAlueFVLN = edit("edtTagVAlueFVLN", "Значение тега FVLN:", QStringLiteral("0"));
    edtTagValueBin = edit("edtTagValueBin", "Значение тега BIN:", QStringLiteral("0"));
    edtTagValueLength = edit("edtTagValueLength", "Длина значеня тега, байт:", QStringLiteral("0"));
    edtTagDescription = edit("edtTagDescription", "Описание:", QString());
    edtTagDescription->setReadOnly(true);

    auto *buttons = new QHBoxLayout;
    auto addButton = [&](const char *Name, const char *Caption, const char *Hint, void (TfmFNTag::*Handler)()) {
        auto *btn = new QPushButton(QString::fromUtf8(Caption), this);
        btn->setObjectName(QString::fromLatin1(Name));
        btn->setToolTip(QString::fromLatin1(Hint));
        connectRequest(btn, this, Handler);
        buttons->addWidget(btn);
    };
    addButton("btnFNSendTag", "Отправить тег", "FNSendTag", &TfmFNTag::btnFNSendTagClick);
    addButton("btnSendTagOperation", "Отпр. тег привязанный к операции", "FNSendTagOperation",
              &TfmFNTag::btnSendTagOperationClick);
    addButton("btnFNGetTagDescription", "Получить описание тега", "FNGetTagDescription",
              &TfmFNTag::btnFNGetTagDescriptionClick);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addStretch();

    // currentIndexChanged also reports changes made by code, such as SetTagType, while activated
    // also reports the user choosing the same item again. A new choice by the user runs
    // UpdateControls twice, which gives the same result as once.
    connect(cbTagType, &QComboBox::currentIndexChanged, this, &TfmFNTag::UpdateControls);
    connect(cbTagType, QOverload<int>::of(&QComboBox::activated), this, &TfmFNTag::UpdateControls);
    // The first item was selected while the list was being filled, before the signals were
    // connected, so the starting state has to be set by hand.
    UpdateControls();
}

void TfmFNTag::UpdatePage() { UpdateControls(); }

// Without the index test an empty selection would give an invalid QVariant, whose toInt() is 0,
// and would pass for the Byte type.
int TfmFNTag::GetTagType() const { return cbTagType->currentIndex() < 0 ? -1 : cbTagType->currentData().toInt(); }

void TfmFNTag::SetTagType(int Code) { cbTagType->setCurrentIndex(cbTagType->findData(Code)); }

void TfmFNTag::UpdateControls()
{
    bool integer = false, bin = false, fvln = false, date = false, text = false;
    // The flags start false, so a case names just the controls its type uses and the rest are
    // switched off below. Going from type 7 to type 1, for example, disables the string field and
    // enables the integer one.
    switch (GetTagType()) {
    case 0:
    case 1:
    case 2:
        integer = true;
        break;
    case 3:
    case 5:
        bin = true;
        break;
    case 4:
    case 11:
        fvln = true;
        break;
    case 6:
        date = true;
        break;
    case 7:
        text = true;
        break;
    // These two types have no value control here, so everything is disabled and UpdateDrvObject
    // then sets just the number and the type.
    case 8:
    case 9:
        break;
    default:
        return; // any other code leaves the controls as they are
    }
    EnableEdtControl(edtTagValueInt, integer);
    EnableEdtControl(edtTagValueBin, bin);
    // The length belongs to two groups: it goes with the binary value and with the FVLN value.
    EnableEdtControl(edtTagValueLength, bin || fvln);
    EnableEdtControl(edtTagVAlueFVLN, fvln);
    EnableEdtControl(edtTagValueStr, text);
    dtPickerDate->setEnabled(date);
    dtPickerTime->setEnabled(date);
}

// Works in two passes over the same enabled tests, parsing first and assigning second. In Qt
// isEnabled() is also false while a parent is disabled, so a call made with the whole page
// disabled would copy just the number and the type.
void TfmFNTag::UpdateDrvObject()
{
    TDriver &drv = Driver();
    // Every text is read before the first property is set, so a bad one changes nothing.
    const int number = IntOf(edtTagNumber);
    const int type = GetTagType();
    // A disabled field is not parsed, so unfit text left there under another type does not stop
    // the sending. The integer is read as 64 bits because the upper half of the unsigned 32-bit
    // range does not fit an int.
    const qint64 integer = edtTagValueInt->isEnabled() ? Int64Of(edtTagValueInt) : 0;
    const double fvln = edtTagVAlueFVLN->isEnabled() ? FloatOf(edtTagVAlueFVLN) : 0;
    const qint64 bin = edtTagValueBin->isEnabled() ? Int64Of(edtTagValueBin) : 0;
    const int length = edtTagValueLength->isEnabled() ? IntOf(edtTagValueLength) : 0;

    drv.TagNumber = number;
    drv.TagType = type;
    // The mask keeps the low 32 bits: 4294967295 is stored as -1, 3000000000 as -1294967296, and
    // 4294967296 would become 0.
    if (edtTagValueInt->isEnabled())
        drv.TagValueInt = int(quint32(quint64(integer) & 0xFFFFFFFFu)); // up to 4294967295 as its bit pattern
    if (edtTagValueStr->isEnabled())
        drv.TagValueStr = edtTagValueStr->text();
    if (edtTagVAlueFVLN->isEnabled())
        drv.TagValueFVLND = fvln;
    // The length is used twice for a binary tag: IntToBin takes it here, and TagValueLength
    // receives the same number below.
    if (edtTagValueBin->isEnabled())
        drv.TagValueBin = IntToBin(bin, length);
    if (dtPickerDate->isEnabled()) {
        // The time is rebuilt from hours, minutes and seconds, which drops the milliseconds the
        // picker may have taken from the clock but does not display.
        const QTime time = dtPickerTime->time();
        drv.TagValueDateTime =
            TDateTime::fromQDateTime(QDateTime(dtPickerDate->date(), QTime(time.hour(), time.minute(), time.second())));
    }
    if (edtTagValueLength->isEnabled())
        drv.TagValueLength = length;
}

void TfmFNTag::btnFNSendTagClick()
{
    UpdateDrvObject();
    Driver().FNSendTag();
}

void TfmFNTag::btnSendTagOperationClick()
{
    UpdateDrvObject();
    Driver().FNSendTagOperation();
}

void TfmFNTag::btnFNGetTagDescriptionClick()
{
    TDriver &drv = Driver();
    drv.TagNumber = IntOf(edtTagNumber);
    // The command's result goes through Check before the type, the length and the description are
    // taken from the driver properties.
    Check(drv.FNGetTagDescription());
    SetTagType(drv.TagType);
    // Called directly because setCurrentIndex emits nothing when the index stays the same.
    UpdateControls();
    edtTagValueLength->setText(QString::number(int(drv.TagValueLength)));
    edtTagDescription->setText(drv.TagDescription);
}

void TfmFNTag::btnSetCurrentClick()
{
    // The clock is read once for both pickers. Two readings around midnight could join the old
    // date with the new time.
    const QDateTime now = QDateTime::currentDateTime();
    dtPickerDate->setDate(now.date());
    dtPickerTime->setTime(now.time());
}

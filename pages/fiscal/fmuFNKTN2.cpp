/*
 * Lets the operator send a marking code to the FN, have it checked, accepted or refused, and read
 * the answer as text. UpdateForm and UpdateSeparateKT keep the inputs in line with the chosen
 * status. A command handler then copies the inputs into the shared driver object, runs the command
 * and reads the outcome back from that object's properties. Because those properties are shared
 * between steps, the order of writes, calls and reads matters. Acceptance and refusal work on a
 * code that was checked before.
 */
#include "pages/fiscal/fmuFNKTN2.h"

#include "pages/fiscal/CodedItems.h"
#include "pages/fiscal/MarkingNotifications.h"
#include "pages/fiscal/FormSheet.h"
#include "pages/fiscal/MarkingCodeEdit.h"
#include "pages/fiscal/core/MarkingTexts.h"
#include "pages/fiscal/core/gs1_parser.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/FieldValues.h"
#include "shell/forms/NarrowComboBox.h"
#include "shell/forms/PageControl.h"
#include "shell/forms/ReportMemo.h"
#include "shell/forms/WideComboBox.h"
#include "shell/forms/untRequest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>
#include <QtMath>

namespace {

// A Data Matrix code: GTIN, serial, key id 0058 and its 88-character crypto tail.
const QString SampleCode = QStringLiteral("010123456789012321Xb5dEfGh1jKl2M<0x1D>910058<0x1D>\n"
                                          "92CzBVep/E6Q4zWH2ix+wRNluApcrvFDleg6jN8hc8YYar0PUaP2SJrtP4HUJnjLHW+yBFao+02f4jSG2St9wBJktw");

// Codes for drv.TagType, which must agree with the value property filled before the tag is
// encoded: TagTypeByte goes with TagValueInt, TagTypeVLN with TagValueVLN and TagTypeFVLN with
// TagValueFVLND. TagTypeSTLV has no value property here; its content is the tags added through
// FNAddTag.
constexpr int TagTypeByte = 0;
constexpr int TagTypeVLN = 3;
constexpr int TagTypeSTLV = 8;
constexpr int TagTypeFVLN = 11;

// The result's lines in view however the border is moved.
constexpr int ResultLinesInView = 6;

// The height that shows Lines lines of the memo's own font, with its frame and margins.
int HeightOfLines(const QPlainTextEdit *Memo, int Lines)
{
    // The frame and the document margin count twice, for top and bottom, and a fractional margin
    // is rounded up so the last line is not cut. With a line spacing of 15, a frame of 1 and a
    // margin of 4, three lines need 3 * 15 + 2 * (1 + 4) = 55 pixels.
    return Lines * QFontMetrics(Memo->font()).lineSpacing()
           + 2 * (Memo->frameWidth() + qCeil(Memo->document()->documentMargin()));
}

} // namespace

TfmFNKTN2::TfmFNKTN2(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmFNKTN2"));
    setWindowTitle(N_("КТ 2"));

    Groups = new TPageControl(this);
    Groups->setObjectName(QStringLiteral("pgcGroups"));

    auto buddy = [this](QWidget *Control, const QString &Text) {
        auto *l = new QLabel(Text, this);
        l->setBuddy(Control);
        return l;
    };
    auto label = [&buddy](QGridLayout *Grid, int Row, QWidget *Control, const QString &Text) {
        Grid->addWidget(buddy(Control, Text), Row, 0);
        Grid->addWidget(Control, Row, 1);
    };
    // The default of 1 gives a quantity of one and a fraction of 1/1, so a check can be run before
    // anything is typed.
    auto edit = [this](const char *Name, const char *Hint) {
        auto *e = new QLineEdit(QStringLiteral("1"), this);
        e->setObjectName(QString::fromLatin1(Name));
        e->setToolTip(QString::fromLatin1(Hint));
        e->setMaxLength(25);
        return e;
    };

    // The code.
    // The tabs give way to the result below when the operator moves the border.
    QGridLayout *codeGrid = AddFormSheet(Groups, N_("Код маркировки"), 4, true);
    auto *lblBarcode = new QLabel(
        N_("Данные штрихкода. Символ 0x1D следует записать как <0x1D>. При вставке в поле ввода заменяется автоматически"),
        this);
    lblBarcode->setObjectName(QStringLiteral("lblBarcode"));
    lblBarcode->setWordWrap(true);
    memBarcode = new TMarkingCodeEdit(this);
    memBarcode->setObjectName(QStringLiteral("memBarcode"));
    memBarcode->setPlainText(SampleCode);
    // A code of the common length (three lines) whole, four lines at most, in lines of its own
    // font: the rest of the page's height goes to the result below, with any fixed-pitch face.
    memBarcode->setMinimumHeight(HeightOfLines(memBarcode, 3));
    memBarcode->setMaximumHeight(HeightOfLines(memBarcode, 4));
    memBarcode->setWordWrapMode(QTextOption::WrapAnywhere); // a code has no words
    lblBarcode->setBuddy(memBarcode);
    rbASCII = new QRadioButton(N_("Интерпретировать как ASCII"), this);
    rbASCII->setObjectName(QStringLiteral("rbASCII"));
    // Both radio buttons end up in the same grid and so under one parent, which makes Qt keep them
    // mutually exclusive. SetBarcode therefore tests rbHEX alone.
    rbASCII->setChecked(true);
    rbHEX = new QRadioButton(N_("Интерпретировать как HEX"), this);
    rbHEX->setObjectName(QStringLiteral("rbHEX"));
    codeGrid->addWidget(lblBarcode, 0, 0, 1, 2);
    codeGrid->addWidget(memBarcode, 1, 0, 1, 2);
    codeGrid->addWidget(rbASCII, 2, 0, 1, 2);
    codeGrid->addWidget(rbHEX, 3, 0, 1, 2);

    // The planned status and the quantity.
    QGridLayout *checkGrid = AddFormSheet(Groups, N_("Параметры проверки"), 4, true);
    checkGrid->setColumnStretch(1, 1);
    // The lists open as wide as their items; closed, they take the page's width.
    cbItemStatus = new TNarrowWideComboBox(16, this);
    cbItemStatus->setObjectName(QStringLiteral("cbItemStatus"));
    cbItemStatus->setToolTip(QStringLiteral("ItemStatus"));
    // The order of the items is significant: the check sends currentIndex() + 1 as ItemStatus, and
    // UpdateForm compares raw indexes. "4. Часть товара, возвращена" sits at index 3, so inserting
    // or sorting items would change both the status sent and the fields enabled.
    for (const char *item : {N_NOOP("1. Штучный товар, реализован"), N_NOOP("2. Мерный товар, в стадии реализации"),
                             N_NOOP("3. Штучный товар, возвращен"), N_NOOP("4. Часть товара, возвращена"),
                             N_NOOP("5. Штучный товар, в стадии реализации"), N_NOOP("6. Мерный товар, реализован")})
        cbItemStatus->addItem(GetRes(item));
    label(checkGrid, 0, cbItemStatus, N_("Планируемый статус:"));
    cbMeasureUnit = new TNarrowWideComboBox(16, this);
    cbMeasureUnit->setObjectName(QStringLiteral("cbMeasureUnit"));
    cbMeasureUnit->setToolTip(QStringLiteral("MeasureUnit"));
    // Unlike the status list, this one is read through CodeOf, so the value sent is the item's
    // code and not its position.
    AddMeasureUnits(cbMeasureUnit);
    label(checkGrid, 1, cbMeasureUnit, N_("Мера количества:"));
    edtQuantity = edit("edtQuantity", "Quantity");
    label(checkGrid, 2, edtQuantity, N_("Количество:"));
    chkDivisionalQuantity = new QCheckBox(N_("Дробное кол-во (ФФД 1.2):"), this);
    chkDivisionalQuantity->setObjectName(QStringLiteral("chkDivisionalQuantity"));
    chkDivisionalQuantity->setToolTip(QStringLiteral("DivisionalQuantity"));
    checkGrid->addWidget(chkDivisionalQuantity, 3, 0, 1, 2);
    // The fraction on one row and both marking boxes on one row: every row in view at the
    // height the tab has above the result, and no wider than the page in English.
    edtNumerator = edit("edtNumerator", "Numerator");
    edtDenominator = edit("edtDenominator", "Denominator");
    auto *fraction = new QHBoxLayout;
    fraction->addWidget(edtNumerator, 1);
    fraction->addWidget(buddy(edtDenominator, N_("Знаменатель:")));
    fraction->addWidget(edtDenominator, 1);
    checkGrid->addWidget(buddy(edtNumerator, N_("Числитель:")), 4, 0);
    checkGrid->addLayout(fraction, 4, 1);
    chkOSUSign = new QCheckBox(N_("Признак ОСУ"), this);
    chkOSUSign->setObjectName(QStringLiteral("chkOSUSign"));
    chkOSUSign->setToolTip(QStringLiteral("MCOSUSign"));
    chkSeparateKT = new QCheckBox(N_("Выделять КТ из КМ"), this);
    chkSeparateKT->setObjectName(QStringLiteral("chkSeparateKT"));
    chkSeparateKT->setToolTip(QStringLiteral("MCOSUSign"));
    auto *marking = new QHBoxLayout;
    marking->addWidget(chkOSUSign);
    marking->addWidget(chkSeparateKT, 1);
    checkGrid->addLayout(marking, 5, 0, 1, 2);

    // Room for the FN's marking status and its notifications.
    QWidget *notifySheet = Groups->AddShrinkingSheet(N_("Уведомления"));
    gbNotifications = new QGroupBox(N_("Статус и уведомления о реализации"), notifySheet);
    gbNotifications->setObjectName(QStringLiteral("gbNotifications"));
    auto *notifyGrid = new QGridLayout(gbNotifications);
    notifyGrid->setObjectName(QStringLiteral("layNotifications"));
    notifyGrid->setContentsMargins(4, 4, 4, 4);
    notifySheet->layout()->addWidget(gbNotifications);
    // The cast is unchecked: it relies on AddShrinkingSheet giving the sheet a box layout. The
    // stretch takes the spare height, so the group box stays at the top.
    static_cast<QBoxLayout *>(notifySheet->layout())->addStretch(1);

    // The result sits under the inputs, so a check, a notification step and the number and
    // CRC it needs are all in view together; the operator may move the border. It keeps the
    // first lines of a check's answer in view (its own font's lines, a scroll bar below).
    memResult = CreateReportMemo(this);
    memResult->setObjectName(QStringLiteral("memResult"));
    memResult->setAccessibleName(N_("Результат КТ 2"));
    memResult->setMinimumHeight(HeightOfLines(memResult, ResultLinesInView)
                                + memResult->horizontalScrollBar()->sizeHint().height());
    // The notifications write into memResult, so the memo has to exist before this object is made.
    // Its panel goes into the grid of the tab built above.
    Notifications = new TMarkingNotifications(this, memResult);
    notifyGrid->addWidget(Notifications->Panel(), 0, 0);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("splResult"));
    split->setChildrenCollapsible(false);
    split->addWidget(Groups);
    split->addWidget(memResult);
    // With stretch 0 above and 1 below, extra window height goes to the result, while the tabs
    // keep their size until the border is moved.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    // The caption arrives as an untranslated literal marked with N_NOOP and is translated here by
    // GetRes. Buttons appear in the order of the calls below.
    auto addButton = [&](const char *Name, const char *Caption, const char *Hint, void (TfmFNKTN2::*Handler)()) {
        auto *btn = new QPushButton(GetRes(Caption), this);
        btn->setObjectName(QString::fromLatin1(Name));
        btn->setToolTip(QString::fromLatin1(Hint));
        connectRequest(btn, this, Handler);
        buttons->addWidget(btn);
    };
    addButton("btnFNCheckItemBarcode", N_NOOP("Проверить код маркировки"), "FNCheckItemBarcode",
              &TfmFNKTN2::btnFNCheckItemBarcodeClick);
    addButton("btnFNSendItemBarcode", N_NOOP("Передать и распознать КТ"), "FNSendItemBarcode",
              &TfmFNKTN2::btnFNSendItemBarcodeClick);
    addButton("btnFNAcceptMakringCode", N_NOOP("Принять КМ"), "FNAcceptMakringCode",
              &TfmFNKTN2::btnFNAcceptMakringCodeClick);
    addButton("btnFNDeclineMarkingCode", N_NOOP("Отвергнуть КМ"), "FNDeclineMarkingCode",
              &TfmFNKTN2::btnFNDeclineMarkingCodeClick);
    addButton("btnFNMarkingClearBuffer", N_NOOP("Очистить рез-ты проверок КМ"), "FNMarkingClearBuffer",
              &TfmFNKTN2::btnFNMarkingClearBufferClick);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    // Connected after the lists are filled, because adding the first item to an empty combo box
    // already emits currentIndexChanged, and UpdateForm touches widgets that would not exist yet.
    // The explicit call below then sets the initial state.
    connect(cbItemStatus, &QComboBox::currentIndexChanged, this, &TfmFNKTN2::UpdateForm);
    connect(chkDivisionalQuantity, &QCheckBox::toggled, this, &TfmFNKTN2::UpdateForm);
    connect(chkOSUSign, &QCheckBox::toggled, this, &TfmFNKTN2::UpdateSeparateKT);
    UpdateForm();
}

void TfmFNKTN2::UpdatePage() { UpdateForm(); }

// Works on list indexes, one less than the status number. Indexes 1 and 3 (statuses 2 and 4) are
// measured goods and open the unit, plus either the quantity or the fraction. Indexes 4 and 5 can
// open the fraction alone; 0 and 2 open none of these fields. For example, status 4 with the
// fraction box ticked disables edtQuantity and enables the numerator and denominator.
void TfmFNKTN2::UpdateForm()
{
    const int s = cbItemStatus->currentIndex();
    const bool measured = s == 1 || s == 3;
    cbMeasureUnit->setEnabled(measured);
    edtQuantity->setEnabled(measured && !chkDivisionalQuantity->isChecked());
    // Status 5 is sold by parts: the fraction is a must.
    if (s == 4)
        chkDivisionalQuantity->setChecked(true);
    // Ticking the box above emits toggled and enters this method again; the nested call finds it
    // ticked already, so the recursion stops after one level. The box is locked for status 5 and
    // stays ticked when another status is chosen afterwards.
    chkDivisionalQuantity->setEnabled(s != 4);
    const bool fraction = (measured || s == 4 || s == 5) && chkDivisionalQuantity->isChecked();
    edtNumerator->setEnabled(fraction);
    edtDenominator->setEnabled(fraction);
    UpdateSeparateKT();
}

// Clearing the tick along with disabling the box keeps a choice the operator can no longer change
// from shortening the code in btnFNSendItemBarcodeClick.
void TfmFNKTN2::UpdateSeparateKT()
{
    chkSeparateKT->setEnabled(chkOSUSign->isChecked());
    if (!chkSeparateKT->isEnabled())
        chkSeparateKT->setChecked(false);
}

void TfmFNKTN2::SetBarcode()
{
    TDriver &drv = Driver();
    // Line breaks go first, since a code may be typed or shown over several lines. The sample's
    // "910058<0x1D>", line break, "92Cz..." becomes one string, and NotationToGs then turns the
    // six characters "<0x1D>" into one separator. HEX text gets no such replacement.
    const QString text = RemoveLineBreaks(memBarcode->toPlainText());
    if (rbHEX->isChecked())
        drv.BarcodeHex = text;
    else
        drv.BarCode = NotationToGs(text);
}

// Reads what the last command left in the driver, so it must run before another command. A local
// result of -1 adds no lines at all; a server code of -1 ends the report after the local part.
void TfmFNKTN2::AddResultLines(TReportLines &Lines, const QString &ReasonLabel)
{
    TDriver &drv = Driver();
    const int local = drv.CheckItemLocalResult;
    if (local == -1)
        return;
    Lines.AddRaw(Translate("Статус локальной проверки    : ") + QString::number(local));
    Lines.AddRaw(CheckItemLocalResultToStr(local));
    const int localError = drv.CheckItemLocalError;
    Lines.AddRaw(Translate("Результат локальной проверки : ") + QString::number(localError) + QStringLiteral(", ")
                 + CheckItemLocalErrorToStr(localError));
    const int type2 = drv.MarkingType2;
    Lines.AddRaw(Translate("Распознанный тип КМ          : ") + QString::number(type2) + QStringLiteral(", ")
                 + MarkingTypeToStr2(type2));
    const int server = drv.KMServerErrorCode;
    if (server == -1)
        return;
    Lines.AddRaw(Translate("Код ответа ФН на команду онлайн-проверки: ") + QString::number(server)
                 + QStringLiteral(", ") + KMServerErrorCodeToStr(server));
    const int status = drv.KMServerCheckingStatus;
    // The meaning of KMServerCheckingStatus depends on the server code: with 0 it is the check's
    // result, with 32 it is the reason of the error. With other codes it is not shown, and the
    // report ends at the code itself.
    if (server == 0) {
        Lines.AddRaw(Translate("Результат проверки КМ        : ") + QString::number(status));
        Lines.AddRaw(KMServerCheckingStatusToStr(status));
        Lines.AddRaw(Translate("Реквизиты ответа сервера     : ") + QString(drv.TLVDataHex));
    } else if (server == 32) {
        Lines.AddRaw(ReasonLabel + QString::number(status) + QStringLiteral(", ") + ReasonErrorToStr(status));
    }
}

void TfmFNKTN2::btnFNCheckItemBarcodeClick()
{
    TDriver &drv = Driver();
    memResult->clear();
    drv.ItemStatus = cbItemStatus->currentIndex() + 1;
    // Emptied for the statuses that send no tags; otherwise the data of an earlier command would
    // go out with this check.
    drv.TLVDataHex = QString();
    const int status = drv.ItemStatus;
    if (status == 4 || status == 2) {
        const bool fraction = chkDivisionalQuantity->isChecked();
        QString tags;
        drv.TagNumber = 2108;
        drv.TagType = TagTypeByte;
        drv.TagValueInt = CodeOf(cbMeasureUnit);
        Check(drv.GetTagAsTLV());
        // Each GetTagAsTLV puts its result in the same TLVDataHex property, so the text is taken
        // out before the next tag is encoded.
        tags = drv.TLVDataHex;
        drv.TagNumber = 1023;
        drv.TagType = TagTypeFVLN;
        // With a fraction the quantity tag is fixed at 1.0 and the share travels in tag 1291. For
        // 1 of 3, the data is the unit, a quantity of 1.0, and then 1291 holding 1293 = "1" and
        // 1294 = "3".
        drv.TagValueFVLND = fraction ? 1.0 : FloatOf(edtQuantity);
        Check(drv.GetTagAsTLV());
        tags += QString(drv.TLVDataHex);
        if (fraction) {
            drv.TagNumber = 1291;
            drv.TagType = TagTypeSTLV;
            // Opens the nested tag, after which FNAddTag puts the numerator and the denominator
            // into it. Those steps overwrite TagNumber and TagType, so both are set back to 1291
            // and TagTypeSTLV before the whole is encoded.
            drv.FNBeginSTLVTag();
            drv.TagNumber = 1293;
            drv.TagType = TagTypeVLN;
            drv.TagValueVLN = edtNumerator->text();
            drv.FNAddTag();
            drv.TagNumber = 1294;
            drv.TagType = TagTypeVLN;
            drv.TagValueVLN = edtDenominator->text();
            drv.FNAddTag();
            drv.TagNumber = 1291;
            drv.TagType = TagTypeSTLV;
            Check(drv.GetTagAsTLV());
            tags += QString(drv.TLVDataHex);
        }
        // At this point the property holds just the last encoded tag, so the joined text is
        // written back before the check.
        drv.TLVDataHex = tags;
    }
    // The check takes the box through MCCheckWithOSU, while the transfer below takes it through
    // MCOSUSign.
    drv.MCCheckWithOSU = chkOSUSign->isChecked();
    SetBarcode();
    Check(drv.FNCheckItemBarcode());
    TReportLines lines;
    AddResultLines(lines, Translate("Причина ошибки             : "));
    ShowReport(memResult, lines);
}

void TfmFNKTN2::btnFNSendItemBarcodeClick()
{
    TDriver &drv = Driver();
    memResult->clear();
    drv.MCOSUSign = chkOSUSign->isChecked();
    SetBarcode();
    // Runs after SetBarcode because it shortens the code already placed in the driver. The text in
    // the memo stays as the operator entered it.
    if (chkOSUSign->isChecked() && chkSeparateKT->isChecked()) {
        // Only the goods code goes to the FN; without a GTIN the whole code does.
        const QString gtin = GetGTIN(drv.BarCode);
        if (!gtin.isEmpty())
            drv.BarCode = gtin;
    }
    Check(drv.FNSendItemBarcode());
    TReportLines lines;
    lines.AddRaw(Translate("Распознанный тип КТ: ") + MarkingTypeToStr(drv.MarkingType, drv.MarkingTypeEx));
    AddResultLines(lines, Translate("Причина ошибки               : "));
    ShowReport(memResult, lines);
}

// The memo is emptied before the command, so an old answer cannot be taken for the new one if the
// report is not reached. The status shown is read after the command and describes the result the
// FN kept, whichever of the two commands was run.
void TfmFNKTN2::FinishCheck(bool Accept)
{
    TDriver &drv = Driver();
    memResult->clear();
    Check(Accept ? drv.FNAcceptMakringCode() : drv.FNDeclineMarkingCode());
    const int status = drv.KMServerCheckingStatus;
    TReportLines lines;
    lines.AddRaw(Translate("Сохраненный результат проверки КМ: ") + QString::number(status));
    lines.AddRaw(KMServerCheckingStatusToStr(status));
    ShowReport(memResult, lines);
}

void TfmFNKTN2::btnFNAcceptMakringCodeClick() { FinishCheck(true); }

void TfmFNKTN2::btnFNDeclineMarkingCodeClick() { FinishCheck(false); }

void TfmFNKTN2::btnFNMarkingClearBufferClick()
{
    memResult->clear();
    Check(Driver().FNMarkingClearBuffer());
}

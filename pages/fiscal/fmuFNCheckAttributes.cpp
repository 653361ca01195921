/*
 * Lets the operator fill in requisites of a receipt and passes each group of fields to the device
 * driver when its button is pressed. The constructor builds the groups with local lambdas that
 * share one current grid, and the click handlers read the widgets at the moment of the click, so
 * the page keeps no copy of the values. Plain requisites are set as driver properties and sent by
 * one call. Structured ones are begun under a tag number, filled with sub-tags and sent under that
 * same number. Numeric fields are converted before a structure is begun, so a conversion error
 * cannot leave one half built.
 */
#include "pages/fiscal/fmuFNCheckAttributes.h"

#include "pages/fiscal/CodedItems.h"
#include "pages/fiscal/core/FNOFDReports.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/FieldValues.h"
#include "shell/forms/NarrowComboBox.h"
#include "shell/forms/ScrollSheet.h"
#include "shell/forms/untRequest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Sub-tags 1243 and 1263 carry their dates as text, so the pattern is fixed here and does not
// follow the locale: 5 March 2024 gives "05.03.2024".
QString DateTagText(const QDate &Date) { return Date.toString(QStringLiteral("dd.MM.yyyy")); }

} // namespace

// The range is enforced before the cast: "255" passes, while "256" ends in the error instead of
// wrapping round to 0.
quint8 ByteTagValue(const QLineEdit *Edit) { return quint8(IntOf(Edit, 0, 255)); }

TfmFNCheckAttributes::TfmFNCheckAttributes(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmFNCheckAttributes"));
    setWindowTitle(N_("Атрибуты чека"));

    // Created without a parent because the scroll sheet that shows it is made last; it is handed
    // over there, once the groups are complete.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    // Shared by the lambdas below through capture by reference. It is null until the first
    // section() call, so section() has to come before any row() or button(), and those two add to
    // the group opened last.
    QGridLayout *grid = nullptr;
    // Opens a new group and makes its grid the current one. The stretch on column 2 gives spare
    // width to the controls and not to the tick boxes or labels.
    auto section = [&](const QString &Title) {
        auto *box = new QGroupBox(Title, content);
        grid = new QGridLayout(box);
        grid->setColumnStretch(2, 1);
        column->addWidget(box);
    };
    // One row: optional use box, label, control, optional button.
    auto row = [&](QWidget *Control, const char *Name, const char *Label, QCheckBox **Use = nullptr,
                   const char *UseName = nullptr) {
        Control->setObjectName(QString::fromLatin1(Name));
        // The row count is one past the last used index, so each call appends below what the group
        // already holds.
        const int r = grid->rowCount();
        // The tick box has no caption, so it takes its accessible name from the label without the
        // colon: "Покупатель:" becomes "Покупатель". It starts ticked, which means the send
        // handlers include the field unless the operator clears it.
        if (Use) {
            *Use = new QCheckBox(content);
            (*Use)->setObjectName(QString::fromLatin1(UseName));
            (*Use)->setChecked(true);
            (*Use)->setAccessibleName(Translate(Label).remove(QLatin1Char(':')));
            grid->addWidget(*Use, r, 0);
        }
        auto *label = new QLabel(Translate(Label), content);
        label->setBuddy(Control);
        grid->addWidget(label, r, 1);
        grid->addWidget(Control, r, 2);
    };
    // A MaxLength of 0 sets no limit of its own and leaves Qt's default in force; the cashless
    // payment fields use this.
    auto edit = [&](const QString &Text, int MaxLength) {
        auto *e = new QLineEdit(Text, content);
        if (MaxLength > 0)
            e->setMaxLength(MaxLength);
        return e;
    };
    auto date = [&]() {
        auto *d = new QDateEdit(QDate::currentDate(), content);
        d->setCalendarPopup(true);
        return d;
    };
    // The button goes on the next free row of the current grid, under the control column. Call it
    // after the rows it belongs to; two calls in a row stack the buttons, as the industry group
    // does.
    auto button = [&](const char *Name, const QString &Caption, void (TfmFNCheckAttributes::*Handler)()) {
        auto *btn = new QPushButton(Caption, content);
        btn->setObjectName(QString::fromLatin1(Name));
        connectRequest(btn, this, Handler);
        grid->addWidget(btn, grid->rowCount(), 2, Qt::AlignLeft);
    };
    // Limits the characters and the greatest length only: digits(3) builds [0-9]{0,3}, which
    // accepts an empty field as well as "7" or "643". A tighter range has to be checked when the
    // value is read.
    auto digits = [&](int Count) {
        return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(Count)), this);
    };

    section(N_("Контакты и реквизит пользователя"));
    edtCustomerEmail = edit(QStringLiteral("+79001234567"), 64);
    row(edtCustomerEmail, "edtCustomerEmail", N_NOOP("E-mail или Тел. покупателя:"));
    button("btnFnSendCustomerEmail", N_("Передать e-mail (тел.) покупателя"), &TfmFNCheckAttributes::btnFnSendCustomerEmailClick);
    edtSenderEmail = edit(QStringLiteral("shop@example.ru"), 64);
    row(edtSenderEmail, "edtSenderEmail", N_NOOP("E-mail отправителя:"));
    button("btnSendSenderEmail", N_("Передать e-mail отправителя"), &TfmFNCheckAttributes::btnSendSenderEmailClick);
    edtUserAttributeName = edit(QString(), 64);
    row(edtUserAttributeName, "edtUserAttributeName", N_NOOP("Имя доп. реквизита пользователя:"));
    edtUserAttributeValue = edit(QString(), 256);
    row(edtUserAttributeValue, "edtUserAttributeValue", N_NOOP("Значение доп. реквизита пользователя:"));
    button("btnSendUserAttribute", N_("Передать доп. реквизит пользователя"), &TfmFNCheckAttributes::btnSendUserAttributeClick);

    section(N_("Атрибуты чека коррекции"));
    // The index of the chosen item is itself the value sent as tag 1173, so the items must stay in
    // this order, starting from 0.
    cbCorrectionType = new QComboBox(content);
    // The Russian texts as the device has them (the first begins with a Latin C and ends with a blank).
    cbCorrectionType->addItems({GetRes("0. Cамостоятельно "), GetRes("1. По предписанию")});
    row(cbCorrectionType, "cbCorrectionType", N_NOOP("Тип коррекции:"));
    edtDocNumber = edit(QStringLiteral("0"), 32);
    row(edtDocNumber, "edtDocNumber", N_NOOP("Номер предписания налог. органа:"));
    dtpDate = date();
    row(dtpDate, "dtpDate", N_NOOP("Дата док-та основания корр.:"));
    button("btnSendCorrectionData", N_("Передать данные коррекции"), &TfmFNCheckAttributes::btnSendCorrectionDataClick);

    section(N_("Сведения о покупателе (ФФД 1.2)"));
    edtCustomer = edit(QString(), 256);
    row(edtCustomer, "edtCustomer", N_NOOP("Покупатель:"), &chkCustomer, "chkCustomer");
    edtCustomerINN = edit(QString(), 12);
    edtCustomerINN->setValidator(digits(12));
    row(edtCustomerINN, "edtCustomerINN", N_NOOP("ИНН покупателя:"), &chkCustomerINN, "chkCustomerINN");
    dtCustomerBirthday = date();
    row(dtCustomerBirthday, "dtCustomerBirthday", N_NOOP("Д.р.. покупателя:"), &chkCustomerBirthday, "chkCustomerBirthday");
    edtCustomerOrigin = edit(QStringLiteral("643"), 3);
    edtCustomerOrigin->setValidator(digits(3));
    edtCustomerOrigin->setToolTip(N_("Код страны происхождения (до 3-х цифр)"));
    row(edtCustomerOrigin, "edtCustomerOrigin", N_NOOP("Гражданство:"), &chkCustomerOrigin, "chkCustomerOrigin");
    cbCustomerDocumentType = new TNarrowWideComboBox(20, content);
    // The numbers that open these texts have gaps (22 is followed by 26), so the position in the
    // list cannot serve as the value; btnSendCustomerDataClick asks CodeOf for it instead.
    AddCodedItems(cbCustomerDocumentType,
                  {
                      N_NOOP("21. Паспорт гражданина Российской Федерации"),
                      N_NOOP("22. Паспорт гражданина Российской Федерации, дипломатический паспорт, служебный паспорт, удостоверяющие личность гражданина Российской Федерации за пределами Российской Федерации"),
                      N_NOOP("26. Временное удостоверение личности гражданина Российской Федерации, выдаваемое на период оформления паспорта гражданина Российской Федерации"),
                      N_NOOP("27. Свидетельство о рождении гражданина Российской Федерации (для граждан Российской Федерации в возрасте до 14 лет)"),
                      N_NOOP("28. Иные документы, признаваемые документами, удостоверяющими личность гражданина Российской Федерации в соответствии с законодательством Российской Федерации"),
                      N_NOOP("31. Паспорт иностранного гражданина"),
                      N_NOOP("32. Иные документы, признаваемые документами, удостоверяющими личность иностранного гражданина в соответствии с законодательством Российской Федерации и международным договором Российской Федерации"),
                      N_NOOP("33. Документ, выданный иностранным государством и признаваемый в соответствии с международным договором Российской Федерации в качестве документа, удостоверяющего личность лица без гражданства."),
                      N_NOOP("34. Вид на жительство (для лиц без гражданства)"),
                      N_NOOP("35. Разрешение на временное проживание (для лиц без гражданства)"),
                      N_NOOP("36. Свидетельство о рассмотрении ходатайства о признании лица без гражданства беженцем на территории Российской Федерации по существу"),
                      N_NOOP("37. Удостоверение беженца"),
                      N_NOOP("38. Иные документы, признаваемые документами, удостоверяющими личность лиц без гражданства в соответствии с законодательством Российской Федерации и международным договором Российской Федерации"),
                      N_NOOP("40. Документ, удостоверяющий личность лица, не имеющего действительного документа, удостоверяющего личность, на период рассмотрения заявления о признании гражданином Российской Федерации или о приеме в гражданство Российской Федерации")
                  });
    row(cbCustomerDocumentType, "cbCustomerDocumentType", N_NOOP("Вид док-та, удост. личность:"), &chkCustomerDocumentType,
        "chkCustomerDocumentType");
    edtCustomerDocumentData = edit(QString(), 64);
    row(edtCustomerDocumentData, "edtCustomerDocumentData", N_NOOP("Данные док-та, удост. личность:"),
        &chkCustomerDocumentData, "chkCustomerDocumentData");
    edtCustomerAddress = edit(QString(), 256);
    row(edtCustomerAddress, "edtCustomerAddress", N_NOOP("Адрес покупателя:"), &chkCustomerAddress, "chkCustomerAddress");
    button("btnSendCustomerData", N_("Передать сведения о покупателе"), &TfmFNCheckAttributes::btnSendCustomerDataClick);

    section(N_("Операционный реквизит чека (ФФД 1.2)"));
    edtOperationID = edit(QStringLiteral("0"), 3);
    edtOperationID->setValidator(digits(3));
    row(edtOperationID, "edtOperationID", N_NOOP("Ид. операции:"), &chkOperationID, "chkOperationID");
    edtOperationData = edit(QString(), 64);
    row(edtOperationData, "edtOperationData", N_NOOP("Данные операции:"), &chkOperationData, "chkOperationData");
    {
        // row() takes a single control, so the date and time editors share a container, and one
        // tick box governs both of them.
        auto *pair = new QWidget(content);
        auto *h = new QHBoxLayout(pair);
        h->setContentsMargins(0, 0, 0, 0);
        dtOperationDate = date();
        dtOperationDate->setObjectName(QStringLiteral("dtOperationDate"));
        FitValue(dtOperationDate);
        dtOperationTime = new QTimeEdit(QTime::currentTime(), content);
        dtOperationTime->setObjectName(QStringLiteral("dtOperationTime"));
        dtOperationTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        // The row's label has the container as its buddy, not the editors inside it, so each
        // editor is given an accessible name of its own.
        dtOperationTime->setAccessibleName(Translate("Время операции"));
        h->addWidget(dtOperationDate);
        h->addWidget(dtOperationTime);
        h->addStretch();
        row(pair, "pnlOperationDateTime", N_NOOP("Дата, время операции:"), &chkOperationDateTime, "chkOperationDateTime");
        dtOperationDate->setAccessibleName(Translate("Дата операции"));
    }
    button("btnSendOperationRequisite", N_("Передать операционный реквизит"), &TfmFNCheckAttributes::btnSendOperationRequisiteClick);

    section(N_("Отраслевой реквизит (ФФД 1.2)"));
    edtFOIV = edit(QStringLiteral("001"), 3);
    row(edtFOIV, "edtFOIV", N_NOOP("Ид. ФОИВ:"), &chkFOIV, "chkFOIV");
    dtIndustryDocDate = date();
    row(dtIndustryDocDate, "dtIndustryDocDate", N_NOOP("Дата док-та основан.:"), &chkIndustryDocDate, "chkIndustryDocDate");
    edtIndustryDocNumber = edit(QString(), 32);
    row(edtIndustryDocNumber, "edtIndustryDocNumber", N_NOOP("№ док-та основания:"), &chkIndustryDocNumber, "chkIndustryDocNumber");
    edtIndustryReqValue = edit(QString(), 256);
    row(edtIndustryReqValue, "edtIndustryReqValue", N_NOOP("Значение отрасл. рекв:"), &chkIndustryReqValue, "chkIndustryReqValue");
    // Both buttons send the same four fields, gathered by IndustryTags(); they differ in whether
    // the data goes to the receipt or to the item.
    button("btnSendIndustryRequisite", N_("Передать рекв. чека"), &TfmFNCheckAttributes::btnSendIndustryRequisiteClick);
    button("btnSendIndustryRequisiteOperation", N_("Передать рекв. предмета расчета"),
           &TfmFNCheckAttributes::btnSendIndustryRequisiteOperationClick);

    section(N_("Сведения об оплате безналичными"));
    edtCashlessSumm = edit(QString(), 0);
    row(edtCashlessSumm, "edtCashlessSumm", N_NOOP("Сумма оплаты безнал.:"));
    edtCashlessPaymentSign = edit(QString(), 0);
    row(edtCashlessPaymentSign, "edtCashlessPaymentSign", N_NOOP("Признак способа оплаты безнал.:"));
    edtCashlessID = edit(QString(), 0);
    row(edtCashlessID, "edtCashlessID", N_NOOP("Индентификаторы безнал. оплаты:"));
    edtCashlessDet = edit(QString(), 0);
    row(edtCashlessDet, "edtCashlessDet", N_NOOP("Доп. сведения о безнал. оплате:"), &chCashlessDet, "chCashlessDet");
    // Undoes the tick that row() sets, so the additional details are left out until the operator
    // asks for them.
    chCashlessDet->setChecked(false);
    button("btnSendCashlessPaymentInfo", N_("Передать сведения безнал. оплаты"), &TfmFNCheckAttributes::btnSendCashlessPaymentInfoClick);
    // Takes up the spare height, so the groups keep their natural size at the top.
    column->addStretch();

    // Measured when the page is, not while the window starts.
    ScrollBox = new TScrollSheet(this, content);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox);

    // The items were added before this connection, so the signal for the first index has already
    // passed. The direct call that follows sets the starting state: index 0, number field
    // disabled.
    connect(cbCorrectionType, &QComboBox::currentIndexChanged, this, &TfmFNCheckAttributes::UpdateCorrectionControls);
    UpdateCorrectionControls();
}

// Keep this test in step with btnSendCorrectionDataClick, which sends tag 1179 for index 1 only.
// Disabling the field does not clear it, so its text is still there when the type is switched
// back.
void TfmFNCheckAttributes::UpdateCorrectionControls() { edtDocNumber->setEnabled(cbCorrectionType->currentIndex() == 1); }

// The send call takes no arguments, so the property must be set first. The text goes as typed,
// with no check of its form here.
void TfmFNCheckAttributes::btnFnSendCustomerEmailClick()
{
    TDriver &drv = Driver();
    drv.CustomerEmail = edtCustomerEmail->text();
    Check(drv.FNSendCustomerEmail());
}

// Works through EmailAddress, a different property from the CustomerEmail of the customer's
// handler, so neither send overwrites the other's input.
void TfmFNCheckAttributes::btnSendSenderEmailClick()
{
    TDriver &drv = Driver();
    drv.EmailAddress = edtSenderEmail->text();
    Check(drv.FNSendSenderEmail());
}

// Name and value travel in one call, so both properties are set before it. An empty field is
// passed on as it is.
void TfmFNCheckAttributes::btnSendUserAttributeClick()
{
    TDriver &drv = Driver();
    drv.UserAttributeName = edtUserAttributeName->text();
    drv.UserAttributeValue = edtUserAttributeValue->text();
    Check(drv.FNSendUserAttribute());
}

// Sends separate tags with no structure around them. Type 0 gives 1173 and 1178; type 1 gives
// 1173, 1179 and 1178, in that order.
void TfmFNCheckAttributes::btnSendCorrectionDataClick()
{
    TDriver &drv = Driver();
    const int type = cbCorrectionType->currentIndex();
    drv.SendTagByte(1173, type);
    if (type == 1)
        drv.SendTagStr(1179, edtDocNumber->text());
    // The basis date alone: midnight.
    drv.SendTagUnixTime(1178, TDateTime::fromDate(dtpDate->date()));
}

// Collects the ticked fields first and turns to the driver only afterwards. The structure is sent
// even when no box is ticked, then without sub-tags.
void TfmFNCheckAttributes::btnSendCustomerDataClick()
{
    QList<QPair<int, QString>> tags;
    // The box is tested inside add(), but the text argument is worked out before the call, so
    // CodeOf runs for the document type even when its box is clear. A ticked box with an empty
    // field still adds its sub-tag.
    auto add = [&tags](const QCheckBox *Use, int Tag, const QString &Text) {
        if (Use->isChecked())
            tags.append({Tag, Text});
    };
    // The order of these calls is the order in which the sub-tags enter the structure.
    add(chkCustomer, 1227, edtCustomer->text());
    add(chkCustomerINN, 1228, edtCustomerINN->text());
    add(chkCustomerBirthday, 1243, DateTagText(dtCustomerBirthday->date()));
    add(chkCustomerOrigin, 1244, edtCustomerOrigin->text());
    add(chkCustomerDocumentType, 1245, QString::number(CodeOf(cbCustomerDocumentType)));
    add(chkCustomerDocumentData, 1246, edtCustomerDocumentData->text());
    add(chkCustomerAddress, 1254, edtCustomerAddress->text());
    TDriver &drv = Driver();
    // The number given here has to be the one given to SendSTLVTag, and the sub-tags must be added
    // between the two calls.
    drv.BeginSTLVTag(1256);
    for (const auto &[tag, text] : tags)
        drv.AddTagStr(tag, text);
    drv.SendSTLVTag(1256);
}

// The identifier field's validator lets through anything up to 999, so the limit of 255 takes
// effect here, in ByteTagValue. With the box clear the field is not read at all, and unsuitable
// text in it does not stop the send.
void TfmFNCheckAttributes::btnSendOperationRequisiteClick()
{
    // Read before the structure begins: a bad identifier leaves nothing begun.
    const quint8 id = chkOperationID->isChecked() ? ByteTagValue(edtOperationID) : 0;
    // Rebuilt from hours, minutes and seconds to drop the milliseconds that the editor does not
    // show: 14:05:09.730 becomes 14:05:09.
    const QTime time = dtOperationTime->time();
    const TDateTime when = TDateTime::fromQDateTime(
        QDateTime(dtOperationDate->date(), QTime(time.hour(), time.minute(), time.second())));
    TDriver &drv = Driver();
    drv.BeginSTLVTag(1270);
    // The three sub-tags are a byte, a string and a time, so they are added one by one and not
    // through a list of texts as in the customer and industry handlers.
    if (chkOperationID->isChecked())
        drv.AddTagByte(1271, id);
    if (chkOperationData->isChecked())
        drv.AddTagStr(1272, edtOperationData->text());
    if (chkOperationDateTime->isChecked())
        drv.AddTagUnixTime(1273, when);
    drv.SendSTLVTag(1270);
}

// Serves both industry handlers, so a change here alters the receipt form and the item form alike.
// With only the first and third boxes ticked, and fields "001" and "15", the result is (1262,
// "001"), (1264, "15"); with none ticked it is empty.
QList<QPair<int, QString>> TfmFNCheckAttributes::IndustryTags() const
{
    QList<QPair<int, QString>> tags;
    if (chkFOIV->isChecked())
        tags.append({1262, edtFOIV->text()});
    if (chkIndustryDocDate->isChecked())
        tags.append({1263, DateTagText(dtIndustryDocDate->date())});
    if (chkIndustryDocNumber->isChecked())
        tags.append({1264, edtIndustryDocNumber->text()});
    if (chkIndustryReqValue->isChecked())
        tags.append({1265, edtIndustryReqValue->text()});
    return tags;
}

// The receipt form: the structure is closed with SendSTLVTag, whereas the item form below needs
// SendSTLVTagOperation.
void TfmFNCheckAttributes::btnSendIndustryRequisiteClick()
{
    TDriver &drv = Driver();
    drv.BeginSTLVTag(1261);
    for (const auto &[tag, text] : IndustryTags())
        drv.AddTagStr(tag, text);
    drv.SendSTLVTag(1261);
}

void TfmFNCheckAttributes::btnSendIndustryRequisiteOperationClick()
{
    TDriver &drv = Driver();
    const auto tags = IndustryTags();
    // With CapKelvory set, the sub-tags go wrapped in structure 1260. Otherwise each one is sent
    // by a call of its own, with no structure begun, so an empty list then sends nothing.
    if (drv.CapKelvory()) {
        drv.BeginSTLVTag(1260);
        for (const auto &[tag, text] : tags)
            drv.AddTagStr(tag, text);
        drv.SendSTLVTagOperation(1260);
        return;
    }
    for (const auto &[tag, text] : tags)
        drv.SendTagStrOperation(tag, text);
}

void TfmFNCheckAttributes::btnSendCashlessPaymentInfoClick()
{
    // Both numbers are read before the structure begins: a bad one sends nothing.
    const qint64 kopecks = fnreport::CashlessKopecks(edtCashlessSumm->text(), FieldName(edtCashlessSumm));
    const quint8 sign = ByteTagValue(edtCashlessPaymentSign);
    TDriver &drv = Driver();
    drv.BeginSTLVTag(1235);
    // The sum goes in through the general tag properties, and all four must be set before
    // FNAddTag, which takes no arguments. The value is decimal text while the length stays fixed:
    // 150 kopecks is given as "150" with a length of 6, so the length is not that of the text.
    drv.TagNumber = 1082;
    drv.TagType = 3;
    drv.TagValueLength = 6;
    drv.TagValueVLN = QString::number(kopecks);
    drv.FNAddTag(); // its result is not looked at; the send reports a broken structure
    drv.AddTagByte(1236, sign);
    // Added even when the field is empty; only 1238 depends on a tick box.
    drv.AddTagStr(1237, edtCashlessID->text());
    if (chCashlessDet->isChecked())
        drv.AddTagStr(1238, edtCashlessDet->text());
    drv.SendSTLVTag(1235);
}

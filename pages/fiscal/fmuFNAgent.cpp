/*
 * Turns ticked form fields into tagged values and hands them to the driver, either bound to a
 * receipt item or for the document as a whole. A button handler looks at rbTagsPosition and picks
 * the matching sender, which reads the controls at that moment. Item senders for agent and
 * supplier data open a structured tag, add the fields to it and send it, in that order, while
 * document senders let fields go one by one. The item senders don't look at the radio buttons, so
 * another page can call them in either mode.
 */
#include "pages/fiscal/fmuFNAgent.h"

#include "pages/fiscal/FormSheet.h"
#include "pages/fiscal/core/FNUtils.h"
#include "shell/core/untDriver.h"
#include "shell/core/LangUtils.h"
#include "shell/forms/PageControl.h"
#include "shell/forms/untRequest.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfmFNAgent::TfmFNAgent(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmFNAgent"));
    setWindowTitle(QStringLiteral("Агент"));

    // Edit and Use are references to the page's members, so this call is what sets those pointers.
    // The row is read once, before the first addWidget makes rowCount() grow; reading it again
    // would spread one field over several rows.
    auto addField = [this](QGridLayout *Grid, int Tag, const char *Label, int MaxLength, QLineEdit *&Edit, QCheckBox *&Use,
                           const char *EditName = nullptr) {
        const int row = Grid->rowCount();
        Use = new QCheckBox(QString::number(Tag), this);
        Use->setObjectName(QStringLiteral("chkUse%1").arg(Tag));
        Use->setChecked(true);
        Edit = new QLineEdit(this);
        Edit->setObjectName(EditName ? QString::fromLatin1(EditName) : QStringLiteral("edt%1").arg(Tag));
        // A length of 0 keeps the QLineEdit default. The fields that pass 0 are the phone lists,
        // which are split into parts on sending.
        if (MaxLength > 0)
            Edit->setMaxLength(MaxLength);
        auto *label = new QLabel(QString::fromUtf8(Label), this);
        label->setBuddy(Edit);
        Grid->addWidget(Use, row, 0);
        Grid->addWidget(label, row, 1);
        Grid->addWidget(Edit, row, 2);
    };

    // The fields in groups on tabs, the sending mode and the buttons in a column beside them:
    // the page fits the main window's start size.
    Groups = new TPageControl(this);
    Groups->setObjectName(QStringLiteral("pgcGroups"));
    auto sheet = [this](const QString &Caption) {
        QGridLayout *grid = AddFormSheet(Groups, Caption, 4);
        grid->setColumnStretch(2, 1);
        return grid;
    };

    QGridLayout *agentGrid = sheet(N_("Данные агента"));
    addField(agentGrid, 1075, "Тел. оператора перевода*:", 0, edt1075, chkUse1075);
    addField(agentGrid, 1044, "Опер. плат. агента:", 24, edt1044, chkUse1044);
    addField(agentGrid, 1073, "Тел. плат. агента*:", 0, edt1073, chkUse1073);
    addField(agentGrid, 1074, "Тел. опер. по приему плат.*:", 0, edt1074, chkUse1074);
    addField(agentGrid, 1026, "Наим. операт. перевода:", 64, edt1026, chkUse1026);
    addField(agentGrid, 1005, "Адр. операт. перевода:", 256, edt1005, chkUse1005);
    addField(agentGrid, 1016, "ИНН операт. перевода:", 12, edt1016, chkUse1016);

    auto *note = new QLabel(QStringLiteral("* Можно указать несколько телефонных номеров, разделив их запятой"), this);
    note->setWordWrap(true);
    agentGrid->addWidget(note, agentGrid->rowCount(), 0, 1, 3);

    QGridLayout *supplierGrid = sheet(N_("Данные поставщика"));
    addField(supplierGrid, 1171, "Тел. поставщика*:", 0, edt1171, chkUse1171);
    addField(supplierGrid, 1225, "Наим. поставщика:", 256, edt1225, chkUse1225);
    addField(supplierGrid, 1226, "ИНН поставщика:", 12, edtSupplierINN, chkUse1226, "edtSupplierINN");

    QGridLayout *signGrid = sheet(N_("Признак агента"));
    // The order of the captions fixes the value sent: the index of a caption is its bit in
    // GetAgentSign, so the entries can't be rearranged for looks.
    static const char *const signCaptions[7] = {"Банк. пл. агент", "Банк. пл. субагент", "Пл. агент", "Пл. субагент",
                                                "Поверенный",      "Комиссионер",       "Агент"};
    for (int bit = 0; bit < 7; ++bit) {
        chkAgent[bit] = new QCheckBox(QString::fromUtf8(signCaptions[bit]), this);
        chkAgent[bit]->setObjectName(QStringLiteral("chkAgent%1").arg(bit));
        // Fills two columns row by row: bit 5 lands in row 2, column 1, and bit 6 stands alone in
        // row 3.
        signGrid->addWidget(chkAgent[bit], bit / 2, bit % 2);
    }

    rbTagsPosition = new QRadioButton(QStringLiteral("Передавать теги в составе позиции"), this);
    rbTagsPosition->setObjectName(QStringLiteral("rbTagsPosition"));
    rbTagsPosition->setChecked(true);
    rbTagsDocument = new QRadioButton(QStringLiteral("Передавать теги в составе документа"), this);
    rbTagsDocument->setObjectName(QStringLiteral("rbTagsDocument"));
    // Connected after setChecked(true), so the initial choice triggers nothing here. A switch
    // toggles both buttons and runs UpdateView twice, which gives the same result.
    connect(rbTagsPosition, &QRadioButton::toggled, this, &TfmFNAgent::UpdateView);
    connect(rbTagsDocument, &QRadioButton::toggled, this, &TfmFNAgent::UpdateView);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(rbTagsPosition);
    buttons->addWidget(rbTagsDocument);
    auto addButton = [&](const char *name, const char *caption, void (TfmFNAgent::*handler)()) {
        auto *btn = new QPushButton(QString::fromUtf8(caption), this);
        btn->setObjectName(QString::fromLatin1(name));
        connectRequest(btn, this, handler);
        buttons->addWidget(btn);
        return btn;
    };
    addButton("btnFNSendAgentSign", "Передать признак агента", &TfmFNAgent::btnFNSendAgentSignClick);
    addButton("btnSendAgentData", "Передать данные агента", &TfmFNAgent::btnSendAgentDataClick);
    btnSendSupplierINN = addButton("btnSendSupplierINN", "Передать ИНН поставщика", &TfmFNAgent::btnSendSupplierINNClick);
    addButton("btnSendSupplierData", "Передать данные поставщика", &TfmFNAgent::btnSendSupplierDataClick);

    buttons->addStretch();
    LayOutGroupsAndButtons(this, Groups, buttons);
    // Has to come last: UpdateView uses the supplier fields and btnSendSupplierINN, which must
    // exist by then.
    UpdateView();
}

void TfmFNAgent::UpdatePage() { UpdateView(); }

// Greys out inputs that have no document-level sender: the supplier INN with its button, and field
// 1225. Disabling leaves texts and ticks as they are, so they are back unchanged when the item
// mode is chosen again.
void TfmFNAgent::UpdateView()
{
    const bool position = rbTagsPosition->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{edtSupplierINN, btnSendSupplierINN, edt1225, chkUse1225})
        w->setEnabled(position);
}

// The order of this list is the order in which the tags are sent. Multi is set for the phone
// fields, whose text may hold several numbers.
QList<TfmFNAgent::Field> TfmFNAgent::AgentFields() const
{
    return {{1075, edt1075, chkUse1075, true}, {1044, edt1044, chkUse1044, false}, {1073, edt1073, chkUse1073, true},
            {1074, edt1074, chkUse1074, true}, {1026, edt1026, chkUse1026, false}, {1005, edt1005, chkUse1005, false},
            {1016, edt1016, chkUse1016, false}};
}

// Packs the boxes into a bit mask of 0 to 127. With boxes 0 and 5 ticked it is 1 | 32 = 33; with
// none ticked it is 0, and the senders pass that 0 on too.
int TfmFNAgent::GetAgentSign() const
{
    int sign = 0;
    for (int bit = 0; bit < 7; ++bit)
        if (chkAgent[bit]->isChecked())
            sign |= 1 << bit;
    return sign;
}

// With Add the value joins the structure opened by BeginSTLVTag, so that call must come first;
// without Add it is sent as a tag of its own.
void TfmFNAgent::SendStrTag(int Tag, const QString &Text, bool Add)
{
    Add ? Driver().AddTagStr(Tag, Text) : Driver().SendTagStr(Tag, Text);
}

// Repeats the same tag for each part: "+7900, +7901" under 1073 gives two 1073 tags. Trimming
// drops the space typed after the comma.
void TfmFNAgent::SendStrMultiTag(int Tag, const QString &Text, bool Add)
{
    for (const QString &part : SplitDelimitedText(Text))
        SendStrTag(Tag, part.trimmed(), Add);
}

// The tick decides, not the text: an unticked field is skipped even when filled in, and a ticked
// single-value field is sent even when empty.
void TfmFNAgent::SendField(const Field &F, bool Add)
{
    if (!F.Use->isChecked())
        return;
    if (F.Multi)
        SendStrMultiTag(F.Tag, F.Edit->text(), Add);
    else
        SendStrTag(F.Tag, F.Edit->text(), Add);
}

void TfmFNAgent::SendAgentSignPosition() { Driver().SendTagByteOperation(1222, GetAgentSign()); }

void TfmFNAgent::SendAgentSignDocument() { Driver().SendTagByte(1057, GetAgentSign()); }

void TfmFNAgent::SendAgentDataPosition()
{
    const QList<Field> fields = AgentFields();
    // Without this test a page with no ticks would still open and send an empty 1223 structure.
    if (std::none_of(fields.begin(), fields.end(), [](const Field &f) { return f.Use->isChecked(); }))
        return;
    // The fields go between opening and sending, with Add true, and both calls carry the same tag
    // number.
    Driver().BeginSTLVTag(1223);
    for (const Field &f : fields)
        SendField(f, true);
    Driver().SendSTLVTagOperation(1223);
}

// Needs no test for ticks up front: no structure is opened, so with no field ticked nothing is
// sent.
void TfmFNAgent::SendAgentDataDocument()
{
    for (const Field &f : AgentFields())
        SendField(f, false);
}

// The INN travels as a separate item tag and is not part of the 1224 structure built in
// SendSupplierDataPosition.
void TfmFNAgent::SendSupplierINN()
{
    if (!chkUse1226->isChecked())
        return;
    Driver().SendTagStrOperation(1226, edtSupplierINN->text());
}

void TfmFNAgent::SendSupplierDataPosition()
{
    // Same guard as for the agent data, over the two fields of this structure. One tick is enough:
    // with 1225 alone, 1224 holds a single tag.
    if (!chkUse1171->isChecked() && !chkUse1225->isChecked())
        return;
    Driver().BeginSTLVTag(1224);
    SendField({1171, edt1171, chkUse1171, true}, true);
    SendField({1225, edt1225, chkUse1225, false}, true);
    Driver().SendSTLVTagOperation(1224);
}

// Sends the phones alone; 1225 has no document form here, which is why UpdateView disables it in
// that mode.
void TfmFNAgent::SendSupplierDataDocument() { SendField({1171, edt1171, chkUse1171, true}, false); }

void TfmFNAgent::btnFNSendAgentSignClick()
{
    rbTagsPosition->isChecked() ? SendAgentSignPosition() : SendAgentSignDocument();
}

void TfmFNAgent::btnSendAgentDataClick()
{
    rbTagsPosition->isChecked() ? SendAgentDataPosition() : SendAgentDataDocument();
}

// No choice of mode here, as the INN is sent for an item only; the button is disabled while the
// document mode is on.
void TfmFNAgent::btnSendSupplierINNClick() { SendSupplierINN(); }

void TfmFNAgent::btnSendSupplierDataClick()
{
    rbTagsPosition->isChecked() ? SendSupplierDataPosition() : SendSupplierDataDocument();
}

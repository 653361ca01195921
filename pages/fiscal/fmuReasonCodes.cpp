/*
 * Shows a 32-bit reason code as check boxes and turns the boxes back into a code. Each box carries
 * its bit number as Tag, and SetCode and GetCode translate by that Tag alone. The constructor ends
 * by loading the saved state of the controls and the destructor saves it. The free functions at
 * the end manage the single dialog through one shared pointer.
 */
#include "pages/fiscal/fmuReasonCodes.h"

#include "pages/fiscal/core/FNReports.h"
#include "shell/core/LangUtils.h"
#include "shell/core/ParamsStore.h"
#include "shell/forms/untControlParams.h"
#include "shell/forms/untTranslate.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// A QPointer turns null when the dialog is destroyed, also when its owner deletes it, so the
// functions below can test it at any time.
QPointer<TfmReasonCodes> g_dialog;

// A word-wrapped caption that belongs to a check box: a click on it toggles the box.
class TCheckBoxLabel : public QLabel
{
public:
    TCheckBoxLabel(const QString &Text, QCheckBox *Box, QWidget *Parent) : QLabel(Text, Parent), FBox(Box)
    {
        setWordWrap(true);
        setBuddy(Box);
        setTextInteractionFlags(Qt::NoTextInteraction);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *Event) override
    {
        // The button has to be released inside the label, so dragging off it cancels the click.
        // The enabled test is needed because toggle() also works on a disabled box.
        if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()) && FBox->isEnabled()) {
            FBox->setFocus(Qt::MouseFocusReason);
            FBox->toggle();
        }
        QLabel::mouseReleaseEvent(Event);
    }

private:
    QCheckBox *FBox;
};

} // namespace

TfmReasonCodes::TfmReasonCodes(QWidget *AOwner) : TBaseForm(AOwner, Qt::Tool)
{
    setObjectName(QStringLiteral("fmReasonCodes"));
    setWindowTitle(N_("Коды причин изменения сведений о ККТ"));
    setMinimumWidth(736);

    auto *content = new QWidget(this);
    auto *boxes = new QGridLayout(content);
    boxes->setColumnStretch(1, 1);
    int index = 0;
    // The caption counts from 1 while the Tag holds the bit from 0: bit 0 is shown as "1." and bit
    // 4 as "5.". The object names follow the position in the list instead.
    for (const fnreport::ReasonCode &code : fnreport::ReasonCodes()) {
        // The text is translated before the number is put in front of it, so the catalogue
        // entry is the reason text alone.
        const QString caption = QStringLiteral("%1. %2").arg(code.bit + 1).arg(Translate(code.text));
        auto *box = new QCheckBox(content);
        box->setObjectName(QStringLiteral("chk%1").arg(index));
        box->setAccessibleName(caption);
        SetTag(box, code.bit);
        // Long reasons wrap over several lines; a click on the text toggles the box.
        auto *label = new TCheckBoxLabel(caption, box, content);
        label->setObjectName(QStringLiteral("lblChk%1").arg(index));
        boxes->addWidget(box, index, 0, Qt::AlignTop);
        boxes->addWidget(label, index, 1);
        ++index;
    }
    boxes->setRowStretch(index, 1);
    // Created at start and seldom opened: the word-wrapped reasons are measured when it shows.
    scrlbx = new TScrollSheet(this, content);
    scrlbx->setObjectName(QStringLiteral("scrlbx"));
    scrlbx->setFrameShape(QFrame::NoFrame);
    scrlbx->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    auto *panel = new QHBoxLayout;
    panel->addStretch();
    panel->addWidget(btnOk);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scrlbx, 1);
    layout->addLayout(panel);

    TranslateComponent(this);
    // Loading comes last because the boxes and their names must exist by then. Without a settings
    // key the boxes stay unticked.
    if (const auto key = OpenParamsKey(false))
        LoadControlParams(objectName(), this, *key);
}

TfmReasonCodes::~TfmReasonCodes()
{
    // The child controls are still alive here, as QWidget deletes them after this body has run, so
    // their state can be read.
    if (const auto key = OpenParamsKey(true))
        SaveControlParams(objectName(), this, *key);
}

QCheckBox *TfmReasonCodes::FindCheckBox(int Tag) const
{
    const QList<QCheckBox *> boxes = scrlbx->Content()->findChildren<QCheckBox *>();
    for (QCheckBox *box : boxes)
        if (GetTag(box) == Tag)
            return box;
    return nullptr;
}

void TfmReasonCodes::SetCode(quint32 Code)
{
    // Boxes of clear bits are unticked too, so nothing of the earlier code remains. Code 5 is
    // binary 101 and ticks the boxes of bits 0 and 2, captioned 1 and 3; a set bit without a box
    // is passed over.
    for (int bit = 0; bit < 32; ++bit)
        if (QCheckBox *box = FindCheckBox(bit))
            box->setChecked(Code & (quint32(1) << bit));
}

quint32 TfmReasonCodes::GetCode() const
{
    quint32 code = 0;
    const QList<QCheckBox *> boxes = scrlbx->Content()->findChildren<QCheckBox *>();
    for (QCheckBox *box : boxes) {
        const int bit = GetTag(box);
        // The range test keeps the shift valid, and the unsigned 1 lets bit 31 be set without
        // signed overflow.
        if (box->isChecked() && bit >= 0 && bit < 32)
            code |= quint32(1) << bit;
    }
    return code;
}

void TfmReasonCodes::wheelEvent(QWheelEvent *Event)
{
    // Falls back to the horizontal movement when there is no vertical one. A positive delta lowers
    // the bar's value and so scrolls towards the start; the bar itself limits the value to its
    // range.
    const int delta = Event->angleDelta().y() ? Event->angleDelta().y() : Event->angleDelta().x();
    QScrollBar *bar = (Event->modifiers() & Qt::ShiftModifier) ? scrlbx->horizontalScrollBar()
                                                               : scrlbx->verticalScrollBar();
    bar->setValue(bar->value() - delta);
    Event->accept();
}

TfmReasonCodes *fmReasonCodes()
{
    if (!g_dialog)
        CreateReasonCodes();
    return g_dialog;
}

void CreateReasonCodes(QWidget *Owner)
{
    // A second call changes nothing, and its Owner is ignored while a dialog exists.
    if (!g_dialog)
        g_dialog = new TfmReasonCodes(Owner);
}

// Deleting runs the destructor, which saves the boxes, and leaves the pointer null; a repeated
// call then deletes null, which does nothing.
void FreeReasonCodes() { delete g_dialog.data(); }

/*
 * Shows a check box for each reason bit and converts between the boxes and a 32-bit mask. The
 * constructor builds the boxes and tags each with its bit number; SetCode and GetCode rely on
 * those tags, not on the order of the rows. Clicks on the captions and the wheel over the scroll
 * area pass through eventFilter. The first dialog constructed publishes itself in fmReasonCodes
 * and withdraws when destroyed.
 */
#include "wizard/fmuReasonCodes.h"

#include "wizard/core/untRegParams.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace morwen {

namespace {

// The reason bits of the dialog: every reason up to "Изменение версии ФФД", then "Иные причины".
QList<int> ReasonBits()
{
    QList<int> bits;
    // Bits 22 to 30 get no box. Captions count from one, so bit 0 is shown as 1, bit 21 as 22 and
    // bit 31 as 32.
    for (int bit = 0; bit <= 21; ++bit)
        bits << bit;
    bits << 31;
    return bits;
}

// Ties a box to its bit: the constructor writes this property, CheckBoxOfBit and GetCode read it
// back.
const char *const kTagProperty = "Tag";

} // namespace

TfmReasonCodes *fmReasonCodes = nullptr;

TfmReasonCodes::TfmReasonCodes(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmReasonCodes"));
    setWindowTitle(QStringLiteral("Коды причин изменения сведений о ККТ"));
    setMinimumWidth(736);
    resize(736, 520);

    auto *main = new QVBoxLayout(this);
    scrlbx = new QScrollArea(this);
    scrlbx->setObjectName(QStringLiteral("scrlbx"));
    scrlbx->setWidgetResizable(true);
    main->addWidget(scrlbx, 1);

    // A check box does not wrap its caption: each box has a word-wrapped label beside it,
    // which toggles the box when clicked.
    auto *content = new QWidget(scrlbx);
    auto *grid = new QGridLayout(content);
    grid->setColumnStretch(1, 1);
    grid->setVerticalSpacing(6);
    int row = 0;
    for (const int bit : ReasonBits()) {
        const QString caption = QStringLiteral("%1. %2").arg(bit + 1).arg(ReasonCodeExText(bit));
        auto *box = new QCheckBox(content);
        box->setObjectName(QStringLiteral("chkReason%1").arg(bit));
        box->setProperty(kTagProperty, bit);
        box->setAccessibleName(caption);
        auto *label = new QLabel(caption, content);
        label->setObjectName(QStringLiteral("lblReason%1").arg(bit));
        label->setWordWrap(true);
        // The buddy link is how eventFilter gets from a clicked caption to its box.
        label->setBuddy(box);
        label->installEventFilter(this);
        grid->addWidget(box, row, 0, Qt::AlignTop);
        grid->addWidget(label, row, 1);
        ++row;
        FBoxes << box;
    }
    grid->setRowStretch(row, 1);
    scrlbx->setWidget(content);
    scrlbx->viewport()->installEventFilter(this);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    bottom->addWidget(btnOk);
    main->addLayout(bottom);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    // A second dialog does not take over the global pointer while the first one exists.
    if (!fmReasonCodes)
        fmReasonCodes = this;
}

TfmReasonCodes::~TfmReasonCodes()
{
    // A dialog that never became the global one must leave the pointer alone.
    if (fmReasonCodes == this)
        fmReasonCodes = nullptr;
}

QCheckBox *TfmReasonCodes::CheckBoxOfBit(int ABit) const
{
    for (QCheckBox *box : FBoxes)
        if (box->property(kTagProperty).toInt() == ABit)
            return box;
    return nullptr;
}

// Bits without a box are dropped: 0x00400001 has bits 0 and 22 set, only the box of bit 0 gets
// checked, and GetCode then returns 1.
void TfmReasonCodes::SetCode(quint32 Value)
{
    for (int bit = 0; bit < 32; ++bit)
        if (QCheckBox *box = CheckBoxOfBit(bit))
            box->setChecked((Value >> bit) & 1u);
}

quint32 TfmReasonCodes::GetCode() const
{
    quint32 code = 0;
    for (const QCheckBox *box : FBoxes) {
        const int bit = box->property(kTagProperty).toInt();
        // The range test keeps the shift defined, as shifting a 32-bit value by 32 or more is
        // undefined behaviour.
        if (box->isChecked() && bit >= 0 && bit < 32)
            code |= quint32(1) << bit;
    }
    return code;
}

void TfmReasonCodes::wheelEvent(QWheelEvent *event)
{
    FormMouseWheel(event);
}

void TfmReasonCodes::FormMouseWheel(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // The vertical angle wins and the horizontal one is used only when it is zero. An ordinary
    // wheel notch is 120 units and moves the bar by 120; turning away from the user is positive,
    // so subtracting it scrolls up.
    const int distance = delta.y() ? delta.y() : delta.x();
    QScrollBar *bar = (event->modifiers() & Qt::ShiftModifier) ? scrlbx->horizontalScrollBar()
                                                               : scrlbx->verticalScrollBar();
    bar->setValue(bar->value() - distance);
    event->accept();
}

bool TfmReasonCodes::eventFilter(QObject *watched, QEvent *event)
{
    // The wheel scrolls the same way over the boxes as over the rest of the dialog.
    if (event->type() == QEvent::Wheel && watched == scrlbx->viewport()) {
        FormMouseWheel(static_cast<QWheelEvent *>(event));
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *label = qobject_cast<QLabel *>(watched);
        auto *mouse = static_cast<QMouseEvent *>(event);
        // As with a button, a release outside the caption does not toggle the box.
        if (label && mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint())) {
            if (auto *box = qobject_cast<QCheckBox *>(label->buddy()); box && box->isEnabled())
                box->toggle();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace morwen

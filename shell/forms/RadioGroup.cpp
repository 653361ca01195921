/*
 * Uses each item's position as its button id, so ItemIndex is simply the checked id; user clicks
 * leave through Click, while SetItemIndex changes the check without that signal.
 */
#include "shell/forms/RadioGroup.h"

#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(QWidget *Parent) : QGroupBox(Parent)
{
    FGroup = new QButtonGroup(this);
    FLayout = new QVBoxLayout(this);
    connect(FGroup, &QButtonGroup::idClicked, this, &TRadioGroup::Click);
}

TRadioGroup::TRadioGroup(const QString &Caption, const QStringList &Items, QWidget *Parent) : TRadioGroup(Parent)
{
    setTitle(Caption);
    SetItems(Items);
}

void TRadioGroup::SetItems(const QStringList &Items)
{
    const auto old = FGroup->buttons();
    // Runs over a list of its own, since removeButton changes the group; deleting a button also
    // takes it out of the layout.
    for (QAbstractButton *b : old) {
        FGroup->removeButton(b);
        delete b;
    }
    for (int i = 0; i < Items.size(); ++i) {
        auto *b = new QRadioButton(Items.at(i), this);
        FGroup->addButton(b, i);
        FLayout->addWidget(b);
    }
}

int TRadioGroup::Count() const { return FGroup->buttons().size(); }

QString TRadioGroup::ItemText(int Index) const
{
    QAbstractButton *b = FGroup->button(Index);
    return b ? b->text() : QString();
}

void TRadioGroup::SetItemText(int Index, const QString &Text)
{
    if (QAbstractButton *b = FGroup->button(Index))
        b->setText(Text);
}

int TRadioGroup::ItemIndex() const { return FGroup->checkedId(); }

void TRadioGroup::SetItemIndex(int Index)
{
    if (QAbstractButton *b = FGroup->button(Index)) {
        b->setChecked(true);
    } else if (QAbstractButton *checked = FGroup->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for that moment. SetItemIndex(-1) thus leaves ItemIndex() at -1.
        FGroup->setExclusive(false);
        checked->setChecked(false);
        FGroup->setExclusive(true);
    }
}

#pragma once
// A drop-down list as wide as a set number of characters, whatever its items: long item
// texts show in the open list and never widen the page. Qt's own policy for this
// (AdjustToMinimumContentsLengthWithIcon) builds the box's popup list the moment it is set,
// which across the pages is a good share of the start; these boxes give the same size and
// leave the list to be built when it is first opened.
// No meta-object of their own: a plain box stays plain for the start-up reset.

#include "shell/forms/WideComboBox.h"

#include <QComboBox>
#include <QStyleOptionComboBox>

// The size Qt gives a box with that policy: room for its characters and an icon.
QSize NarrowComboBoxSize(const QComboBox &Box, const QStyleOptionComboBox &Option);

template <class Base>
class TNarrow : public Base
{
public:
    TNarrow(int Characters, QWidget *Parent) : Base(Parent) { this->setMinimumContentsLength(Characters); }

    QSize sizeHint() const override { return size(); }
    QSize minimumSizeHint() const override { return size(); }

private:
    QSize size() const
    {
        QStyleOptionComboBox option;
        this->initStyleOption(&option);
        return NarrowComboBoxSize(*this, option);
    }
};

using TNarrowComboBox = TNarrow<QComboBox>;
// Closed it is narrow, open its list is as wide as its widest item.
using TNarrowWideComboBox = TNarrow<TWideComboBox>;

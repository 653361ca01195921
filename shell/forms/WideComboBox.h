#pragma once
// A drop-down list whose list is as wide as its widest item. It is a class of its own (with
// its meta-object), so the start-up reset of plain combo boxes leaves it alone: a list that
// starts with no item chosen keeps it that way.

#include <QComboBox>

class TWideComboBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
};

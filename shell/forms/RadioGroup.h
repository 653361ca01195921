#pragma once
// A group box of radio buttons with one item index, stored as a whole in the settings.

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

class QVBoxLayout;

class TRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget *Parent = nullptr);
    TRadioGroup(const QString &Caption, const QStringList &Items, QWidget *Parent = nullptr);

    void SetItems(const QStringList &Items);
    int Count() const;
    QString ItemText(int Index) const;
    void SetItemText(int Index, const QString &Text);
    // -1 when no item is checked.
    int ItemIndex() const;
    void SetItemIndex(int Index);

Q_SIGNALS:
    void Click(int Index);

private:
    QButtonGroup *FGroup;
    QVBoxLayout *FLayout;
};

/*
 * Widens the list before each opening to fit its longest item text, measured in the list's own
 * font.
 */
#include "shell/forms/WideComboBox.h"

#include <QAbstractItemView>
#include <QFontMetrics>

void TWideComboBox::showPopup()
{
    int widest = 0;
    const QFontMetrics fm(view()->font());
    for (int i = 0; i < count(); ++i)
        widest = qMax(widest, fm.horizontalAdvance(itemText(i)));
    view()->setMinimumWidth(widest + 10);
    QComboBox::showPopup();
}

/*
 * Measures a box from its character count, font and icon instead of its items, then lets the style
 * add its surroundings; a minimum of 10 reserves ten widths of "X".
 */
#include "shell/forms/NarrowComboBox.h"

#include <QStyle>
#include <QtMath>

QSize NarrowComboBoxSize(const QComboBox &Box, const QStyleOptionComboBox &Option)
{
    const QFontMetrics metrics = Box.fontMetrics();
    const QSize icon = Box.iconSize();
    const QSize contents(Box.minimumContentsLength() * metrics.horizontalAdvance(QLatin1Char('X')) + icon.width() + 4,
                         qMax(qMax(qCeil(QFontMetricsF(metrics).height()), 14) + 2, icon.height() + 2));
    return Box.style()->sizeFromContents(QStyle::CT_ComboBox, &Option, contents, &Box);
}

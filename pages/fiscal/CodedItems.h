#pragma once
// Lists of the FN pages whose items carry a code, and the colours of edits that a page turns
// on and off.

#include "shell/core/LangUtils.h"

#include <QComboBox>
#include <QPalette>
#include <QWidget>
#include <initializer_list>
#include <utility>

// Items carry their code: the code, not the position, is what a page sends (CodeOf).

// Items whose number in front of the text is their code; the texts are added as they stand (the
// form's translation turns them with its other captions).
inline void AddCodedItems(QComboBox *Box, std::initializer_list<const char *> Items)
{
    for (const char *item : Items) {
        const QString text = QString::fromUtf8(item);
        Box->addItem(text, text.section(QLatin1Char('.'), 0, 0).toInt());
    }
}

// Items with their code beside them; the texts are translated here.
inline void AddCodedItems(QComboBox *Box, std::initializer_list<std::pair<const char *, int>> Items)
{
    for (const auto &[text, code] : Items)
        Box->addItem(GetRes(text), code);
}

inline int CodeOf(const QComboBox *Box) { return Box->currentData().toInt(); }

// The FN's measure units of a quantity (FFD 1.2).
inline void AddMeasureUnits(QComboBox *Box)
{
    AddCodedItems(Box, {"0. шт. или ед.", "10. Грамм", "11. Килограмм", "12. Тонна", "20. Сантиметр", "21. Дециметр",
                        "22. Метр", "30. Квадратный сантиметр", "31. Квадратный дециметр", "32. Квадратный метр",
                        "40. Миллилитр", "41. Литр", "42. Кубический метр", "50. Киловатт час", "51. Гигакалория",
                        "70. Сутки", "71. Час", "72. Минута", "73. Секунда", "80. Килобайт", "81. Мегабайт",
                        "82. Гигабайт", "83. Терабайт", "255. Иное"});
}

// Enabled edits are painted in the window colour, disabled ones in the button face colour.
inline void EnableEdtControl(QWidget *Edit, bool Enabled)
{
    Edit->setEnabled(Enabled);
    QPalette pal = Edit->palette();
    pal.setColor(QPalette::Base, Edit->parentWidget()->palette().color(Enabled ? QPalette::Base : QPalette::Button));
    Edit->setPalette(pal);
}

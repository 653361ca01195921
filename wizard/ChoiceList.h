#pragma once
// The wizard's big choice lists (port type, work type, client type): borderless, bold
// 16-pixel Arial, items 30 pixels high on the window colour; a double click is Next.

#include <QStringList>

class QListWidget;
class QWidget;

namespace morwen {

QListWidget *NewChoiceList(QWidget *AParent, const QString &AAccessibleName, int AWidth);
// Replaces the entries and makes the list exactly as high as they need.
void SetChoices(QListWidget *AList, const QStringList &AItems);
// Centres the list horizontally in its page.
void CentreChoiceList(QListWidget *AList);

} // namespace morwen

#pragma once
// How a control's stored value reads back from the settings key, without the control: a value
// that does not read as the kind the control expects gives nothing, and the control keeps what
// it shows.

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

// Spin boxes, check boxes, radio buttons and radio groups.
std::optional<int> StoredInt(const QVariant &Value);
// Spin boxes with decimals.
std::optional<double> StoredDouble(const QVariant &Value);
// Date-time edits: TDateTime days of a valid date.
std::optional<QDateTime> StoredDateTime(const QVariant &Value);
// Edits and memos; a list (an unquoted comma in a hand-edited file) is no text.
std::optional<QString> StoredText(const QVariant &Value);
// The item a stored combo box index selects among Count: one outside the list selects the first.
int StoredComboIndex(int Index, int Count);

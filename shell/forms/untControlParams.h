#pragma once
// Stores and restores the values of the editable controls of a form in the settings key.
//
// A value's name is the form's name, then for every control on the way down a point and
// that control's name (an unnamed control gives an empty segment; Qt's own inner widgets,
// named "qt_...", give none). A control with Tag 1000 is skipped with all it holds.
// Stored kinds: spin boxes (value), edits and memos that are not read-only (text, at most
// 4096 characters), combo boxes (item index), check boxes and radio buttons (1 or 0),
// radio groups (item index), date-time edits (TDateTime days).

#include <QString>

class QSettings;
class QWidget;

// Restores the controls inside Control; Prefix is Control's name. A value that is missing
// or cannot be read as the kind its control expects leaves that control as it is.
void LoadControlParams(const QString &Prefix, QWidget *Control, QSettings &Registry);
// Stores every control inside Control, overwriting earlier values.
void SaveControlParams(const QString &Prefix, QWidget *Control, QSettings &Registry);
// Sets every plain combo box inside Control (class exactly QComboBox) to its first item.
void ResetComboBoxes(QWidget *Control);

inline constexpr int MaxStoredTextLength = 4096;

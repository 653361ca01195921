#pragma once
// Tells the operator of each settings file the program skipped (common/SettingsFile): a warning
// box over the program's main window, shown by its event loop, whichever thread met the file.

#include "common/UserFile.h"

#include <QString>

class QWidget;

// From now on, each refusal met (and every one met before) is shown over Window with Caption;
// the texts go through Translate. The notice ends with Window.
void TellSkippedSettingsFiles(QWidget *Window, const QString &Caption, UserFileTranslate Translate = nullptr);

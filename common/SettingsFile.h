#pragma once
// The programs' own settings files (Tarvik's stored controls and its language file, the
// driver's settings) are checked like every other file the programs read (common/UserFile)
// before anything opens them: a FIFO in their place would keep a program from ever showing its
// window, a huge one would cost its size in memory and many seconds at every start.
//
// A file refused is skipped for the rest of the run: neither read nor written, so the defaults
// the program goes on with never replace what the file holds. Each refusal is told once,
// through the notice the program installs. A missing file is no refusal: nothing is stored yet.

#include "common/UserFile.h"

#include <QSettings>
#include <functional>
#include <memory>

// Far above what the programs store: every stored control of Tarvik at its longest text comes
// to well under a megabyte.
inline constexpr qint64 MaxSettingsFileSize = 16 * 1024 * 1024;

// The file QSettings keeps for a store of the user's scope, found without reading anything.
QString UserSettingsFileName(QSettings::Format Format, const QString &Organization, const QString &Application);

// Whether FileName may be read and written as a settings file: missing, or a regular file
// within the limit that was not refused before in this run.
bool SettingsFileUsable(const QString &FileName);

// The store over FileName, or nullptr when SettingsFileUsable refuses the file.
std::unique_ptr<QSettings> OpenSettingsFile(const QString &FileName, QSettings::Format Format = QSettings::IniFormat);

// The whole file when it is usable. A missing file gives the fault NotFound and is no refusal.
UserFileRead ReadSettingsFile(const QString &FileName);

// The refusal of FileName in this run; ok() when it was not refused.
UserFileRead SettingsFileRefusal(const QString &FileName);

// What the programs say of a skipped file: the file, why, and what the program does instead.
QString SettingsRefusalText(const UserFileRead &Refusal, UserFileTranslate Translate = nullptr);

// Called once for each refused file, on the thread that met the refusal; refusals met before a
// notice was installed are passed to it at once. An empty notice keeps them for the next one.
using SettingsRefusalNotice = std::function<void(const UserFileRead &Refusal)>;
void SetSettingsRefusalNotice(SettingsRefusalNotice Notice);

// For tests: every refusal forgotten, told or not.
void ForgetSettingsRefusals();

#pragma once
// Tarvik's translation layer: Russian source texts, looked up in the gettext catalogue of the
// domain "Tarvik" for the language stored in locale.ini (section "Locale", value "Lang").

#include <QString>
#include <QStringList>

// The per-user folder, a separator and "locale.ini".
QString GetLanguageParamsFileName();
// "RU" or "EN". Read once from locale.ini; later calls return the first result.
QString GetLanguage();
// Writes the code to locale.ini; it takes effect at the next start. Why it was not written
// (a file skipped as a settings file, a failed write), empty when it was.
QString SetLanguage(const QString &Code);

// Binds the domain "Tarvik" to the catalogue folder and makes it the default domain.
// The folder is the program's own "locale" folder or its installed data folder.
void BindTranslationDomain();
// Selects the language of the catalogue lookups ("RU", "EN"), also under the "C" locale.
void UseLanguage(const QString &Code);
// Qt's own texts (standard buttons, edit menus, file dialogs) in the language: "RU" loads Qt's
// Russian translations from Qt's translations folder, any other code goes back to Qt's English.
// False when the Russian translations are not installed.
bool LoadQtTranslations(const QString &Code);
// The folders searched for catalogues, in order, and the one bound (empty: none found).
QStringList LocaleFolderCandidates();
QString BoundLocaleFolder();

// The translated text of a resource string / of a literal text (both UTF-8 source texts).
QString GetRes(const char *text);
QString Translate(const char *text);
QString Translate(const QString &text);
// The codes of the languages Tarvik speaks.
inline QStringList ProgramLanguages() { return {QStringLiteral("RU"), QStringLiteral("EN")}; }
// The text in the language of that code ("RU", "EN") whatever language is in use: Russian is
// the source, another language comes from its catalogue in the bound folder. A text the
// catalogue lacks stands as it is.
QString TranslateInto(const QString &Code, const QString &text);

// Marks a source text of a form for the catalogue; TranslateComponent translates it when
// the form is created.
inline QString N_(const char *text) { return QString::fromUtf8(text); }
// Marks a source text kept as a plain C string (in a table, or passed on to be translated
// later); the text itself is returned.
constexpr const char *N_NOOP(const char *text) { return text; }

// For tests: forget the language read at start, and look for catalogues in this folder only
// (empty: back to the program's folders).
void ResetLanguageCache();
void SetLocaleFolderOverride(const QString &folder);

#pragma once
// Tarvik's translation layer: Russian source texts, looked up in the gettext catalogue of the
// domain "Tarvik" for the language stored in locale.ini.

#include <QString>

// The translated text of a resource string / of a literal text (both UTF-8 source texts).
QString GetRes(const char *text);
QString Translate(const char *text);
QString Translate(const QString &text);

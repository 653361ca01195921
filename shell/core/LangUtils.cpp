#include "shell/core/LangUtils.h"

// Pass-through until the catalogues are loaded by the translation layer.
QString GetRes(const char *text) { return QString::fromUtf8(text); }
QString Translate(const char *text) { return QString::fromUtf8(text); }
QString Translate(const QString &text) { return text; }

#include "pages/fiscal/core/FNUtils.h"

#include "shell/core/LangUtils.h"
#include "shell/core/UserError.h"

namespace {

[[noreturn]] void NotAnInteger(const QString &Text)
{
    throw UserError(Translate("'%1' is not a valid integer value").arg(Text));
}

} // namespace

int StrToInt(const QString &Text)
{
    bool ok = false;
    const int v = Text.trimmed().toInt(&ok);
    if (!ok)
        NotAnInteger(Text);
    return v;
}

qint64 StrToInt64(const QString &Text)
{
    bool ok = false;
    const qint64 v = Text.trimmed().toLongLong(&ok);
    if (!ok)
        NotAnInteger(Text);
    return v;
}

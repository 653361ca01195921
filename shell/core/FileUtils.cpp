/*
 * Wraps reading and checking a user's file so that a failed result becomes a UserError with
 * translated text; callers get the data, or a plain return from the check, or an exception.
 */
#include "shell/core/FileUtils.h"

#include "shell/core/LangUtils.h"
#include "shell/core/UserError.h"

namespace {

void raiseUnlessRead(const UserFileRead &Read)
{
    if (!Read.ok())
        throw UserError(Read.message(GetRes));
}

} // namespace

QByteArray ReadFileData(const QString &FileName, qint64 MaxSize, UserFileEmpty Empty)
{
    UserFileRead read = ReadUserFile(FileName, MaxSize, Empty);
    raiseUnlessRead(read);
    return std::move(read.data);
}

void CheckFileData(const QString &FileName, qint64 MaxSize, UserFileEmpty Empty)
{
    raiseUnlessRead(CheckUserFile(FileName, MaxSize, Empty));
}

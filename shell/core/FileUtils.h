#pragma once

#include "common/UserFile.h"

#include <QByteArray>
#include <QString>

// A user-chosen file whole, read through ReadUserFile: a regular file of at most MaxSize bytes.
// Anything else raises UserError naming the file and the reason, in the interface's language.
QByteArray ReadFileData(const QString &FileName, qint64 MaxSize, UserFileEmpty Empty = UserFileEmpty::Allowed);

// The same checks without reading, for a refusal before the user is asked anything.
void CheckFileData(const QString &FileName, qint64 MaxSize, UserFileEmpty Empty = UserFileEmpty::Allowed);

#pragma once

#include <QByteArray>
#include <QString>

// The whole file; an empty file gives empty data. Raises UserError naming the file when it cannot
// be opened or read.
QByteArray ReadFileData(const QString &FileName);

#include "shell/core/FileUtils.h"

#include "shell/core/LangUtils.h"
#include "shell/core/UserError.h"

#include <QFile>

QByteArray ReadFileData(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(GetRes("Не удается открыть файл \"%1\". %2").arg(FileName, file.errorString()));
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw UserError(GetRes("Ошибка чтения файла \"%1\". %2").arg(FileName, file.errorString()));
    return data;
}

#include "shell/core/DriverTypes.h"

#include <QDir>
#include <QStandardPaths>

QString GetUserOrvellaPath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString path = QDir::cleanPath(base + QStringLiteral("/Orvella/Kestrel"));
    QDir().mkpath(path);
    return path;
}

#include "shell/core/DriverTypes.h"

#include "common/PrivateFile.h"

#include <QDir>
#include <QStandardPaths>

QString GetUserOrvellaPath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString path = QDir::cleanPath(base + QStringLiteral("/Orvella/Kestrel"));
    // Both levels are ours; the folder sits beside the driver's settings.
    MakePrivateFolder(path, 2);
    return path;
}

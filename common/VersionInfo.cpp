/*
 * The version numbers are fixed at compile time by the build's macros, and both text forms come
 * from that one record. The program's path is looked up at each call instead, from Qt or from
 * /proc, and the folder is cut from it.
 */
#include "common/VersionInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

// "+ 0" turns a definition left empty by the build into 0.
#ifndef TESSEL_VERSION_MAJOR
#define TESSEL_VERSION_MAJOR 0
#endif
#ifndef TESSEL_VERSION_MINOR
#define TESSEL_VERSION_MINOR 0
#endif
#ifndef TESSEL_VERSION_PATCH
#define TESSEL_VERSION_PATCH 0
#endif
#ifndef TESSEL_VERSION_BUILD
#define TESSEL_VERSION_BUILD 0
#endif

TVersionInfo GetFileVersionInfo()
{
    TVersionInfo info;
    info.MajorVersion = TESSEL_VERSION_MAJOR + 0;
    info.MinorVersion = TESSEL_VERSION_MINOR + 0;
    info.ProductRelease = TESSEL_VERSION_PATCH + 0;
    info.ProductBuild = TESSEL_VERSION_BUILD + 0;
    return info;
}

QString GetFileVersionInfoStr()
{
    const TVersionInfo info = GetFileVersionInfo();
    // Versions 1, 2, 3 with build 45 give "1.2.45".
    return QStringLiteral("%1.%2.%3").arg(info.MajorVersion).arg(info.MinorVersion).arg(info.ProductBuild);
}

QString GetModuleVersion()
{
    return GetFileVersionInfoStr();
}

QString GetModFileName()
{
    // Without an application object Qt only warns and returns nothing; the kernel still knows.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return target.isEmpty() ? QString() : QFileInfo(target).absoluteFilePath();
}

QString GetModuleFolder()
{
    const QString fileName = GetModFileName();
    if (fileName.isEmpty())
        return QString();
    QString folder = QFileInfo(fileName).absolutePath();
    // A program in the root folder already yields "/", and a second separator would make "//";
    // "/opt/app/prog" yields "/opt/app" and needs one.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

#pragma once
// The program's version and file, shared by both programs. The version is the project
// version of the build (major.minor.patch.build).

#include <QString>

struct TVersionInfo
{
    int MajorVersion = 0;
    int MinorVersion = 0;
    int ProductRelease = 0;
    int ProductBuild = 0;
};

TVersionInfo GetFileVersionInfo();
// "major.minor.build"; the release part is not shown.
QString GetFileVersionInfoStr();
QString GetModuleVersion();
// Full path of the program file.
QString GetModFileName();
// Folder of the program file with a trailing separator; empty when it cannot be found.
QString GetModuleFolder();

#pragma once
// A file that is no database where a program expects its own, and the copies a program keeps
// beside a file it had to replace ("<file>.<tag>-<stamp>"). Qt only, for any test.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

// Bytes no database file starts with, over more than one page.
inline QByteArray NotADatabase() { return QByteArray(8192, 'x'); }

// Writes Bytes as the whole file at Path; whether all were written.
inline bool WriteDamagedFile(const QString &Path, const QByteArray &Bytes = NotADatabase())
{
    QFile f(Path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(Bytes) == Bytes.size();
}

// The files kept beside Path under the tag ("damaged", "newer"; "*" for any), as full paths
// ordered by name; not their journal files, which go with them, nor the notices kept beside
// Path until a program has shown them ("<file>.notice-...").
inline QStringList KeptAside(const QString &Path, const QString &Tag = QStringLiteral("damaged"))
{
    const QFileInfo file(Path);
    QStringList r;
    for (const QFileInfo &i : QDir(file.absolutePath())
                                  .entryInfoList({file.fileName() + QLatin1Char('.') + Tag + QStringLiteral("-*")}, QDir::Files,
                                                 QDir::Name)) {
        const QString name = i.fileName();
        if (!name.endsWith(QLatin1String("-wal")) && !name.endsWith(QLatin1String("-shm"))
            && !name.endsWith(QLatin1String("-journal")) && !name.startsWith(file.fileName() + QStringLiteral(".notice-")))
            r << i.absoluteFilePath();
    }
    return r;
}

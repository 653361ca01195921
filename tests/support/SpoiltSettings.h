#pragma once
// A settings file of the programs as a test spoils it: a FIFO in its place (a watchdog releases
// a reader stuck on it), or the values it holds followed by a comment line that takes it past
// the limit. What the file is on disk can be compared before and after, to show that nothing
// touched it. The file goes, and the refusals are forgotten, when the test ends.

#include "support/UserFileCases.h"

#include "common/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <memory>
#include <sys/stat.h>

enum class Spoilt { Fifo, OverLimit };
Q_DECLARE_METATYPE(Spoilt)

class SpoiltSettingsFile
{
public:
    SpoiltSettingsFile(Spoilt How, const QString &FileName) : m_path(FileName)
    {
        const QFileInfo info(FileName);
        QDir().mkpath(info.absolutePath());
        if (How == Spoilt::Fifo) {
            QFile::remove(FileName);
            m_fifo = std::make_unique<UserFileCaseFile>(UserFileCase::Fifo, info.absolutePath(), MaxSettingsFileSize,
                                                        info.fileName());
            return;
        }
        QFile f(FileName);
        if (!f.open(QIODevice::Append) || f.write("\n;" + QByteArray(MaxSettingsFileSize, 'x') + "\n") < 0)
            qFatal("cannot grow the settings file");
    }
    ~SpoiltSettingsFile()
    {
        m_fifo.reset();
        QFile::remove(m_path);
        ForgetSettingsRefusals();
    }
    SpoiltSettingsFile(const SpoiltSettingsFile &) = delete;
    SpoiltSettingsFile &operator=(const SpoiltSettingsFile &) = delete;

    QString path() const { return m_path; }
    // A reader waited on the FIFO until the watchdog let it go.
    bool blocked() const { return m_fifo && m_fifo->blocked(); }

    // The kind, identity, size and time of change of the file: equal only if it is untouched.
    QString onDisk() const
    {
        struct stat st {};
        if (::stat(QFile::encodeName(m_path).constData(), &st) != 0)
            return QStringLiteral("missing");
        return QStringLiteral("mode %1 inode %2 size %3 changed %4.%5")
            .arg(st.st_mode, 0, 8)
            .arg(st.st_ino)
            .arg(st.st_size)
            .arg(st.st_mtim.tv_sec)
            .arg(st.st_mtim.tv_nsec);
    }

private:
    QString m_path;
    std::unique_ptr<UserFileCaseFile> m_fifo;
};

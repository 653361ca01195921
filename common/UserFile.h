#pragma once
// Files a user points the programs at (tables, pictures, fonts, firmware, texts, templates).
// Only a regular file is read: a pipe would wait for a writer, a device such as /dev/zero never
// ends, a folder has no data. Its size is checked against the caller's limit before anything is
// read, and never more than the limit is read, so a file that grows meanwhile is refused too.
// The path is looked at before it is opened (opening some devices acts on them) and the opened
// descriptor again (the path may have changed in between); the open itself never waits.
// Every reader of a user-chosen file goes through here.

#include <QByteArray>
#include <QString>

enum class UserFileFault
{
    None,
    NotFound,   // no such file (or no name)
    CannotOpen, // it exists but cannot be opened (permissions)
    Folder,
    Pipe,       // a FIFO or a socket
    Device,
    TooLarge,
    Empty,      // no data where the caller needs some
    ReadFailed,
};

// Translates a Russian source text through a catalogue (Tarvik passes GetRes); none: the text
// as it stands (Morwen, the driver's result descriptions).
using UserFileTranslate = QString (*)(const char *);

// Source through Translate, or as it stands without one.
QString TranslateWith(UserFileTranslate Translate, const char *Source);

struct UserFileRead
{
    QString fileName;
    QByteArray data;        // the whole file, when read
    UserFileFault fault = UserFileFault::None;
    qint64 size = 0;        // the file's size; for a file that grew while read, the bytes read
    qint64 limit = 0;
    QString systemError;    // the system's text for CannotOpen and ReadFailed

    bool ok() const { return fault == UserFileFault::None; }
    // Names the file and the reason; empty when the file was read.
    QString message(UserFileTranslate Translate = nullptr) const;
};

enum class UserFileEmpty { Allowed, Refused };

// Reads FileName whole when it is a regular file of at most MaxSize bytes.
UserFileRead ReadUserFile(const QString &FileName, qint64 MaxSize, UserFileEmpty Empty = UserFileEmpty::Allowed);

// The checks of ReadUserFile without reading the data: a file can be refused before the user is
// asked anything about it.
UserFileRead CheckUserFile(const QString &FileName, qint64 MaxSize, UserFileEmpty Empty = UserFileEmpty::Allowed);

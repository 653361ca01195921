#pragma once
// Files that can hold a password, a key or device state are for their owner only: mode 0600 in
// a folder of mode 0700, whatever the process's umask. Other users of the machine must not read
// the driver's passwords, the register's state, a log of its exchanges, a receipt database or a
// Wi-Fi password.
//
// Every unit that creates or rewrites such a file calls PreparePrivateFile (or
// PrepareSettingsFile for a QSettings store) right before the write: a QSaveFile commit, a
// QSettings sync, a database open, a log open. It creates the file empty with mode 0600 when it
// is missing and takes group and others' bits off one that exists. What writes the file then
// keeps the mode: QSaveFile and QSettings copy the mode of the file they replace, and SQLite
// gives its -wal, -shm and -journal files the mode of the database (narrow existing side files
// with NarrowToOwner before the open, as the emulator's store does). A file moved aside with a
// rename keeps its mode; a copy or a new file needs a call of its own.
//
// Folders: every level this creates gets mode 0700. A level that already exists is left as it is
// (the user's home, a folder the user chose) unless it is one of the programs' own folders: the
// caller names how many of the last levels are its own ("Orvella/Kestrel" is two), and an own
// level open to others is narrowed to 0700. Nothing here fails loudly: a false result means the
// write that follows will fail the way it always did.

#include <QString>

class QSettings;

// Makes Folder: missing levels are created with mode 0700, at most MaxNewLevels of them (-1:
// any number). The last OwnLevels levels of Folder are the programs' own and are narrowed to 0700
// when wider. True when Folder exists afterwards and no more levels were missing than allowed.
bool MakePrivateFolder(const QString &Folder, int OwnLevels = 0, int MaxNewLevels = -1);

// Before a file of the kind above is created or written: makes its folder (MakePrivateFolder
// with OwnLevels), then creates the file empty with mode 0600 when missing, or narrows an
// existing one. An empty file reads as no values in every store that uses this. False when the
// folder or the file cannot be made, and when the path names no regular file: a link there is
// not followed, and it, a FIFO or a device keeps its mode.
bool PreparePrivateFile(const QString &FileName, int OwnLevels = 0);

// PreparePrivateFile for the file of a QSettings store; its folder (the organisation's) is ours.
bool PrepareSettingsFile(const QSettings &Settings);

// Takes group and others' bits off an existing regular file of ours, never through a link;
// nothing when it is missing.
void NarrowToOwner(const QString &FileName);

#pragma once
// What the operator must learn about the registers' state files (a file kept aside, a reset, a
// file another program moved), and the records that keep it beside the file until a program has
// shown it, so a crash between a step and its notice loses no notice.
//
// A program tells each kept file once. The program that moves or copies a file tells it at once;
// every other program that had the file open learns of the move at its next operation and tells
// it too; a record left by a program that ended before it showed its notice is told by the next
// program that opens the file. The first program that shows a notice removes its record.
//
// The register's own steps on its file (following a moved file, moving one aside, the reset's
// copy) are defined in EmuStateFile.cpp beside these.

#include "kestrel/emulator/EmuStore.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kestrel::emu {

// Everything the registers of this process have to tell, linked to a driver object or not, and
// the records to remove once it was shown (stateNoticesShown). Taking it empties the list.
struct StateNotices
{
    QString text;
    QStringList records;
};
StateNotices takeStateNotices();
void stateNoticesShown(const QStringList &records);

namespace statefile {

enum class Step { Moved, Copied };

struct Record
{
    QString path;
    Step step = Step::Moved;
    QString kept; // the kept file it tells of
    QString text; // empty when the disk had no room for it
};

// Written before the step it tells of, under the file's claim: its name carries the kept file's,
// so a record the disk had no room to fill still names it. Empty when it could not be made.
QString writeRecord(const QString &dbPath, Step step, const QString &kept, const QString &text);
void dropRecord(const QString &record);
QList<Record> records(const QString &dbPath);
// The record of a kept file, if there is one.
Record recordOf(const QString &dbPath, const QString &kept);

// Under the file's claim, before it opens: a copy cut short goes, a record of a step that never
// happened goes, and journal files a move cut short left at the path join the kept file.
void tidy(const QString &dbPath);

// Adds to what this process tells: a kept file met again before it was told is told once, its
// record going with that notice.
void announce(const QString &kept, const QString &text, const QString &record = QString());

// The file beside dbPath ("<file>.<tag>-<time>") that is the file Id; empty when none is.
QString keptFile(const QString &dbPath, const FileId &id);

// A reset's copy is written under this name and renamed when whole.
QString partialCopyName(const QString &dbPath);

// What a record says when the disk had no room for its text.
QString plainText(const Record &r, const QString &dbPath);

} // namespace statefile

} // namespace kestrel::emu

#pragma once
// Plain text files of the text page: read with a byte-order mark when there is one, as UTF-8
// when the bytes are valid UTF-8, otherwise as CP1251 (files from older cash tools); written
// as UTF-8, atomically.

#include <QByteArray>
#include <QString>

// The largest text file read: tens of thousands of receipt-width lines, far more than one print
// run, and still quick to show and edit in the page's memo.
constexpr qint64 MaxTextFileSize = 1024 * 1024;

QString DecodeTextFile(const QByteArray &Data);
// Text of at most MaxLength characters with line ends as a memo keeps them ("\r\n" and "\r"
// become "\n"): the whole text when it fits, else its whole lines up to the last line end within
// the limit (that line break left out), or the first MaxLength characters when no line ends that
// early. Cut is set to whether anything was left out; a final line break just past the limit
// is dropped without a cut.
QString FitTextToLength(const QString &Text, int MaxLength, bool *Cut);
// Raises UserError naming the file when it cannot be read (not a regular file, larger than
// MaxTextFileSize) or written.
QString LoadTextFile(const QString &FileName);
void SaveTextFile(const QString &FileName, const QString &Text);

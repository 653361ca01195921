#pragma once
// The register's tables as a file: ExportTables writes and ImportTables reads this CSV.
//
//     table;row;field;value
//     1;1;1;1
//     4;1;1;"ООО ""ОРВЕЛЛА"""
//
// UTF-8 without a byte-order mark, lines ended by CR LF, fields separated by ";". A value is
// quoted when it holds ";", a quote, a line break or blanks at either end; a quote inside a
// quoted value is doubled. Number fields are unsigned decimals. Passwords and keys are never
// written and a file naming one is refused. A file read back whose bytes above 7Fh mostly do
// not form UTF-8 characters (saved by an editor in the Windows code page) is read as
// Windows-1251; in one where they mostly do, a byte that is not part of a UTF-8 character is
// refused with its line. A value holding the replacement character U+FFFD (the byte 98h of
// that code page, a text damaged before) is refused with its line.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace kestrel::emu {

class Device;

namespace tableio {

// The most ImportTables reads: a file of every table of any model is some 25 KB with every text
// at its longest, so this leaves room for hand-made files and larger models.
constexpr qint64 MaxFileSize = 1024 * 1024;

struct Line
{
    int lineNumber = 0; // in the file, from 1
    int table = 0;
    int row = 0;
    int field = 0;
    QString value;
};

// Splits the file into its value lines; nullopt with the reason for a file that is not ours
// (a stray byte in a UTF-8 file, no header, a bad quote, not four fields, a number that is not
// one, a lost character).
std::optional<QList<Line>> parse(const QByteArray &data, QString *error = nullptr);
// Quotes a value where needed.
QString quoted(const QString &value);
// The file of every table of the register.
QByteArray exportText(Device &dev);
// Checks every line against the register's tables (table, row, field, type, range, length);
// an empty text when all of them fit.
QString check(Device &dev, const QList<Line> &lines);

} // namespace tableio

} // namespace kestrel::emu

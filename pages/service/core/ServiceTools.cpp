/*
 * Computes the texts, dump table and file operations that service pages show or start. The block
 * lines, the row count and the model's cells all cut the bytes by BytesPerLine, so they agree on
 * where a row begins. The model keeps its own dump, set through SetDump, and makes each cell's
 * text on request; the file functions take the dump as an argument.
 */
#include "pages/service/core/ServiceTools.h"

#include "common/UserFile.h"
#include "pages/service/core/CashControlText.h"
#include "shell/core/LangUtils.h"
#include "shell/core/ReportLines.h"
#include "shell/core/untUtil.h"

#include <QSaveFile>

namespace {

constexpr int BytesPerLine = 16;

} // namespace

QString OsuSupportValueToString(int Value)
{
    switch (Value) {
    case 0: return GetRes("0x00, ФН поддерживает ОСУ, режим ОСУ не активен");
    case 1: return GetRes("0x01, ФН поддерживает ОСУ и ОСУ активна");
    case 255: return GetRes("0xFF, ФН не поддерживает ОСУ");
    default: return QString::number(Value) + QStringLiteral(", ") + GetRes("Неизвестное значение");
    }
}

QString BoardVersionText(const QByteArray &Answer)
{
    // The device's text is CP1251, one character a byte.
    return cashcontrol::GetLineData(Answer, false).mid(2).trimmed();
}

// A block of 20 bytes gives a line of 16 and a line of 4.
QStringList DumpBlockLines(const QByteArray &Block)
{
    QStringList lines;
    for (qsizetype pos = 0; pos < Block.size(); pos += BytesPerLine)
        lines << StrToHex(Block.mid(pos, BytesPerLine), true);
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

int DumpRowCount(qsizetype Size)
{
    // Rounds up: 16 bytes give 1 row and 17 give 2. An empty dump computes to 0 and is raised to
    // 1.
    return int(qMax<qsizetype>(1, (Size + BytesPerLine - 1) / BytesPerLine));
}

void TDumpModel::SetDump(const QByteArray &Dump)
{
    // The dump has to change between the two reset calls, because attached views drop their old
    // rows and ask for the new count afterwards.
    beginResetModel();
    FDump = Dump;
    endResetModel();
}

// A valid parent is a cell, and cells of a table have no children.
int TDumpModel::rowCount(const QModelIndex &Parent) const { return Parent.isValid() ? 0 : DumpRowCount(FDump.size()); }

int TDumpModel::columnCount(const QModelIndex &Parent) const { return Parent.isValid() ? 0 : BytesPerLine + 1; }

QString TDumpModel::Cell(int Row, int Column) const
{
    if (Column == 0)
        return HexText(Row * BytesPerLine, 6);
    // Column 1 is the row's first byte, hence the minus one: row 1, column 3 is byte 16 + 3 - 1 =
    // 18.
    const qsizetype pos = qsizetype(Row) * BytesPerLine + Column - 1;
    // The column bound keeps column 17 from showing the next row's first byte. The quint8 cast
    // keeps bytes from 0x80 up from turning negative.
    return Column <= BytesPerLine && pos < FDump.size() ? HexText(quint8(FDump.at(pos))) : QString();
}

QVariant TDumpModel::data(const QModelIndex &Index, int Role) const
{
    if (!Index.isValid())
        return QVariant();
    if (Role == Qt::DisplayRole)
        return Cell(Index.row(), Index.column());
    if (Role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QVariant();
}

QVariant TDumpModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Role != Qt::DisplayRole || Orientation != Qt::Horizontal)
        return QVariant();
    return Section == 0 ? QString() : HexText(Section - 1);
}

bool SaveDumpFile(const QString &FileName, const QByteArray &Dump, QString &Error)
{
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(Dump) != Dump.size() || !file.commit()) {
        Error = file.errorString();
        return false;
    }
    return true;
}

bool DumpEqualsFile(const QByteArray &Dump, const QString &FileName, bool &Equal, QString &Error)
{
    Equal = false;
    // A larger file differs from the dump: the reader refuses it before reading anything.
    const UserFileRead file = ReadUserFile(FileName, Dump.size());
    // Counts as a successful comparison: the result is true, with Equal left false.
    if (file.fault == UserFileFault::TooLarge)
        return true;
    if (!file.ok()) {
        Error = file.message(GetRes);
        return false;
    }
    // Compares length and content, so a shorter file is unequal even if its bytes match the dump's
    // start.
    Equal = file.data == Dump;
    return true;
}

#pragma once
// What the extended service, firmware and dump pages compute without widgets: the texts of
// the FN's OSU support and of the upgrade board's version, the hex lines of a dump block, the
// dump viewer's table, and the dump's file save and compare.

#include <QAbstractTableModel>
#include <QByteArray>
#include <QString>
#include <QStringList>

// "0x00, ФН поддерживает ОСУ, ..." for the FN's answer; an unknown value in decimal.
QString OsuSupportValueToString(int Value);

// The upgrade board's version from the answer of its command: the command and error bytes
// (the first two characters) dropped, blanks trimmed.
QString BoardVersionText(const QByteArray &Answer);

// A dump block as memo lines: 16 bytes a line, each as two upper-case hex digits and a blank;
// an empty block gives one empty line.
QStringList DumpBlockLines(const QByteArray &Block);

// Rows of the dump viewer: one per 16 bytes begun, at least one.
int DumpRowCount(qsizetype Size);

// The dump viewer's table: the offset (six upper-case hex digits) in column 0, the bytes of
// the row in columns 1 to 16 (headers "00" to "0F"), empty cells after a short last row.
class TDumpModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TDumpModel(QObject *Parent = nullptr) : QAbstractTableModel(Parent) {}

    void SetDump(const QByteArray &Dump);
    const QByteArray &Dump() const { return FDump; }

    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

    // The cell's text (the grid's view of it).
    QString Cell(int Row, int Column) const;

private:
    QByteArray FDump;
};

// Writes exactly the dump's bytes, replacing the file at once; false with the reason.
bool SaveDumpFile(const QString &FileName, const QByteArray &Dump, QString &Error);

// Whether the file holds exactly the dump's bytes. The sizes are compared before anything is
// read, so a large unrelated file is not loaded; false with a message naming the file and the
// reason when it cannot be read (not a regular file, missing, unreadable).
bool DumpEqualsFile(const QByteArray &Dump, const QString &FileName, bool &Equal, QString &Error);

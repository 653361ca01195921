// The OSU and board-version texts, the dump block's memo lines, the dump viewer's table and
// the dump's save and compare.

#include "pages/service/core/ServiceTools.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The bytes 80h to FFh made here are the common input: every value differs and has its top bit
// set, so a sign or text conversion would show. Tests take a prefix of them for the memo lines and
// the table model, or the whole run for saving and comparing. Files live in a temporary folder
// owned by the test object and removed with it. The remaining tests check how a support value and
// a board answer become text.
QByteArray allBytes()
{
    QByteArray r;
    for (int i = 0x80; i <= 0xFF; ++i)
        r.append(char(i));
    return r;
}

} // namespace

class TestServiceTools : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Writes the data to a new file and returns its path; the static counter gives each call its
    // own name, so rows never share a file. A failure aborts through qFatal because QVERIFY
    // returns without a value and cannot be used in a function that returns one.
    QString file(const QByteArray &data)
    {
        static int n = 0;
        const QString path = m_dir.filePath(QStringLiteral("ref%1.bin").arg(++n));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    void osuSupport_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "0x00, ФН поддерживает ОСУ, режим ОСУ не активен";
        QTest::newRow("1") << 1 << "0x01, ФН поддерживает ОСУ и ОСУ активна";
        QTest::newRow("255") << 255 << "0xFF, ФН не поддерживает ОСУ";
        // Values other than 0, 1 and 255 are shown in decimal, without the 0x form of the known
        // ones.
        QTest::newRow("7") << 7 << "7, Неизвестное значение";
    }
    void osuSupport()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        QCOMPARE(OsuSupportValueToString(value), text);
    }

    void boardVersion_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("text");
        // The first two bytes are not part of the text, and the blanks around the rest are
        // trimmed.
        QTest::newRow("padded") << QByteArray::fromHex("FEEB") + QByteArray(" 2.05 ") << "2.05";
        QTest::newRow("CP1251") << QByteArray::fromHex("FE00") + QByteArray("\xC2\xE5\xF0\xF1\xE8\xFF 3") << "Версия 3";
        // An answer too short to hold both leading bytes gives an empty text.
        QTest::newRow("short") << QByteArray::fromHex("FE") << "";
    }
    void boardVersion()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, text);
        QCOMPARE(BoardVersionText(answer), text);
    }

    void blockLines_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QStringList>("lines");
        // An empty block still gives one line, an empty one, and not an empty list.
        QTest::newRow("empty") << 0 << QStringList{QString()};
        // Sixteen bytes go on a line, and each byte is followed by a space, the last one included.
        QTest::newRow("20 bytes") << 20
                                  << QStringList{QStringLiteral("80 81 82 83 84 85 86 87 88 89 8A 8B 8C 8D 8E 8F "),
                                                 QStringLiteral("90 91 92 93 ")};
        // An exact multiple of 16 must not add an empty line at the end.
        QTest::newRow("16 bytes") << 16 << QStringList{QStringLiteral("80 81 82 83 84 85 86 87 88 89 8A 8B 8C 8D 8E 8F ")};
    }
    void blockLines()
    {
        QFETCH(int, size);
        QFETCH(QStringList, lines);
        QCOMPARE(DumpBlockLines(allBytes().left(size)), lines);
    }

    void viewerRows_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("lastOffset");
        QTest::addColumn<int>("filledInLastRow");
        // An empty dump keeps one row with offset 0 and no bytes.
        QTest::newRow("empty") << 0 << 1 << "000000" << 0;
        QTest::newRow("16 bytes") << 16 << 1 << "000000" << 16;
        // The seventeenth byte opens a second row at offset 10h and fills just its first cell.
        QTest::newRow("17 bytes") << 17 << 2 << "000010" << 1;
        QTest::newRow("128 bytes") << 128 << 8 << "000070" << 16;
    }
    void viewerRows()
    {
        QFETCH(int, size);
        QFETCH(int, rows);
        QFETCH(QString, lastOffset);
        QFETCH(int, filledInLastRow);
        TDumpModel model;
        model.SetDump(allBytes().left(size));
        QCOMPARE(model.rowCount(), rows);
        // One offset column and sixteen byte columns; byte column c is headed by c - 1 in hex.
        QCOMPARE(model.columnCount(), 17);
        QCOMPARE(model.Cell(rows - 1, 0), lastOffset);
        // Checked both ways: cells up to the last byte must hold text, and those after it must be
        // empty.
        for (int c = 1; c <= 16; ++c)
            QCOMPARE(model.Cell(rows - 1, c).isEmpty(), c > filledInLastRow);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("00"));
        QCOMPARE(model.headerData(16, Qt::Horizontal).toString(), QStringLiteral("0F"));
        if (size > 0) {
            QCOMPARE(model.Cell(0, 1), QStringLiteral("80"));
            // The last filled cell is the last byte of the dump: with 17 bytes it is 80h + 16,
            // shown as "90".
            QCOMPARE(model.data(model.index(rows - 1, filledInLastRow)).toString(),
                     QString::number(0x80 + size - 1, 16).toUpper());
        }
    }

    void saveWritesExactlyTheBytes()
    {
        // The tail is picked to break any text handling: a NUL, a CR LF pair that a text mode
        // could change, and 98h, which CP1251 leaves undefined.
        const QByteArray dump = allBytes() + QByteArray(1, '\0') + QByteArray("\r\n\x98");
        const QString path = m_dir.filePath(QStringLiteral("saved.bin"));
        QString error;
        QVERIFY(SaveDumpFile(path, QByteArrayLiteral("old content that is longer than the dump, and more"), error));
        QVERIFY(SaveDumpFile(path, dump, error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), dump);
        // The save does not create missing folders; it returns false and fills in the error.
        QVERIFY(!SaveDumpFile(m_dir.filePath(QStringLiteral("no/such/folder/x.bin")), dump, error));
        QVERIFY(!error.isEmpty());
    }

    void compare_data()
    {
        QTest::addColumn<QByteArray>("dump");
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<bool>("equal");
        QTest::newRow("equal") << allBytes() << allBytes() << true;
        // The dump is a prefix of this file, so comparing only the shared length would wrongly
        // report a match.
        QTest::newRow("one byte longer") << allBytes() << allBytes() + '\0' << false;
        QTest::newRow("one byte shorter") << allBytes() << allBytes().chopped(1) << false;
        // The byte at index 18h is 98h; it becomes 99h and the size stays the same.
        QTest::newRow("one byte differs") << allBytes() << QByteArray(allBytes()).replace(0x18, 1, "\x99") << false;
        QTest::newRow("empty with empty") << QByteArray() << QByteArray() << true;
    }
    void compare()
    {
        QFETCH(QByteArray, dump);
        QFETCH(QByteArray, reference);
        QFETCH(bool, equal);
        // Starting from the opposite value proves that the comparison sets the flag.
        bool same = !equal;
        QString error;
        // The return value tells whether the file could be read; the outcome is in the flag, so
        // differing contents still return true.
        QVERIFY(DumpEqualsFile(dump, file(reference), same, error));
        QCOMPARE(same, equal);
        // With an unreadable file the flag must turn false, even when the comparison just before
        // left it true.
        QVERIFY(!DumpEqualsFile(dump, m_dir.filePath(QStringLiteral("absent.bin")), same, error));
        QVERIFY(!same);
    }
};

QTEST_GUILESS_MAIN(TestServiceTools)
#include "tst_ServiceTools.moc"

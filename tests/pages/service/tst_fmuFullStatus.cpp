// The full-status report against the emulated register: the table walk to its end, the stop,
// the end lines of failing calls, the blocks that depend on the FN and on the platform flag,
// and the saved file.

#include "support/PageFixture.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuRegisters.h"
#include "pages/service/fmuFullStatus.h"
#include "pages/service/core/FullStatusReport.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
namespace rc = kestrel::rc;

namespace {

// One space and 52 dashes, 53 characters in all. The space belongs to the line: the checks compare
// whole lines, so a separator without it would not match.
const QString kSeparator = QLatin1Char(' ') + QString(52, QLatin1Char('-'));

// Matches by prefix, so a caller can name a heading and leave out the value after it. The dot or
// space that ends most of the sought texts matters: " ТАБЛИЦА 2." does not match " ТАБЛИЦА 20.",
// while " ТАБЛИЦА 2" would.
bool hasLine(const QStringList &lines, const QString &start)
{
    for (const QString &l : lines)
        if (l.startsWith(start))
            return true;
    return false;
}

} // namespace

class tst_fmuFullStatus : public PageTest
{
    Q_OBJECT

    // Only the long status: the short status query fails.
    static QStringList longStatus(TfmFullStatus &page)
    {
        // Must be planted before the click, because the report runs inside it. The failing short
        // query ends the report, so a line found by the caller cannot have come from the short
        // status.
        Control::injectResult(Op::GetShortECRStatus, rc::Busy);
        page.btnFullEcrStatus->click();
        const QStringList lines = memoLines(page.Memo);
        // QCOMPARE leaves the enclosing function with a bare return, which a function returning a
        // list cannot have. The lambda takes that return; after a mismatch the failure is recorded
        // and the lines are still handed back.
        [&] { QCOMPARE(lines.last(), QStringLiteral("Operation aborted")); }();
        return lines;
    }

private Q_SLOTS:
    // The tables end quietly on 93 and the cash block follows; the whole report ends with a
    // separator; no password of table 2 appears.
    void wholeReport()
    {
        Control::setProfile(QStringLiteral("tables20"));
        // A value that is easy to search for, placed in table 2. The checks at the end want the
        // password row present with 0 and this number nowhere in the memo.
        Control::setTableValue(2, 3, 1, 7777);
        TfmFullStatus page;
        page.btnFullEcrStatus->click();
        const QStringList lines = memoLines(page.Memo);
        QCOMPARE(lines.mid(0, 4), QStringList({QString(), kSeparator, QStringLiteral(" Полное состояние"), kSeparator}));
        QVERIFY(hasLine(lines, QStringLiteral(" ТАБЛИЦА 20.")));
        // Together with the line above this fixes where the walk ends: table 20 is printed and no
        // heading is left behind for the table that does not exist.
        QVERIFY(!hasLine(lines, QStringLiteral(" ТАБЛИЦА 21.")));
        const int cash = int(lines.indexOf(QStringLiteral(" ДЕНЕЖНЫЕ РЕГИСТРЫ:")));
        // indexOf gives -1 for a missing heading, and the next checks index backwards from this
        // position, so it has to be verified first.
        QVERIFY(cash > 0);
        QCOMPARE(lines.at(cash - 1), QString());
        QCOMPARE(lines.at(cash - 2), kSeparator); // the last row of table 20
        // The register's name is padded to 44 characters before " : ", which keeps the values in
        // one column. A change of the width or of the number's indent breaks this exact
        // comparison.
        QCOMPARE(lines.at(cash + 2), QStringLiteral("   0.%1 : 0.00").arg(QStringLiteral("Оборот отдела 1: продажа").leftJustified(44)));
        QVERIFY(hasLine(lines, QStringLiteral(" 255.")));
        QCOMPARE(lines.last(), kSeparator);
        QVERIFY(lines.contains(QStringLiteral(" 03.01. Пароль:0")));
        QVERIFY(!page.Memo->toPlainText().contains(QStringLiteral("7777")));
        // The cursor is back at the top after the report, so the reader starts at the heading and
        // not at the last line.
        QCOMPARE(page.Memo->textCursor().position(), 0);
    }

    void stopDuringTheTables()
    {
        TfmFullStatus page;
        bool pressed = false;
        // The report is written during the click on the start button, so the stop has to be
        // pressed from within, here when the row 01.02 shows up.
        connect(page.Memo, &QPlainTextEdit::textChanged, &page, [&] {
            if (!pressed && page.Memo->toPlainText().contains(QStringLiteral(" 01.02. "))) {
                // Set before the click on purpose. The end line changes the text again while "
                // 01.02. " is still in it, and without the flag the handler would press the button
                // a second time.
                pressed = true;
                page.btnInterrupt->click();
            }
        });
        page.btnFullEcrStatus->click();
        const QStringList lines = memoLines(page.Memo);
        QCOMPARE(lines.last(), QStringLiteral("<Прервано пользователем>"));
        // The row that triggered the stop is kept whole, and nothing but the end line follows it:
        // no further row and no separator.
        QVERIFY(lines.at(lines.size() - 2).startsWith(QStringLiteral(" 01.02. ")));
        QVERIFY(!hasLine(lines, QStringLiteral(" ДЕНЕЖНЫЕ РЕГИСТРЫ:")));
    }

    void endLines_data()
    {
        // The operation travels as a plain int and is cast back to Op in the test.
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("last");
        // A failing cash register gives an end line of its own with the code and its text, 80 for
        // rc::Busy. The other two rows expect the general "Operation aborted", so the two forms
        // must not be merged.
        QTest::newRow("cash register")
            << int(Op::GetCashReg) << QStringLiteral("<Прервано в результате ошибки: 80 %1>").arg(rc::text(rc::Busy));
        QTest::newRow("table") << int(Op::ReadTable) << QStringLiteral("Operation aborted");
        QTest::newRow("operation register") << int(Op::GetOperationReg) << QStringLiteral("Operation aborted");
    }
    void endLines()
    {
        QFETCH(int, op);
        QFETCH(QString, last);
        Control::setProfile(QStringLiteral("tables20"));
        Control::injectResult(Op(op), rc::Busy);
        TfmFullStatus page;
        page.btnFullEcrStatus->click();
        const QStringList lines = memoLines(page.Memo);
        QCOMPARE(lines.last(), last);
    }

    void modelParameter28Fails()
    {
        // The parameter is read after the heading and before any status line: the expected memo is
        // the four heading lines and the end line, compared as a whole so that nothing extra slips
        // in.
        Control::injectResult(Op::ReadModelParamValue, rc::Busy);
        TfmFullStatus page;
        page.btnFullEcrStatus->click();
        QCOMPARE(memoLines(page.Memo),
                 QStringList({QString(), kSeparator, QStringLiteral(" Полное состояние"), kSeparator,
                              QStringLiteral("Operation aborted")}));
    }

    void capFnAndPlatformBlocks_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("platform");
        QTest::addColumn<bool>("fmBlocks");
        // The four rows are the combinations of two switches. The profile decides on the FM
        // blocks, the second column is written to model parameter 28, and the third says whether
        // FM lines are expected.
        QTest::newRow("FN") << QStringLiteral("standard") << false << false;
        QTest::newRow("FN, platform") << QStringLiteral("kelvory") << true << false;
        QTest::newRow("FM") << QStringLiteral("fm") << false << true;
        QTest::newRow("FM, platform") << QStringLiteral("fm") << true << true;
    }
    void capFnAndPlatformBlocks()
    {
        QFETCH(QString, profile);
        QFETCH(bool, platform);
        QFETCH(bool, fmBlocks);
        Control::setProfile(profile);
        // Written for each row, also where the value is false, so the expected blocks do not rest
        // on what the profile holds for parameter 28.
        Control::setModelParam(28, platform);
        TfmFullStatus page;
        const QStringList lines = longStatus(page);
        QVERIFY(hasLine(lines, QStringLiteral(" ИНН ")));
        // Three kinds of condition follow. Four lines need the FM alone, " Режим АСПД " needs the
        // platform flag alone, and two lines need both: with "FM" they are absent, with "FM,
        // platform" present.
        QCOMPARE(hasLine(lines, QStringLiteral(" Заводской номер ")), fmBlocks);
        QCOMPARE(hasLine(lines, QStringLiteral(" Флаги ФП ")), fmBlocks);
        QCOMPARE(hasLine(lines, QStringLiteral(" ФП1 есть ")), fmBlocks);
        QCOMPARE(hasLine(lines, QStringLiteral(" Версия ПО ФП ")), fmBlocks);
        QCOMPARE(hasLine(lines, QStringLiteral(" Доп. Флаги ФП ")), fmBlocks && platform);
        QCOMPARE(hasLine(lines, QStringLiteral(" Режим АСПД ")), platform);
        QCOMPARE(hasLine(lines, QStringLiteral(" Повреждена запись фискализации ")), fmBlocks && platform);
        // The short padded title is wanted in all four rows and the long one in none, whatever the
        // profile and the flag.
        QVERIFY(hasLine(lines, QStringLiteral(" Флаги                   : ")));
        QVERIFY(!hasLine(lines, QStringLiteral(" Флаги кассовой техники")));
    }

    void savedFile()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("report.txt"));
        TfmFullStatus page;
        // Stands in for the file dialog, so no window opens. The name is captured by reference and
        // must therefore outlive the page, which is why it is declared first.
        page.SaveDialog = [&name](QWidget *) { return name; };
        // The memo is still untouched here: an empty report has to give a file of zero bytes, not
        // a lone line end.
        page.btnSaveToFile->click();
        QFile empty(name);
        QVERIFY(empty.open(QIODevice::ReadOnly));
        QCOMPARE(empty.readAll(), QByteArray());
        empty.close();

        page.Memo->setPlainText(QStringLiteral(" Полное состояние\n\n ДЕНЕЖНЫЕ РЕГИСТРЫ:"));
        page.btnSaveToFile->click();
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file holds one byte per Cyrillic letter in Windows-1251, \xCF for "П", and CR LF
        // after each line, the last one included. The empty middle line shows as two line ends in
        // a row. The file is opened without the Text flag, so no line end is converted while
        // reading.
        QCOMPARE(file.readAll(), QByteArray(" \xCF\xEE\xEB\xED\xEE\xE5 \xF1\xEE\xF1\xF2\xEE\xFF\xED\xE8\xE5\r\n\r\n"
                                            " \xC4\xC5\xCD\xC5\xC6\xCD\xDB\xC5 \xD0\xC5\xC3\xC8\xD1\xD2\xD0\xDB:\r\n"));
    }
};

// Creates the QApplication that the widgets need before any page is built.
QTEST_MAIN(tst_fmuFullStatus)
#include "tst_fmuFullStatus.moc"

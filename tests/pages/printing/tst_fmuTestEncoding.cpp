// The code-page page against the emulated register: the generators fill the memo, the print
// loop (an empty memo, a failure at line k, "Прервать", a reference printed as its byte, row 0
// printed with its real codes), the file round trip and closing the main window mid-loop.

#include "support/PageFixture.h"
#include "support/PrintLoop.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFonts.h"
#include "pages/printing/MemoLimit.h"
#include "pages/printing/core/CodePageTables.h"
#include "pages/printing/core/MemoLines.h"
#include "pages/printing/core/TextFile.h"
#include "pages/printing/fmuTestEncoding.h"
#include "shell/core/LongLoop.h"
#include "shell/forms/fmuTabbedPage.h"
#include "shell/main/fmuMain.h"

#include <QLabel>
#include <QSpinBox>
#include <QTimer>

using kestrel::emu::Control;
namespace rc = kestrel::rc;

namespace {

QList<QByteArray> paperBytes()
{
    QList<QByteArray> r;
    Control::withDevice(kestrel::emu::MainDevice, [&](kestrel::emu::Device &d) { r = kestrel::emu::fonts::paperBytes(d); });
    return r;
}

} // namespace

class tst_fmuTestEncoding : public PageTest
{
    Q_OBJECT

private Q_SLOTS:
    void generatorsFillTheMemo()
    {
        TfmTestEncoding page;
        QCOMPARE(page.seFontType->minimum(), 1);
        QCOMPARE(page.seFontType->maximum(), 10);
        QVERIFY(!page.btnStop->isEnabled());
        page.btnCodePage->click();
        QCOMPARE(MemoTextLines(MemoText(page.Memo)), CharacterTableLines());
        QCOMPARE(page.lblStrCount->text(), QStringLiteral("16"));
        page.btnArmenian->click();
        QCOMPARE(memoLines(page.Memo), ArmenianSampleLines());
        QCOMPARE(page.lblStrCount->text(), QStringLiteral("12"));
        page.btnCodePageFR->click();
        QCOMPARE(memoLines(page.Memo), NumericReferenceLines());
        QCOMPARE(page.lblStrCount->text(), QStringLiteral("32"));
    }

    void printLoop_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("failAt"); // 0: no failure
        QTest::addColumn<int>("printed");
        QTest::newRow("three lines") << "один\nдва\nтри" << 0 << 3;
        QTest::newRow("failure at line 2") << "один\nдва\nтри" << 2 << 1;
        QTest::newRow("failure at line 1") << "один\nдва" << 1 << 0;
        QTest::newRow("empty memo") << "" << 0 << 0;
    }

    void printLoop()
    {
        QFETCH(QString, text);
        QFETCH(int, failAt);
        QFETCH(int, printed);
        TfmTestEncoding page;
        page.Memo->setPlainText(text);
        runPrintLoopFailingAt(page.btnPrint, failAt);
        const QStringList all = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
        QCOMPARE(Control::printedLines(), all.mid(0, printed));
        QCOMPARE(Driver().ResultCode.value(), failAt > 0 ? rc::BadParams : 0);
        QVERIFY(!page.btnStop->isEnabled());
        QVERIFY(page.btnPrint->isEnabled());
        QVERIFY(!TLongLoop::Running());
        Control::clearInjections();
    }

    void stopEndsTheLoopBetweenLines()
    {
        TfmTestEncoding page;
        page.btnCodePageFR->click();
        QTimer::singleShot(0, &page, [&] { page.btnStop->click(); });
        page.btnPrint->click();
        QCOMPARE(Control::printedLines().size(), 1);
        QVERIFY(!page.btnStop->isEnabled());
    }

    // What reaches the paper: "&#200;" as the byte C8h, the table's row 0 as codes 0 to 15, and
    // the font and stations the page sets.
    void printedBytes()
    {
        TfmTestEncoding page;
        page.seFontType->setValue(3);
        page.Memo->setPlainText(QStringLiteral("&#200;\n") + CharacterTableLines().first());
        page.btnPrint->click();
        QCOMPARE(Driver().ResultCode.value(), 0);
        QByteArray row0("0x00 ");
        for (char c = 0; c < 16; ++c)
            row0 += c;
        QCOMPARE(paperBytes(), (QList<QByteArray>{QByteArray("\xC8"), row0}));
        QCOMPARE(Control::paper().first().font, 3);
        QVERIFY(Driver().UseJournalRibbon && Driver().UseSlipDocument && !Driver().UseSlipCheck);

        // The whole table: the no-break space of row A0h reaches the paper as itself.
        Control::clearPaper();
        page.btnCodePage->click();
        page.btnPrint->click();
        const QList<QByteArray> rows = paperBytes();
        QCOMPARE(rows.size(), 16);
        QCOMPARE(rows.at(4), QByteArray("0x40 @ABCDEFGHIJKLMNO"));
        QVERIFY(rows.at(10).startsWith(QByteArray("0xA0 \xA0?")));
    }

    // Files hold the text as shown; a file loads back the same.
    void fileRoundTrip()
    {
        TfmTestEncoding page;
        page.btnCodePage->click();
        const QString name = m_env->path() + QStringLiteral("/table.txt");
        page.SaveDialog = [&](QWidget *) { return name; };
        page.OpenDialog = [&](QWidget *) { return name; };
        page.btnSave->click();
        page.Memo->clear();
        page.btnLoad->click();
        QCOMPARE(MemoTextLines(MemoText(page.Memo)), CharacterTableLines());
        // Cancelled dialogs change nothing.
        page.OpenDialog = [](QWidget *) { return QString(); };
        page.Memo->setPlainText(QStringLiteral("x"));
        page.btnLoad->click();
        QCOMPARE(page.Memo->toPlainText(), QStringLiteral("x"));
    }

    // "Загрузить" with a longer file than the memo holds (CR LF line ends): its whole lines
    // within the limit and a warning naming the file and the limit.
    void longFileIsCutAtALineEnd()
    {
        QStringList lines;
        for (int i = 0; i < 100; ++i)
            lines << QString(49, QLatin1Char('a' + i % 26));
        const QString name = m_env->path() + QStringLiteral("/long.txt");
        SaveTextFile(name, lines.join(QStringLiteral("\r\n")));
        TfmTestEncoding page;
        page.OpenDialog = [&](QWidget *) { return name; };
        page.btnLoad->click();
        // Fifty characters a line with its break: 81 lines end within 4096 characters.
        QCOMPARE(MemoText(page.Memo), QStringList(lines.mid(0, 81)).join(QLatin1Char('\n')));
        QCOMPARE(m_env->boxes->shown.size(), 1);
        QCOMPARE(m_env->boxes->shown.first().text,
                 QStringLiteral("Файл \"%1\" длиннее 4096 символов, которые вмещает поле; загружено строк: 81.").arg(name));
    }

    void closingTheMainWindowStopsTheLoop()
    {
        TfmMain fm;
        fm.show();
        auto *page = fm.Pages()->PageByClass<TfmTestEncoding>();
        QVERIFY(page);
        page->btnCodePageFR->click();
        bool visibleAfterClose = false;
        QTimer::singleShot(0, &fm, [&] {
            fm.close();
            visibleAfterClose = fm.isVisible();
        });
        page->btnPrint->click();
        QVERIFY(visibleAfterClose);
        QCOMPARE(Control::printedLines().size(), 1);
        QTRY_VERIFY(!fm.isVisible());
    }
};

QTEST_MAIN(tst_fmuTestEncoding)
#include "tst_fmuTestEncoding.moc"

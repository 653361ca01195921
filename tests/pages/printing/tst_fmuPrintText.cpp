// The text page against the emulated register: the single-string buttons and their flags, the
// text loop (N lines, a failure at line k, an empty memo, "Прервать", closing the main window
// while it runs), the line count, no-break spaces kept on paper and in files, the file round trip
// and its place in the page tree.

#include "support/PageFixture.h"
#include "support/PrintLoop.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFonts.h"
#include "kestrel/emulator/EmuTextPrint.h"
#include "pages/printing/core/TextFile.h"
#include "pages/printing/MemoLimit.h"
#include "pages/printing/fmuPrintHeader.h"
#include "pages/printing/fmuPrintText.h"
#include "shell/core/LongLoop.h"
#include "shell/forms/fmuTabbedPage.h"
#include "shell/forms/untTranslate.h"
#include "shell/main/fmuMain.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

using kestrel::emu::Control;
namespace rc = kestrel::rc;

class tst_fmuPrintText : public PageTest
{
    Q_OBJECT

private Q_SLOTS:
    void defaults()
    {
        TfmPrintText page;
        QCOMPARE(page.edtStringForPrinting->text(), QStringLiteral("Строка для печати"));
        QCOMPARE(page.seFontType->minimum(), 1);
        QCOMPARE(page.seFontType->maximum(), 9);
        QVERIFY(page.chbUseReceiptRibbon->isChecked() && page.chbUseJournalRibbon->isChecked());
        QVERIFY(page.chbUseSlipDocument->isChecked());
        QVERIFY(!page.chbCarryStrings->isChecked() && !page.chbDelayedPrint->isChecked());
        QVERIFY(page.Memo->toPlainText().startsWith(QStringLiteral("«Мой дядя самых честных правил,")));
        QCOMPARE(page.lblStrCount->text(), QStringLiteral("14"));
        QVERIFY(!page.btnStop->isEnabled());
        page.Memo->setPlainText(QString());
        QCOMPARE(page.lblStrCount->text(), QStringLiteral("0"));
        page.Memo->setPlainText(QStringLiteral("a\nb\n"));
        QCOMPARE(page.lblStrCount->text(), QStringLiteral("2"));
        page.Memo->setPlainText(QString(5000, QLatin1Char('x')));
        QCOMPARE(page.Memo->toPlainText().size(), 4096);
    }

    // The flags reach the register: only the journal ticked prints nothing on the receipt.
    void stringButtonsUseTheStations()
    {
        TfmPrintText page;
        page.chbUseReceiptRibbon->setChecked(false);
        page.chbUseSlipDocument->setChecked(false);
        page.edtStringForPrinting->setText(QStringLiteral("журнал"));
        page.btnPrintString->click();
        QVERIFY(Control::printedLines().isEmpty());
        page.chbUseReceiptRibbon->setChecked(true);
        page.seFontType->setValue(3);
        page.btnPrintStringWithFont->click();
        QCOMPARE(Control::printedLines(), QStringList{QStringLiteral("журнал")});
        QCOMPARE(Control::paper().last().font, 3);
        QCOMPARE(int(Driver().FontType), 3);
        page.btnPrintWideString->click();
        QCOMPARE(Control::paper().last().font, 2);
        page.btnOpenNonfiscalDocument->click();
        QCOMPARE(Driver().ResultCode.value(), 0);
        page.btnOpenNonfiscalDocument->click();
        QCOMPARE(Driver().ResultCode.value(), rc::Unsupported);
        page.btnCloseNonFiscalDocument->click();
        QCOMPARE(Driver().ResultCode.value(), 0);
    }

    void textLoop_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("failAt"); // 0: no failure
        QTest::addColumn<int>("calls");
        QTest::newRow("three lines") << "один\nдва\nтри" << 0 << 3;
        QTest::newRow("failure at line 2") << "один\nдва\nтри" << 2 << 2;
        QTest::newRow("empty memo") << "" << 0 << 0;
    }
    void textLoop()
    {
        QFETCH(QString, text);
        QFETCH(int, failAt);
        QFETCH(int, calls);
        TfmPrintText page;
        page.chbUseJournalRibbon->setChecked(false);
        page.chbUseSlipDocument->setChecked(false);
        page.Memo->setPlainText(text);
        bool stopSeen = false;
        runPrintLoopFailingAt(page.btnPrint, failAt, [&] { stopSeen = stopSeen || page.btnStop->isEnabled(); });
        const QStringList all = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
        QCOMPARE(Control::printedLines(), all.mid(0, failAt > 0 ? failAt - 1 : calls));
        QCOMPARE(Driver().ResultCode.value(), failAt > 0 ? rc::BadParams : 0);
        QCOMPARE(stopSeen, calls > 0);
        QVERIFY(!page.btnStop->isEnabled());
        QVERIFY(page.btnPrint->isEnabled());
        QVERIFY(!TLongLoop::Running());
        Control::clearInjections();
    }

    void stopEndsTheLoopAfterTheCurrentLine()
    {
        TfmPrintText page;
        QTimer::singleShot(0, &page, [&] { page.btnStop->click(); });
        page.btnPrint->click();
        QCOMPARE(Control::printedLines().size(), 1);
        QVERIFY(!page.btnStop->isEnabled());
    }

    // Closing the main window during the loop stops it first; the window closes afterwards.
    void closingTheMainWindowStopsTheLoop()
    {
        TfmMain fm;
        fm.show();
        auto *page = fm.Pages()->PageByClass<TfmPrintText>();
        QVERIFY(page);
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

    // A no-break space typed in the memo reaches the paper as itself (A0h in the register's code
    // page) and survives the file round trip; the text loop and "Сохранить в файл" read the memo
    // as it stands.
    void noBreakSpaceKept()
    {
        TfmPrintText page;
        page.chbUseJournalRibbon->setChecked(false);
        page.chbUseSlipDocument->setChecked(false);
        page.Memo->clear();
        page.Memo->setFocus();
        const QString line = QStringLiteral("1") + QChar(0x00A0) + QStringLiteral("000 RUB");
        // Key by key; the no-break space is a Latin-1 key of its own.
        QTest::keyClicks(page.Memo, line);
        QTest::keyClick(page.Memo, Qt::Key_Return);
        QTest::keyClicks(page.Memo, QStringLiteral("total"));
        QCOMPARE(MemoText(page.Memo), line + QStringLiteral("\ntotal"));

        page.btnPrint->click();
        QCOMPARE(Driver().ResultCode.value(), 0);
        QCOMPARE(Control::printedLines(), (QStringList{line, QStringLiteral("total")}));
        QList<QByteArray> bytes;
        Control::withDevice(kestrel::emu::MainDevice,
                            [&](kestrel::emu::Device &d) { bytes = kestrel::emu::fonts::paperBytes(d); });
        QCOMPARE(bytes.first(), QByteArray("1\xA0" "000 RUB"));

        const QString name = m_env->path() + QStringLiteral("/nbsp.txt");
        page.SaveDialog = [&](QWidget *) { return name; };
        page.OpenDialog = [&](QWidget *) { return name; };
        page.btnSaveToFile->click();
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("1\xC2\xA0" "000"));
        page.Memo->clear();
        page.btnOpenFile->click();
        QCOMPARE(MemoText(page.Memo), line + QStringLiteral("\ntotal"));
        // A cancelled dialog changes nothing.
        page.OpenDialog = [](QWidget *) { return QString(); };
        page.btnOpenFile->click();
        QCOMPARE(MemoText(page.Memo), line + QStringLiteral("\ntotal"));
    }

    void textFiles()
    {
        const QString name = m_env->path() + QStringLiteral("/text.txt");
        SaveTextFile(name, QStringLiteral("строка 1\nline 2"));
        QCOMPARE(LoadTextFile(name), QStringLiteral("строка 1\nline 2"));
        QCOMPARE(DecodeTextFile(QByteArray("\xD1\xF2\xF0\xEE\xEA\xE0")), QStringLiteral("Строка"));
        QCOMPARE(DecodeTextFile(QByteArray("\xEF\xBB\xBF" "abc")), QStringLiteral("abc"));
        QVERIFY_THROWS_EXCEPTION(std::exception, LoadTextFile(m_env->path() + QStringLiteral("/missing.txt")));
    }

    // A memo holds 4096 characters: a longer text keeps its whole lines within the limit.
    void fitTextToLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("cut");
        const QString surrogate = QString::fromUcs4(U"\U0001F600");
        QTest::newRow("fits") << "ab\ncd" << 5 << "ab\ncd" << false;
        QTest::newRow("fits once CR LF is one break") << "ab\r\ncd\r" << 6 << "ab\ncd\n" << false;
        QTest::newRow("cut at the last line end") << "ab\ncd\nef" << 7 << "ab\ncd" << true;
        QTest::newRow("break right after the limit") << "ab\ncd\nef" << 5 << "ab\ncd" << true;
        QTest::newRow("break right before the limit") << "ab\ncd\nef" << 6 << "ab\ncd" << true;
        QTest::newRow("CR LF and CR") << "ab\r\ncd\ref" << 7 << "ab\ncd" << true;
        QTest::newRow("one long line") << "abcdefgh" << 5 << "abcde" << true;
        QTest::newRow("empty first line") << "\nabcdefgh" << 5 << "\nabcd" << true;
        QTest::newRow("surrogate pair kept whole") << "abcd" + surrogate + "x" << 5 << "abcd" << true;
        // A file's final line break past the limit is no line lost; an empty last line is.
        QTest::newRow("final break past the limit") << "ab\ncd\n" << 5 << "ab\ncd" << false;
        QTest::newRow("final CR LF past the limit") << "ab\ncd\r\n" << 5 << "ab\ncd" << false;
        QTest::newRow("empty last line past the limit") << "ab\ncd\n\n" << 5 << "ab\ncd" << true;
    }
    void fitTextToLength()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QFETCH(bool, cut);
        bool wasCut = !cut;
        QCOMPARE(FitTextToLength(text, limit, &wasCut), expected);
        QCOMPARE(wasCut, cut);
    }

    // "Открыть файл" with a file longer than the memo holds: the lines that fit, whole, and a
    // warning naming the file and the limit; a file that fits loads whole and says nothing.
    void longFileIsCutAtALineEnd()
    {
        QStringList lines;
        for (int i = 1; i <= 500; ++i)
            lines << QStringLiteral("строка %1").arg(i, 4, 10, QLatin1Char('0'));
        const QString name = m_env->path() + QStringLiteral("/long.txt");
        SaveTextFile(name, lines.join(QLatin1Char('\n')));
        TfmPrintText page;
        page.OpenDialog = [&](QWidget *) { return name; };
        page.btnOpenFile->click();
        // Twelve characters a line with its break: 341 lines end within 4096 characters.
        QCOMPARE(MemoText(page.Memo), QStringList(lines.mid(0, 341)).join(QLatin1Char('\n')));
        QCOMPARE(page.lblStrCount->text(), QStringLiteral("341"));
        QCOMPARE(m_env->boxes->shown.size(), 1);
        QCOMPARE(m_env->boxes->shown.first().icon, QMessageBox::Warning);
        QCOMPARE(m_env->boxes->shown.first().text,
                 QStringLiteral("Файл \"%1\" длиннее 4096 символов, которые вмещает поле; загружено строк: 341.").arg(name));

        m_env->boxes->shown.clear();
        const QString exact = QString(4095, QLatin1Char('x')) + QLatin1Char('\n');
        SaveTextFile(name, exact);
        page.btnOpenFile->click();
        QCOMPARE(MemoText(page.Memo), exact);
        QVERIFY(m_env->boxes->shown.isEmpty());
        // As many characters as the memo holds and a final line break: all of them, no warning.
        const QString full = QString(4096, QLatin1Char('x'));
        SaveTextFile(name, full + QLatin1Char('\n'));
        page.btnOpenFile->click();
        QCOMPARE(MemoText(page.Memo), full);
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    // In English the edits' default texts come from the catalogue, as the captions do; a text the
    // user typed, and the same text restored at the next start, stay as they are.
    void englishDefaultTexts()
    {
        ShellFixture::writeLanguageFile("[Locale]\nLang=EN\n");
        ResetLanguageCache();
        const QString typed = QStringLiteral("Строка для печати");
        {
            TfmMain fm;
            auto *text = fm.Pages()->PageByClass<TfmPrintText>();
            auto *header = fm.Pages()->PageByClass<TfmPrintHeader>();
            QVERIFY(text && header);
            QCOMPARE(text->edtStringForPrinting->text(), QStringLiteral("String for printing"));
            QCOMPARE(header->edtDocumentName->text(), QStringLiteral("Document title"));
            header->edtDocumentName->clear();
            QTest::sendKeyEvent(QTest::Click, header->edtDocumentName, Qt::Key_unknown, typed, Qt::NoModifier);
            TranslateComponent(header);
            QCOMPARE(header->edtDocumentName->text(), typed);
        }
        TfmMain fm;
        auto *header = fm.Pages()->PageByClass<TfmPrintHeader>();
        QCOMPARE(header->edtDocumentName->text(), typed);
        TranslateComponent(header);
        QCOMPARE(header->edtDocumentName->text(), typed);
    }

    // A run in one language stores the edits' default texts as it shows them; the next run, in
    // the other language, shows them in its own language.
    void defaultTextsAfterALanguageSwitch_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("Russian, then English") << QByteArray("RU") << QByteArray("EN") << "String for printing"
                                               << "Document title";
        QTest::newRow("English, then Russian") << QByteArray("EN") << QByteArray("RU") << "Строка для печати"
                                               << "Заголовок документа";
    }
    void defaultTextsAfterALanguageSwitch()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QString, text);
        QFETCH(QString, title);
        const auto restore = qScopeGuard([] { UseLanguage(QStringLiteral("RU")); });
        ShellFixture::writeLanguageFile("[Locale]\nLang=" + first + "\n");
        ResetLanguageCache();
        {
            TfmMain fm;
        }
        ShellFixture::writeLanguageFile("[Locale]\nLang=" + second + "\n");
        ResetLanguageCache();
        TfmMain fm;
        auto *textPage = fm.Pages()->PageByClass<TfmPrintText>();
        auto *header = fm.Pages()->PageByClass<TfmPrintHeader>();
        QVERIFY(textPage && header);
        QCOMPARE(textPage->edtStringForPrinting->text(), text);
        QCOMPARE(header->edtDocumentName->text(), title);
    }

    // The tabs "Текст" of "Печать текста" and "Отчеты" of "Отчеты", translated with the window.
    void placedInThePageTree_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reports");
        QTest::newRow("RU") << QByteArray("[Locale]\nLang=RU\n") << "Текст" << "Отчеты";
        QTest::newRow("EN") << QByteArray("[Locale]\nLang=EN\n") << "Text" << "Reports";
    }
    void placedInThePageTree()
    {
        QFETCH(QByteArray, language);
        QFETCH(QString, text);
        QFETCH(QString, reports);
        ShellFixture::writeLanguageFile(language);
        ResetLanguageCache();
        TfmMain fm;
        auto *group = qobject_cast<TfmTabbedPage *>(fm.GroupPage(5));
        QVERIFY(group);
        QCOMPARE(group->PageControl->TabText(0), text);
        auto *reportGroup = qobject_cast<TfmTabbedPage *>(fm.GroupPage(4));
        QVERIFY(reportGroup);
        QCOMPARE(reportGroup->PageControl->TabText(0), reports);
    }
};

QTEST_MAIN(tst_fmuPrintText)
#include "tst_fmuPrintText.moc"

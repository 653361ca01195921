// The font, presenter and IBM printer pages against the emulated register: font metrics and
// the font list, the character table print, loading, hashing and resetting the user font, the
// presenter's sensors after each output, and the IBM reports of a register in IBM mode.

#include "support/FnFixture.h"
#include "support/PageFixture.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFonts.h"
#include "kestrel/emulator/EmuFontsFile.h"
#include "kestrel/emulator/EmuIbm.h"
#include "pages/printing/core/FontReports.h"
#include "pages/printing/fmuFont.h"
#include "pages/printing/fmuIBMPrinter.h"
#include "pages/printing/fmuPresenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QSpinBox>

using kestrel::Op;
using kestrel::emu::Control;
namespace rc = kestrel::rc;
namespace fonts = kestrel::emu::fonts;

// Each test builds a page, clicks its buttons and reads the outcome in two places: the text of
// page.Memo and the properties of Driver(), the same driver the page works with. Where a test
// needs another model or a failing operation, it sets that up through Control before the click.
class tst_fmuPeripheralPages : public PageTest
{
    Q_OBJECT

    QString fontFile(const QByteArray &data)
    {
        // One fixed name, truncated on each call, so a second call replaces the first file. An
        // empty string means that the file could not be opened.
        const QString name = m_env->path() + QStringLiteral("/font.spf");
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        f.write(data);
        return name;
    }

private Q_SLOTS:
    void fontMetrics_data()
    {
        // 576 dots divided by 12 give 48 characters. Font 6 reports a width of 0, which cannot be
        // a divisor, so its last line is left out. Font 8 lies past the 7 fonts of the register
        // and is refused; the empty list also tells fontMetrics() to expect BadParams.
        QTest::addColumn<int>("font");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("font 1") << 1
                                << QStringList{QString(), " Ширина печати в точках  : 576", " Ширина символа в точках : 12",
                                               " Высота символа в точках : 24", " Количество шрифтов      : 7",
                                               " Символов в строке       : 48"};
        QTest::newRow("no character width") << 6
                                            << QStringList{QString(), " Ширина печати в точках  : 576",
                                                           " Ширина символа в точках : 0", " Высота символа в точках : 24",
                                                           " Количество шрифтов      : 7"};
        QTest::newRow("unknown font") << 8 << QStringList();
    }

    void fontMetrics()
    {
        QFETCH(int, font);
        QFETCH(QStringList, lines);
        TfmFont page;
        // Old text must be gone in both cases: replaced by the report, or by nothing when the font
        // is refused.
        page.Memo->setPlainText(QStringLiteral("old"));
        page.seFontType->setValue(font);
        page.btnGetFontMetrics->click();
        QCOMPARE(memoLines(page.Memo), lines);
        QCOMPARE(Driver().ResultCode.value(), lines.isEmpty() ? rc::BadParams : 0);
    }

    void allFonts()
    {
        TfmFont page;
        page.btnGetAllFonts->click();
        const QStringList lines = memoLines(page.Memo);
        QCOMPARE(lines.mid(0, 2), (QStringList{QString(), QStringLiteral(" Количество шрифтов      : 7")}));
        QCOMPARE(lines.count(QStringLiteral(" ") + QString(33, QLatin1Char('-'))), 7);
        QCOMPARE(lines.count(QStringLiteral(" Символов в строке       : 48")), 1);
        QVERIFY(lines.contains(QStringLiteral(" Номер шрифта            : 7")));
        // The memo must stand at its top after being filled, and painting must be switched on
        // again.
        QCOMPARE(page.Memo->textCursor().position(), 0);
        QVERIFY(page.Memo->updatesEnabled());
    }

    // The list as the register answers: no fonts, a refusal at font k, font 1 refused.
    void allFontsLines_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("refusedFrom");
        QTest::addColumn<int>("blocks");
        // refusedFrom 99 lies beyond the counts in this table, so nothing is refused. blocks 0 is
        // a heading without fonts, whereas -1 means no lines at all, not even the heading.
        QTest::newRow("no fonts") << 0 << 99 << 0;
        QTest::newRow("all three") << 3 << 99 << 3;
        QTest::newRow("refused at font 3") << 5 << 3 << 2;
        QTest::newRow("font 1 refused") << 5 << 1 << -1;
    }

    void allFontsLines()
    {
        QFETCH(int, count);
        QFETCH(int, refusedFrom);
        QFETCH(int, blocks);
        QList<int> asked;
        // Plays the register: notes each font asked about, returns nothing from refusedFrom on,
        // and gives the font count with each answer, since the list learns its length from there.
        // Font 2 has width 0, so its block is one line shorter.
        const QStringList lines = AllFontsLines([&](int font) -> std::optional<TFontMetrics> {
            asked << font;
            if (font >= refusedFrom)
                return std::nullopt;
            return TFontMetrics{576, font == 2 ? 0 : 12, 24, count};
        });
        if (blocks < 0) {
            QVERIFY(lines.isEmpty());
            return;
        }
        QCOMPARE(lines.mid(0, 2), (QStringList{QString(), QStringLiteral(" Количество шрифтов      : %1").arg(count)}));
        QCOMPARE(lines.count(QStringLiteral(" ") + QString(33, QLatin1Char('-'))), blocks);
        // Two heading lines and six a font, one less once font 2 is included: three fonts give 2 +
        // 18 - 1 = 19, a refusal at font 3 gives 2 + 12 - 1 = 13.
        QCOMPARE(lines.size(), 2 + blocks * 6 - (blocks >= 2 ? 1 : 0)); // font 2 has no line width
        // One query finds the count, then one goes to each font up to the last or the refused one.
        // With 5 fonts and a refusal at 3 that is 1 + 3 = 4; with no fonts just 1.
        QCOMPARE(asked.size(), 1 + qMin(count, refusedFrom));
    }

    // A caption, the 16 rows with their real codes, and a feed of 15.
    void characterTablePrint()
    {
        TfmFont page;
        page.seFontType->setValue(2);
        page.btnPrintFont->click();
        QCOMPARE(Driver().ResultCode.value(), 0);
        QCOMPARE(Control::calls(Op::PrintStringWithFont).size(), 17);
        const QList<kestrel::emu::PaperLine> paper = Control::paper();
        QCOMPARE(paper.size(), 18);
        QCOMPARE(paper.first().text, QStringLiteral("Шрифт 2"));
        // Built by a loop because the row holds the raw codes 0 to 15, starting with a NUL, at
        // which a zero-terminated literal would end.
        QString row0 = QStringLiteral("0x00 ");
        for (char16_t c = 0; c < 16; ++c)
            row0 += QChar(c);
        QCOMPARE(paper.at(1).text, row0);
        QCOMPARE(paper.at(1).font, 2);
        QCOMPARE(paper.last().kind, kestrel::emu::PaperLine::Feed);
        QCOMPARE(paper.last().text, QStringLiteral("15"));

        // A refused line ends the print there.
        Control::clearPaper();
        // The very first line, the caption, is refused, so neither rows nor feed may follow. The
        // paper was cleared before, or the earlier table would still be on it.
        Control::injectResult(Op::PrintStringWithFont, rc::Busy);
        page.btnPrintFont->click();
        QCOMPARE(Driver().ResultCode.value(), rc::Busy);
        QVERIFY(Control::paper().isEmpty());
    }

    void userFont()
    {
        TfmFont page;
        page.btnReadFontHash->click();
        // The hash identifies the font now in the register. The factory value is kept to show that
        // loading changes it and that a reset brings it back.
        const QString factory = page.Memo->toPlainText();
        QCOMPARE(factory.size(), 64);

        // Starting from the factory font keeps the remaining fields as they are. The glyph data
        // has to match the new 8 by 16 cell, hence count times glyphBytes() bytes.
        fonts::FontFile f = fonts::factoryUserFont();
        f.width = 8;
        f.height = 16;
        f.glyphs = QByteArray(f.count * fonts::glyphBytes(8, 16), '\x18');
        const QString name = fontFile(fonts::writeFontFile(f));
        // The dialog is a replaceable function, so no window opens. The lambda refers to name,
        // which has to outlive the click.
        page.OpenDialog = [&](QWidget *) { return name; };
        page.btnLoadFont->click();
        QCOMPARE(page.Memo->toPlainText(), QStringLiteral("Шрифт загружен"));
        QCOMPARE(Driver().FileName.value(), name);
        page.btnReadFontHash->click();
        const QString loaded = page.Memo->toPlainText();
        QVERIFY(loaded != factory && loaded.size() == 64);

        // Cancel leaves the memo as it is.
        page.OpenDialog = [](QWidget *) { return QString(); };
        page.btnLoadFont->click();
        QCOMPARE(page.Memo->toPlainText(), loaded);

        // A file of another kind: the error text, the register's code, the font kept.
        const QString bad = fontFile("plain text");
        // This is the same path as before, now overwritten with other content. The unchanged hash
        // below shows that the register keeps its own font whatever happens to the file.
        page.OpenDialog = [&](QWidget *) { return bad; };
        page.btnLoadFont->click();
        QCOMPARE(page.Memo->toPlainText(), QStringLiteral("Ошибка загрузки шрифта"));
        QCOMPARE(Driver().ResultCode.value(), rc::BadData);
        page.btnReadFontHash->click();
        QCOMPARE(page.Memo->toPlainText(), loaded);

        page.btnResetFont->click();
        QCOMPARE(Driver().ResultCode.value(), 0);
        page.btnReadFontHash->click();
        QCOMPARE(page.Memo->toPlainText(), factory);
    }

    // A build folder keeps the font beside the program, an install under share/tarvik.
    void smallFontFolders_data()
    {
        QTest::addColumn<QString>("present");
        QTest::addColumn<QString>("found");
        QTest::newRow("build") << "bin/Fonts/font_9.spf" << "bin/Fonts/font_9.spf";
        QTest::newRow("installed") << "share/tarvik/Fonts/font_9.spf" << "share/tarvik/Fonts/font_9.spf";
        QTest::newRow("both") << "both" << "bin/Fonts/font_9.spf";
        // With no file in either place the path beside the program is still returned, so a load
        // that fails does so on a definite name.
        QTest::newRow("neither") << "" << "bin/Fonts/font_9.spf";
        QTest::newRow("old place only") << "Fonts/font_9.spf" << "bin/Fonts/font_9.spf";
    }

    void smallFontFolders()
    {
        QFETCH(QString, present);
        QFETCH(QString, found);
        QTemporaryDir root;
        const QStringList files = present == QLatin1String("both")
            ? QStringList{QStringLiteral("bin/Fonts/font_9.spf"), QStringLiteral("share/tarvik/Fonts/font_9.spf")}
            : present.isEmpty() ? QStringList{} : QStringList{present};
        for (const QString &file : files) {
            QVERIFY(QDir(root.path()).mkpath(QFileInfo(file).path()));
            QFile out(root.filePath(file));
            QVERIFY(out.open(QIODevice::WriteOnly));
        }
        // The argument is the program's folder; share is looked for beside it, one level up. In
        // the installed row bin itself does not exist.
        QCOMPARE(SmallFontFile(root.filePath(QStringLiteral("bin"))), root.filePath(found));
    }

    void smallFontPath()
    {
        QCOMPARE(TfmFont::GetSmallFontFileName(), SmallFontFile(QCoreApplication::applicationDirPath()));
        QVERIFY(!TfmFont::GetSmallFontFileName().contains(QLatin1Char('\\')));
        TfmFont page;
        page.btnLoadSmallFont->click();
        QCOMPARE(Driver().FileName.value(), TfmFont::GetSmallFontFileName());
        // Whether the font lies beside the test program depends on the build, so the expected text
        // follows the file; FileName is set in both cases.
        const bool present = QFile::exists(TfmFont::GetSmallFontFileName());
        QCOMPARE(page.Memo->toPlainText(), present ? QStringLiteral("Шрифт загружен") : QStringLiteral("Ошибка загрузки шрифта"));
    }

    void presenter()
    {
        TfmPresenter page;
        // Asks for a fresh status each time, because the memo shows the sensors as they were at
        // the last request.
        const auto status = [&page] {
            page.btnGetStatus->click();
            return memoLines(page.Memo);
        };
        const auto lines = [](const char *in, const char *out) {
            return QStringList{QStringLiteral("Бумага на входе в накопитель ") + QString::fromUtf8(in),
                               QStringLiteral("Бумага на выходе из накопителя ") + QString::fromUtf8(out)};
        };
        // A model without a presenter refuses.
        page.btnOutputReceipt0->click();
        QCOMPARE(Driver().ResultCode.value(), rc::Unsupported);

        Control::setProfile(QStringLiteral("presenter"));
        QCOMPARE(status(), lines("[нет]", "[нет]"));
        // The cut is what puts a receipt at the entrance. From there output type 2 moves it to the
        // exit, type 1 takes it back to the entrance, and type 0 leaves both sensors free; each
        // step needs the state left by the one before.
        QCOMPARE(Driver().CutCheck(), 0);
        QCOMPARE(status(), lines("[да]", "[нет]"));
        page.btnOutputReceipt2->click();
        QCOMPARE(Driver().ResultCode.value(), 0);
        QCOMPARE(status(), lines("[нет]", "[да]"));
        page.btnOutputReceipt1->click();
        QCOMPARE(status(), lines("[да]", "[нет]"));
        page.btnCloseScreen->click();
        page.btnOutputReceipt0->click();
        QCOMPARE(Driver().ResultCode.value(), rc::Unsupported);
        page.btnOpenScreen->click();
        page.btnOutputReceipt0->click();
        QCOMPARE(Driver().ResultCode.value(), 0);
        QCOMPARE(Driver().ReceiptOutputType.value(), 0);
        QCOMPARE(status(), lines("[нет]", "[нет]"));
        // A failed status request leaves the memo empty.
        Control::injectResult(Op::GetECRStatus, rc::Busy);
        QVERIFY(status().isEmpty());
    }

    void ibmShortReport()
    {
        TfmIBMPrinter page;
        page.btnShortStatus->click();
        QCOMPARE(Driver().ResultCode.value(), rc::Unsupported);
        QVERIFY(page.Memo->toPlainText().isEmpty());

        Control::setProfile(QStringLiteral("ibm"));
        // 129 is 128 + 1, so bits 7 and 0 are set, reported as 1.7 and 1.0. Byte 2 is left at 72,
        // that is 64 + 8, whose bit 6 is 2.6.
        kestrel::emu::ibm::setStatusByte(1, 129);
        page.btnShortStatus->click();
        const QStringList lines = memoLines(page.Memo);
        QCOMPARE(lines.first(), QStringLiteral("Номер оператора: %1").arg(int(Driver().OperatorNumber)));
        QVERIFY(lines.contains(QStringLiteral("Байт состояния 1: 129 = 0x81h")));
        QVERIFY(lines.contains(QStringLiteral("Байт состояния 2: 72 = 0x48h")));
        QVERIFY(lines.contains(QStringLiteral("1.0 [x] Command complete")));
        QVERIFY(lines.contains(QStringLiteral("1.7 [x] Command reject")));
        QVERIFY(lines.contains(QStringLiteral("2.6 [x] Buffer empty")));
        QVERIFY(lines.contains(QStringLiteral("[x] Буфер печати пуст")));

        page.btnClear->click();
        QVERIFY(page.Memo->toPlainText().isEmpty());
    }

    // The long report follows the register: the shift-open flag and the low byte of its year.
    void ibmLongReport()
    {
        Control::setProfile(QStringLiteral("ibm"));
        TfmIBMPrinter page;
        page.btnLongStatus->click();
        // Before a shift is open the flag is clear and the date is zeros; the same lines are
        // compared again after OpenSession().
        QVERIFY(memoLines(page.Memo).contains(QStringLiteral("[ ] Смена открыта")));
        QVERIFY(memoLines(page.Memo).contains(QStringLiteral("00.00.00   Дата начала открытой смены")));

        QCOMPARE(registerFn(Driver()), 0);
        // The register's clock runs on from the offset: a second may pass before the shift opens.
        const QDateTime at(QDate(2024, 3, 5), QTime(7, 8, 9));
        Control::setClockOffset(QDateTime::currentDateTime().secsTo(at));
        QCOMPARE(Driver().OpenSession(), 0);
        page.btnLongStatus->click();
        const QStringList lines = memoLines(page.Memo);
        QVERIFY(lines.contains(QStringLiteral("[x] Смена открыта")));
        // The year is one byte: 2024 - 7 * 256 = 232. Values are padded to 11 characters before
        // their caption, so this date of 9 characters gets two spaces and 00.00.00 gets three.
        QVERIFY(lines.contains(QStringLiteral("05.03.232  Дата начала открытой смены")));
        QVERIFY2(lines.contains(QStringLiteral("07:08:09   Время начала открытой смены"))
                     || lines.contains(QStringLiteral("07:08:10   Время начала открытой смены")),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY(lines.contains(QStringLiteral("0          Последняя закрытая смена")));
        QVERIFY(page.Memo->updatesEnabled());
    }
};

QTEST_MAIN(tst_fmuPeripheralPages)
#include "tst_fmuPeripheralPages.moc"

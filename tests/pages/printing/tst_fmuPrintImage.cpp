// The graphics pages against the emulated register: opening a picture, the four loads with
// their block sizes and their answers to a failed call, the conversions, the driver's own
// image loading, and the raster and black lines.

#include "support/PageFixture.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuGraphics.h"
#include "pages/printing/fmuPrintImage.h"
#include "pages/printing/fmuPrintImage2.h"
#include "pages/printing/fmuPrintLine.h"
#include "shell/forms/untRequest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
namespace rc = kestrel::rc;
namespace graphics = kestrel::emu::graphics;

namespace {

// Row y has its one black dot at x = y % width.
QImage diagonal(int width, int height)
{
    // RGB32 without an alpha part keeps the pixels plain black and white. In diagonal(8, 13) row 9
    // has its dot at x = 1, so a row that lands on the wrong line shows up as a dot in the wrong
    // place.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(0xFFFFFFFF);
    for (int y = 0; y < height; ++y)
        image.setPixel(y % width, y, 0xFF000000);
    return image;
}

// Raster rows of the receipt station, each cut to its first width dots, '#' a dot.
QStringList rasterRows(int width)
{
    // The rows come in paper order. left() does not pad, so a raster line shorter than width stays
    // short, and rasterLine() uses that to measure the length of a printed line.
    QStringList rows;
    for (const kestrel::emu::PaperLine &line : Control::paper())
        if (line.kind == kestrel::emu::PaperLine::Raster)
            rows << line.text.left(width).replace(graphics::DotChar, QLatin1Char('#'));
    return rows;
}

// The expected counterpart of a row from rasterRows(): blanks with one '#'. x must lie in
// 0..width-1, which the callers get by taking the row number modulo the width.
QString dotAt(int x, int width)
{
    QString row(width, QLatin1Char(' '));
    row[x] = QLatin1Char('#');
    return row;
}

// The details of the log's calls of op, in order.
QStringList details(Op op)
{
    // Refused attempts are in the log too. A call that met an injected result has the detail
    // "injected" in place of its line and byte numbers, so the size of this list counts attempts
    // and not loaded rows.
    QStringList r;
    for (const kestrel::emu::CallRecord &c : Control::calls(op))
        r << c.detail;
    return r;
}

} // namespace

// The tests share a pattern: make a page, open a generated picture, press a button, then compare
// the register's call log and the paper with numbers worked out from the picture's size. Failures
// are injected and box answers set before the click, because the click returns after the whole
// load has run.
class tst_fmuPrintImage : public PageTest
{
    Q_OBJECT

    QString savePicture(const QImage &image, const QString &name = QStringLiteral("picture.bmp"))
    {
        // The file goes into the test environment's directory. A picture that cannot be saved ends
        // the run through qFatal, since the checks after it would have nothing to work on.
        const QString path = m_env->path() + QLatin1Char('/') + name;
        if (!image.save(path, "BMP"))
            qFatal("cannot save %s", qPrintable(path));
        return path;
    }

    // Opening a picture itself reads a model parameter, so the log is cleared afterwards and a
    // test sees just the calls of the button it presses. A result meant for a load has to be
    // injected after this call, or the opening may use it up.
    void open(TfmPrintImage &page, const QImage &image)
    {
        const QString path = savePicture(image);
        RunRequest(&page, [&] { page.OpenPicture(path); });
        Control::clearCalls();
    }

    // Draws straight through the driver and not through the page, so a test can print a range that
    // differs from the page's edits. The result is the driver's code, 0 for success.
    int draw(int first, int last)
    {
        TDriver &drv = Driver();
        drv.FirstLineNumber = first;
        drv.LastLineNumber = last;
        return drv.Draw();
    }

private Q_SLOTS:
    // Parameter 27 gives the first graphics line. With 5 and a picture of 12 rows the last line is
    // 5 + 12 - 1 = 16.
    void openingSetsSizeAndLines()
    {
        TfmPrintImage page;
        QCOMPARE(page.cbGraphBufferType->currentIndex(), 0);
        QCOMPARE(page.seFirstLineNumber->value(), 1);
        QCOMPARE(page.seLastLineNumber->value(), 200);
        QVERIFY(page.Flags.chbUseSlipDocument->isChecked() && !page.Flags.chbDelayedPrint->isChecked());
        QVERIFY(page.ProgressBar->isHidden());
        Control::setModelParam(27, 5);
        open(page, diagonal(30, 12));
        QCOMPARE(page.lblImageSize->text(), QStringLiteral("30x12"));
        QCOMPARE(page.seFirstLineNumber->value(), 5);
        QCOMPARE(page.seLastLineNumber->value(), 16);

        // The first graphics line unreadable: the handler ends after showing the size.
        page.seFirstLineNumber->setValue(1);
        // The opening's own read uses up this result. The size label still changes to the new
        // picture, while the first line edit keeps the 1 set just above and no box appears.
        Control::injectResult(Op::ReadModelParamValue, rc::BadParams);
        open(page, diagonal(8, 3));
        QCOMPARE(page.lblImageSize->text(), QStringLiteral("8x3"));
        QCOMPARE(page.seFirstLineNumber->value(), 1);
        QVERIFY(m_env->boxes->shown.isEmpty());

        const QString text = m_env->path() + QStringLiteral("/text.bmp");
        // A file with the right extension but no picture in it. It gives one box, and the label
        // keeps the size of the picture opened before.
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("text");
        f.close();
        RunRequest(&page, [&] { page.OpenPicture(text); });
        QCOMPARE(m_env->boxes->shown.size(), 1);
        QCOMPARE(page.lblImageSize->text(), QStringLiteral("8x3"));
    }

    void buttonsThatNeedAPictureDoNothingWithout()
    {
        TfmPrintImage page;
        // The buttons are pressed by object name, so renaming a button on the page means changing
        // this list as well.
        for (const char *name : {"btnMonochrome", "btnMonochrome2", "btnLoadImage", "btnLoadImageEx", "btnWideLoad",
                                 "btnLoadGraphics512"})
            clickButton(page, name);
        QVERIFY(Control::calls().isEmpty());
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    // The first 200 rows only, and on the paper as the rows they were made of.
    void lineLoadAndPrint()
    {
        TfmPrintImage page;
        open(page, diagonal(16, 250));
        page.btnLoadImage->click();
        QCOMPARE(Control::calls(Op::LoadLineData).size(), 200);
        QCOMPARE(details(Op::LoadLineData).last(), QStringLiteral("Line=200"));
        QVERIFY(page.ProgressBar->isHidden());
        // Opening sets these edits from the picture's height of 250. The range is put back to the
        // loaded lines before drawing, so that exactly 200 rows come out.
        page.seFirstLineNumber->setValue(1);
        page.seLastLineNumber->setValue(200);
        page.btnDraw->click();
        const QStringList rows = rasterRows(16);
        QCOMPARE(rows.size(), 200);
        for (int y = 0; y < 200; ++y)
            QCOMPARE(rows[y], dotAt(y % 16, 16));
    }

    void lineLoadAfterAFailure_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("calls");
        // Three rows and one failure: Yes makes 1 + 3 = 4 attempts, No leaves the single refused
        // one.
        QTest::newRow("Yes sends the row again") << int(QMessageBox::Yes) << 4;
        QTest::newRow("No stops") << int(QMessageBox::No) << 1;
    }
    void lineLoadAfterAFailure()
    {
        QFETCH(int, answer);
        QFETCH(int, calls);
        SetApplicationTitle(QStringLiteral("Тест драйвера"));
        TfmPrintImage page;
        open(page, diagonal(8, 3));
        // One failure, placed after the opening, so it meets the first row and the repeated
        // attempt succeeds.
        Control::injectResult(Op::LoadLineData, rc::Busy);
        m_env->boxes->answer(QMessageBox::StandardButton(answer));
        page.btnLoadImage->click();
        QCOMPARE(details(Op::LoadLineData).size(), calls);
        QCOMPARE(m_env->boxes->shown.size(), 1);
        const MessageRequest &box = m_env->boxes->shown.first();
        // The caption comes from the application title set at the start of the test. The box has
        // no icon, and its text breaks the line with \n\r, in that order.
        QCOMPARE(box.caption, QStringLiteral("Тест драйвера"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.text, QStringLiteral("Error 80: %1\n\rContinue?").arg(rc::text(rc::Busy)));
        if (calls == 4)
            QCOMPARE(details(Op::LoadLineData).at(1), QStringLiteral("Line=1"));
    }

    // Six rows of 40 bytes a block at a command length of 250, the first graphics line read
    // before each block; Yes after a failure goes on with the next block.
    void blockLoad_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("blocks");
        // Zero-based picture row from which the paper shows the picture; rows before it stay
        // blank. -1 means that no row was loaded.
        QTest::addColumn<int>("firstLoadedRow");
        QTest::addColumn<QStringList>("loads");
        QTest::newRow("all loaded") << 0 << 0 << 3 << 0
                                    << QStringList{"Line=1 Bytes=240", "Line=7 Bytes=240", "Line=13 Bytes=40"};
        QTest::newRow("Yes: next block") << 1 << int(QMessageBox::Yes) << 3 << 6
                                         << QStringList{"injected", "Line=7 Bytes=240", "Line=13 Bytes=40"};
        QTest::newRow("No: stop") << 1 << int(QMessageBox::No) << 1 << -1 << QStringList{"injected"};
    }
    void blockLoad()
    {
        QFETCH(int, failures);
        QFETCH(int, answer);
        QFETCH(int, blocks);
        QFETCH(int, firstLoadedRow);
        QFETCH(QStringList, loads);
        TfmPrintImage page;
        open(page, diagonal(8, 13));
        if (failures) {
            Control::injectResult(Op::LoadLineDataEx, rc::Busy, failures);
            m_env->boxes->answer(QMessageBox::StandardButton(answer));
        }
        page.btnLoadImageEx->click();
        QStringList order;
        // Other parameters read along the way are left out, so the list shows just how the reads
        // of parameter 27 and the loads alternate.
        for (const kestrel::emu::CallRecord &c : Control::calls())
            if (c.op == QLatin1String("LoadLineDataEx") || c.detail == QLatin1String("Param=27"))
                order << c.op;
        QStringList expected;
        // A refused block counts as well: with No the list is one read and one load.
        for (int i = 0; i < blocks; ++i)
            expected << QStringLiteral("ReadModelParamValue") << QStringLiteral("LoadLineDataEx");
        QCOMPARE(order, expected);
        QCOMPARE(details(Op::LoadLineDataEx), loads);
        // All 13 lines are drawn even after a stopped load, so the paper shows which rows reached
        // the register's memory and which stayed blank.
        QCOMPARE(draw(1, 13), 0);
        const QStringList rows = rasterRows(8);
        for (int y = 0; y < 13; ++y)
            QCOMPARE(rows[y], firstLoadedRow >= 0 && y >= firstLoadedRow ? dotAt(y % 8, 8) : QString(8, QLatin1Char(' ')));
    }

    void blockLoadNeedsOneRowACommand()
    {
        TfmPrintImage page;
        open(page, diagonal(8, 3));
        // 49 is more than the 40 bytes of one row, yet the load is refused: the other bytes of the
        // command count against the length too.
        Control::setModelParam(53, 49);
        page.btnLoadImageEx->click();
        QVERIFY(Control::calls(Op::LoadLineDataEx).isEmpty());
        QCOMPARE(m_env->boxes->shown.size(), 1);
        // Giving up before the first command must leave the page as a finished load does, with the
        // button usable and the progress bar hidden.
        QVERIFY(page.btnLoadImageEx->isEnabled());
        QVERIFY(page.ProgressBar->isHidden());
    }

    // A model without block loading: a command a row, from the first line edit.
    void extendedLineLoad()
    {
        // The profile is chosen before the page is made and the picture opened, so both work
        // against the model without block loading.
        Control::setProfile(QStringLiteral("graphics-basic"));
        TfmPrintImage page;
        open(page, diagonal(8, 5));
        // Set after opening, because opening may move this edit.
        page.seFirstLineNumber->setValue(20);
        Control::injectResult(Op::LoadLineDataEx, rc::Busy);
        m_env->boxes->answer(QMessageBox::Yes);
        page.btnLoadImageEx->click();
        const QStringList loads = details(Op::LoadLineDataEx);
        QCOMPARE(loads.size(), 6);
        QCOMPARE(loads[1], QStringLiteral("Line=20 Bytes=40"));
        QCOMPARE(loads[5], QStringLiteral("Line=24 Bytes=40"));
    }

    void wideLoad()
    {
        TfmPrintImage page;
        open(page, diagonal(8, 30));
        page.seFirstLineNumber->setValue(3);
        page.btnWideLoad->click();
        // All 30 rows travel in one command, 30 * 40 = 1200 bytes, with no splitting by the
        // command length that limits the block load.
        QCOMPARE(details(Op::WideLoadLineData), QStringList{QStringLiteral("Line=3 Bytes=1200")});
        QCOMPARE(draw(3, 32), 0);
        QCOMPARE(rasterRows(8).at(29), dotAt(29 % 8, 8));
    }

    // 64-byte rows: three a block at 250; a height of twice that ends with a full block.
    void graphics512Load_data()
    {
        QTest::addColumn<int>("firstLine");
        QTest::addColumn<int>("inject");
        QTest::addColumn<QStringList>("loads");
        QTest::addColumn<int>("asked");
        QTest::newRow("two full blocks") << 1 << 0 << QStringList{"First=1 Count=3 Length=64", "First=4 Count=3 Length=64"}
                                         << 0;
        QTest::newRow("Yes sends a failed block again")
            << 1 << 1 << QStringList{"injected", "First=1 Count=3 Length=64", "First=4 Count=3 Length=64"} << 1;
        // Lines 513-515 do not exist: the last block fails, and Yes does not send it again.
        QTest::newRow("not after the last block")
            << 510 << 0 << QStringList{"First=510 Count=3 Length=64", "First=513 Count=3 Length=64"} << 1;
    }
    void graphics512Load()
    {
        QFETCH(int, firstLine);
        QFETCH(int, inject);
        QFETCH(QStringList, loads);
        QFETCH(int, asked);
        TfmPrintImage page;
        open(page, diagonal(512, 6));
        // Index 1 goes with the full rows of 512 dots, 512 / 8 = 64 bytes; graphics512Sizes()
        // covers the default index 0.
        page.cbGraphBufferType->setCurrentIndex(1);
        page.seFirstLineNumber->setValue(firstLine);
        if (inject)
            Control::injectResult(Op::LoadGraphics512, rc::Busy, inject);
        // The answer is prepared for each data row, also where no box is expected. The number of
        // boxes shown then tells whether the page asked.
        m_env->boxes->answer(QMessageBox::Yes);
        page.btnLoadGraphics512->click();
        QCOMPARE(details(Op::LoadGraphics512), loads);
        QCOMPARE(m_env->boxes->shown.size(), asked);
        if (firstLine != 1)
            return;
        TDriver &drv = Driver();
        drv.FirstLineNumber = 1;
        drv.LastLineNumber = 6;
        // With both scales at 1 a graphics line gives one raster row of unchanged width, so the
        // six rows can be compared dot by dot.
        drv.VertScale = 1;
        drv.HorizScale = 1;
        QCOMPARE(drv.PrintGraphics512(), 0);
        const QStringList rows = rasterRows(512);
        QCOMPARE(rows.size(), 6);
        // The last row came with the second block, so this also proves that the block was stored
        // at the right line.
        QCOMPARE(rows[5], dotAt(5, 512));
    }

    void graphics512Sizes()
    {
        TfmPrintImage page;
        open(page, diagonal(100, 7));
        // The extended buffer's width: 13 bytes of 100 dots, (250 - 12) div 13 = 18 rows a block.
        page.btnLoadGraphics512->click();
        // 100 dots need 13 bytes, the last one partly used. All 7 rows fit into one block of up to
        // 18.
        QCOMPARE(details(Op::LoadGraphics512), QStringList{QStringLiteral("First=1 Count=7 Length=13")});
        // Not even one row a command: said, nothing sent.
        Control::clearCalls();
        // 24 - 12 = 12 bytes remain for data, one less than the 13 of a single row.
        Control::setModelParam(53, 24);
        page.btnLoadGraphics512->click();
        QVERIFY(Control::calls(Op::LoadGraphics512).isEmpty());
        QCOMPARE(m_env->boxes->shown.size(), 1);
    }

    void conversions()
    {
        TfmPrintImage page;
        // Neither grey is pure black or white, so the result depends on the conversion's decision
        // and not on copied colours.
        QImage grey(8, 4, QImage::Format_RGB32);
        grey.fill(qRgb(240, 240, 240));
        grey.setPixel(2, 1, qRgb(30, 30, 30));
        open(page, grey);
        page.btnMonochrome->click();
        QCOMPARE(page.Picture().format(), QImage::Format_Mono);
        // The mask drops the alpha byte, which pixel() returns along with the colour.
        QCOMPARE(page.Picture().pixel(2, 1) & 0xFFFFFF, 0u);
        QCOMPARE(page.Picture().pixel(3, 1) & 0xFFFFFF, 0xFFFFFFu);
        QVERIFY(page.ProgressBar->isHidden());
        // The second conversion is pressed without opening the picture again, so it has to work on
        // a page that has already been through the first.
        page.btnMonochrome2->click();
        QCOMPARE(page.Picture().pixel(2, 1) & 0xFFFFFF, 0u); // darker than its neighbours
        QCOMPARE(page.Picture().pixel(7, 1) & 0xFFFFFF, 0xFFFFFFu);
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    void printButtonsSendTheirProperties()
    {
        TfmPrintImage page;
        page.Flags.chbUseJournalRibbon->setChecked(false);
        page.Flags.chbUseSlipDocument->setChecked(false);
        page.seFirstLineNumber->setValue(1);
        page.seLastLineNumber->setValue(2);
        // Two lines at a vertical scale of 3 give 2 * 3 = 6 raster rows. No picture is loaded,
        // since the number of rows does not depend on what the memory holds.
        page.edtVertScale->setText(QStringLiteral("3"));
        page.btnDrawScale->click();
        QCOMPARE(Driver().ResultCode.value(), 0);
        QCOMPARE(rasterRows(8).size(), 6);
        QCOMPARE(details(Op::DrawScale), QStringList{QStringLiteral("First=1 Last=2")});
        page.btnDrawEx->click();
        // The paper was not cleared, so the extended drawing added 8 - 6 = 2 rows, one for each
        // line.
        QCOMPARE(rasterRows(8).size(), 8);
    }

    void driverLoadsTheFile()
    {
        TfmPrintImage2 page;
        QCOMPARE(page.seFirstLineNumber->value(), 1);
        QCOMPARE(page.seLastLineNumber->value(), 200);
        QVERIFY(page.chbCenterImage->isChecked() && !page.chbShowProgress->isChecked());
        QCOMPARE(page.edtFileName->maxLength(), 4096);
        const QString path = savePicture(diagonal(8, 9), QStringLiteral("logo.bmp"));
        // Opening fills in the name and shows the preview. Loading into the register is a separate
        // step, done by the driver when btnLoadFromFile is pressed.
        RunHandler(&page, [&] { page.OpenPicture(path); });
        QCOMPARE(page.edtFileName->text(), path);
        QVERIFY(!page.Image->pixmap().isNull());
        // dotAt() counts from the left edge, so the picture must not be centred.
        page.chbCenterImage->setChecked(false);
        page.btnLoadFromFile->click();
        QCOMPARE(page.seFirstLineNumber->value(), 1);
        QCOMPARE(page.seLastLineNumber->value(), 9);
        page.btnDraw->click();
        const QStringList rows = rasterRows(8);
        QCOMPARE(rows.size(), 9);
        // Row 8 is the ninth row, where the diagonal wraps round: 8 % 8 = 0.
        QCOMPARE(rows[8], dotAt(0, 8));

        // A failed load still shows the driver's numbers as they stand.
        Driver().FirstLineNumber = 7;
        Driver().LastLineNumber = 9;
        const QString missing = m_env->path() + QStringLiteral("/missing.bmp");
        page.edtFileName->setText(missing);
        page.btnLoadFromFile->click();
        QCOMPARE(Driver().ResultCode.value(), rc::FileError);
        QCOMPARE(Driver().ResultCodeDescription.value(),
                 QStringLiteral("Ошибка чтения или записи файла: Файл \"%1\" не найден").arg(missing));
        // This edit held 1 after the good load, so the 7 proves that it was filled again from the
        // driver. The 9 below equals the earlier value and proves less.
        QCOMPARE(page.seFirstLineNumber->value(), 7);
        QCOMPARE(page.seLastLineNumber->value(), 9);
    }

    void rasterLine()
    {
        TfmPrintLine page;
        QCOMPARE(page.seLineNumber->value(), 10);
        QCOMPARE(page.seLineNumber->minimum(), 1);
        QCOMPARE(page.seLineCount->value(), 20);
        QCOMPARE(page.seByteCount->value(), 0);
        page.Flags.chbUseJournalRibbon->setChecked(false);
        page.Flags.chbUseSlipDocument->setChecked(false);
        page.btnPrintLine->click();
        QStringList rows = rasterRows(100);
        // The line number edit acts here as the number of repeats: its default of 10 gives ten
        // rows, and the 1 set further down gives one.
        QCOMPARE(rows.size(), 10);
        // rasterRows() was asked for 100 dots, so a length of 96 is the line's own: 12 * 8 dots,
        // all black.
        QCOMPARE(rows[0], QString(96, QLatin1Char('#'))); // twelve bytes
        Control::clearPaper();
        page.edtLineData->setText(QStringLiteral("01"));
        page.chbLineSwapBytes->setChecked(true);
        page.seLineNumber->setValue(1);
        page.btnPrintLine->click();
        // With the swap on, the byte 01 puts its one dot at the end of the eight, x = 7.
        QCOMPARE(rasterRows(8), QStringList{dotAt(7, 8)});
    }

    void blackLine_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("printed");
        // Both profiles share the limit of 72 bytes, or 72 * 8 = 576 dots, but find it in
        // different ways. The pairs 72 and 73 test both sides of it.
        QTest::newRow("at parameter 55") << "standard" << 72 << true;
        QTest::newRow("over parameter 55") << "standard" << 73 << false;
        QTest::newRow("no parameter 55: the print width") << "graphics-basic" << 72 << true;
        QTest::newRow("over the print width") << "graphics-basic" << 73 << false;
    }
    void blackLine()
    {
        QFETCH(QString, profile);
        QFETCH(int, bytes);
        QFETCH(bool, printed);
        Control::setProfile(profile);
        TfmPrintLine page;
        page.seByteCount->setValue(bytes);
        page.btnPrintBlackLine->click();
        // The font metrics are asked for once where parameter 55 is missing, also when the line is
        // then refused, because the width must be known before the length can be judged.
        QCOMPARE(Control::calls(Op::GetFontMetrics).size(), profile == QLatin1String("standard") ? 0 : 1);
        QCOMPARE(Control::calls(Op::PrintLine).size(), printed ? 1 : 0);
        // 20 is the default of seLineCount, which this test leaves alone.
        QCOMPARE(rasterRows(1).size(), printed ? 20 : 0);
        QCOMPARE(m_env->boxes->shown.size(), printed ? 0 : 1);
        if (!printed)
            QCOMPARE(m_env->boxes->shown.first().text, QStringLiteral("Неверная длина линии"));
        else
            QCOMPARE(Driver().FontType.value(), 1);
    }
};

// The test class with Q_OBJECT is defined in this source file, so the moc output is included at
// its end, where the class is complete.
QTEST_MAIN(tst_fmuPrintImage)
#include "tst_fmuPrintImage.moc"

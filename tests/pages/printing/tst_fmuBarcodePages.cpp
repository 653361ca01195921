// The barcode pages against the emulated register: the block upload of a data file, the file
// size cap, the print-all run of the printer's generator, the finishing steps per button and
// check box, and the 2D and PDF417 parameter mapping.

#include "support/PageFixture.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"
#include "pages/printing/BarcodeFinish.h"
#include "pages/printing/fmu2DBarcode.h"
#include "pages/printing/fmuPDF417.h"
#include "pages/printing/fmuPrintBarcode.h"
#include "pages/printing/fmuPrintBarcodePrinter.h"
#include "shell/core/LangUtils.h"
#include "shell/forms/untRequest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
using kestrel::emu::PaperLine;
namespace rc = kestrel::rc;

namespace {

// Tests compare this with a complete list, so an extra, missing or reordered call fails just as a
// wrong argument does.
QStringList details(Op op)
{
    QStringList r;
    for (const kestrel::emu::CallRecord &c : Control::calls(op))
        r << c.detail;
    return r;
}

// Names of the operations that reached the register, in order.
QStringList opNames()
{
    QStringList r;
    for (const kestrel::emu::CallRecord &c : Control::calls())
        r << c.op;
    return r;
}

QStringList repeat(const QString &op, int n) { return QStringList(n, op); }

// Text and barcode lines of the paper; a barcode line starts with "#".
QStringList paperTextAndSymbols()
{
    // Feed, cut and raster entries are passed over, so positions in the result depend on text and
    // symbols alone; printAllSamples() relies on that.
    QStringList r;
    for (const PaperLine &l : Control::paper())
        if (l.kind == PaperLine::Text)
            r << l.text;
        else if (l.kind == PaperLine::Barcode)
            r << QStringLiteral("#") + l.text;
    return r;
}

int count(PaperLine::Kind kind)
{
    int n = 0;
    for (const PaperLine &l : Control::paper())
        n += l.kind == kind;
    return n;
}

} // namespace

// Clicks the buttons of real page widgets, then reads what the emulated register recorded:
// Control::calls() for the operations, Control::paper() for the output, Driver() for the
// properties the page left behind. Calls and paper add up within a test, so a test of several
// steps clears the calls in between or looks at the last entry.
class tst_fmuBarcodePages : public PageTest
{
    Q_OBJECT

    QList<int> m_pauses;

    void started() override
    {
        m_pauses.clear();
        // The pause function is replaced by one that notes the milliseconds and returns at once,
        // so finishSteps() can check the number and length of the pauses without spending the
        // time.
        SetFinishPause([this](int ms) { m_pauses << ms; });
    }
    // The recorder captured this; an empty function takes it out, so the hook keeps no pointer to
    // the test object.
    void finishing() override { SetFinishPause({}); }

    // The same name overwrites the earlier file. The QFile goes out of scope on return, which
    // flushes and closes it, so the page that opens the path next reads the complete content.
    QString writeFile(const QByteArray &data, const QString &name = QStringLiteral("data.bin"))
    {
        const QString path = m_env->path() + QLatin1Char('/') + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Shared body for both pages; a Page needs OpenFile(), Data() and edtStatus. The steps build
    // on one another: refusal on a fresh page, a good file, refusal one byte over the cap, a file
    // exactly at the cap.
    template <class Page>
    void refusesLargeFile()
    {
        Page page;
        RunHandler(&page, [&] { page.OpenFile(writeFile(QByteArray(70000, 'x'), QStringLiteral("huge.bin"))); });
        QCOMPARE(m_env->boxes->shown.size(), 1);
        QVERIFY(m_env->boxes->shown.first().text.contains(QStringLiteral("70000")));
        QVERIFY(page.Data().isEmpty());
        QCOMPARE(page.edtStatus->text(), QStringLiteral("Файл не открыт"));

        const QByteArray data(130, 'a');
        RunHandler(&page, [&] { page.OpenFile(writeFile(data)); });
        QCOMPARE(page.edtStatus->text(), QStringLiteral("Файл открыт, длина 130 байт"));
        // One byte over the cap.
        RunHandler(&page, [&] { page.OpenFile(writeFile(QByteArray(65536, 'x'), QStringLiteral("big.bin"))); });
        // The list of messages is not cleared in between: 2 means one for each refused file and
        // none for the 130-byte one. The same 2 at the end shows that 65535 bytes were accepted
        // silently.
        QCOMPARE(m_env->boxes->shown.size(), 2);
        QVERIFY(m_env->boxes->shown.last().text.contains(QStringLiteral("65536")));
        QCOMPARE(page.Data(), data);
        QCOMPARE(page.edtStatus->text(), QStringLiteral("Файл открыт, длина 130 байт"));
        // 65535 bytes is the most the length field holds.
        RunHandler(&page, [&] { page.OpenFile(writeFile(QByteArray(65535, 'x'), QStringLiteral("max.bin"))); });
        QCOMPARE(page.Data().size(), 65535);
        QCOMPARE(page.edtStatus->text(), QStringLiteral("Файл открыт, длина 65535 байт"));
        QCOMPARE(m_env->boxes->shown.size(), 2);
    }

private Q_SLOTS:
    // An upload cuts the file into blocks of 64 bytes numbered from 0: 130 bytes give 64, 64 and a
    // remainder of 2. Printing is a separate step that names a start block and a length, so
    // btnLoadData has to come before btnPrintFile.
    void blockUpload()
    {
        Tfm2DBarcode page;
        QCOMPARE(page.edtStatus->text(), QStringLiteral("Файл не открыт"));
        // No file: nothing goes up and the length becomes 0.
        page.seBarcodeDataLength->setValue(5);
        // Both boxes get a nonzero value first; otherwise the zeros checked below would prove
        // nothing.
        page.seStartBlockNumber->setValue(3);
        page.btnLoadData->click();
        QVERIFY(Control::calls(Op::LoadBlockData).isEmpty());
        QCOMPARE(page.seBarcodeDataLength->value(), 0);
        QCOMPARE(page.seStartBlockNumber->value(), 0);

        QByteArray data;
        // Letters repeat every 26 bytes, so the last block can be worked out: bytes 128 and 129
        // are 'a' + 24 and 'a' + 25, that is y and z, or 79 7A in hex.
        for (int i = 0; i < 130; ++i)
            data.append(char('a' + i % 26));
        RunHandler(&page, [&] { page.OpenFile(writeFile(data)); });
        QCOMPARE(page.edtStatus->text(), QStringLiteral("Файл открыт, длина 130 байт"));
        QVERIFY(Control::calls().isEmpty()); // opening uploads nothing
        // A start block of 7 must not shift the upload: blocks are still numbered from 0, and the
        // box goes back to 0 so that the print below starts at the first block.
        page.seStartBlockNumber->setValue(7);
        page.btnLoadData->click();
        QCOMPARE(details(Op::LoadBlockData),
                 (QStringList{"Block=0 Bytes=64", "Block=1 Bytes=64", "Block=2 Bytes=2"}));
        QCOMPARE(Driver().BlockDataHex.value(), QStringLiteral("79 7A ")); // the last block, as the page's hex text
        QCOMPARE(page.seBarcodeDataLength->value(), 130);
        QCOMPARE(page.seStartBlockNumber->value(), 0);

        page.cbBarcodeType->setCurrentIndex(3);
        page.btnPrintFile->click();
        QCOMPARE(paperTextAndSymbols(),
                 QStringList{QStringLiteral("#QR Code; 0 0 6 0 2, align 0, version 9; ") + QString::fromLatin1(data)});
        QCOMPARE(details(Op::Print2DBarcode), QStringList{"Start=0 Length=130 Type=3"});
    }

    // "Открыть файл" of both pages: a file over 65535 bytes is refused with a message naming its
    // size, and what the page held before stays (nothing on a fresh page, else the earlier file).
    void largeFileRefused_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("2D") << "2D";
        QTest::newRow("PDF417") << "PDF417";
    }
    void largeFileRefused()
    {
        QFETCH(QString, page);
        if (page == QLatin1String("2D"))
            refusesLargeFile<Tfm2DBarcode>();
        else
            refusesLargeFile<TfmPDF417>();
    }

    // Each sample leaves three entries: a rule of 35 dashes, its caption and its symbol. Sample i
    // is therefore at 3 * i and the two places after it, for example 6, 7 and 8 for i = 2, and 17
    // samples make 51.
    void printAllSamples()
    {
        TfmPrintBarcodePrinter page;
        page.Initialize();
        page.chbPrintMaxWidth->setChecked(false);
        page.btnPrintAll->click();
        QVERIFY(m_env->boxes->shown.isEmpty());
        const QStringList paper = paperTextAndSymbols();
        const QList<TBarcodeParams> &samples = BarcodeSamples();
        QCOMPARE(samples.size(), 17);
        QCOMPARE(paper.size(), 3 * 17);
        for (int i = 0; i < samples.size(); ++i) {
            QCOMPARE(paper[3 * i], QString(35, QLatin1Char('-')));
            QCOMPARE(paper[3 * i + 1].trimmed(), samples[i].Text.trimmed());
            QVERIFY2(paper[3 * i + 2].startsWith(QLatin1Char('#')) && paper[3 * i + 2].endsWith(QStringLiteral("; ") + samples[i].Barcode),
                     qPrintable(paper[3 * i + 2]));
        }
        QCOMPARE(details(Op::PrintBarcodeUsingPrinter).last(), QStringLiteral("Type=17"));
        QCOMPARE(count(PaperLine::Feed), 1);
        QCOMPARE(count(PaperLine::Cut), 1);
    }

    // A printer without GS1 DataBar refuses sample 11: the run stops there, no feed or cut.
    void printAllStopsAtRefusedSample()
    {
        Control::setProfile(QStringLiteral("no-databar"));
        TfmPrintBarcodePrinter page;
        page.Initialize();
        page.btnPrintAll->click();
        // The caption goes out before its symbol, so the refused sample leaves its text without a
        // barcode: 10 symbols on the paper but 11 calls, since a refused call is recorded too.
        QCOMPARE(count(PaperLine::Barcode), 10);
        QCOMPARE(paperTextAndSymbols().last().trimmed(), QStringLiteral("GS1 DataBar Omnidirectional:"));
        QCOMPARE(Control::calls(Op::PrintBarcodeUsingPrinter).size(), 11);
        QCOMPARE(count(PaperLine::Feed), 0);
        QCOMPARE(count(PaperLine::Cut), 0);
        QVERIFY(Control::calls(Op::PrintLine).isEmpty());
        QCOMPARE(Driver().ResultCode.value(), rc::Unsupported);
        QVERIFY(page.btnPrintAll->isEnabled());
    }

    // The order of ops is part of the check: TfmPrintBarcode draws the line first and then feeds
    // and cuts, TfmPrintBarcodePrinter feeds and cuts first and draws the line last. The pauses
    // follow from the steps: on TfmPrintBarcode the line costs 1 and the cut 2, together 3; on the
    // printer page both together cost 1 and the line alone 0.
    void finishSteps_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("maxWidth");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<int>("pauses");
        // After a graphics print the line is made of ten raster rows loaded one by one and a Draw;
        // after the other prints a single PrintLine repeats one row ten times.
        const QStringList raster = repeat(QStringLiteral("LoadLineData"), 10) + QStringList{"Draw"};
        const QStringList line{"GetFontMetrics", "PrintLine"};
        const QStringList cut{"FeedDocument", "CutCheck"};
        QTest::newRow("graphics, both") << "btnPrintBarcodeGraph" << true << true
                                        << QStringList{"PrintBarcodeGraph"} + raster + cut << 3;
        QTest::newRow("graphics, line only") << "btnPrintBarcodeGraph" << true << false
                                             << QStringList{"PrintBarcodeGraph"} + raster << 1;
        QTest::newRow("graphics, none") << "btnPrintBarcodeGraph" << false << false << QStringList{"PrintBarcodeGraph"}
                                        << 0;
        QTest::newRow("line, both") << "btnPrintBarcodeLine" << true << true
                                    << QStringList{"PrintBarcodeLine"} + line + cut << 3;
        QTest::newRow("line, cut only") << "btnPrintBarcodeLine" << false << true
                                        << QStringList{"PrintBarcodeLine"} + cut << 2;
        QTest::newRow("EAN-13, both") << "btnPrintBarcode" << true << true << QStringList{"PrintBarCode"} + line + cut
                                      << 3;
        QTest::newRow("printer, both") << "printer" << true << true
                                       << QStringList{"PrintBarcodeUsingPrinter"} + cut + line << 1;
        QTest::newRow("printer, line only") << "printer" << true << false
                                            << QStringList{"PrintBarcodeUsingPrinter"} + line << 0;
    }
    void finishSteps()
    {
        QFETCH(QString, button);
        QFETCH(bool, maxWidth);
        QFETCH(bool, cut);
        QFETCH(QStringList, ops);
        QFETCH(int, pauses);
        if (button == QLatin1String("printer")) {
            TfmPrintBarcodePrinter page;
            page.Initialize();
            page.edtBarcode->setText(QStringLiteral("123456789012"));
            page.chbPrintMaxWidth->setChecked(maxWidth);
            page.chbCutPaper->setChecked(cut);
            page.btnPrintBarcode->click();
        } else {
            TfmPrintBarcode page;
            page.Initialize();
            page.cbBarcodeType->setCurrentIndex(4);
            page.edtBarcode->setText(QStringLiteral("460123456789"));
            page.chbPrintMaxWidth->setChecked(maxWidth);
            page.chbCutPaper->setChecked(cut);
            clickButton(page, button.toLatin1().constData());
        }
        QVERIFY(m_env->boxes->shown.isEmpty());
        QCOMPARE(opNames(), ops);
        // Round brackets matter: QList<int>(3, 100) is three pauses of 100 ms, whereas
        // QList<int>{3, 100} would be the two numbers 3 and 100. With 0 the list has to be empty.
        QCOMPARE(m_pauses, QList<int>(pauses, 100));
        TDriver &drv = Driver();
        if (ops.contains(QStringLiteral("Draw"))) {
            // Each raster row is 80 bytes of 0xFF, 640 set dots at 8 a byte, and the rows are
            // numbered from 1. PrintLine takes its 72 bytes from the print width instead.
            QCOMPARE(drv.LineData.value(), QByteArray(80, char(0xFF)));
            QCOMPARE(details(Op::LoadLineData).first(), QStringLiteral("Line=1"));
            QCOMPARE(count(PaperLine::Raster), 10);
        }
        if (ops.contains(QStringLiteral("PrintLine"))) {
            QCOMPARE(details(Op::PrintLine), QStringList{"Bytes=72 Count=10"}); // PrintWidth 576 div 8
            QCOMPARE(count(PaperLine::Raster), 10);
        }
    }

    // A failing print ends the handler: no finishing step runs.
    void failedPrintSkipsFinishing()
    {
        TfmPrintBarcode page;
        page.chbPrintMaxWidth->setChecked(true);
        page.cbBarcodeType->setCurrentIndex(0); // lines only
        page.btnPrintBarcodeGraph->click();
        QCOMPARE(opNames(), QStringList{"PrintBarcodeGraph"});
        QCOMPARE(Driver().ResultCode.value(), rc::Unsupported);
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    // EAN-13 sends only BarCode: type, width and alignment do not matter.
    void ean13SendsOnlyTheCode()
    {
        TfmPrintBarcode page;
        page.Initialize();
        page.chbCutPaper->setChecked(false);
        page.cbBarcodeType->setCurrentIndex(3);
        page.seBarWidth->setValue(0);
        page.cbBarcodeAlignment->setCurrentIndex(2);
        // 9 is a marker: the list stands at position 3, so finding 9 again after the print proves
        // that the page did not write BarcodeType.
        Driver().BarcodeType = 9;
        page.edtBarcode->setText(QStringLiteral("123456789012"));
        page.btnPrintBarcode->click();
        QCOMPARE(Driver().BarcodeType.value(), 9);
        QCOMPARE(Driver().BarWidth.value(), 0);
        // The twelve digits come out with the EAN-13 check digit: weights 1 and 3 in turn give 92,
        // and 8 completes it to 100.
        QCOMPARE(paperTextAndSymbols(), QStringList{QStringLiteral("#EAN13; ; 1234567890128")});
    }

    // The register echoes the settings in the paper line, so a control wired to the wrong property
    // shows up: seLineNumber arrives as the height, seFirstLineNumber as first.
    void graphicsPrintSendsTheControls()
    {
        TfmPrintBarcode page;
        page.Initialize();
        QCOMPARE(page.cbBarcodeAlignment->count(), 3);
        page.chbCutPaper->setChecked(false);
        page.cbBarcodeType->setCurrentIndex(5);
        page.edtBarcode->setText(QStringLiteral("ABC-123"));
        page.seBarWidth->setValue(3);
        page.seLineNumber->setValue(80);
        page.seFirstLineNumber->setValue(20);
        page.cbBarcodeAlignment->setCurrentIndex(1);
        page.cbPrintBarcodeText->setCurrentIndex(3);
        page.btnPrintBarcodeGraph->click();
        QCOMPARE(paperTextAndSymbols(),
                 QStringList{"#Code39; graphics, height 80, width 3, align 1, text 3, first 20; ABC-123"});
        page.chbLineSwapBytes->setChecked(true);
        page.btnPrintBarcodeLine->click();
        QCOMPARE(paperTextAndSymbols().last(), QStringLiteral("#Code39; line, height 80, width 3, align 1, text 3, swapped; ABC-123"));
    }

    void printerListCarriesCodes()
    {
        TfmPrintBarcodePrinter page;
        page.Initialize();
        QCOMPARE(page.cbBarcodeType->count(), 18);
        QList<int> codes;
        for (int i = 0; i < page.cbBarcodeType->count(); ++i)
            codes << page.cbBarcodeType->itemData(i).toInt();
        QVERIFY(!codes.contains(9) && !codes.contains(18) && !codes.contains(19));
        QCOMPARE(codes.last(), 20);
        // The codes have gaps at 9, 18 and 19, so position 17 carries code 20. Sending the
        // position instead of the item data would print another type, because 17 is itself a valid
        // code, the one of the last sample.
        page.cbBarcodeType->setCurrentIndex(17);
        page.edtBarcode->setText(QStringLiteral("12345678"));
        page.chbCutPaper->setChecked(false);
        page.chbPrintMaxWidth->setChecked(false);
        page.seHRIPosition->setValue(2);
        page.seFontType->setValue(1);
        page.btnPrintBarcode->click();
        QCOMPARE(paperTextAndSymbols(), QStringList{"#CODE32; printer, height 100, width 2, hri 2, font 1; 12345678"});
    }

    void twoDCaptionsAndTypes()
    {
        Tfm2DBarcode page;
        page.show();
        QCOMPARE(page.lblBarcodeParameter[0]->text(), QStringLiteral("Количество столбцов:"));
        page.cbBarcodeType->setCurrentIndex(4);
        QCOMPARE(page.cbBarcodeType->currentData().toInt(), 131);
        const QStringList qr{"Версия, 0=авто:", "Маска, 0=авто:", "Размер точки, 3-8:", "Не используется",
                             "Ур. коррекц. ошибок, 0-3:"};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(page.lblBarcodeParameter[i]->text(), qr[i]);
        page.SetParams(5); // above 4: nothing changes
        QCOMPARE(page.lblBarcodeParameter[0]->text(), qr[0]);
        page.cbBarcodeType->setCurrentIndex(2);
        QCOMPARE(page.lblBarcodeParameter[1]->text(), QStringLiteral("Не используется"));
        page.cbBarcodeType->setCurrentIndex(4);

        page.edtBarcode->setText(QStringLiteral("https://egais.example/?id=7"));
        page.chbCutPaper->setChecked(true);
        page.btnPrintString->click();
        QCOMPARE(paperTextAndSymbols(),
                 QStringList{QStringLiteral("#ЕГАИС; 0 0 6 0 2, align 0, version 3; https://egais.example/?id=7")});
        QCOMPARE(opNames(), (QStringList{"LoadAndPrint2DBarcode", "FeedDocument", "CutCheck"}));

        // The string print's result is not tested: feed and cut follow a refusal too.
        Control::clearCalls();
        // A dot size of 2 is below the 3-8 that the caption allows, so the register refuses the
        // symbol.
        page.seBarcodeParameter[2]->setValue(2);
        page.btnPrintString->click();
        QCOMPARE(opNames(), (QStringList{"LoadAndPrint2DBarcode", "FeedDocument", "CutCheck"}));
        QCOMPARE(count(PaperLine::Barcode), 1);
        page.hide();
    }

    // Module width position 6 goes as 8, the column position as it stands.
    void pdf417Mapping()
    {
        TfmPDF417 page;
        RunHandler(&page, [&] { page.OpenFile(writeFile("PDF417 data")); });
        QCOMPARE(page.edtStatus->text(), QStringLiteral("Файл открыт, длина 11 байт"));
        QCOMPARE(page.cbColumnCount->count(), 31);
        page.cbColumnCount->setCurrentIndex(3);
        page.seRowCount->setValue(10);
        page.cbModuleWidth->setCurrentIndex(6);
        QCOMPARE(page.cbModuleWidth->currentText(), QStringLiteral("8"));
        page.cbSymbolHeight->setCurrentIndex(0);
        page.seErrorCorrectionLevel->setValue(2);
        page.cbBarcodeAlignment->setCurrentIndex(2);
        page.btnPrint->click();
        // Columns 3 and rows 10 go as set, and width position 6 becomes 8. Height position 0 is
        // printed as 2, so it too is translated and not sent as it stands.
        QCOMPARE(paperTextAndSymbols(), QStringList{"#PDF 417; 3 10 8 2 2, align 2; PDF417 data"});
        QCOMPARE(Driver().BlockDataHex.value(), QStringLiteral("50 44 46 34 31 37 20 64 61 74 61 "));
        // There is no LoadBlockData among the names: the file's bytes go with the print call
        // itself, unlike the separate upload on the 2D page.
        QCOMPARE(opNames(), (QStringList{"LoadAndPrint2DBarcode", "FeedDocument", "CutCheck"}));

        Control::clearCalls();
        page.btnCutPaper->click();
        QCOMPARE(opNames(), (QStringList{"FeedDocument", "CutCheck"}));
        // A refused print ends the handler before the cut.
        Control::clearCalls();
        // PDF417 needs at least 3 rows, so 2 is refused. Unlike the string print of the 2D page,
        // this handler looks at the result before it cuts.
        page.seRowCount->setValue(2);
        page.btnPrint->click();
        QCOMPARE(opNames(), QStringList{"LoadAndPrint2DBarcode"});
    }
};

// Page widgets need a QApplication, so this is not the guiless variant. The .moc file is included
// because Q_OBJECT is used inside a .cpp file.
QTEST_MAIN(tst_fmuBarcodePages)
#include "tst_fmuBarcodePages.moc"

// The emulated register's barcodes: the printer's checks of linear codes, EAN-13's check
// digit, the printer's generator with and without GS1 DataBar, the 2D block buffer, the
// parameter ranges of 2D codes and the shared data of BarCode and BlockDataHex.

#include "support/EmulatorFixture.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuBarcode.h"
#include "kestrel/emulator/EmuControl.h"

#include <QTest>

using namespace kestrel;
using emu::Control;

namespace {

// Prints codes through the driver and reads them back from the emulated paper, so a test can check
// both the result code and what came out. A refused command must leave no symbol behind. The
// driver's properties are the input of its print commands and keep their values between calls, so
// a test sets them first and then changes only what the next step needs. Block data is loaded into
// the register separately and picked out later by start block and length, while the one-command
// form takes its data straight from the properties.
QStringList symbols()
{
    QStringList r;
    for (const emu::PaperLine &line : Control::paper())
        if (line.kind == emu::PaperLine::Barcode)
            r << line.text;
    return r;
}

// Fills consecutive properties starting at BarcodeParameter1, so it depends on those enum values
// following one another. {0, 0, 6, 0, 1} puts 6 into the third and 1 into the fifth. Parameters
// beyond the list keep their earlier values.
void set2DParams(TKestrel &drv, int type, std::initializer_list<int> params)
{
    drv.BarcodeType = type;
    int i = 0;
    for (int v : params)
        drv.set<int>(Prop(int(Prop::BarcodeParameter1) + i++), v);
    drv.BarcodeAlignment = 0;
}

// Sends the bytes as spaced hex text and returns the command's result. BlockType is set to 0 on
// each call, so a test that wants another type must set it afterwards and call LoadBlockData
// itself.
int loadBlock(TKestrel &drv, int number, const QByteArray &data)
{
    drv.BlockType = 0;
    drv.BlockNumber = number;
    drv.BlockDataHex = QString::fromLatin1(data.toHex(' '));
    return drv.LoadBlockData();
}

} // namespace

class TestEmuBarcode : public QObject
{
    Q_OBJECT
    EmulatorFixture m_env;

private Q_SLOTS:
    // Qt Test runs this before each data row as well, so the symbol counts start from empty paper
    // in every row.
    void init() { EmulatorFixture::reset(); }

    // The first column picks the command, since the two accept different types: type 3 is printed
    // by the graph command and refused by the line command with the same kind of data.
    void linearCodes_data()
    {
        QTest::addColumn<bool>("graph");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("code");
        QTest::newRow("graph refuses Code128A") << true << 0 << "ABC" << rc::Unsupported;
        QTest::newRow("graph refuses Code128C") << true << 2 << "1234" << rc::Unsupported;
        QTest::newRow("graph QR") << true << 3 << "текст" << rc::Ok;
        QTest::newRow("line refuses QR") << false << 3 << "abc" << rc::Unsupported;
        QTest::newRow("line refuses PDF417") << false << 10 << "abc" << rc::Unsupported;
        QTest::newRow("line refuses AZTEC") << false << 11 << "abc" << rc::Unsupported;
        QTest::newRow("line Code128A") << false << 0 << "ABC 123" << rc::Ok;
        QTest::newRow("Code128A has no lower case") << false << 0 << "abc" << rc::BadParams;
        // Code 128 set C packs two digits into one character, so three digits cannot be encoded.
        QTest::newRow("Code128C odd length") << false << 2 << "123" << rc::BadParams;
        QTest::newRow("Code128C letter") << false << 2 << "12A4" << rc::BadParams;
        QTest::newRow("ITF14 digits") << true << 7 << "1234567890123" << rc::Ok;
        QTest::newRow("ITF14 letter") << true << 7 << "123456789012A" << rc::BadParams;
        QTest::newRow("UPCA wrong check digit") << true << 8 << "123456789011" << rc::BadParams;
        // The digits in odd places, 1+3+5+7+9+1, give 26, times 3 is 78; those in even places,
        // 2+4+6+8+0, give 20. The sum 98 needs 2 to reach 100, so the code ends in 2 and the 1 of
        // the row above is refused.
        QTest::newRow("UPCA right check digit") << true << 8 << "123456789012" << rc::Ok;
        // Interleaved 2 of 5 also encodes digits in pairs.
        QTest::newRow("ITF odd length") << false << 12 << "12345" << rc::BadParams;
        QTest::newRow("Code39 lower case") << true << 5 << "abc" << rc::BadParams;
        QTest::newRow("unknown type") << true << 13 << "1" << rc::BadParams;
        QTest::newRow("empty") << true << 4 << "" << rc::BadParams;
    }
    void linearCodes()
    {
        QFETCH(bool, graph);
        QFETCH(int, type);
        QFETCH(QString, data);
        QFETCH(int, code);
        TKestrel drv;
        drv.BarcodeType = type;
        drv.BarCode = data;
        drv.LineNumber = 100;
        drv.FirstLineNumber = 1;
        drv.BarWidth = 2;
        QCOMPARE(graph ? drv.PrintBarcodeGraph() : drv.PrintBarcodeLine(), code);
        QCOMPARE(symbols().size(), code == rc::Ok ? 1 : 0);
        // The data comes last in the symbol's line and exactly as given: the 13 digits of the
        // ITF14 row are not extended there.
        if (code == rc::Ok)
            QVERIFY(symbols().first().endsWith(QStringLiteral("; ") + data));
    }

    // Twelve digits get the check digit added, thirteen have theirs checked. For 460123456789 the
    // odd places give 24 and the even places 31, times 3 is 93; 24 + 93 = 117 needs 3 to reach
    // 120.
    void ean13CheckDigit_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("printed");
        QTest::newRow("added") << "460123456789" << rc::Ok << "4601234567893";
        QTest::newRow("checked") << "4601234567893" << rc::Ok << "4601234567893";
        QTest::newRow("wrong") << "4601234567890" << rc::BadParams << "";
        QTest::newRow("short") << "46012345678" << rc::BadParams << "";
        QTest::newRow("letter") << "46012345678A" << rc::BadParams << "";
    }
    void ean13CheckDigit()
    {
        QFETCH(QString, data);
        QFETCH(int, code);
        QFETCH(QString, printed);
        TKestrel drv;
        drv.BarCode = data;
        QCOMPARE(drv.PrintBarCode(), code);
        // The part between the two semicolons holds the symbol's parameters, which are empty for
        // this command.
        QCOMPARE(symbols(), code == rc::Ok ? QStringList{QStringLiteral("EAN13; ; ") + printed} : QStringList());
    }

    // The type numbers of this command form a list of their own: 0 is UPC-A and 3 is EAN-8 here,
    // while linearCodes uses 0 for Code 128 A and 3 for QR.
    void printerGenerator_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("code");
        QTest::newRow("UPC-A 11") << "" << 0 << "12345678901" << rc::Ok;
        QTest::newRow("UPC-A 10") << "" << 0 << "1234567890" << rc::BadParams;
        QTest::newRow("EAN8 7") << "" << 3 << "1234567" << rc::Ok;
        QTest::newRow("EAN8 9") << "" << 3 << "123456789" << rc::BadParams;
        QTest::newRow("CODABAR") << "" << 6 << "A123D" << rc::Ok;
        // Codabar data is framed by a start and a stop letter from A to D; this row has the start
        // only.
        QTest::newRow("CODABAR no stop") << "" << 6 << "A123" << rc::BadParams;
        QTest::newRow("no code 9") << "" << 9 << "123" << rc::Unsupported;
        QTest::newRow("no code 18") << "" << 18 << "123" << rc::Unsupported;
        QTest::newRow("CODE32") << "" << 20 << "12345678" << rc::Ok;
        QTest::newRow("DataBar 13 digits") << "" << 11 << "1234567890123" << rc::Ok;
        QTest::newRow("DataBar 12 digits") << "" << 11 << "123456789012" << rc::BadParams;
        // DataBar Limited can only encode numbers whose first digit is 0 or 1.
        QTest::newRow("DataBar Limited starts 2") << "" << 13 << "2234567890123" << rc::BadParams;
        // The same type and data are accepted by the default profile above, so the refusal comes
        // from the profile alone.
        QTest::newRow("no DataBar") << "no-databar" << 11 << "1234567890123" << rc::Unsupported;
        QTest::newRow("no DataBar Expanded") << "no-databar" << 17 << "123456789012" << rc::Unsupported;
        QTest::newRow("no DataBar, PDF417 still") << "no-databar" << 10 << "123" << rc::Ok;
    }
    void printerGenerator()
    {
        QFETCH(QString, profile);
        QFETCH(int, type);
        QFETCH(QString, data);
        QFETCH(int, code);
        // An empty name keeps the profile that the reset has set.
        if (!profile.isEmpty())
            Control::setProfile(profile);
        TKestrel drv;
        drv.LineNumber = 100;
        drv.BarWidth = 2;
        drv.BarcodeType = type;
        drv.BarCode = data;
        QCOMPARE(drv.PrintBarcodeUsingPrinter(), code);
        QCOMPARE(symbols().size(), code == rc::Ok ? 1 : 0);
    }

    // Blocks of 64 bytes from a start block; more than was loaded, or a gap, is refused.
    void blockBuffer()
    {
        TKestrel drv;
        QByteArray data;
        // A repeating alphabet makes a wrong offset visible: block 1 starts at byte 64, and 64 %
        // 26 is 12, so it must begin with M.
        for (int i = 0; i < 130; ++i)
            data.append(char('A' + i % 26));
        QCOMPARE(loadBlock(drv, 0, data.left(64)), 0);
        QCOMPARE(loadBlock(drv, 1, data.mid(64, 64)), 0);
        // The 130 bytes split into 64, 64 and a last block of 2.
        QCOMPARE(loadBlock(drv, 2, data.mid(128)), 0);
        QCOMPARE(loadBlock(drv, 256, "x"), rc::BadParams);
        QCOMPARE(loadBlock(drv, 3, QByteArray(65, 'x')), rc::BadParams);
        drv.BlockType = 1;
        QCOMPARE(drv.LoadBlockData(), rc::BadParams);

        set2DParams(drv, 0, {0, 0, 2, 2, 2});
        drv.BarcodeStartBlockNumber = 0;
        drv.BarcodeDataLength = 130;
        QCOMPARE(drv.Print2DBarcode(), 0);
        // One byte more than was loaded.
        drv.BarcodeDataLength = 131;
        QCOMPARE(drv.Print2DBarcode(), rc::BadParams);
        drv.BarcodeStartBlockNumber = 1;
        // From block 1 on, 130 - 64 = 66 bytes are left, so exactly 66 is accepted.
        drv.BarcodeDataLength = 66;
        QCOMPARE(drv.Print2DBarcode(), 0);
        // Blocks 0 to 2 are loaded and the attempt at block 3 was refused, so nothing starts at
        // block 4.
        drv.BarcodeStartBlockNumber = 4;
        drv.BarcodeDataLength = 1;
        QCOMPARE(drv.Print2DBarcode(), rc::BadParams);
        const QStringList printed = symbols();
        // Of the four print commands two succeeded, and the refused ones left nothing on the
        // paper.
        QCOMPARE(printed.size(), 2);
        QCOMPARE(printed[0], QStringLiteral("PDF 417; 0 0 2 2 2, align 0; ") + QString::fromLatin1(data));
        QCOMPARE(printed[1], QStringLiteral("PDF 417; 0 0 2 2 2, align 0; ") + QString::fromLatin1(data.mid(64)));

        // A short block before the end leaves the data incomplete.
        QCOMPARE(loadBlock(drv, 1, "short"), 0);
        // Block 1 now holds 5 bytes instead of 64. Block 2 is still loaded, but the 130 bytes can
        // no longer be read without a gap.
        drv.BarcodeStartBlockNumber = 0;
        drv.BarcodeDataLength = 130;
        QCOMPARE(drv.Print2DBarcode(), rc::BadParams);
    }

    void twoDParameters_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<int>>("params");
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("code");
        // The accepted dot size of 3 and the refused 2 beside it mark the lower limit; 9 is
        // already above the upper one.
        QTest::newRow("QR dot 3") << 3 << QList<int>{0, 0, 3, 0, 0} << "x" << rc::Ok;
        QTest::newRow("QR dot 2") << 3 << QList<int>{0, 0, 2, 0, 0} << "x" << rc::BadParams;
        QTest::newRow("QR dot 9") << 3 << QList<int>{0, 0, 9, 0, 0} << "x" << rc::BadParams;
        QTest::newRow("QR level 4") << 3 << QList<int>{0, 0, 6, 0, 4} << "x" << rc::BadParams;
        // Version 1 holds 17 bytes at the lowest error correction level, so 17 letters fit and the
        // 18 of the next row do not.
        QTest::newRow("QR version 1 holds 17") << 3 << QList<int>{1, 0, 6, 0, 0} << QString(17, 'a') << rc::Ok;
        QTest::newRow("QR version 1 too small") << 3 << QList<int>{1, 0, 6, 0, 0} << QString(18, 'a') << rc::BadParams;
        // At level H a version 2 symbol holds 14 bytes, well under these 30.
        QTest::newRow("ЕГАИС level H too long") << 131 << QList<int>{2, 0, 6, 0, 3} << QString(30, 'a') << rc::BadParams;
        QTest::newRow("ЕГАИС") << 131 << QList<int>{0, 0, 6, 0, 2} << "https://check.egais.example/?id=1" << rc::Ok;
        QTest::newRow("PDF417 rows 2") << 0 << QList<int>{0, 2, 2, 2, 0} << "x" << rc::BadParams;
        QTest::newRow("PDF417 rows 3") << 0 << QList<int>{0, 3, 2, 2, 0} << "x" << rc::Ok;
        QTest::newRow("DATAMATRIX dot 0") << 1 << QList<int>{0, 0, 0, 0, 0} << "x" << rc::BadParams;
        // Type 131 accepts these same parameters above, so the type alone is refused, and with a
        // code other than that for bad parameters.
        QTest::newRow("unknown type") << 4 << QList<int>{0, 0, 6, 0, 2} << "x" << rc::Unsupported;
    }
    void twoDParameters()
    {
        QFETCH(int, type);
        QFETCH(QList<int>, params);
        QFETCH(QString, data);
        QFETCH(int, code);
        TKestrel drv;
        drv.BarcodeType = type;
        for (int i = 0; i < 5; ++i)
            drv.set<int>(Prop(int(Prop::BarcodeParameter1) + i), params[i]);
        drv.BarCode = data;
        // Loads and prints in one command, so no block has to be loaded before it.
        QCOMPARE(drv.LoadAndPrint2DBarcode(), code);
        QCOMPARE(symbols().size(), code == rc::Ok ? 1 : 0);
        if (code == rc::Ok)
            QVERIFY(symbols().first().endsWith(QStringLiteral("; ") + data));
    }

    // BarCode and BlockDataHex fill one buffer: the last written gives the data.
    void lastWriteWins()
    {
        TKestrel drv;
        set2DParams(drv, 3, {0, 0, 6, 0, 1});
        drv.BarCode = QStringLiteral("text");
        // The hex bytes 41 42 43 are the letters ABC, which must replace the text set just before.
        drv.BlockDataHex = QStringLiteral("41 42 43");
        QCOMPARE(drv.LoadAndPrint2DBarcode(), 0);
        drv.BarCode = QStringLiteral("again");
        QCOMPARE(drv.LoadAndPrint2DBarcode(), 0);
        // Invalid hex is refused; the command does not fall back to the BarCode text that was
        // valid a moment ago.
        drv.BlockDataHex = QStringLiteral("zz");
        QCOMPARE(drv.LoadAndPrint2DBarcode(), rc::BadParams);
        const QStringList printed = symbols();
        QCOMPARE(printed.size(), 2);
        // The first parameter, 0, leaves the version to the register. Three bytes fit the smallest
        // symbol, so the line reports version 1.
        QVERIFY(printed[0].startsWith(QStringLiteral("QR Code; 0 0 6 0 1, align 0, version 1; ")));
        QVERIFY(printed[0].endsWith(QStringLiteral("; ABC")));
        QVERIFY(printed[1].endsWith(QStringLiteral("; again")));
    }

    void binaryDataShownAsHex()
    {
        // The explicit length passes exactly two raw bytes. They are not readable text, so the
        // line gives them in hex after a marker.
        QCOMPARE(emu::barcode::symbolLine(QStringLiteral("T"), QStringLiteral("p"), QByteArray("\x01\xFF", 2)),
                 QStringLiteral("T; p; hex 01 FF"));
    }
};

QTEST_GUILESS_MAIN(TestEmuBarcode)
#include "tst_EmuBarcode.moc"

// The emulated register's printer peripherals: the user font and its file format, the code page
// of printed text with "&#n;", the receipt presenter and the IBM printer mode.

#include "support/EmulatorFixture.h"
#include "support/FnFixture.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuFonts.h"
#include "kestrel/emulator/EmuFontsFile.h"
#include "kestrel/emulator/EmuIbm.h"
#include "kestrel/emulator/EmuStatus.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTest>

using namespace kestrel;
using emu::Control;
namespace fonts = kestrel::emu::fonts;

namespace {

// Copies the device bytes out while withDevice() lends the device, so the result can be used after
// the call. Line i here is the same paper line as line i of Control::printedLines().
QList<QByteArray> paperBytes()
{
    QList<QByteArray> r;
    Control::withDevice(emu::MainDevice, [&](emu::Device &d) { r = fonts::paperBytes(d); });
    return r;
}

// A valid font to start from: codes 32 to 127 (32 + 96 = 128, within 256), with exactly
// glyphBytes() bytes for each glyph. The glyphs share one filler pattern, since the tests compare
// files and metrics, not shapes.
fonts::FontFile smallFont(int width = 5, int height = 7)
{
    fonts::FontFile f;
    f.width = width;
    f.height = height;
    f.first = 32;
    f.count = 96;
    f.glyphs = QByteArray(f.count * fonts::glyphBytes(width, height), '\x55');
    return f;
}

// An empty string stands for a failed read. It cannot be taken for a hash, which has 64 hex
// digits.
QString hashOf(TKestrel &drv)
{
    if (drv.ReadFontHash() != 0)
        return QString();
    return drv.FontHashHex;
}

// Currency counts ten-thousandths of a rouble, so rub(50) is 500000 units. The number is widened
// before the multiplication, which would overflow an int from 214749 roubles up.
Currency rub(int units) { return Currency::fromUnits(qint64(units) * 10000); }

} // namespace

// The font tests go from bytes to register: parseFontFile() and writeFontFile() are checked on
// their own, then LoadFont() with files written into the fixture's folder. The presenter and IBM
// tests first show that the default register refuses the commands, or switch the profile at once,
// and then follow the status through a series of operations. Those steps build on each other, so
// their order within a test cannot be changed; between tests, init() resets the register.
class TestEmuPeripherals : public QObject
{
    Q_OBJECT
    EmulatorFixture m_env;

    // Returns the full path, or an empty string when the file cannot be opened. The QFile closes
    // as it goes out of scope, so the data is on disk before the caller hands the path to the
    // driver.
    QString writeFile(const QString &name, const QByteArray &data)
    {
        const QString path = m_env.path() + QLatin1Char('/') + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        f.write(data);
        return path;
    }

private Q_SLOTS:
    void init() { EmulatorFixture::reset(); }

    void fontFiles_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("accepted");
        // The damaged rows are copies of this one with a single change, so each is refused for
        // that change alone.
        const QByteArray good = fonts::writeFontFile(smallFont());
        QTest::newRow("written") << good << true;
        QTest::newRow("factory") << fonts::writeFontFile(fonts::factoryUserFont()) << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("header only") << good.left(12) << false;
        QTest::newRow("one byte short") << good.chopped(1) << false;
        // The length has to match exactly: a trailing byte is refused just as a missing one is.
        QTest::newRow("one byte more") << good + '\0' << false;
        QByteArray magic = good;
        magic[0] = 'X';
        QTest::newRow("signature") << magic << false;
        QByteArray version = good;
        version[4] = 2;
        QTest::newRow("version") << version << false;
        QByteArray damaged = good;
        // Flipping one bit leaves the size and the header's fields as they were, so only a check
        // over the contents can notice it.
        damaged[40] = char(damaged[40] ^ 1);
        QTest::newRow("damaged glyph") << damaged << false;
        QByteArray range = good;
        range[7] = char(200); // 200 + 96 > 256
        QTest::newRow("range") << range << false;
        QByteArray width = good;
        // The row below changes one header byte: 4 is the version, 5 the width, 7 the first code.
        width[5] = 0;
        QTest::newRow("no width") << width << false;
        QTest::newRow("too large") << QByteArray(fonts::MaxFontFileSize + 1, 'K') << false;
    }

    void fontFiles()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, accepted);
        QString error;
        const auto font = fonts::parseFontFile(data, &error);
        QCOMPARE(font.has_value(), accepted);
        // A refusal comes with an error text and an accepted font without one. An accepted font
        // must also give back the same bytes when written, so nothing in a file is dropped or
        // normalised.
        QCOMPARE(error.isEmpty(), accepted);
        if (font)
            QCOMPARE(fonts::writeFontFile(*font), data);
    }

    // The user font: a load replaces it (metrics and hash), survives closing the register, and
    // the reset brings the factory font back. A refused file changes nothing.
    void userFont()
    {
        TKestrel drv;
        const QString factory = hashOf(drv);
        QCOMPARE(factory.size(), 64);
        drv.FontType = fonts::UserFont;
        QCOMPARE(drv.GetFontMetrics(), 0);
        QCOMPARE(int(drv.CharWidth), 12);
        QCOMPARE(int(drv.FontCount), 7);

        const QByteArray data = fonts::writeFontFile(smallFont(5, 7));
        drv.FileName = writeFile(QStringLiteral("small.spf"), data);
        QCOMPARE(drv.LoadFont(), 0);
        const QString loaded = hashOf(drv);
        // The register's hash is the SHA-256 of the whole font file, header included, in
        // upper-case hex. It can therefore be computed from the file without the register.
        QCOMPARE(loaded, QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().toUpper()));
        QVERIFY(loaded != factory);

        // The state file keeps it when the register is closed and opened again.
        Control::setDataFolder(m_env.emulatorFolder());
        // A new driver object, so nothing that drv still holds can supply the font or its metrics.
        TKestrel again;
        QCOMPARE(hashOf(again), loaded);
        again.FontType = fonts::UserFont;
        QCOMPARE(again.GetFontMetrics(), 0);
        QCOMPARE(int(again.CharWidth), 5);
        QCOMPARE(int(again.CharHeight), 7);
        again.StringForPrinting = QString(200, QLatin1Char('x'));
        QCOMPARE(again.PrintStringWithFont(), 0);
        // The loaded width sets the line length: 576 / 5 = 115 by integer division. 115 characters
        // take 575 and one more would need 580, so the other 85 of the 200 are cut.
        QCOMPARE(Control::printedLines().last().size(), 576 / 5);

        // A file that cannot be read is the table's file error, named; its data, a bad format.
        const QString missing = m_env.path() + QStringLiteral("/missing.spf");
        again.FileName = missing;
        QCOMPARE(again.LoadFont(), rc::FileError);
        QCOMPARE(again.ResultCodeDescription.value(),
                 QStringLiteral("Ошибка чтения или записи файла: Файл \"%1\" не найден").arg(missing));
        // An empty name and a folder fail before there is any data and give the file error. The
        // other three can be read but do not hold a font, so they give the data error.
        const QList<QPair<QString, int>> refused = {
            {QString(), rc::FileError},
            {m_env.path(), rc::FileError},
            {writeFile(QStringLiteral("empty.spf"), QByteArray()), rc::BadData},
            {writeFile(QStringLiteral("text.spf"), "not a font"), rc::BadData},
            {writeFile(QStringLiteral("big.spf"), QByteArray(fonts::MaxFontFileSize + 10, 'K')), rc::BadData},
        };
        for (const auto &[name, code] : refused) {
            again.FileName = name;
            QCOMPARE(again.LoadFont(), code);
            // Compared after every refusal, so a load that replaced the font before checking the
            // file would be caught.
            QCOMPARE(hashOf(again), loaded);
        }

        QCOMPARE(again.ResetFont(), 0);
        QCOMPARE(hashOf(again), factory);
    }

    void sampleFontIsOfTheRegistersFormat()
    {
        // TESSEL_SOURCE_DIR is a string literal joined to the path at compile time, so the test
        // needs the source tree where it runs.
        QFile f(QStringLiteral(TESSEL_SOURCE_DIR "/Fonts/font_9.spf"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QString error;
        QVERIFY2(fonts::parseFontFile(f.readAll(), &error), qPrintable(error));
    }

    void codePage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QStringLiteral("abc 123") << QByteArray("abc 123");
        // These are Windows-1251 codes: 0xA8 and 0xE6 here, 0x88 and 0xB9 in the next row.
        QTest::newRow("cyrillic") << QStringLiteral("Ёж") << QByteArray("\xA8\xE6");
        QTest::newRow("euro and numero") << QStringLiteral("€№") << QByteArray("\x88\xB9");
        QTest::newRow("missing") << QStringLiteral("Աx") << QByteArray("?x");
        // The character is a surrogate pair, two QChars, yet it must give one "?" and not two.
        QTest::newRow("outside the plane") << QStringLiteral("a\U0001F600b") << QByteArray("a?b");
        QTest::newRow("reference") << QStringLiteral("&#200;") << QByteArray("\xC8");
        // The length is given because the expected bytes begin with NUL, where a constructor
        // without it would stop.
        QTest::newRow("zero and 255") << QStringLiteral("&#0;&#255;") << QByteArray("\x00\xFF", 2);
        // A reference that is out of range, has no digits or lacks its semicolon is no error: it
        // is printed as it was written.
        QTest::newRow("above 255") << QStringLiteral("&#256;") << QByteArray("&#256;");
        QTest::newRow("no digits") << QStringLiteral("&#;") << QByteArray("&#;");
        QTest::newRow("unterminated") << QStringLiteral("&#65") << QByteArray("&#65");
        QTest::newRow("controls") << QString::fromUtf16(u"\x01\t\r\n", 4) << QByteArray("\x01\t\r\n");
    }

    void codePage()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(fonts::toDeviceBytes(text), bytes);
    }

    // The paper keeps the text as printed and the device bytes; control characters stay in the
    // line, NUL included.
    void printedTextKeepsItsBytes()
    {
        TKestrel drv;
        drv.UseReceiptRibbon = true;
        drv.FontType = 1;
        drv.StringForPrinting = QStringLiteral("&#200; Щ Ա");
        QCOMPARE(drv.PrintStringWithFont(), 0);
        // The literal has ten characters, and the length of 11 takes in its closing NUL too. The
        // line thus holds one NUL in the middle and one at its end, and both must survive.
        drv.StringForPrinting = QString::fromUtf16(u"0x00 \0\x01\n\r\x0F", 11);
        QCOMPARE(drv.PrintStringWithFont(), 0);
        // The text is kept as the device would show it, not as it was sent: the reference has
        // become the letter of code 0xC8, and the Armenian letter, which the code page lacks, a
        // "?".
        QCOMPARE(Control::printedLines().at(0), QStringLiteral("И Щ ?"));
        QCOMPARE(Control::printedLines().at(1), QString::fromUtf16(u"0x00 \0\x01\n\r\x0F", 11));
        QCOMPARE(paperBytes().at(0), QByteArray("\xC8 \xD9 ?"));
        QCOMPARE(paperBytes().at(1), QByteArray("0x00 \0\x01\n\r\x0F", 11));
    }

    void presenter()
    {
        TKestrel drv;
        drv.ReceiptOutputType = 0;
        // The default profile has no presenter, so both commands are refused before their
        // parameters matter.
        QCOMPARE(drv.OutputReceipt(), int(rc::Unsupported));
        QCOMPARE(drv.OpenScreen(), int(rc::Unsupported));

        Control::setProfile(QStringLiteral("presenter"));
        // Reads the two sensors afresh as (in, out). A failed status request gives (false, false),
        // the same as an empty presenter.
        const auto sensors = [&drv] {
            return drv.GetECRStatus() == 0 ? QPair<bool, bool>(drv.PresenterIn, drv.PresenterOut) : QPair<bool, bool>();
        };
        QCOMPARE(sensors(), qMakePair(false, false));
        // The cut is what puts a receipt into the presenter. After it, type 2 moves the receipt to
        // the exit, type 1 draws it back in, and type 0 lets it go, leaving both sensors clear.
        QCOMPARE(drv.CutCheck(), 0);
        QCOMPARE(sensors(), qMakePair(true, false));
        drv.ReceiptOutputType = 2;
        QCOMPARE(drv.OutputReceipt(), 0);
        QCOMPARE(sensors(), qMakePair(false, true));
        drv.ReceiptOutputType = 1;
        QCOMPARE(drv.OutputReceipt(), 0);
        QCOMPARE(sensors(), qMakePair(true, false));
        // The shut exit holds the receipt back.
        QCOMPARE(drv.CloseScreen(), 0);
        drv.ReceiptOutputType = 0;
        QCOMPARE(drv.OutputReceipt(), int(rc::Unsupported));
        QCOMPARE(drv.OpenScreen(), 0);
        // The same request as the refused one, type 0: opening the exit is the only difference,
        // and the receipt was still there to be given out.
        QCOMPARE(drv.OutputReceipt(), 0);
        QCOMPARE(sensors(), qMakePair(false, false));
        // Just past the known types 0 to 2.
        drv.ReceiptOutputType = 3;
        QCOMPARE(drv.OutputReceipt(), int(rc::BadParams));
        // Any cut feeds the presenter: a non-fiscal document ends with one.
        QCOMPARE(drv.OpenNonfiscalDocument(), 0);
        QCOMPARE(drv.CloseNonFiscalDocument(), 0);
        QCOMPARE(drv.GetShortECRStatus(), 0);
        QVERIFY(drv.PresenterIn);
        // The short status reports the sensor twice, as a property and as a bit of ECRFlags, and
        // the two must agree.
        QVERIFY(drv.ECRFlags & emu::status::FlagPresenterIn);
    }

    void ibmStatusBytes()
    {
        TKestrel drv;
        // The IBM commands exist only under the "ibm" profile set below.
        QCOMPARE(drv.GetShortIBMStatus(), int(rc::Unsupported));
        QCOMPARE(drv.GetIBMStatus(), int(rc::Unsupported));

        Control::setProfile(QStringLiteral("ibm"));
        QCOMPARE(drv.GetShortIBMStatus(), 0);
        QCOMPARE(int(drv.IBMStatusByte1), 0x01);
        QCOMPARE(int(drv.IBMStatusByte2), 0x48); // reserved bit 3 and the empty buffer
        QCOMPARE(int(drv.IBMStatusByte5), 0x20);
        QCOMPARE(int(drv.IBMStatusByte7), 0x20);
        QCOMPARE(int(drv.IBMFlags), 1);

        // Set bytes keep the bits the mode fixes; the drawer and a busy printer show.
        for (int n = 1; n <= 8; ++n)
            emu::ibm::setStatusByte(n, n == 2 || n == 5 || n == 7 ? 0 : 0xFF);
        // Assigns the whole of ecrFlags, so the open drawer is the only flag left standing.
        emu::status::update([](emu::status::DeviceStatus &s) { s.ecrFlags = emu::status::FlagDrawerOpen; });
        // The test run keeps the printer busy while the status is read.
        drv.RunningPeriod = 5;
        QCOMPARE(drv.Test(), 0);
        QCOMPARE(drv.GetShortIBMStatus(), 0);
        // 0xFF comes back as 0xEF in bytes 1 and 3: bit 4 is held at 0 there. Bytes 4 and 6 return
        // what was set.
        QCOMPARE(int(drv.IBMStatusByte1), 0xEF);
        // Bit 3 stays although the byte was set to 0; the empty-buffer bit 0x40 of the first
        // reading is gone.
        QCOMPARE(int(drv.IBMStatusByte2), 0x08);
        QCOMPARE(int(drv.IBMStatusByte3), 0xEF);
        QCOMPARE(int(drv.IBMStatusByte4), 0xFF);
        QCOMPARE(int(drv.IBMStatusByte6), 0xFF);
        // Also set to 0: 0x20 is held at 1 as in the first reading, and 0x08 is new.
        QCOMPARE(int(drv.IBMStatusByte7), 0x28);
        QCOMPARE(int(drv.IBMFlags), 0);
    }

    // The long status follows the FN and the receipts: flags, counters, shift start and cash.
    void ibmLongStatus()
    {
        Control::setProfile(QStringLiteral("ibm"));
        TKestrel drv;
        QCOMPARE(drv.GetIBMStatus(), 0);
        QCOMPARE(int(drv.IBMFlags), 0x01); // serial number only
        QCOMPARE(int(drv.IBMSessionYear), 0);

        // Set before the shift opens, because the status reports the year in which the shift
        // started.
        EmulatorFixture::setClock(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
        registerAndOpenShift(drv);
        QCOMPARE(drv.GetIBMStatus(), 0);
        // Registration and the open shift add bits 1 to 3 to the serial number's bit 0.
        QCOMPARE(int(drv.IBMFlags), 0x0F);
        // This is the number of the last closed shift: 0 during the first shift, and 1 once the
        // report at the end has closed it.
        QCOMPARE(int(drv.SessionNumber), 0);
        QCOMPARE(int(drv.IBMSessionYear), 2024);

        drv.Summ1 = rub(50);
        QCOMPARE(drv.CashIncome(), 0);
        // Two sales and one sale return, each of 10.00 in cash. The counters are kept by type, so
        // the purchase counter stays at 0.
        for (int checkType : {0, 0, 2}) {
            QCOMPARE(openReceiptOfType(drv, checkType, 10), 0);
            QCOMPARE(closeFnReceipt(drv, 10, 0), 0);
        }
        QCOMPARE(drv.GetIBMStatus(), 0);
        QCOMPARE(int(drv.IBMLastSaleReceiptNumber), 2);
        QCOMPARE(int(drv.IBMLastReturnSaleReceiptNumber), 1);
        QCOMPARE(int(drv.IBMLastBuyReceiptNumber), 0);
        // Cash in the drawer: 50 paid in, plus 10 and 10 from the sales, less 10 for the return,
        // is 60.
        QCOMPARE(drv.Summ1.value(), rub(60));
        QCOMPARE(int(drv.IBMDocumentNumber), int(kestrel::emu::fiscal::state().lastDocNumber));

        // A day later the shift is over its 24 hours.
        Control::setClockOffset(25 * 3600);
        QCOMPARE(drv.GetIBMStatus(), 0);
        QCOMPARE(int(drv.IBMFlags), 0x1F);
        QCOMPARE(drv.PrintReportWithCleaning(), 0);
        QCOMPARE(drv.GetIBMStatus(), 0);
        // The closing report clears bit 3, the open shift, and bit 4, its overrun. The bits that
        // came with registration stay.
        QCOMPARE(int(drv.IBMFlags), 0x07);
        QCOMPARE(int(drv.SessionNumber), 1);
    }
};

QTEST_MAIN(TestEmuPeripherals)
#include "tst_EmuPeripherals.moc"

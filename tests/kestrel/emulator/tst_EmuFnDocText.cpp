// The texts of FN documents: every tag by its type (money, quantities, times, numbers, bit
// fields, byte strings, text, structures), a sold receipt and a correction receipt whole, and
// no control byte in what the register hands out.

#include "support/DriverTest.h"
#include "support/FnFixture.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuFnTags.h"
#include "kestrel/emulator/EmuRegisters.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace kestrel;
using emu::Control;
namespace fiscal = kestrel::emu::fiscal;

namespace {

Currency rub(double v) { return Currency::fromDouble(v); }

// One expected line: indent, caption, tag, value (no value: a structure's heading).
struct Line
{
    // Nesting level, not a character count: render() puts two blanks before the caption for each
    // level, so a tag inside an item has 1.
    int depth;
    const char *caption;
    int tag;
    QString value;
    // Defaults to false, so four initialisers make a value line. A structure passes an empty value
    // and true, and render() then ends the line with a bare colon and ignores the value.
    bool heading = false;
};

// Builds the expected text from the table alone, without the code under test. {1, "ЦЕНА", 1079,
// "45.50"} becomes "  ЦЕНА (1079): 45.50" with tags and "  ЦЕНА: 45.50" without. Lines are joined
// with CR LF and there is none after the last, so callers can put a title line in front and
// compare whole texts.
QString render(const QList<Line> &lines, bool showTags)
{
    QStringList out;
    for (const Line &l : lines) {
        const QString indent(2 * l.depth, QLatin1Char(' '));
        // The captions are narrow literals, hence fromUtf8. Some end in a percent sign, as "СУММА
        // НДС 22%"; the blank that follows it here keeps the second arg() from taking it for a
        // place marker.
        const QString name = showTags ? QStringLiteral("%1 (%2)").arg(QString::fromUtf8(l.caption)).arg(l.tag)
                                      : QString::fromUtf8(l.caption);
        out << indent + name + (l.heading ? QStringLiteral(":") : QStringLiteral(": ") + l.value);
    }
    return out.join(QStringLiteral("\r\n"));
}

// The head every document of the test register starts with.
QList<Line> head(quint32 number)
{
    // The time is taken from the stored document because it is not known beforehand. The other
    // values are constants: the fiscal sign in particular fits only a document issued right after
    // the test has set nextFiscalSign to 3000000000.
    const QString when = storedDocument(number).when.toQDateTime().toString(QStringLiteral("dd.MM.yy HH:mm"));
    return {{0, "ДАТА, ВРЕМЯ", 1012, when},
            {0, "ФД", 1040, QString::number(number)},
            {0, "ФП", 1077, QStringLiteral("3000000000")},
            {0, "ФН", 1041, QStringLiteral("9999078900012345")},
            {0, "ЗН ККТ", 1013, QStringLiteral("12345")},
            {0, "ИНН", 1018, QStringLiteral("123456789012")},
            {0, "РН ККТ", 1037, QStringLiteral("0000000001008250")}};
}

// The head of a receipt: the document's, then its shift and its number in the shift.
QList<Line> receiptHead(quint32 number, int shift, int receipt)
{
    return head(number) << Line{0, "СМЕНА", 1038, QString::number(shift)} << Line{0, "ЧЕК", 1042, QString::number(receipt)};
}

// The little-endian number of the only tag of its number among the tags; -1 when there is
// none, -2 when there are several.
qint64 numberOf(const QList<QPair<int, QByteArray>> &tags, int tag)
{
    // Bytes are taken from the last to the first, so 39 58 gives 0x5839 = 22585. An empty value
    // gives 0, while the negative results stay distinct from every real count or sum: a comparison
    // with an expected number fails both for a missing tag and for a repeated one.
    const QList<QByteArray> values = tlvValues(tags, tag);
    if (values.size() != 1)
        return values.isEmpty() ? -1 : -2;
    quint64 n = 0;
    for (qsizetype i = values[0].size() - 1; i >= 0; --i)
        n = (n << 8) | quint8(values[0][i]);
    return qint64(n);
}

// A character the register must not hand out: below blank, except the line breaks.
int controlBytes(const QString &text)
{
    // DEL (0x7F) is counted as well, and so is a tab. CR and LF pass because they separate the
    // lines of the text; those inside a value have to come out as <0D> and <0A>, which
    // valuesByType() checks.
    int n = 0;
    for (const QChar ch : text)
        if ((ch.unicode() < 0x20 && ch != QLatin1Char('\r') && ch != QLatin1Char('\n')) || ch.unicode() == 0x7F)
            ++n;
    return n;
}

} // namespace

// Qt Test runs the private slots as tests and feeds each one from the slot of the same name ending
// in _data, if there is one. The helpers stand outside the slots section so that they are not run
// as tests themselves.
class TestEmuFnDocText : public DriverTest
{
    Q_OBJECT

    // Document 3: bread and milk, 300.00 given in cash (100.00 change) and 25.85 by card.
    void sellReceipt()
    {
        TKestrel &drv = *m_drv;
        registerAndOpenShift(drv);
        // Set only after registration and the shift opening have taken documents 1 and 2, so that
        // the receipt is the document that gets the sign head() expects.
        fiscal::updateState([](fiscal::FnState &s) { s.nextFiscalSign = 3000000000LL; });
        drv.CheckType = 0;
        QCOMPARE(drv.OpenCheck(), 0);
        // 2 x 45.50 = 91.00 and 1.5 x 89.90 = 134.85, together 225.85. The last argument picks the
        // tax: 1 is 22 %, so 91.00 x 22 / 122 = 16.41; 2 is 10 %, so 134.85 x 10 / 110 = 12.26.
        QCOMPARE(sellFnItem(drv, QStringLiteral("Хлеб"), 45.5, 2, 1), 0);
        QCOMPARE(sellFnItem(drv, QStringLiteral("Молоко 3,2%"), 89.9, 1.5, 2), 0);
        // Cash comes first, then card. 325.85 is handed over for 225.85, so the document must show
        // 200.00 in cash, without the change, and not the 300.00 given.
        QCOMPARE(closeFnReceipt(drv, 300, 25.85), 0);
        QCOMPARE(drv.DocumentNumber.value(), 3);
    }

    QString documentText(int number, bool showTags) { return fnDocumentText(*m_drv, number, showTags); }

private Q_SLOTS:
    // A value by its tag's type; what does not fit the type, and an unknown tag, in hex.
    void valuesByType_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");
        // Money is a little-endian number of kopecks of whatever length is stored: 39 58 is 22585,
        // hence 225.85. The six-byte row is 2^48 - 1 and would not survive 32-bit arithmetic.
        QTest::newRow("money") << 1020 << QByteArray::fromHex("3958") << "225.85";
        QTest::newRow("money, kopecks only") << 1031 << QByteArray::fromHex("05") << "0.05";
        QTest::newRow("money, six bytes") << 1081 << QByteArray::fromHex("ffffffffffff") << "2814749767106.55";
        // The first byte of a quantity is the number of decimals, the rest a little-endian number:
        // 01 0f is 15 / 10 = 1.5, and 03 01 is 1 / 1000. Trailing zeros and the point are not
        // written for a whole quantity. With the decimals byte alone there is no number, so the
        // value falls back to hex.
        QTest::newRow("quantity") << 1023 << QByteArray::fromHex("010f") << "1.5";
        QTest::newRow("quantity, thousandths") << 1023 << QByteArray::fromHex("0301") << "0.001";
        QTest::newRow("quantity, whole") << 1023 << QByteArray::fromHex("0002") << "2";
        QTest::newRow("quantity, no digits") << 1023 << QByteArray::fromHex("03") << "03";
        // Little-endian seconds since 1970: 0x69AEA980 is 11:05:36 on 9 March 2026. The text drops
        // the seconds and applies no time zone shift.
        QTest::newRow("date and time") << 1012 << QByteArray::fromHex("80a9ae69") << "09.03.26 11:05";
        QTest::newRow("date, three bytes") << 1178 << QByteArray::fromHex("80a9ae") << "80 A9 AE";
        QTest::newRow("32-bit number") << 1040 << QByteArray::fromHex("2a000000") << "42";
        QTest::newRow("byte code") << 1054 << QByteArray::fromHex("03") << "3";
        QTest::newRow("bit field") << 1062 << QByteArray::fromHex("21") << "21h";
        // The highest bit is set on purpose: the field has to be read as unsigned, low byte first,
        // to give 80000001h.
        QTest::newRow("bit field, four bytes") << 1205 << QByteArray::fromHex("01000080") << "80000001h";
        // Unlike the other numbers, the fiscal sign is big-endian: B2D05E00 is 3000000000, after
        // two leading bytes that are zero here.
        QTest::newRow("fiscal sign") << 1077 << QByteArray::fromHex("0000b2d05e00") << "3000000000";
        // Text is stored in code page 866, one byte a letter, so these four bytes are four
        // Cyrillic letters.
        QTest::newRow("text") << 1030 << QByteArray::fromHex("95aba5a1") << "Хлеб";
        // The length is given because the value holds a zero byte, which would otherwise end it.
        // The literal is split after \x1d because the digits that follow would be read as part of
        // the escape.
        QTest::newRow("text with control bytes") << 2000 << QByteArray("01\x1d" "21A\x00\r\n", 9)
                                                 << "01<1D>21A<00><0D><0A>";
        QTest::newRow("byte string") << 1162 << QByteArray::fromHex("00ab10") << "00 AB 10";
        // 0x41 would be a printable letter, but without a known type nothing is shown as text.
        QTest::newRow("unknown tag") << 1999 << QByteArray::fromHex("0041") << "00 41";
        // An empty number stays empty and must not turn into 0.
        QTest::newRow("empty number") << 1038 << QByteArray() << "";
    }
    void valuesByType()
    {
        QFETCH(int, tag);
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        QCOMPARE(fiscal::tagValueText(tag, value), text);
    }

    // A structure's tags below it; an unknown tag names its number; a broken tail in hex; a
    // structure nested without end stops in hex.
    void structuresAndBrokenRuns()
    {
        const QByteArray fraction = tlv(1291, tlv(1293, QByteArray(1, 1)) + tlv(1294, QByteArray(1, 3)));
        // The run ends in the middle of a header: 14 04 is a little-endian tag number and 09 only
        // the first byte of its two-byte length. The complete tags before it must still be shown,
        // and the three left-over bytes must not be lost.
        const QByteArray run = tlv(1059, tlv(1030, "AB") + fraction) + tlv(1999, QByteArray(1, 7)) + QByteArray("\x14\x04\x09", 3);
        // The last argument is the indent of the outermost level; each nested structure adds two
        // blanks to it.
        QCOMPARE(fiscal::tagLines(run, false, QStringLiteral("  ")),
                 QStringList({QStringLiteral("  ПРЕДМЕТ РАСЧЕТА:"), QStringLiteral("    НАИМЕНОВАНИЕ: AB"),
                              QStringLiteral("    ДРОБНОЕ КОЛИЧЕСТВО:"), QStringLiteral("      ЧИСЛИТЕЛЬ: 1"),
                              QStringLiteral("      ЗНАМЕНАТЕЛЬ: 3"), QStringLiteral("  ТЕГ (1999): 07"),
                              QStringLiteral("  НЕПОЛНЫЙ ТЕГ: 14 04 09")}));

        // 201 tags inside each other, far more than a real document holds, to prove that the
        // descent is bounded.
        QByteArray deep = tlv(1030, "x");
        for (int i = 0; i < 200; ++i)
            deep = tlv(1059, deep);
        const QStringList lines = fiscal::tagLines(deep, true);
        // Eight headings are opened, at depths 0 to 7. The ninth line, 16 blanks in, shows the
        // rest as a plain value, which begins with the next structure's own header: 1059 is
        // 0x0423, stored as 23 04.
        QCOMPARE(lines.size(), 9);
        QVERIFY(lines.last().startsWith(QStringLiteral("                ПРЕДМЕТ РАСЧЕТА (1059): 23 04")));
    }

    // The sold receipt whole, with and without the tag numbers, as the text and on paper.
    void soldReceipt_data()
    {
        QTest::addColumn<bool>("showTags");
        QTest::newRow("tag numbers") << true;
        QTest::newRow("captions only") << false;
    }
    void soldReceipt()
    {
        QFETCH(bool, showTags);
        sellReceipt();
        QList<Line> expected = receiptHead(3, 1, 1);
        // The texts are compared whole, so the order of these lines is checked along with the
        // values. Only the two VAT rates that were sold get a total.
        expected << Line{0, "ПРИЗНАК РАСЧЕТА", 1054, QStringLiteral("1")}
                 << Line{0, "ПРЕДМЕТ РАСЧЕТА", 1059, QString(), true}
                 << Line{1, "НАИМЕНОВАНИЕ", 1030, QStringLiteral("Хлеб")}
                 << Line{1, "ЦЕНА", 1079, QStringLiteral("45.50")}
                 << Line{1, "КОЛИЧЕСТВО", 1023, QStringLiteral("2")}
                 << Line{1, "СТОИМОСТЬ", 1043, QStringLiteral("91.00")}
                 << Line{1, "СТАВКА НДС", 1199, QStringLiteral("1")}
                 << Line{1, "СУММА НДС", 1200, QStringLiteral("16.41")}
                 << Line{1, "ПРИЗНАК СПОСОБА РАСЧЕТА", 1214, QStringLiteral("4")}
                 << Line{1, "ПРИЗНАК ПРЕДМЕТА РАСЧЕТА", 1212, QStringLiteral("1")}
                 << Line{1, "МЕРА КОЛИЧЕСТВА", 2108, QStringLiteral("0")}
                 << Line{0, "ПРЕДМЕТ РАСЧЕТА", 1059, QString(), true}
                 << Line{1, "НАИМЕНОВАНИЕ", 1030, QStringLiteral("Молоко 3,2%")}
                 << Line{1, "ЦЕНА", 1079, QStringLiteral("89.90")}
                 << Line{1, "КОЛИЧЕСТВО", 1023, QStringLiteral("1.5")}
                 << Line{1, "СТОИМОСТЬ", 1043, QStringLiteral("134.85")}
                 << Line{1, "СТАВКА НДС", 1199, QStringLiteral("2")}
                 << Line{1, "СУММА НДС", 1200, QStringLiteral("12.26")}
                 << Line{1, "ПРИЗНАК СПОСОБА РАСЧЕТА", 1214, QStringLiteral("4")}
                 << Line{1, "ПРИЗНАК ПРЕДМЕТА РАСЧЕТА", 1212, QStringLiteral("1")}
                 << Line{1, "МЕРА КОЛИЧЕСТВА", 2108, QStringLiteral("0")}
                 << Line{0, "ИТОГ", 1020, QStringLiteral("225.85")}
                 << Line{0, "НАЛИЧНЫМИ", 1031, QStringLiteral("200.00")}
                 << Line{0, "БЕЗНАЛИЧНЫМИ", 1081, QStringLiteral("25.85")}
                 << Line{0, "ПРЕДОПЛАТА", 1215, QStringLiteral("0.00")}
                 << Line{0, "ПОСТОПЛАТА", 1216, QStringLiteral("0.00")}
                 << Line{0, "ВСТРЕЧНОЕ ПРЕДОСТАВЛЕНИЕ", 1217, QStringLiteral("0.00")}
                 << Line{0, "СУММА НДС 22%", 1102, QStringLiteral("16.41")}
                 << Line{0, "СУММА НДС 10%", 1103, QStringLiteral("12.26")}
                 << Line{0, "СНО", 1055, QStringLiteral("01h")};
        // The title has no tag of its own and so looks the same in both modes; render() covers the
        // lines below it.
        const QString text = QStringLiteral("КАССОВЫЙ ЧЕК\r\n") + render(expected, showTags);
        QCOMPARE(documentText(3, showTags), text);

        // The sale may have printed already. Without clearing, those lines would come ahead of the
        // document's in printedLines().
        Control::clearPaper();
        m_drv->ShowTagNumber = showTags;
        QCOMPARE(m_drv->FNPrintDocument(), 0);
        QCOMPARE(m_drv->StringForPrinting.value(), text);
        // Each line of the text is one line on paper, with nothing wrapped, added or left out.
        QCOMPARE(Control::printedLines(), text.split(QStringLiteral("\r\n")));
    }

    // A correction receipt with its basis tags sent into it.
    void correctionReceipt()
    {
        TKestrel &drv = *m_drv;
        registerAndOpenShift(drv, 3);
        drv.Summ1 = rub(100); // the correction of expense pays out 100.00 in cash
        // Paying cash in takes no document number: the correction below is still document 3.
        QCOMPARE(drv.CashIncome(), 0);
        fiscal::updateState([](fiscal::FnState &s) { s.nextFiscalSign = 3000000000LL; });
        // The basis tags have to be sent between this call and FNBuildCorrectionReceipt2(). They
        // end up ahead of the tags built from the properties, in the order they were sent.
        QCOMPARE(drv.FNBeginCorrectionReceipt(), 0);
        drv.TagNumber = 1178;
        // The type goes with the property that carries the value: 6 with TagValueDateTime, 7 with
        // TagValueStr.
        drv.TagType = 6;
        // Only a date is given, so the document shows it with the time 00:00.
        drv.TagValueDateTime = TDateTime::fromDate(QDate(2026, 3, 15));
        QCOMPARE(drv.FNSendTag(), 0);
        drv.TagNumber = 1179;
        drv.TagType = 7;
        drv.TagValueStr = QStringLiteral("ПР-17");
        QCOMPARE(drv.FNSendTag(), 0);
        // The total of 150.00 is 100.00 in cash and 50.00 by card. The VAT is handed over rather
        // than worked out by the register: 150 x 22 / 122 = 27.05.
        drv.Summ1 = rub(150);
        drv.Summ2 = rub(100);
        drv.Summ3 = rub(50);
        drv.Summ7 = rub(27.05);
        // Properties keep their values between calls, so the sums that are not used are cleared
        // explicitly. They still appear in the document, as its eight 0.00 lines.
        for (auto p : {&TKestrel::Summ4, &TKestrel::Summ5, &TKestrel::Summ6, &TKestrel::Summ8, &TKestrel::Summ9,
                       &TKestrel::Summ10, &TKestrel::Summ11, &TKestrel::Summ12})
            drv.*p = Currency();
        drv.CorrectionType = 1;
        drv.CalculationSign = 3;
        drv.TaxType = 2;
        drv.AddTaxesEnabled = false;
        QCOMPARE(drv.FNBuildCorrectionReceipt2(), 0);
        QCOMPARE(drv.DocumentNumber.value(), 3);

        QList<Line> expected = receiptHead(3, 1, 1);
        // In contrast to the sold receipt, a correction lists all six VAT lines, zero or not, and
        // has no items.
        expected << Line{0, "ДАТА ИСПРАВЛЯЕМОГО РАСЧЕТА", 1178, QStringLiteral("15.03.26 00:00")}
                 << Line{0, "НОМЕР ПРЕДПИСАНИЯ", 1179, QStringLiteral("ПР-17")}
                 << Line{0, "ПРИЗНАК РАСЧЕТА", 1054, QStringLiteral("3")}
                 << Line{0, "СНО", 1055, QStringLiteral("02h")}
                 << Line{0, "ТИП КОРРЕКЦИИ", 1173, QStringLiteral("1")}
                 << Line{0, "ИТОГ", 1020, QStringLiteral("150.00")}
                 << Line{0, "НАЛИЧНЫМИ", 1031, QStringLiteral("100.00")}
                 << Line{0, "БЕЗНАЛИЧНЫМИ", 1081, QStringLiteral("50.00")}
                 << Line{0, "ПРЕДОПЛАТА", 1215, QStringLiteral("0.00")}
                 << Line{0, "ПОСТОПЛАТА", 1216, QStringLiteral("0.00")}
                 << Line{0, "ВСТРЕЧНОЕ ПРЕДОСТАВЛЕНИЕ", 1217, QStringLiteral("0.00")}
                 << Line{0, "СУММА НДС 22%", 1102, QStringLiteral("27.05")}
                 << Line{0, "СУММА НДС 10%", 1103, QStringLiteral("0.00")}
                 << Line{0, "СУММА С НДС 0%", 1104, QStringLiteral("0.00")}
                 << Line{0, "СУММА БЕЗ НДС", 1105, QStringLiteral("0.00")}
                 << Line{0, "СУММА НДС 22/122", 1106, QStringLiteral("0.00")}
                 << Line{0, "СУММА НДС 10/110", 1107, QStringLiteral("0.00")};
        QCOMPARE(documentText(3, true), QStringLiteral("КАССОВЫЙ ЧЕК КОРРЕКЦИИ\r\n") + render(expected, true));
    }

    // The shift-closing report counts its shift: its receipts, its documents, those the OFD
    // has not confirmed and, from FFD 1.05 on, the totals of each operation's receipts with the
    // corrections apart. They match the extended registers the Z report clears, and the reader
    // shows them.
    void shiftClosingReport_data()
    {
        QTest::addColumn<int>("ffd");
        QTest::newRow("FFD 1.0") << 1;
        QTest::newRow("FFD 1.05") << 2;
        QTest::newRow("FFD 1.2") << 4;
    }
    void shiftClosingReport()
    {
        QFETCH(int, ffd);
        // Has to come before sellReceipt(), which registers the register: the format must be in
        // the table by then.
        Control::setTableValue(17, 1, 17, ffd);
        sellReceipt(); // 3: 225.85, VAT 16.41 at 22 % and 12.26 at 10 %
        TKestrel &drv = *m_drv;
        drv.CheckType = 2;
        QCOMPARE(drv.OpenCheck(), 0);
        QCOMPARE(sellFnItem(drv, QStringLiteral("Хлеб"), 45.5, 1, 1, 1, 2), 0);
        QCOMPARE(closeFnReceipt(drv, 45.5, 0), 0); // 4: a return
        // Takes a document number without being a receipt, so that the two counts in the closing
        // report differ.
        QCOMPARE(drv.FNBuildCalculationStateReport(), 0); // 5
        // The correction is one of a sale, so it belongs in the sale block inside the corrections
        // and must leave the ordinary sale totals alone.
        drv.CheckType = 0;
        QCOMPARE(drv.FNOpenCheckCorrection(), 0);
        QCOMPARE(sellFnItem(drv, QStringLiteral("Выручка"), 40, 1, 4), 0);
        QCOMPARE(closeFnReceipt(drv, 0, 40), 0); // 6: a correction, without VAT, by card
        // The registers of the shift's receipts (4231..) and corrections (4294..), by operation.
        QMap<int, qint64> extended;
        // Read before the Z report, which clears them. Each half is four operations of 13
        // registers: 4231 to 4282 for receipts and 4294 to 4345 for corrections. The few numbers
        // in between are read too but not compared.
        for (int n = 4231; n <= 4345; ++n) {
            drv.RegisterNumber = n;
            QCOMPARE(drv.GetCashRegEx(), 0);
            const double v = drv.ContentsOfCashRegister.value().toDouble();
            // The report holds kopecks, the driver returns roubles as a double. Rounding is needed
            // since a product such as 225.85 x 100 may fall just short of the whole number. Counts
            // are taken as they are.
            extended[n] = std::llround(emu::registers::isCountRegister(n) ? v : v * 100);
        }
        // Taken before the report is made, because the report does not count itself among the
        // unconfirmed documents.
        const int unconfirmed = fiscal::state().unconfirmedCount;
        QCOMPARE(drv.PrintReportWithCleaning(), 0);
        const quint32 number = fiscal::state().lastDocNumber;
        QCOMPARE(number, 7u);

        const auto tags = storedDocumentTags(number);
        QCOMPARE(numberOf(tags, 1038), 1);
        // The sale, the return and the correction.
        QCOMPARE(numberOf(tags, 1118), 3);
        QCOMPARE(numberOf(tags, 1111), 6); // from the opening, 2, to this one
        QCOMPARE(numberOf(tags, 1097), unconfirmed);
        QCOMPARE(tlvValues(tags, 1194).size(), ffd >= 2 ? 1 : 0);
        // FFD 1.0 has no block of totals, so nothing below applies to it.
        if (ffd < 2)
            return;
        // value(0) gives an empty array when the tag is missing; numberOf() then returns -1 and
        // the check fails instead of the test crashing.
        const auto counters = tlvTags(tlvValues(tags, 1194).value(0));
        // The correction is included in this count and is counted once more on its own in 1144.
        QCOMPARE(numberOf(counters, 1134), 3);
        const auto corrections = tlvTags(tlvValues(counters, 1133).value(0));
        QCOMPARE(numberOf(corrections, 1144), 1);
        // Each counter and the register offset in its operation's block that holds the same.
        const QList<QPair<int, int>> fields{{1201, 0}, {1136, 1}, {1138, 2}, {1218, 3}, {1219, 4}, {1220, 5},
                                            {1139, 6}, {1140, 7}, {1141, 10}, {1142, 11}, {1135, 12}};
        for (const bool correction : {false, true}) {
            for (int op = 1; op <= 4; ++op) {
                // The four operations use tags 1129 to 1132 in both places, while the registers
                // advance by 13. The total of the returns, for example, is 1201 inside 1130 and
                // register 4231 + 13 = 4244. Operations without receipts are compared as well, so
                // their blocks must be present and hold zeros: a missing tag reads as -1.
                const auto block = tlvTags(tlvValues(correction ? corrections : counters, 1128 + op).value(0));
                for (const auto &[tag, offset] : fields)
                    QVERIFY2(numberOf(block, tag) == extended[(correction ? 4294 : 4231) + 13 * (op - 1) + offset],
                             qPrintable(QStringLiteral("%1 of operation %2%3").arg(tag).arg(op).arg(correction ? " (correction)" : "")));
            }
        }
        const auto sales = tlvTags(tlvValues(counters, 1129).value(0));
        // Fixed sums besides the comparison with the registers, which alone would also pass if
        // both sides were wrong in the same way.
        QCOMPARE(numberOf(sales, 1201), 22585);
        QCOMPARE(numberOf(sales, 1139), 1641);
        QCOMPARE(numberOf(tlvTags(tlvValues(counters, 1130).value(0)), 1201), 4550);
        QCOMPARE(numberOf(tlvTags(tlvValues(corrections, 1129).value(0)), 1183), 4000);

        const QStringList text = documentText(int(number), true).split(QStringLiteral("\r\n"));
        QCOMPARE(text.value(0), QStringLiteral("ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ"));
        // Whole lines are looked up, so the indent is checked too: a counter within an operation
        // has four blanks, and six when that operation lies inside the corrections.
        for (const QString &line : {QStringLiteral("ЧЕКОВ ЗА СМЕНУ (1118): 3"), QStringLiteral("СЧЕТЧИКИ ИТОГОВ СМЕНЫ (1194):"),
                                    QStringLiteral("  СЧЕТЧИКИ ПРИХОДА (1129):"), QStringLiteral("    ИТОГ (1201): 225.85"),
                                    QStringLiteral("    БЕЗНАЛИЧНЫМИ (1138): 25.85"), QStringLiteral("  СЧЕТЧИКИ КОРРЕКЦИЙ (1133):"),
                                    QStringLiteral("      СУММА БЕЗ НДС (1183): 40.00")})
            QVERIFY2(text.contains(line), qPrintable(line));
    }

    // The text export of the archive: every document, amounts readable, and not one control
    // byte, even from a marking code with its group separators and a tag sent as raw bytes.
    void textExportHoldsNoControlBytes()
    {
        sellReceipt();
        TKestrel &drv = *m_drv;
        drv.CheckType = 0;
        QCOMPARE(drv.OpenCheck(), 0);
        QCOMPARE(sellFnItem(drv, QStringLiteral("Товар"), 10, 1, 4), 0);
        // Sent after the item, so both tags land inside it. The code's group separators are 0x1D
        // bytes; the literal is split after each because the next characters are hex digits. The
        // second tag is unknown and holds only zero bytes.
        drv.TLVData = tlv(2000, QByteArray("0104600000000000215abc\x1d" "91EE06\x1d" "92xyz")) + tlv(1999, QByteArray(3, '\0'));
        QCOMPARE(drv.FNSendTLVOperation(), 0);
        QCOMPARE(closeFnReceipt(drv, 10, 0), 0);
        const int last = drv.DocumentNumber.value();

        QCOMPARE(drv.FNBeginReadArchive(), 0);
        // Every document has to be read in, from the first on, before the archive can be saved
        // with all of them.
        for (int n = 1; n <= last; ++n) {
            drv.DocumentNumber = n;
            QCOMPARE(drv.FNReadArchiveItem(), 0);
        }
        QTemporaryDir dir;
        drv.FileName = dir.filePath(QStringLiteral("archive.txt"));
        drv.FNArchiveType = 1;
        drv.MarkingOnly = false;
        QCOMPARE(drv.FNSaveArchive(), 0);
        QFile f(drv.FileName.value());
        // Opened without the Text flag, so that CR LF reaches the comparisons below unchanged on
        // every platform.
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QCOMPARE(controlBytes(text), 0);
        // Each document is introduced by this heading once, so none is missing or written twice.
        QCOMPARE(text.count(QStringLiteral("ФД №")), last);
        QVERIFY(text.contains(QStringLiteral("  ИТОГ (1020): 225.85\r\n")));
        // The export indents a document's own tags by two blanks, hence four for a tag inside an
        // item. The separators are spelled out as <1D>, and the rest of the code stays readable.
        QVERIFY(text.contains(QStringLiteral("    КМ (2000): 0104600000000000215abc<1D>91EE06<1D>92xyz\r\n")));
        QVERIFY(text.contains(QStringLiteral("    ТЕГ (1999): 00 00 00\r\n")));
        // The driver's text of a single document is held to the same rule as the exported file.
        for (int n = 1; n <= last; ++n)
            QCOMPARE(controlBytes(documentText(n, true)), 0);
    }
};

// The tests need an event loop but no display, so they can run without a GUI. The moc output is
// included below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestEmuFnDocText)
#include "tst_EmuFnDocText.moc"

/*
 * Drives TKestrel against an emulated register and checks result codes, output properties, printed
 * lines and stored bytes. A typical test prepares the device through Control, sets input
 * properties on a driver object, calls a command and compares what it returns. Results are then
 * read from the same object, from a second TKestrel, or straight from the device, which shows
 * whether a value reached the register or only stayed in the driver. The tests share one fixture
 * and one main device, so the reset before each of them is what keeps their order from mattering.
 */
#include "support/EmulatorFixture.h"
#include "support/FnFixture.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"

#include <QTest>

using namespace kestrel;
using emu::Control;

// Qt Test pairs a slot with its rows by name: modelParams_data() feeds modelParams(), so the two
// must be renamed together. The column names in addColumn and QFETCH must match as well.
class TestEmulator : public QObject
{
    Q_OBJECT
    std::unique_ptr<EmulatorFixture> m_fx;

    // Returns the result code, not the value. The value stays in drv.ModelParamValue, which
    // callers read afterwards.
    static int readParam(TKestrel &drv, int number)
    {
        drv.ModelParamNumber = number;
        return drv.ReadModelParamValue();
    }
    // Sets the full address that the table calls take as input. GetTableStruct() writes sizes into
    // RowNumber and FieldNumber, so the address has to be set again after it.
    static void at(TKestrel &drv, int table, int row, int field)
    {
        drv.TableNumber = table;
        drv.RowNumber = row;
        drv.FieldNumber = field;
    }
    static void openDocument()
    {
        Control::withDevice(emu::MainDevice, [](emu::Device &d) { d.beginDocument(3); });
    }
    // Joins the document's own bytes with those of its items, so a test sees a tag wherever it was
    // stored. With no open document the result is the text "none", which can't be mistaken for an
    // open document that is still empty.
    static QByteArray openDocumentTlv()
    {
        QByteArray t;
        Control::withDevice(emu::MainDevice, [&t](emu::Device &d) {
            const auto doc = d.openDocument();
            t = doc ? doc->tlv + doc->itemTlv : QByteArray("none");
        });
        return t;
    }

private Q_SLOTS:
    // The fixture is made once, before the first test, and lives as long as the test object.
    void initTestCase() { m_fx = std::make_unique<EmulatorFixture>(); }
    // Qt Test calls this before every test function and before every data row. Tests that pick no
    // profile depend on it: tableStructure() counts tables after earlier tests have left another
    // profile selected.
    void init() { EmulatorFixture::reset(); }

    // The same parameter can differ by profile: 72 gives table 18 for "standard" and 25 for
    // "kelvory". A table the profile lacks is not an error, as 73 on "legacy" reads successfully
    // with the value 0.
    void modelParams_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("number");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("model id") << "standard" << 32 << QVariant(37);
        QTest::newRow("type-2 model id") << "type2" << 32 << QVariant(16);
        QTest::newRow("FN table") << "standard" << 72 << QVariant(18);
        QTest::newRow("OFD table") << "standard" << 73 << QVariant(19);
        QTest::newRow("automat table") << "standard" << 75 << QVariant(24);
        QTest::newRow("mapped FN table") << "kelvory" << 72 << QVariant(25);
        QTest::newRow("mapped OFD table") << "kelvory" << 73 << QVariant(26);
        QTest::newRow("Kelvory") << "kelvory" << 28 << QVariant(true);
        QTest::newRow("not Kelvory") << "standard" << 28 << QVariant(false);
        QTest::newRow("cutter") << "standard" << 35 << QVariant(true);
        QTest::newRow("FN") << "standard" << 71 << QVariant(true);
        QTest::newRow("no OFD table") << "legacy" << 73 << QVariant(0);
    }
    void modelParams()
    {
        QFETCH(QString, profile);
        QFETCH(int, number);
        QFETCH(QVariant, value);
        Control::setProfile(profile);
        // Created after the profile is chosen, so the object never sees the previous one.
        TKestrel drv;
        QCOMPARE(readParam(drv, number), 0);
        const QVariant got = drv.ModelParamValue.value();
        // Types are compared first because QVariant treats numbers of different types as equal
        // when their values match, so a bool true would otherwise pass for the integer 1.
        QCOMPARE(got.metaType(), value.metaType());
        QCOMPARE(got, value);
    }

    // Only the success of each read is checked, for every profile the emulator lists. The values
    // are left to modelParams(), and a failure names the pair as profile/number.
    void everyGetterParameterExists()
    {
        const int numbers[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                               23, 24, 25, 26, 27, 28, 29, 30, 32, 34, 35, 36, 37, 38, 39, 40, 41, 42, 44, 45,
                               46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 57, 71, 72, 73, 75};
        for (const QString &profile : emu::profileIds()) {
            Control::setProfile(profile);
            TKestrel drv;
            for (int n : numbers)
                QVERIFY2(readParam(drv, n) == 0, qPrintable(QStringLiteral("%1/%2").arg(profile).arg(n)));
        }
    }

    void unknownParamClearsValue()
    {
        TKestrel drv;
        // A successful read comes first so that there is a value for the failed read to clear.
        // Without it the last check would also pass on a property that was never set.
        QCOMPARE(readParam(drv, 35), 0);
        QVERIFY(drv.ModelParamValue.value().isValid());
        QVERIFY(readParam(drv, 999) != 0);
        QVERIFY(!drv.ModelParamValue.value().isValid());
        // Once the device is given parameter 999, the same driver object can read it, so the
        // earlier failure must not be remembered.
        Control::setModelParam(999, 5);
        QCOMPARE(readParam(drv, 999), 0);
        QCOMPARE(drv.ModelParamValue.value(), QVariant(5));
    }

    void tableStructure()
    {
        TKestrel drv;
        drv.TableNumber = 2;
        QCOMPARE(drv.GetTableStruct(), 0);
        QCOMPARE(QString(drv.TableName), QStringLiteral("Пароли кассиров и администраторов"));
        // Here RowNumber and FieldNumber are outputs: the table's row count and its field count.
        QCOMPARE(int(drv.RowNumber), 30);
        QCOMPARE(int(drv.FieldNumber), 2);
        // Tables are numbered without gaps, so a walk ends with 93 after the last.
        int t = 1;
        for (;; ++t) {
            drv.TableNumber = t;
            if (drv.GetTableStruct() != 0)
                break;
        }
        QCOMPARE(int(drv.ResultCode), rc::NoTable);
        // The loop stops at the first missing number, so 25 means that tables 1 to 24 exist in
        // this profile.
        QCOMPARE(t, 25);
        at(drv, 17, 7, 66);
        QCOMPARE(drv.GetFieldStruct(), 0);
        QCOMPARE(int(drv.RowNumber), 7); // left alone
        QCOMPARE(bool(drv.FieldType), false);
        QCOMPARE(int(drv.MAXValueOfField), 11);
        at(drv, 18, 1, 22);
        QCOMPARE(drv.GetFieldStruct(), 0);
        // The property is a signed int, so a 32-bit maximum arrives as -1. The cast to quint32
        // turns it back into 0xFFFFFFFF.
        QCOMPARE(quint32(int(drv.MAXValueOfField)), 0xFFFFFFFFu);
    }

    // A missing table and a missing field both give NoTable, while a missing row gives BadParams.
    // For rows that expect an error, readBack is only a placeholder, since the test returns before
    // using it.
    void tableReadWrite_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");     // written as text when not empty
        QTest::addColumn<qint64>("number");    // else as integer
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("readBack"); // ValueOfFieldString afterwards
        QTest::newRow("text") << 18 << 1 << 7 << "ООО Ромашка" << 0ll << 0 << "ООО Ромашка";
        QTest::newRow("text too long") << 18 << 1 << 2 << "1234567890123" << 0ll << rc::BadParams << "";
        QTest::newRow("number") << 17 << 1 << 66 << "" << 5ll << 0 << "5";
        QTest::newRow("number as text") << 17 << 1 << 17 << "4" << 0ll << 0 << "4";
        QTest::newRow("above maximum") << 17 << 1 << 66 << "" << 12ll << rc::BadParams << "";
        QTest::newRow("text in number field") << 17 << 1 << 66 << "abc" << 0ll << rc::BadParams << "";
        // 0x803FFFFF doesn't fit a positive int, so it is passed as a negative number with the
        // same bits. The field reads back unsigned: 2147483648 + 4194303 = 2151677951.
        QTest::newRow("32 raw bits") << 18 << 1 << 22 << "" << qint64(qint32(0x803FFFFF)) << 0 << "2151677951";
        QTest::newRow("no table") << 99 << 1 << 1 << "" << 1ll << rc::NoTable << "";
        QTest::newRow("no field") << 17 << 1 << 99 << "" << 1ll << rc::NoTable << "";
        QTest::newRow("no row") << 4 << 15 << 1 << "x" << 0ll << rc::BadParams << "";
    }
    void tableReadWrite()
    {
        QFETCH(int, table);
        QFETCH(int, row);
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(qint64, number);
        QFETCH(int, code);
        QFETCH(QString, readBack);
        TKestrel drv;
        drv.Password = 30;
        at(drv, table, row, field);
        if (text.isEmpty()) {
            drv.ValueOfFieldInteger = int(number);
        } else {
            // A decoy that shows the text wins when both properties are set. In the row "number as
            // text" the field must read back as 4, not 77.
            drv.ValueOfFieldInteger = 77;
            drv.ValueOfFieldString = text;
        }
        QCOMPARE(drv.WriteTable(), code);
        if (code != 0)
            return;
        // A fresh object has none of the values just written, so what it reads can only come from
        // the register.
        TKestrel other;
        at(other, table, row, field);
        QCOMPARE(other.ReadTable(), 0);
        QCOMPARE(QString(other.ValueOfFieldString), readBack);
        QCOMPARE(QString(other.FieldName).isEmpty(), false);
    }

    void mappedTablesByProfile()
    {
        Control::setProfile(QStringLiteral("kelvory"));
        TKestrel drv;
        // Table 25 is the one that parameter 72 reports for this profile. The value is then looked
        // up in the device itself, past the driver.
        at(drv, 25, 1, 12);
        drv.ValueOfFieldString = QStringLiteral("7704211201");
        QCOMPARE(drv.WriteTable(), 0);
        QCOMPARE(Control::tableValue(25, 1, 12).toString(), QStringLiteral("7704211201"));
        Control::setProfile(QStringLiteral("legacy"));
        at(drv, 18, 1, 14);
        QCOMPARE(drv.ReadTable(), rc::NoTable); // older firmware lacks the field
        // The refused read is still in the call log, with the address exactly as the driver sent
        // it.
        QCOMPARE(Control::calls(Op::ReadTable).last().detail, QStringLiteral("Table=18 Row=1 Field=14"));
    }

    void decimalPoint()
    {
        TKestrel drv;
        QCOMPARE(drv.Connect(), 0);
        QVERIFY(bool(drv.PointPosition));
        // Assigning the property changes only the driver object. SetPointPosition() carries it to
        // the register, where it ends up in table 1, row 1, field 30.
        drv.PointPosition = false;
        QCOMPARE(drv.SetPointPosition(), 0);
        // Another object learns the setting from the register's status, not from the link.
        TKestrel other;
        QCOMPARE(other.GetECRStatus(), 0);
        QVERIFY(!bool(other.PointPosition));
        QCOMPARE(Control::tableValue(1, 1, 30).toInt(), 0);
    }

    void fonts_data()
    {
        QTest::addColumn<int>("font");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("printWidth");
        QTest::addColumn<int>("charWidth");
        QTest::newRow("1") << 1 << 0 << 576 << 12;
        QTest::newRow("5") << 5 << 0 << 576 << 14;
        QTest::newRow("no char width") << 6 << 0 << 576 << 0;
        QTest::newRow("unknown") << 42 << rc::BadParams << -1 << -1;
    }
    void fonts()
    {
        QFETCH(int, font);
        QFETCH(int, code);
        QFETCH(int, printWidth);
        QFETCH(int, charWidth);
        TKestrel drv;
        // The -1 marks show which outputs a call touched. An unknown font must leave both alone,
        // while font 6 succeeds and really reports a character width of 0.
        drv.PrintWidth = -1;
        drv.CharWidth = -1;
        drv.FontType = font;
        QCOMPARE(drv.GetFontMetrics(), code);
        QCOMPARE(int(drv.PrintWidth), printWidth);
        QCOMPARE(int(drv.CharWidth), charWidth);
    }

    void printing()
    {
        TKestrel drv;
        // The 50 letters wrap at 48, the same as 576 / 12 for font 1 in fonts_data(), which leaves
        // "aa" for the next line. The first line break ends "aa", the second makes the empty line,
        // and the one at the end adds no further line.
        drv.StringForPrinting = QString(50, QLatin1Char('a')) + QStringLiteral("\r\n\r\nконец\n");
        QCOMPARE(drv.PrintStringWithWrap(), 0);
        drv.FontType = 2;
        drv.StringForPrinting = QStringLiteral("крупно");
        QCOMPARE(drv.PrintStringWithFont(), 0);
        QCOMPARE(drv.CutCheck(), 0);
        const QList<emu::PaperLine> paper = Control::paper();
        QCOMPARE(paper.size(), 6);
        QCOMPARE(paper[0].text, QString(48, QLatin1Char('a')));
        QCOMPARE(paper[1].text, QStringLiteral("aa"));
        QCOMPARE(paper[2].text, QString());
        QCOMPARE(paper[3].text, QStringLiteral("конец"));
        QCOMPARE(paper[4].font, 2);
        QCOMPARE(paper[4].text, QStringLiteral("крупно"));
        QCOMPARE(paper[5].kind, emu::PaperLine::Cut);
        drv.FontType = 42;
        QCOMPARE(drv.PrintStringWithFont(), rc::BadParams);
    }

    void tagsNeedAnOpenDocument()
    {
        TKestrel drv;
        drv.TagNumber = 1008;
        drv.TagType = 7;
        drv.TagValueStr = QStringLiteral("a@b");
        QCOMPARE(drv.FNSendTag(), rc::FnWrongState);
        drv.TagNumber = 1223;
        // A structure can be started with no document open, because the state is checked only when
        // it is sent.
        QCOMPARE(drv.FNBeginSTLVTag(), 0);
        QCOMPARE(drv.FNSendSTLVTag(), rc::FnWrongState);
        openDocument();
        // TagNumber was changed to 1223 above and has to be set back. The type and the text are
        // still those of the first attempt.
        drv.TagNumber = 1008;
        QCOMPARE(drv.FNSendTagOperation(), rc::FnWrongState); // no item yet
        QCOMPARE(drv.FNSendTag(), 0);
    }

    // The hex is the tag number and the length, two bytes each with the low byte first, then the
    // value. For 1048, which is 0x0418, with four characters, that gives 18 04, 04 00 and four
    // cp866 bytes.
    void tlvBytes_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<bool>("sent"); // false: a tag the register forms itself, never sent in
        QTest::newRow("byte") << 1055 << 0 << QVariant(4) << "1F04010004" << false;
        QTest::newRow("byte, sent") << 1236 << 0 << QVariant(4) << "D404010004" << true;
        QTest::newRow("string cp866") << 1048 << 7 << QVariant(QStringLiteral("Ёж A")) << "18040400F0A62041" << true;
        QTest::newRow("vln") << 1293 << 3 << QVariant(QStringLiteral("300")) << "0D0502002C01" << true;
        // Money is stored in hundredths, so 12.34 becomes 1234 = 0x04D2, written as D2 04 with no
        // padding bytes.
        QTest::newRow("vln money") << 1020 << 3 << QVariant(QStringLiteral("12.34")) << "FC030200D204" << false;
        QTest::newRow("vln money, sent") << 1082 << 3 << QVariant(QStringLiteral("12.34")) << "3A040200D204" << true;
        QTest::newRow("unix time") << 1012 << 6 << QVariant::fromValue(TDateTime(45292.5)) << "F4030400" << false;
        QTest::newRow("unix time, sent") << 1178 << 6 << QVariant::fromValue(TDateTime(45292.5)) << "9A040400" << true;
        // The first value byte is the number of decimals and the rest is the scaled number: 1.5
        // becomes 01 and 15 = 0F.
        QTest::newRow("fvln") << 1023 << 11 << QVariant(1.5) << "FF030200010F" << false;
        QTest::newRow("uint32") << 1062 << 2 << QVariant(0x01020304) << "2604040004030201" << false;
    }
    void tlvBytes()
    {
        QFETCH(int, tag);
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(QString, hex);
        QFETCH(bool, sent);
        TKestrel drv;
        setTag(drv, tag, type, value);
        QCOMPARE(drv.GetTagAsTLV(), 0);
        // The first eight hex digits are the tag and the length. Rows of type 6 list no more than
        // that, and their value bytes are checked in unixTimeIsRegisterLocalTime().
        QVERIFY2(QString(drv.TLVDataHex).startsWith(hex.left(8)), qPrintable(QString(drv.TLVDataHex)));
        if (type != 6)
            QCOMPARE(QString(drv.TLVDataHex), hex);
        openDocument();
        QCOMPARE(drv.FNSendTag(), sent ? 0 : int(rc::FnBadParams));
        // A sent tag must put into the document exactly the bytes GetTagAsTLV() built, and a
        // refused one must leave it empty.
        QCOMPARE(openDocumentTlv(), sent ? QByteArray(drv.TLVData) : QByteArray());
    }

    void unixTimeIsRegisterLocalTime()
    {
        TKestrel drv;
        drv.TagNumber = 1012;
        drv.TagType = 6;
        // QDateTime built this way is in the computer's time zone. The expected bytes hold the
        // same clock time with no offset applied, so the test passes in any zone.
        drv.TagValueDateTime = TDateTime::fromQDateTime(QDateTime(QDate(2024, 1, 1), QTime(12, 0)));
        QCOMPARE(drv.GetTagAsTLV(), 0);
        // 2024-01-01 12:00 as seconds since 1970 = 1704110400 = 0x6592A940.
        QCOMPARE(QString(drv.TLVDataHex), QStringLiteral("F403040040A99265"));
    }

    void structuredTag()
    {
        openDocument();
        // FNSendSTLVTagOperation() attaches to an item, so the document needs one, even with no
        // bytes in it.
        Control::withDevice(emu::MainDevice, [](emu::Device &d) { d.addDocumentItem(QByteArray()); });
        TKestrel drv;
        drv.TagNumber = 1224;
        QCOMPARE(drv.FNBeginSTLVTag(), 0);
        drv.TagNumber = 1171;
        drv.TagType = 7;
        drv.TagValueStr = QStringLiteral("+7");
        QCOMPARE(drv.FNAddTag(), 0);
        drv.TagNumber = 1225;
        drv.TagValueStr = QStringLiteral("ИП");
        QCOMPARE(drv.FNAddTag(), 0);
        // FNAddTag() uses the same TagNumber property for the inner tags, so the outer number must
        // be restored before sending. The outer length, 0C, is 12: two inner tags of 6 bytes each.
        drv.TagNumber = 1224;
        QCOMPARE(drv.FNSendSTLVTagOperation(), 0);
        // 1224 { 1171 "+7", 1225 "ИП" } = C8 04 0C 00 | 93 04 02 00 2B 37 | C9 04 02 00 88 8F
        QCOMPARE(openDocumentTlv().toHex(' ').toUpper(),
                 QByteArray("C8 04 0C 00 93 04 02 00 2B 37 C9 04 02 00 88 8F"));
        drv.TagNumber = 1171;
        QCOMPARE(drv.FNAddTag(), rc::FnWrongState); // the structure is closed
    }

    // ECRInput shows the request in upper case with spaces, however it was typed. For FE E1 the
    // key bytes are shown as zeros: the wrong key ends in 01 but appears as 00. Input that can't
    // be parsed leaves ECRInput empty.
    void exchange_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("shownInput");
        const QString key = QString::fromLatin1(emu::DefaultServiceKey.toHex(' ').toUpper());
        QTest::newRow("unknown") << "01 AB" << rc::Unsupported << "" << "01 AB";
        QTest::newRow("key update") << "FE E1 " + key << 0 << "00" << "FE E1 00 00 00 00";
        QTest::newRow("key update, wrong key") << "FE E1 00 00 00 01" << rc::BadParams << "" << "FE E1 00 00 00 00";
        QTest::newRow("board version") << "FE EB 00 00 00 00" << 0 << "FE EB 20 32 2E 30 35 20" << "FE EB 00 00 00 00";
        QTest::newRow("format SD") << "FE 04 00 00 00 00" << 0 << "FE 00" << "FE 04 00 00 00 00";
        QTest::newRow("lower case") << "fe04 00000000" << 0 << "FE 00" << "FE 04 00 00 00 00";
        QTest::newRow("bad hex") << "FE G1" << rc::BadData << "" << "";
        QTest::newRow("empty") << "" << rc::BadData << "" << "";
    }
    void exchange()
    {
        QFETCH(QString, sent);
        QFETCH(int, code);
        QFETCH(QString, answer);
        QFETCH(QString, shownInput);
        TKestrel drv;
        // With this set, TransferBytes is hex text in both directions, and on success the answer
        // replaces the request in it.
        drv.BinaryConversion = 1;
        drv.TransferBytes = sent;
        QCOMPARE(drv.ExchangeBytes(), code);
        QCOMPARE(QString(drv.ECRInput), shownInput);
        if (code == 0) {
            QCOMPARE(QString(drv.TransferBytes), answer);
            QCOMPARE(QString(drv.ECROutput), answer);
        }
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include has to follow
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestEmulator)
#include "tst_Emulator.moc"

// Tags sent into the open document from outside: what the register forms itself is refused,
// a value must fit its tag's type and length, a tag held once is replaced by the later one,
// and the operator's correction type and registration data stand in for the register's own.

#include "support/DriverTest.h"
#include "support/FnFixture.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"

#include <QTest>

using namespace kestrel;
using emu::Control;
namespace fiscal = kestrel::emu::fiscal;

namespace {

// The open document's own tags and those bound to its last item.
QByteArray openTags()
{
    // With no document open the result is "none", so a receipt lost by a refused send also shows
    // up as a difference. The bar keeps the document's bytes and the item's bytes apart.
    QByteArray t;
    Control::withDevice(emu::MainDevice, [&t](emu::Device &d) {
        const auto doc = d.openDocument();
        t = doc ? doc->tlv + '|' + doc->itemTlv : QByteArray("none");
    });
    return t;
}

// The largest number of times a tag stands at one level of a stored receipt: its top level or
// inside one item.
int mostAtOneLevel(quint32 number, int tag)
{
    // The result is the largest count, not the sum: a tag that stands once in the document and
    // once in each of two items gives 1, while a tag doubled inside one item gives 2. Tag 1059 is
    // the item container and its value is itself a TLV list, so it is parsed again.
    const auto top = storedDocumentTags(number);
    int most = int(tlvValues(top, tag).size());
    for (const QByteArray &item : tlvValues(top, 1059))
        most = qMax(most, int(tlvValues(tlvTags(item), tag).size()));
    return most;
}

// Reads a stored number with its lowest byte first, walking from the last byte to the first: E8 03
// gives 3, then 3 * 256 + 232 = 1000. An empty value gives 0, so a missing tag reads as 0 in the
// comparisons below.
quint64 number(const QByteArray &v)
{
    quint64 n = 0;
    for (int i = v.size() - 1; i >= 0; --i)
        n = (n << 8) | quint8(v[i]);
    return n;
}

} // namespace

// Each test opens a document through m_drv, sends tags by one or more of the three roads below,
// closes it, and then reads the stored document back under the DocumentNumber the driver reports.
// The checks therefore look at what was really stored and not just at the answer codes.
class TestEmuTags : public DriverTest
{
    Q_OBJECT

    int send(int tag, int type, const QVariant &value, bool toItem)
    {
        // The tag's properties must be set before the call, since both send methods take no
        // arguments. A tag for the item needs an item already in the receipt.
        setTag(*m_drv, tag, type, value);
        return toItem ? m_drv->FNSendTagOperation() : m_drv->FNSendTag();
    }

    // The number, type code and value of one member, handed to setTag() as they are.
    struct Member
    {
        int tag;
        int type;
        QVariant value;
    };

    // A structure of the members, sent whole.
    int sendStructure(int tag, const QList<Member> &members, bool toItem)
    {
        TKestrel &drv = *m_drv;
        drv.TagNumber = tag;
        // The first failing step ends the sending and its code is returned, so a test sees one
        // code whether the structure, a member or the final send was refused.
        if (const int code = drv.FNBeginSTLVTag())
            return code;
        for (const Member &m : members) {
            setTag(drv, m.tag, m.type, m.value);
            if (const int code = drv.FNAddTag())
                return code;
        }
        // setTag() left the last member's number in TagNumber, the same property that names the
        // structure. Without setting it again, the send would go out under the member's number.
        drv.TagNumber = tag;
        return toItem ? drv.FNSendSTLVTagOperation() : drv.FNSendSTLVTag();
    }

    // Sends ready TLV bytes, which may hold several tags at once; they go together to the document
    // or together to the last item.
    int sendTlv(const QByteArray &data, bool toItem)
    {
        m_drv->TLVData = data;
        return toItem ? m_drv->FNSendTLVOperation() : m_drv->FNSendTLV();
    }

private Q_SLOTS:
    // Refused with the bad-parameter answer, the open receipt as it was, and the closed one
    // holding each of these tags at most once.
    void refused_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("type"); // -1: a TLV list, 8: a structure of one text member
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("toItem");
        // Structure rows carry no value in the table; refused() builds their single member itself.
        const QVariant none;
        // What the register forms itself, whatever the value.
        QTest::newRow("1020 as text") << 1020 << 7 << QVariant(QStringLiteral("xyz")) << false;
        QTest::newRow("1020 as money") << 1020 << 3 << QVariant(QStringLiteral("999.99")) << false;
        QTest::newRow("1040 FD number") << 1040 << 2 << QVariant(999) << false;
        QTest::newRow("1055 not registered") << 1055 << 0 << QVariant(0x20) << false;
        // 1 is the very value the register stores for 1055 (see the end of refused()), so the
        // refusal depends on the tag and not on a conflicting value.
        QTest::newRow("1055 registered") << 1055 << 0 << QVariant(1) << false;
        QTest::newRow("1012 date") << 1012 << 6 << QVariant::fromValue(TDateTime::fromDate(QDate(2026, 1, 2))) << false;
        QTest::newRow("1013 serial") << 1013 << 7 << QVariant(QStringLiteral("1")) << false;
        QTest::newRow("1018 INN") << 1018 << 7 << QVariant(QStringLiteral("7700000000")) << false;
        QTest::newRow("1037 RNM") << 1037 << 7 << QVariant(QStringLiteral("1")) << false;
        QTest::newRow("1038 shift") << 1038 << 2 << QVariant(5) << false;
        QTest::newRow("1041 FN") << 1041 << 7 << QVariant(QStringLiteral("1")) << false;
        QTest::newRow("1042 receipt") << 1042 << 2 << QVariant(5) << false;
        QTest::newRow("1054 operation") << 1054 << 0 << QVariant(2) << false;
        QTest::newRow("1077 sign") << 1077 << 9 << QVariant(QByteArray(6, '\1')) << false;
        QTest::newRow("1209 FFD") << 1209 << 0 << QVariant(4) << false;
        // The tag number goes into the row name, so a failure shows which of the totals it was.
        for (int tag : {1031, 1081, 1215, 1216, 1217, 1102, 1103, 1104, 1105, 1106, 1107})
            QTest::addRow("%d total", tag) << tag << 3 << QVariant(QStringLiteral("1.00")) << false;
        // 1043 and 1199 are sent to the item, the level where mostAtOneLevel() would find a second
        // copy beside the item's own.
        QTest::newRow("1043 bound to the item") << 1043 << 3 << QVariant(QStringLiteral("5.00")) << true;
        QTest::newRow("1199 bound to the item") << 1199 << 0 << QVariant(2) << true;
        // 1008 is acceptable by itself, but it shares the list with 1020. As the open tags must
        // stay unchanged, the list is refused whole and 1008 is not kept either.
        QTest::newRow("1020 in a TLV list") << 1020 << -1 << QVariant(tlv(1008, "a@b") + tlv(1020, "\x01")) << false;
        QTest::newRow("1059 as a structure") << 1059 << 8 << none << false;
        // The forbidden tag is hidden one level down, inside 1223, so the check has to go into the
        // contents of a structure as well.
        QTest::newRow("1020 inside a structure") << 1020 << -1 << QVariant(tlv(1223, tlv(1020, "\x01"))) << true;
        // correctionTypeOnce() sends the same tag and value with success; here it is the kind of
        // receipt that makes it wrong.
        QTest::newRow("1173 in a sale receipt") << 1173 << 0 << QVariant(1) << false;
        // A value that breaks its tag's type or length.
        QTest::newRow("1008 as a byte") << 1008 << 0 << QVariant(1) << false;
        QTest::newRow("1057 as text") << 1057 << 7 << QVariant(QStringLiteral("1")) << false;
        QTest::newRow("1178 as text") << 1178 << 7 << QVariant(QStringLiteral("01.01.26")) << false;
        // One character more than the 16 that accepted() sends.
        QTest::newRow("1192 of 17 characters") << 1192 << 7 << QVariant(QString(17, QLatin1Char('x'))) << false;
        // One digit more than the 12 that accepted() sends.
        QTest::newRow("1226 of 13 digits") << 1226 << 7 << QVariant(QStringLiteral("1234567890123")) << true;
        // 300 is 0x012C and needs two bytes, while 1222 is stored in one.
        QTest::newRow("1222 of two bytes") << 1222 << 1 << QVariant(300) << true;
        // Six bytes hold at most 281474976710655, so 300000000000000 takes a seventh.
        QTest::newRow("1082 of seven bytes") << 1082 << 3 << QVariant(QStringLiteral("300000000000000")) << false;
        QTest::newRow("1224 as text") << 1224 << 7 << QVariant(QStringLiteral("x")) << true;
        // The value arrives as raw bytes without a type code, so this row proves that the length
        // is checked on the TLV road too.
        QTest::newRow("1008 too long in a list") << 1008 << -1 << QVariant(tlv(1008, QByteArray(65, 'a'))) << false;
        // The too long phone is the 20-digit member 1075 that refused() builds.
        QTest::newRow("1223 with a long phone") << 1223 << 8 << none << true;
    }
    void refused()
    {
        QFETCH(int, tag);
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(bool, toItem);
        TKestrel &drv = *m_drv;
        openReceiptWithItem(drv);
        // Taken after the item is in and before the send, so the later comparison covers both the
        // document's tags and the item's.
        const QByteArray before = openTags();
        int code = 0;
        // The type column chooses the road. For a structure the member is twenty sevens: under
        // 1223 it is the phone 1075 that is too long, otherwise it is a 1030 that just gives the
        // structure some content.
        if (type == -1)
            code = sendTlv(value.toByteArray(), toItem);
        else if (type == 8)
            code = sendStructure(tag, {{tag == 1223 ? 1075 : 1030, 7, QString(20, QLatin1Char('7'))}}, toItem);
        else
            code = send(tag, type, value, toItem);
        QCOMPARE(code, int(rc::FnBadParams));
        QCOMPARE(openTags(), before);

        // A refused tag must not block the receipt: it still closes with a payment of 10.
        QCOMPARE(closeFnReceipt(drv, 10, 0), 0);
        const quint32 n = quint32(drv.DocumentNumber.value());
        // At most one and not exactly one, because some of these tags need not be in a sale
        // receipt at all.
        QVERIFY(mostAtOneLevel(n, tag) <= 1);
        const auto tags = storedDocumentTags(n);
        // The total is the item's 10.00 in hundredths, 1000, and not the 999.99 or the single byte
        // that some rows tried to send.
        QCOMPARE(number(tlvValues(tags, 1020).value(0)), 1000u);
        // The document keeps its real number in place of the 999 one row sends.
        QCOMPARE(number(tlvValues(tags, 1040).value(0)), quint64(n));
        // Comparing the whole list checks the value and the count together: one 1055, holding the
        // byte 1.
        QCOMPARE(tlvValues(tags, 1055), QList<QByteArray>({QByteArray(1, 1)}));
    }

    // The roads pages and the wizard take still lead into the receipt, each value as sent.
    void accepted()
    {
        TKestrel &drv = *m_drv;
        openReceiptWithItem(drv);
        QCOMPARE(send(1008, 7, QStringLiteral("a@b.c"), false), 0);
        QCOMPARE(send(1057, 0, 68, false), 0);
        // Sixteen characters, the longest that still passes; the refused row has seventeen.
        QCOMPARE(send(1192, 7, QString(16, QLatin1Char('d')), false), 0);
        QCOMPARE(send(1222, 0, 4, true), 0);
        QCOMPARE(send(1226, 7, QStringLiteral("770000000000"), true), 0);
        // The structure holds 1075 twice, the second time empty. Both must be kept, in this order,
        // so an empty member is neither dropped nor merged.
        QCOMPARE(sendStructure(1223, {{1075, 7, QStringLiteral("+71")}, {1075, 7, QString()}, {1026, 7, QStringLiteral("Перевод")}},
                               true),
                 0);
        QCOMPARE(sendStructure(1235, {{1082, 3, QStringLiteral("1234")}, {1236, 0, 1}}, false), 0);
        // Two tags in one list for the item: binary data under 1162 and the free text "any" under
        // 1999, both expected back byte for byte.
        QCOMPARE(sendTlv(tlv(1162, QByteArray::fromHex("444d0102")) + tlv(1999, "any"), true), 0);
        QCOMPARE(closeFnReceipt(drv, 10, 0), 0);

        const auto tags = storedDocumentTags(quint32(drv.DocumentNumber.value()));
        QCOMPARE(tlvValues(tags, 1008), QList<QByteArray>({"a@b.c"}));
        QCOMPARE(tlvValues(tags, 1057), QList<QByteArray>({QByteArray(1, 68)}));
        QCOMPARE(tlvValues(tags, 1192), QList<QByteArray>({QByteArray(16, 'd')}));
        // The value of 1235 is a TLV list of its own, so it is parsed before 1082 is looked up.
        // The text "1234" must come back as the number 1234, without a change to hundredths.
        QCOMPARE(number(tlvValues(tlvTags(tlvValues(tags, 1235).value(0)), 1082).value(0)), 1234u);
        // The receipt has one item, so the first 1059 holds all that was sent with toItem set.
        const auto item = tlvTags(tlvValues(tags, 1059).value(0));
        QCOMPARE(tlvValues(item, 1222), QList<QByteArray>({QByteArray(1, 4)}));
        QCOMPARE(tlvValues(item, 1226), QList<QByteArray>({"770000000000"}));
        QCOMPARE(tlvValues(tlvTags(tlvValues(item, 1223).value(0)), 1075), QList<QByteArray>({"+71", ""}));
        QCOMPARE(tlvValues(item, 1162), QList<QByteArray>({QByteArray::fromHex("444d0102")}));
        QCOMPARE(tlvValues(item, 1999), QList<QByteArray>({"any"}));
    }

    // A tag held once, a structure too: the later value replaces the earlier, at each level and
    // by each road; the phone lists keep every number.
    void heldOnceReplaced()
    {
        TKestrel &drv = *m_drv;
        openReceiptWithItem(drv);
        // The first 1192 is followed by 1008 before it is replaced, so the replacement must find a
        // tag that is not the last one and leave its neighbour whole.
        QCOMPARE(send(1192, 7, QStringLiteral("first"), false), 0);
        QCOMPARE(send(1008, 7, QStringLiteral("a@b.c"), false), 0);
        // The second value comes by another road than the first, so replacing cannot depend on how
        // the earlier one was sent.
        QCOMPARE(sendTlv(tlv(1192, "second"), false), 0);
        QCOMPARE(send(1226, 7, QStringLiteral("7700000000"), true), 0);
        QCOMPARE(send(1226, 7, QStringLiteral("7711111111"), true), 0);
        // 1075 may repeat: here the second number is added after the first and does not replace
        // it.
        QCOMPARE(send(1075, 7, QStringLiteral("+71"), false), 0);
        QCOMPARE(send(1075, 7, QStringLiteral("+72"), false), 0);
        // The later 1224 takes the place of the whole earlier structure. If members were merged,
        // the stored value would hold two 1225.
        QCOMPARE(sendStructure(1224, {{1225, 7, QStringLiteral("first")}}, true), 0);
        QCOMPARE(sendTlv(tlv(1224, tlv(1225, "second")), true), 0);
        QCOMPARE(closeFnReceipt(drv, 10, 0), 0);

        const auto tags = storedDocumentTags(quint32(drv.DocumentNumber.value()));
        QCOMPARE(tlvValues(tags, 1192), QList<QByteArray>({"second"}));
        QCOMPARE(tlvValues(tags, 1008), QList<QByteArray>({"a@b.c"}));
        QCOMPARE(tlvValues(tags, 1075), QList<QByteArray>({"+71", "+72"}));
        const auto item = tlvTags(tlvValues(tags, 1059).value(0));
        QCOMPARE(tlvValues(item, 1226), QList<QByteArray>({"7711111111"}));
        QCOMPARE(tlvValues(item, 1224), QList<QByteArray>({tlv(1225, "second")}));
    }

    // The correction type: the one the operator sent (the last of them) or else the register's
    // 0, once in the correction receipt; only the two codes, only into a correction receipt.
    void correctionTypeOnce_data()
    {
        QTest::addColumn<QList<int>>("sent");
        QTest::addColumn<int>("stored");
        QTest::newRow("none sent") << QList<int>{} << 0;
        QTest::newRow("by order") << QList<int>{1} << 1;
        QTest::newRow("self-initiated") << QList<int>{0} << 0;
        // The order matters: 0 and then 1 must leave 1.
        QTest::newRow("sent again") << QList<int>{0, 1} << 1;
    }
    void correctionTypeOnce()
    {
        QFETCH(QList<int>, sent);
        QFETCH(int, stored);
        TKestrel &drv = *m_drv;
        // The correction receipt is opened step by step here, because 1173 is refused in the sale
        // receipt that openReceiptWithItem() gives.
        registerAndOpenShift(drv);
        drv.CheckType = 0;
        QCOMPARE(drv.FNOpenCheckCorrection(), 0);
        // 2 is neither of the two codes. It is tried before the accepted ones, so the "none sent"
        // row also proves that a refused value leaves the register's 0 in place.
        QCOMPARE(send(1173, 0, 2, false), int(rc::FnBadParams));
        for (int type : sent)
            QCOMPARE(send(1173, 0, type, false), 0);
        QCOMPARE(sellFnItem(drv, QStringLiteral("Товар"), 10, 1, 1), 0);
        // 1 is a valid code, but it may not be bound to an item. In the rows that expect 0, a
        // value leaking into the document from here would show.
        QCOMPARE(send(1173, 0, 1, true), int(rc::FnBadParams));
        QCOMPARE(closeFnReceipt(drv, 10, 0), 0);
        const auto tags = storedDocumentTags(quint32(drv.DocumentNumber.value()));
        QCOMPARE(tlvValues(tags, 1173), QList<QByteArray>({QByteArray(1, char(stored))}));
    }

    // A VLN and a bit field come as their own property or as bytes in TagValueBin (the free-tag
    // page's road): the property set last holds the value, whatever the other one still holds.
    void valueOfTheLastPropertySet_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("toItem");
        QTest::addColumn<QVariant>("own"); // TagValueVLN text or TagValueInt
        QTest::addColumn<QByteArray>("bin");
        QTest::addColumn<bool>("binLast");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("stored");
        // The two properties hold different values in each row, so the stored bytes tell which one
        // was used: 02 01 is not the 7 set as text.
        QTest::newRow("VLN as bytes") << 1229 << 3 << true << QVariant(QStringLiteral("7")) << QByteArray::fromHex("0201")
                                      << true << 0 << QByteArray::fromHex("0201");
        // 1234 is 0x04D2, stored with the low byte first as D2 04.
        QTest::newRow("VLN as text") << 1229 << 3 << true << QVariant(QStringLiteral("1234")) << QByteArray::fromHex("0201")
                                     << false << 0 << QByteArray::fromHex("d204");
        // Empty bytes set last still count as the value and are refused; the send does not fall
        // back to the 7 set earlier.
        QTest::newRow("VLN, no bytes") << 1229 << 3 << true << QVariant(QStringLiteral("7")) << QByteArray() << true
                                       << int(rc::FnBadParams) << QByteArray();
        // Hex 44 is 68, the same number that the "bits as number" row sets through TagValueInt.
        QTest::newRow("bits as bytes") << 1057 << 5 << false << QVariant(1) << QByteArray::fromHex("44") << true << 0
                                       << QByteArray::fromHex("44");
        QTest::newRow("bits as number") << 1057 << 5 << false << QVariant(68) << QByteArray::fromHex("01") << false << 0
                                        << QByteArray::fromHex("44");
        // The bit field 1057 takes one byte, so two are refused even though the second is zero.
        QTest::newRow("bits, too wide") << 1057 << 5 << false << QVariant(1) << QByteArray::fromHex("4400") << true
                                        << int(rc::FnBadParams) << QByteArray();
    }
    void valueOfTheLastPropertySet()
    {
        QFETCH(int, tag);
        QFETCH(int, type);
        QFETCH(bool, toItem);
        QFETCH(QVariant, own);
        QFETCH(QByteArray, bin);
        QFETCH(bool, binLast);
        QFETCH(int, code);
        QFETCH(QByteArray, stored);
        TKestrel &drv = *m_drv;
        openReceiptWithItem(drv);
        drv.TagNumber = tag;
        drv.TagType = type;
        // Type 3 reads its value from the VLN text, the bit field from the integer property.
        const auto setOwn = [&] {
            if (type == 3)
                drv.TagValueVLN = own.toString();
            else
                drv.TagValueInt = own.toInt();
        };
        // The order of the assignments is the thing under test: the bytes go in either before or
        // after setOwn(), never both.
        if (!binLast)
            drv.TagValueBin = bin;
        setOwn();
        if (binLast)
            drv.TagValueBin = bin;
        // The length is that of the bytes in both orders, so it gives no hint about which property
        // was set last.
        drv.TagValueLength = int(bin.size());
        const QByteArray before = openTags();
        QCOMPARE(toItem ? drv.FNSendTagOperation() : drv.FNSendTag(), code);
        if (code)
            QCOMPARE(openTags(), before);
        QCOMPARE(closeFnReceipt(drv, 10, 0), 0);
        auto tags = storedDocumentTags(quint32(drv.DocumentNumber.value()));
        // An item's tags lie inside 1059, so the search moves one level down for them.
        if (toItem)
            tags = tlvTags(tlvValues(tags, 1059).value(0));
        // A refused row expects an empty list: the tag must be absent, not present with an empty
        // value.
        QCOMPARE(tlvValues(tags, tag), stored.isEmpty() ? QList<QByteArray>() : QList<QByteArray>({stored}));
    }

    // Data sent into a registration report stands in for what the register takes from its
    // tables; what it forms from the report's own properties is refused.
    void registrationTakesTheOperatorsData()
    {
        TKestrel &drv = *m_drv;
        // A name that differs from the one sent below, so the stored 1048 shows whether it came
        // from the table or from the operator.
        Control::setTableValue(18, 1, 7, QStringLiteral("ООО Ромашка"));
        drv.ReportTypeInt = 0;
        // The report must be begun before tags can be sent into it; registerFn() below completes
        // the same report.
        QCOMPARE(drv.FNBeginRegistrationReport(), 0);
        QCOMPARE(send(1048, 7, QStringLiteral("ИП Иванов"), false), 0);
        QCOMPARE(send(1203, 7, QStringLiteral("123456789012"), false), 0);
        // 0x20 is refused, and the stored 1062 must be the report's own 1.
        QCOMPARE(send(1062, 0, 0x20, false), int(rc::FnBadParams));
        QCOMPARE(registerFn(drv), 0);
        const auto tags = storedDocumentTags(quint32(drv.DocumentNumber.value()));
        // The name is stored in code page 866, one byte for each letter: 88 8F is "ИП".
        QCOMPARE(tlvValues(tags, 1048), QList<QByteArray>({QByteArray::fromHex("88 8f 20 88 a2 a0 ad ae a2")}));
        QCOMPARE(tlvValues(tags, 1203), QList<QByteArray>({"123456789012"}));
        QCOMPARE(tlvValues(tags, 1062), QList<QByteArray>({QByteArray(1, 1)}));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include that follows
// is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestEmuTags)
#include "tst_EmuTags.moc"

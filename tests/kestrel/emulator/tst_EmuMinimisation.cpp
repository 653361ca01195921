// The minimisation mask (table 17, field 28): the tags it leaves out of (or keeps in) the
// electronic form of the receipts formed after it is set, and the documents it leaves alone.

#include "support/DriverTest.h"
#include "support/FnFixture.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"

#include <QTest>

using namespace kestrel;
using emu::Control;

namespace {

// The tags of the first item of a stored receipt.
QList<QPair<int, QByteArray>> firstItem(quint32 number)
{
    return tlvTags(tlvValues(storedDocumentTags(number), 1059).value(0));
}

bool has(const QList<QPair<int, QByteArray>> &tags, int tag) { return !tlvValues(tags, tag).isEmpty(); }

} // namespace

class TestEmuMinimisation : public DriverTest
{
    Q_OBJECT

    void prepareRegister() override { EmulatorFixture::setSerial(QStringLiteral("12345")); }

    // A sale of one item at 22 % VAT, closed; its document number (0 when it failed).
    quint32 sell()
    {
        TKestrel &drv = *m_drv;
        drv.CheckType = 0;
        if (drv.OpenCheck() || sellFnItem(drv, QStringLiteral("Товар"), 122, 1, 1) || closeFnReceipt(drv, 122, 0))
            return 0;
        return quint32(drv.DocumentNumber.value());
    }

private Q_SLOTS:
    void maskShapesTheReceipt_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("ffd"); // 2: FFD 1.05, 4: FFD 1.2
        QTest::addColumn<QString>("kept"); // of 1018, 1199, 1200, 1212
        QTest::newRow("none") << 0 << 2 << "1018 1199 1200 1212";
        QTest::newRow("bit 1: user INN") << 0x2 << 2 << "1199 1200 1212";
        QTest::newRow("bit 4: item VAT") << 0x10 << 2 << "1018 1199 1212";
        QTest::newRow("bits 4 and 12: item VAT asked for") << 0x1010 << 2 << "1018 1199 1200 1212";
        QTest::newRow("bit 12 alone") << 0x1000 << 4 << "1018 1199 1200 1212";
        QTest::newRow("bit 5 under FFD 1.05") << 0x20 << 2 << "1018 1199 1200";
        QTest::newRow("bit 5 under FFD 1.2") << 0x20 << 4 << "1018 1199 1200 1212";
        QTest::newRow("bit 10: VAT rate") << 0x400 << 4 << "1018 1200 1212";
        QTest::newRow("tags not formed anyway") << 0x80D << 2 << "1018 1199 1200 1212";
        QTest::newRow("every box") << 0x1C3F << 2 << "1200";
    }
    void maskShapesTheReceipt()
    {
        QFETCH(int, mask);
        QFETCH(int, ffd);
        QFETCH(QString, kept);
        Control::setTableValue(17, 1, 17, ffd);
        registerAndOpenShift(*m_drv);
        const quint32 before = sell();
        Control::setTableValue(17, 1, 28, mask);
        const quint32 after = sell();
        QVERIFY(before && after);

        const auto top = storedDocumentTags(after);
        const auto item = firstItem(after);
        QStringList found;
        for (int tag : {1018, 1199, 1200, 1212})
            if (has(tag == 1018 ? top : item, tag))
                found << QString::number(tag);
        QCOMPARE(found.join(QLatin1Char(' ')), kept);
        // The rest of the item as before; the receipt formed earlier keeps everything.
        for (int tag : {1030, 1079, 1023, 1043, 1214, 2108})
            QVERIFY(has(item, tag));
        QVERIFY(has(storedDocumentTags(before), 1018));
        for (int tag : {1199, 1200, 1212})
            QVERIFY(has(firstItem(before), tag));
    }

    // The mask is about receipts: the shift report keeps the user's INN; a correction receipt
    // leaves it out like any receipt.
    void otherDocumentsKeepTheirTags()
    {
        TKestrel &drv = *m_drv;
        registerAndOpenShift(drv);
        Control::setTableValue(17, 1, 28, 0x2);
        drv.CheckType = 0;
        QCOMPARE(drv.FNOpenCheckCorrection(), 0);
        QCOMPARE(sellFnItem(drv, QStringLiteral("Товар"), 10, 1, 1), 0);
        QCOMPARE(closeFnReceipt(drv, 10, 0), 0);
        QVERIFY(!has(storedDocumentTags(quint32(drv.DocumentNumber.value())), 1018));
        QCOMPARE(drv.PrintReportWithCleaning(), 0);
        QVERIFY(has(storedDocumentTags(emu::fiscal::state().lastDocNumber), 1018));
    }
};

QTEST_GUILESS_MAIN(TestEmuMinimisation)
#include "tst_EmuMinimisation.moc"

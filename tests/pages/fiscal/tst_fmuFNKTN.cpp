// The FFD 1.05 goods-code page: the inputs of each kind, the properties it sends, and the code
// attached to an item of the emulated register's receipt.

#include "support/FnFixture.h"
#include "support/PageFixture.h"

#include "kestrel/emulator/EmuControl.h"
#include "pages/fiscal/fmuFNKTN.h"
#include "shell/core/untDriver.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QtTest>

using kestrel::emu::Control;

namespace {

void selectKind(TfmFNKTN &page, int code) { page.cbMarkingType->setCurrentIndex(page.cbMarkingType->findData(code)); }

} // namespace

class tst_fmuFNKTN : public PageTest
{
    Q_OBJECT

private Q_SLOTS:
    void kinds_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("info");
        QTest::newRow("0") << 0 << "Массив информации шк товара. Длина до 30 байт";
        QTest::newRow("EAN-8") << 17672 << "Код товара в кодировке EAN-8 в формате ASCII. 8 цифр";
        QTest::newRow("Data Matrix") << 17485 << "Серийный номер (и GTIN)";
        QTest::newRow("EGAIS 3.0") << 50462 << "Код EGAIS 3.0 в кодировке ASCII. Первые 14 символов из 150";
    }
    void kinds()
    {
        QFETCH(int, code);
        QFETCH(QString, info);
        TfmFNKTN page;
        QCOMPARE(page.cbMarkingType->count(), 8);
        QCOMPARE(page.cbMarkingType->currentIndex(), 0);
        selectKind(page, code);
        QCOMPARE(page.lblDataInfo->text(), info);
        QCOMPARE(page.edtGTIN->isEnabled(), code == 17485);
        QCOMPARE(page.edtGTIN->palette().color(QPalette::Base),
                 page.palette().color(code == 17485 ? QPalette::Base : QPalette::Button));
    }

    // Line breaks go, nothing else of the text changes; GTIN is written for a Data Matrix code only.
    void sentProperties_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("barcodeHex");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("gtin");
        QTest::newRow("kind 0, ASCII") << 0 << false << " a b\nc d " << " a bc d " << "20 61 20 62 63 20 64 20" << "old"
                                       << "old";
        QTest::newRow("EAN-13, HEX undecoded") << 17677 << true << "34 36\n3031" << "4601" << "34 363031" << "old"
                                               << "old";
        QTest::newRow("Data Matrix, ASCII") << 17485 << false << "AB\nC\x1D" "D" << "old" << "" << "ABC\x1D" "D"
                                            << "04601234567893";
        QTest::newRow("Data Matrix, HEX by byte") << 17485 << true << "41 80\nFF" << "old" << "" << "A\u0080\u00FF"
                                                  << "04601234567893";
    }
    void sentProperties()
    {
        QFETCH(int, code);
        QFETCH(bool, hex);
        QFETCH(QString, text);
        QFETCH(QString, barcode);
        QFETCH(QString, barcodeHex);
        QFETCH(QString, serial);
        QFETCH(QString, gtin);
        TDriver &drv = Driver();
        drv.BarCode = QStringLiteral("old");
        drv.SerialNumber = QStringLiteral("old");
        drv.GTIN = QStringLiteral("old");
        TfmFNKTN page;
        selectKind(page, code);
        page.rbHEX->setChecked(hex);
        page.memBarcode->setPlainText(text);
        page.edtGTIN->setText(QStringLiteral("04601234567893"));
        clickButton(page, "btnFNSendItemCodeData");
        QCOMPARE(int(drv.MarkingType), code);
        QCOMPARE(QString(drv.BarCode), barcode);
        if (!barcodeHex.isEmpty())
            QCOMPARE(QString(drv.BarcodeHex), barcodeHex);
        QCOMPARE(QString(drv.SerialNumber), serial);
        QCOMPARE(QString(drv.GTIN), gtin);
        // Not in a receipt: the register refuses, the status panel shows it.
        QCOMPARE(int(drv.ResultCode), 2);
    }

    // The code joins the last item of the receipt.
    void itemOfReceipt()
    {
        TDriver &drv = Driver();
        registerAndOpenShift(drv);
        QCOMPARE(openSaleWithItem(drv, 10), 0);
        TfmFNKTN page;
        selectKind(page, 21062);
        page.memBarcode->setPlainText(QStringLiteral("RU-123456-\nABCDEFGHIJ"));
        clickButton(page, "btnFNSendItemCodeData");
        QCOMPARE(int(drv.ResultCode), 0);
        drv.Summ1 = Currency::fromDouble(10);
        QCOMPARE(drv.FNCloseCheckEx(), 0);
        const QByteArray body = storedDocumentTlv(quint32(int(drv.DocumentNumber)));
        QVERIFY(body.contains(QByteArray("\x8A\x04\x16\x00\x52\x46RU-123456-ABCDEFGHIJ", 26)));
    }
};

QTEST_MAIN(tst_fmuFNKTN)
#include "tst_fmuFNKTN.moc"

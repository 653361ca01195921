// The QR picture of the payment page: modules with their quiet zone, and the rectangle the
// picture is painted into.

#include "pages/printing/core/QrPicture.h"

#include <QtTest>

class tst_QrPicture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modulesWithQuietZone()
    {
        const QImage image = QrPicture(QStringLiteral("hello"));
        QCOMPARE(image.size(), QSize(25, 25)); // version 1: 21 modules and 2 on each side
        for (int i = 0; i < 25; ++i) {
            QCOMPARE(image.pixel(i, 0), qRgb(255, 255, 255));
            QCOMPARE(image.pixel(1, i), qRgb(255, 255, 255));
            QCOMPARE(image.pixel(24, i), qRgb(255, 255, 255));
        }
        QCOMPARE(image.pixel(2, 2), qRgb(0, 0, 0)); // the finder pattern's corner
        QCOMPARE(image.pixel(3, 3), qRgb(255, 255, 255));
        // UTF-8 bytes: a Cyrillic text needs more room than its length in characters.
        QVERIFY(QrPicture(QString(17, QChar(0x0416))).width() > 25);
        QVERIFY(QrPicture(QString()).isNull());
        QVERIFY(QrPicture(QString(3000, QLatin1Char('x'))).isNull()); // more than any version holds
    }

    void targetRect_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("fits exactly") << QSize(24, 24) << QSize(240, 240) << QRect(0, 0, 240, 240);
        QTest::newRow("truncated") << QSize(29, 29) << QSize(240, 240) << QRect(0, 0, 240, 240);
        QTest::newRow("narrow box") << QSize(25, 25) << QSize(100, 240) << QRect(0, 0, 100, 100);
        QTest::newRow("low box") << QSize(25, 25) << QSize(240, 110) << QRect(0, 0, 110, 110);
        QTest::newRow("scaled down") << QSize(300, 300) << QSize(240, 240) << QRect(0, 0, 240, 240);
        QTest::newRow("odd scale") << QSize(33, 33) << QSize(100, 100) << QRect(0, 0, 100, 100);
        QTest::newRow("empty picture") << QSize(0, 0) << QSize(240, 240) << QRect();
    }
    void targetRect()
    {
        QFETCH(QSize, image);
        QFETCH(QSize, box);
        QFETCH(QRect, rect);
        const QRect r = QrTargetRect(image, box);
        // Whole pixels, truncated: one short of the side at most, never beyond the box.
        QVERIFY(r.width() <= box.width() && r.height() <= box.height());
        QVERIFY(qAbs(r.width() - rect.width()) <= 1 && qAbs(r.height() - rect.height()) <= 1);
        QCOMPARE(r.topLeft(), rect.topLeft());
        for (int side = 21; side <= 181; side += 4)
            QVERIFY(QrTargetRect(QSize(side, side), box).width() <= qMin(box.width(), box.height()));
    }
};

QTEST_GUILESS_MAIN(tst_QrPicture)
#include "tst_QrPicture.moc"

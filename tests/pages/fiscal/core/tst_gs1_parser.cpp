// Marking codes classified and walked by their AIs, and the GTIN taken from them.

#include "pages/fiscal/core/gs1_parser.h"

#include <QtTest>

namespace {

const QString G = QString(QChar(0x1D));
const QString S = QStringLiteral("ABCDEFGHIJKLMN"); // 14-character serial
const QString T = QString(88, QLatin1Char('T'));     // crypto tail
const QString Gtin = QStringLiteral("01234567890123");

TMarkingDesc parse(const QString &text, int &result)
{
    const QByteArray bytes = text.toLatin1();
    TMarkingDesc d;
    result = parse_gs1(reinterpret_cast<const quint8 *>(bytes.constData()), quint16(bytes.size()), d);
    return d;
}

// The set fields as "name=value" words, so a row names only what it expects.
QString fields(const TMarkingDesc &d)
{
    QStringList r;
    auto flag = [&](bool v, const char *name) {
        if (v)
            r << QString::fromLatin1(name);
    };
    auto num = [&](quint16 v, const char *name) {
        if (v)
            r << QStringLiteral("%1=%2").arg(QString::fromLatin1(name)).arg(v);
    };
    flag(d.is_gtin_present, "gtin");
    flag(d.is_sscc_present, "sscc");
    flag(d.is_serial_present, "serial");
    flag(d.is_crypto_symmetric, "sym");
    flag(d.is_crypto_asymmetric, "asym");
    flag(d.is_crypto_asymmetric_short, "short");
    flag(d.is_crypto_tobacco, "tobacco");
    flag(d.is_expdate_present, "exp");
    flag(d.is_crypto_asymmetric_short_legacy, "legacy");
    num(d.kpkiz_id_offset, "kpkiz_id");
    num(d.kpkiz_sign_offset, "kpkiz_sign");
    num(d.kiz_id_offset, "kiz_id");
    num(d.expdate_offset, "exp_off");
    num(d.serial_offset, "serial_off");
    num(d.serial_size, "serial_size");
    num(d.up_offset, "up_off");
    num(d.up_size, "up_size");
    return r.join(QLatin1Char(' '));
}

} // namespace

class tst_gs1_parser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void codes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("gtin");

        const QString full = QStringLiteral("01") + Gtin + QStringLiteral("21") + S + G + QStringLiteral("910058") + G
                             + QStringLiteral("92") + T;
        QTest::newRow("asymmetric") << full << 0 << 0x444D
                                    << "gtin serial asym kpkiz_id=33 kpkiz_sign=40 serial_off=16 serial_size=14" << Gtin;
        QTest::newRow("92 straight after 91's four characters")
            << QStringLiteral("01") + Gtin + QStringLiteral("21") + S + G + QStringLiteral("91005892") + T << 0 << 0x444D
            << "gtin serial asym kpkiz_id=33 kpkiz_sign=39 serial_off=16 serial_size=14" << Gtin;
        QTest::newRow("symmetric") << QStringLiteral("01") + Gtin + QStringLiteral("21") + S + G + QStringLiteral("93XyZ1")
                                   << 0 << 0x444D << "gtin serial sym kpkiz_id=33 serial_off=16 serial_size=14" << Gtin;
        QTest::newRow("empty serial") << QStringLiteral("01") + Gtin + QStringLiteral("21") + G + QStringLiteral("91ab")
                                      << 3 << 0x444D << "gtin serial serial_off=16" << QString();
        QTest::newRow("AI 31 not in the table") << QStringLiteral("01") + Gtin + QStringLiteral("310300012321ABC") << 1
                                                << 0x444D << "gtin" << QString();
        QTest::newRow("GS after a fixed value") << QStringLiteral("01") + Gtin + G + QStringLiteral("21ABC") << 1 << 0x444D
                                                << "gtin" << QString();
        QTest::newRow("leading GS") << G + QStringLiteral("01") + Gtin << 1 << 0x444D << "" << QString();
        QTest::newRow("AI 8005 at its maximum") << QStringLiteral("01") + Gtin + QStringLiteral("800512345621XYZ") << 0
                                                << 0x444D << "gtin serial serial_off=26 serial_size=3 up_off=18 up_size=6"
                                                << Gtin;
        QTest::newRow("three-digit AI and expiry") << QStringLiteral("01") + Gtin + QStringLiteral("17261231240AB") + G
                                                          + QStringLiteral("21XY")
                                                   << 0 << 0x444D
                                                   << "gtin serial exp exp_off=16 serial_off=30 serial_size=2" << Gtin;
        QTest::newRow("SSCC") << QStringLiteral("00123456789012345678") + QStringLiteral("21ABC") << 0 << 0x444D
                              << "sscc serial serial_off=20 serial_size=3" << QString();
        // No AI 01: nothing of it may pass for a goods code.
        QTest::newRow("serial without GTIN") << QStringLiteral("21SERIAL0123456789") + G + QStringLiteral("91ABCD") << 0
                                             << 0x444D << "serial asym kpkiz_id=19 serial_size=16" << QString();
        QTest::newRow("fixed value past the end") << QStringLiteral("010123456789") << 0 << 0x444D << "gtin"
                                                  << QStringLiteral("0123456789");
        QTest::newRow("fur") << QStringLiteral("RU-123456-ABCDEFGHIJ") << 0 << 0x5246 << "" << QString();
        QTest::newRow("20 characters, not fur") << QStringLiteral("RUX123456-ABCDEFGHIJ") << 5 << 0 << "" << QString();
        QTest::newRow("tobacco") << QStringLiteral("04601234567890ABCDEFGhijklmn1") << 0 << 0x444D << "tobacco"
                                 << QStringLiteral("04601234567890");
        QTest::newRow("8 digits") << QStringLiteral("46123456") << 0 << 0x4508 << "" << QString();
        QTest::newRow("13 digits") << QStringLiteral("4601234567890") << 0 << 0x450D << "" << QString();
        QTest::newRow("14 digits") << QStringLiteral("14601234567890") << 0 << 0x490E << "" << QString();
    }
    void codes()
    {
        QFETCH(QString, code);
        QFETCH(int, result);
        QFETCH(int, type);
        QFETCH(QString, fields);
        QFETCH(QString, gtin);
        int r = -1;
        const TMarkingDesc d = parse(code, r);
        QCOMPARE(r, result);
        QCOMPARE(int(d.data_type), type);
        QCOMPARE(::fields(d), fields);
        QCOMPARE(GetGTIN(code), gtin);
    }

    void shortAndLongTexts()
    {
        QCOMPARE(GetGTIN(QStringLiteral("0104601")), QString());
        QCOMPARE(GetGTIN(QString()), QString());
        // 65536 more characters would wrap the 16-bit length back to the code alone.
        const QString code = QStringLiteral("01") + Gtin + QStringLiteral("21") + S;
        QCOMPARE(GetGTIN(code), Gtin);
        QCOMPARE(GetGTIN(code + QString(65536, QLatin1Char('A'))), QString());
    }

    void aiSize_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<int>("size");
        QTest::newRow("01") << 1 << 2;
        QTest::newRow("91") << 91 << 2;
        QTest::newRow("24") << 24 << 3;
        QTest::newRow("253") << 253 << 3;
        QTest::newRow("41") << 41 << 3;
        QTest::newRow("70") << 70 << 4;
        QTest::newRow("700") << 700 << 4;
        QTest::newRow("8005") << 8005 << 4;
        QTest::newRow("31") << 31 << 2;
    }
    void aiSize()
    {
        QFETCH(int, digits);
        QFETCH(int, size);
        QCOMPARE(int(gs1_check_ai_size(quint16(digits))), size);
    }
};

QTEST_APPLESS_MAIN(tst_gs1_parser)
#include "tst_gs1_parser.moc"

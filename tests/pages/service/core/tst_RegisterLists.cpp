// The register lists' facts and lines: the count registers, the register pairs and their
// 32-bit totals, the line formats.

#include "pages/service/core/RegisterLists.h"

#include <QtTest>

using namespace registerlist;

// The checks cover which register numbers count as counters, how two registers join into one
// signed 32-bit total, which register pairs belong to each variant, and how the lines are laid
// out. Expected values are written out as literals, so a change to the tables or formats under
// test shows up here.
class tst_RegisterLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every count register and its neighbours, against the list written out here.
    void countRegisters()
    {
        const QList<int> counts = {4228, 4229, 4230, 4243, 4256, 4269, 4282, 4283, 4285, 4287, 4289, 4291, 4292, 4293,
                                   4306, 4319, 4332, 4345, 4346, 4348, 4350, 4352, 4354, 4355, 4357, 4359, 4361};
        int found = 0;
        // The scan goes one number past each end of the extended range, so a boundary that is off
        // by one is caught.
        for (int n = ExtendedFirst - 1; n <= ExtendedLast + 1; ++n) {
            QCOMPARE(IsCountRegister(n), counts.contains(n));
            found += IsCountRegister(n);
        }
        // The loop alone would miss a listed register lying outside the scanned range; the total
        // of 27, the length of the list, rules that out.
        QCOMPARE(found, 27);
    }

    void pairTotals_data()
    {
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::addColumn<qint32>("total");
        // The high half counts 65536s: 2 * 65536 + 16 = 131088.
        QTest::newRow("0x0002:0x0010") << 0x0010 << 0x0002 << qint32(131088);
        // Only the low 16 bits of each argument are used: 1FFFFh becomes FFFFh and 10001h becomes
        // 1.
        QTest::newRow("halves only") << 0x1FFFF << 0x10001 << qint32(0x0001FFFF);
        QTest::newRow("signed") << 0xFFFF << 0xFFFF << qint32(-1);
        // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit an
        // int literal.
        QTest::newRow("high bit") << 0 << 0x8000 << qint32(-2147483647 - 1);
    }
    void pairTotals()
    {
        QFETCH(int, low);
        QFETCH(int, high);
        QFETCH(qint32, total);
        QCOMPARE(PairTotal(low, high), total);
    }

    void pairsByCapFN()
    {
        // The flag shifts the later pairs by one register: the second pair starts at 196 with it
        // and at 195 without it.
        const auto fn = OperationPairs(true);
        const auto fm = OperationPairs(false);
        QCOMPARE(fn[1].Low, 196);
        QCOMPARE(fn[2].High, 199);
        QCOMPARE(fm[1].Low, 195);
        QCOMPARE(fm[2].High, 198);
        QCOMPARE(fn[0].Low, 185);
        QCOMPARE(fm[0].High, 186);
    }

    void lines()
    {
        // The number is right-aligned to three places after a leading space, and the name is
        // padded to the given width, here 10.
        QCOMPARE(RegisterLine(7, 10, QStringLiteral("Итог"), QStringLiteral("1.00")), QStringLiteral("   7.Итог       : 1.00"));
        // Neither field is cut: four digits and an eleven-character name in a width of 5 just make
        // the line longer.
        QCOMPARE(RegisterLine(4230, 5, QStringLiteral("Длинное имя"), QStringLiteral("3")),
                 QStringLiteral(" 4230.Длинное имя : 3"));
        QCOMPARE(PairLine(186, QStringLiteral("N"), 2, 131088),
                 QStringLiteral(" 186.N") + QString(49, QLatin1Char(' ')) + QStringLiteral(" : 2 (Total: 131088)"));
        // Units are ten-thousandths, so 25000 is 2.5 and rounds up to 3, where rounding half to
        // even would give 2; 24999 stays below the half.
        QCOMPARE(CountText(Currency::fromUnits(25000)), QStringLiteral("3"));
        QCOMPARE(CountText(Currency::fromUnits(24999)), QStringLiteral("2"));
        QCOMPARE(CaptionLines(QStringLiteral(" X:")), QStringList({QString(), QStringLiteral(" X:"), QLatin1Char(' ') + QString(54, QLatin1Char('-'))}));
    }
};

QTEST_GUILESS_MAIN(tst_RegisterLists)
#include "tst_RegisterLists.moc"

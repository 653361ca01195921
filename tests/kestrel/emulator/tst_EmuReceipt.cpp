// The register's receipts: sums and taxes of items, the closing rules (payments, change,
// drawer), the stored document and the sums kept between receipts.

#include "support/DriverTest.h"
#include "support/FnFixture.h"
#include "support/LegacyReceipt.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuFnReceiptItems.h"
#include "kestrel/emulator/EmuTlv.h"

#include <QMap>
#include <QTest>
#include <cmath>

using namespace kestrel;
using emu::Control;
namespace fiscal = kestrel::emu::fiscal;
namespace items = kestrel::emu::fiscal::items;

namespace {

Currency rub(double v) { return Currency::fromDouble(v); }

QByteArray valueOf(const QList<QPair<int, QByteArray>> &tags, int tag) { return tlvValues(tags, tag).value(0); }

quint64 number(const QByteArray &v)
{
    quint64 n = 0;
    for (int i = v.size() - 1; i >= 0; --i)
        n = (n << 8) | quint8(v[i]);
    return n;
}

// A stored item line as "quantity x price = sum", the quantity as its FVLN (1023) states it.
QString lineText(const QList<QPair<int, QByteArray>> &item)
{
    const QByteArray q = valueOf(item, 1023);
    QString digits = QString::number(number(q.mid(1)));
    const int decimals = q.isEmpty() ? 0 : quint8(q[0]);
    if (decimals > 0) {
        digits = digits.rightJustified(decimals + 1, QLatin1Char('0'));
        digits.insert(digits.size() - decimals, QLatin1Char('.'));
    }
    const auto money = [](quint64 kopecks) {
        return QStringLiteral("%1.%2").arg(kopecks / 100).arg(kopecks % 100, 2, 10, QLatin1Char('0'));
    };
    return QStringLiteral("%1 x %2 = %3")
        .arg(digits, money(number(valueOf(item, 1079))), money(number(valueOf(item, 1043))));
}

} // namespace

class TestEmuReceipt : public DriverTest
{
    Q_OBJECT

    // A registered register (tax systems ОСН and УСН доход) with an open shift.
    void openShift()
    {
        registerAndOpenShift(*m_drv, 3);
    }

    int item(double price, double quantity, int tax, int checkType = 1, int department = 1)
    {
        return sellFnItem(*m_drv, QStringLiteral("Товар"), price, quantity, tax, department, checkType);
    }

    // The FN page's properties of a sale item at rate 1, full payment, named "Товар".
    void setSaleItem(Currency price, double quantity, int kind = 1, int status = 0)
    {
        TKestrel &drv = *m_drv;
        drv.CheckType = 1;
        drv.Price = price;
        drv.Quantity = quantity;
        drv.Tax1 = 1;
        drv.PaymentTypeSign = 4;
        drv.PaymentItemSign = kind;
        drv.ProductAssignedStatus = status;
        drv.StringForPrinting = QStringLiteral("Товар");
    }

    int close(double cash, double card, int rounding = 0, int taxType = 1)
    {
        return closeFnReceipt(*m_drv, cash, card, taxType, rounding);
    }

    void prepareRegister() override { EmulatorFixture::setSerial(QStringLiteral("12345")); }

private Q_SLOTS:
    // A closed receipt adds its departments, taxes and operation register to the shift totals
    // the X report prints; a cancelled one adds nothing; the Z report clears them.
    void closedReceiptsFeedTheShiftReports()
    {
        openShift();
        TKestrel &drv = *m_drv;
        drv.CheckType = 0;
        QCOMPARE(drv.OpenCheck(), 0);
        QCOMPARE(item(100, 2, 1, 1, 1), 0);
        QCOMPARE(item(55.5, 1, 2, 1, 3), 0);
        QCOMPARE(close(300, 0), 0);
        // Cancelled: none of its 1000.00 in department 5 reaches the totals.
        drv.CheckType = 0;
        QCOMPARE(drv.OpenCheck(), 0);
        QCOMPARE(item(1000, 1, 1, 1, 5), 0);
        QCOMPARE(drv.SysAdminCancelCheck(), 0);

        Control::clearPaper();
        QCOMPARE(drv.PrintReportWithoutCleaning(), 0);
        const QStringList x = Control::printedLines();
        for (const char *line : {"ОТЧЕТ БЕЗ ГАШЕНИЯ", "ОПЕРАЦИЙ: 2", "ИТОГ: 255.50", "ОТДЕЛ 1: 1 / 200.00",
                                 "ОТДЕЛ 3: 1 / 55.50", "НАЛОГ 1: 1 / 36.07", "НАЛОГ 2: 1 / 5.05",
                                 "РЕГИСТР 1: 1 / 255.50"})
            QVERIFY2(x.contains(QString::fromUtf8(line)), line);
        for (const QString &line : x)
            QVERIFY2(!line.startsWith(QStringLiteral("ОТДЕЛ 5")) && !line.contains(QStringLiteral("1000.00")),
                     qPrintable(line));

        QCOMPARE(drv.PrintReportWithCleaning(), 0);
        QCOMPARE(fiscal::state().sessionState, 0);
        Control::clearPaper();
        QCOMPARE(drv.PrintReportWithoutCleaning(), 0);
        const QStringList after = Control::printedLines();
        QVERIFY(after.contains(QStringLiteral("ИТОГ: 0.00")));
        QCOMPARE(after.count(QStringLiteral("НЕТ ДАННЫХ")), 3); // departments, taxes, registers
        for (const QString &line : after)
            QVERIFY2(!line.startsWith(QStringLiteral("ОТДЕЛ ")) && !line.startsWith(QStringLiteral("НАЛОГ "))
                         && !line.startsWith(QStringLiteral("РЕГИСТР ")),
                     qPrintable(line));
    }

    // The rounding to the rouble goes into the items in proportion to their sums: the items add
    // up to the total, each item's price and tax follow its lowered sum (price times quantity
    // is the sum), and the paper, the shift report and the registers count what the document
    // holds.
    void roundingGoesIntoTheItems_data()
    {
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<QList<int>>("rates");
        QTest::addColumn<QList<int>>("departments");
        QTest::addColumn<int>("rounding");
        QTest::addColumn<QList<qint64>>("sums");  // each item's, after the rounding
        QTest::addColumn<QList<qint64>>("taxes"); // each item's; -1 a rate without a tax amount
        QTest::newRow("one item, 99 kopecks") << QList<double>{33.33} << QList<double>{3} << QList<int>{1}
                                              << QList<int>{1} << 99 << QList<qint64>{9900}
                                              << QList<qint64>{(9900 * 22 + 61) / 122};
        // 0.49 by 200.00 and 55.50: 0.38 and 0.11.
        QTest::newRow("two rates, two departments")
            << QList<double>{100, 55.5} << QList<double>{2, 1} << QList<int>{1, 2} << QList<int>{1, 3} << 49
            << QList<qint64>{19962, 5539} << QList<qint64>{(19962 * 22 + 61) / 122, (5539 * 10 + 55) / 110};
        QTest::newRow("without VAT") << QList<double>{10.99} << QList<double>{1} << QList<int>{4} << QList<int>{2}
                                     << 99 << QList<qint64>{1000} << QList<qint64>{-1};
    }
    void roundingGoesIntoTheItems()
    {
        QFETCH(QList<double>, prices);
        QFETCH(QList<double>, quantities);
        QFETCH(QList<int>, rates);
        QFETCH(QList<int>, departments);
        QFETCH(int, rounding);
        QFETCH(QList<qint64>, sums);
        QFETCH(QList<qint64>, taxes);
        openShift();
        TKestrel &drv = *m_drv;
        drv.CheckType = 0;
        QCOMPARE(drv.OpenCheck(), 0);
        for (qsizetype i = 0; i < prices.size(); ++i)
            QCOMPARE(item(prices[i], quantities[i], rates[i], 1, departments[i]), 0);
        qint64 total = 0;
        for (const qint64 sum : sums)
            total += sum;
        Control::clearPaper();
        QCOMPARE(close(double(total) / 100, 0, rounding), 0);

        const auto body = storedDocumentTags(quint32(int(drv.DocumentNumber)));
        QCOMPARE(qint64(number(valueOf(body, 1020))), total);
        const QList<QByteArray> items = tlvValues(body, 1059);
        QCOMPARE(items.size(), sums.size());
        QMap<int, qint64> byRate; // the receipt's sum of each rate: tax, or turnover without one
        for (qsizetype i = 0; i < items.size(); ++i) {
            const auto tags = tlvTags(items[i]);
            QCOMPARE(qint64(number(valueOf(tags, 1043))), sums[i]);
            QCOMPARE(std::llround(double(number(valueOf(tags, 1079))) * quantities[i]), sums[i]);
            QCOMPARE(valueOf(tags, 1200).isEmpty(), taxes[i] < 0);
            if (taxes[i] >= 0)
                QCOMPARE(qint64(number(valueOf(tags, 1200))), taxes[i]);
            byRate[rates[i]] += taxes[i] < 0 ? sums[i] : taxes[i];
        }
        static const int rateTags[] = {1102, 1103, 1104, 1105, 1106, 1107};
        for (auto r = byRate.cbegin(); r != byRate.cend(); ++r)
            QCOMPARE(qint64(number(valueOf(body, rateTags[r.key() - 1]))), r.value());

        const QStringList paper = Control::printedLines();
        QVERIFY(paper.contains(QStringLiteral("ИТОГ = %1").arg(rub(double(total) / 100).toString(2))));
        for (qsizetype i = 0; i < sums.size(); ++i) {
            const qint64 before = std::llround(prices[i] * 100 * quantities[i]);
            QVERIFY2(paper.contains(QStringLiteral("ПОЗИЦИЯ %1: СКИДКА %2 = %3")
                                        .arg(i + 1)
                                        .arg(rub(double(before - sums[i]) / 100).toString(2),
                                             rub(double(sums[i]) / 100).toString(2))),
                     qPrintable(paper.join(QLatin1Char('|'))));
        }

        // The shift counts the lowered sums: departments, taxes and the receipts' register agree.
        Control::clearPaper();
        QCOMPARE(drv.PrintReportWithoutCleaning(), 0);
        const QStringList x = Control::printedLines();
        const QString totalText = rub(double(total) / 100).toString(2);
        QVERIFY2(x.contains(QStringLiteral("ИТОГ: ") + totalText), qPrintable(x.join(QLatin1Char('|'))));
        QVERIFY2(x.contains(QStringLiteral("РЕГИСТР 1: 1 / ") + totalText), qPrintable(x.join(QLatin1Char('|'))));
        for (qsizetype i = 0; i < sums.size(); ++i) {
            const QString sum = rub(double(sums[i]) / 100).toString(2);
            QVERIFY2(x.contains(QStringLiteral("ОТДЕЛ %1: 1 / %2").arg(departments[i]).arg(sum)),
                     qPrintable(x.join(QLatin1Char('|'))));
            m_drv->RegisterNumber = 4 * (departments[i] - 1); // the department's sales
            QCOMPARE(m_drv->GetCashReg(), 0);
            QCOMPARE(Currency(m_drv->ContentsOfCashRegister), rub(double(sums[i]) / 100));
            if (taxes[i] > 0) {
                QVERIFY(x.contains(QStringLiteral("НАЛОГ %1: 1 / %2").arg(rates[i]).arg(rub(double(taxes[i]) / 100).toString(2))));
                m_drv->RegisterNumber = 132 + rates[i] - 1; // the rate's tax of sales
                QCOMPARE(m_drv->GetCashReg(), 0);
                QCOMPARE(Currency(m_drv->ContentsOfCashRegister), rub(double(taxes[i]) / 100));
            }
        }
        m_drv->RegisterNumber = 64; // the sales' total
        QCOMPARE(m_drv->GetCashReg(), 0);
        QCOMPARE(Currency(m_drv->ContentsOfCashRegister), rub(double(total) / 100));
    }

    // After the spread every stored line's price times its quantity is its sum to the kopeck:
    // an item one price cannot carry becomes two lines at prices a kopeck apart, each with the
    // item's other tags. A marked item stays one line; what its price cannot carry goes to
    // another item, and with no other item the closing is refused.
    void spreadKeepsPriceTimesQuantity_data()
    {
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<QList<bool>>("marked");
        QTest::addColumn<int>("rounding");
        QTest::addColumn<QStringList>("lines"); // stored, in order; empty: the closing is refused
        QTest::newRow("100 units, 0.50 off") << QList<double>{1.01} << QList<double>{100} << QList<bool>{false} << 50
                                             << QStringList{"50 x 1.00 = 50.00", "50 x 1.01 = 50.50"};
        QTest::newRow("2.5 kg, 0.02 off") << QList<double>{10.01} << QList<double>{2.5} << QList<bool>{false} << 2
                                          << QStringList{"1.5 x 10.00 = 15.00", "1 x 10.01 = 10.01"};
        QTest::newRow("0.375 kg, one price") << QList<double>{459.9} << QList<double>{0.375} << QList<bool>{false} << 46
                                             << QStringList{"0.375 x 458.67 = 172.00"};
        // 0.08 of 0.10 is the marked item's: 249.97 is no price times 2.5, 249.98 is; the bag
        // takes 0.03 instead of 0.02.
        QTest::newRow("marked 2.5 l and a bag")
            << QList<double>{100.02, 50} << QList<double>{2.5, 1} << QList<bool>{true, false} << 10
            << QStringList{"2.5 x 99.99 = 249.98", "1 x 49.97 = 49.97"};
        QTest::newRow("marked 2.5 l alone") << QList<double>{100.02} << QList<double>{2.5} << QList<bool>{true} << 4
                                            << QStringList();
    }
    void spreadKeepsPriceTimesQuantity()
    {
        QFETCH(QList<double>, prices);
        QFETCH(QList<double>, quantities);
        QFETCH(QList<bool>, marked);
        QFETCH(int, rounding);
        QFETCH(QStringList, lines);
        Control::setTableValue(17, 1, 17, 4); // FFD 1.2, which checks marking codes
        openShift();
        TKestrel &drv = *m_drv;
        if (marked.contains(true))
            acceptMarkingCode(drv, QStringLiteral("04601234567890ABCDEFGhijklmn1")); // for the first item sold
        drv.CheckType = 0;
        QCOMPARE(drv.OpenCheck(), 0);
        qint64 before = 0;
        for (qsizetype i = 0; i < prices.size(); ++i) {
            setSaleItem(rub(prices[i]), quantities[i], marked[i] ? 33 : 1, marked[i] ? 2 : 0);
            QCOMPARE(drv.FNOperation(), 0);
            drv.TagNumber = 1222; // bound to the item: every line of it carries it
            drv.TagType = 0;
            drv.TagValueInt = 68;
            QCOMPARE(drv.FNSendTagOperation(), 0);
            before += std::llround(prices[i] * 100 * quantities[i]);
        }
        const qint64 total = before - rounding;
        const auto receipts = fiscal::state().receiptNumber;
        QCOMPARE(close(double(total) / 100, 0, rounding), lines.isEmpty() ? int(rc::BadParams) : 0);
        if (lines.isEmpty()) {
            QCOMPARE(fiscal::state().receiptNumber, receipts);
            QVERIFY2(QString(drv.ResultCodeDescription).contains(QStringLiteral("маркированного")),
                     qPrintable(QString(drv.ResultCodeDescription)));
            QCOMPARE(close(double(before - rounding - 1) / 100, 0, rounding + 1), 0); // 250.00: 100.00 x 2.5
            return;
        }

        const auto body = storedDocumentTags(quint32(int(drv.DocumentNumber)));
        QCOMPARE(qint64(number(valueOf(body, 1020))), total);
        QStringList stored;
        qint64 sum = 0;
        qint64 tax = 0;
        for (const QByteArray &line : tlvValues(body, 1059)) {
            const auto tags = tlvTags(line);
            stored << lineText(tags);
            QCOMPARE(number(valueOf(tags, 1222)), 68u);
            QCOMPARE(valueOf(tags, 1030), QByteArray("\x92\xAE\xA2\xA0\xE0")); // "Товар" in CP866
            QCOMPARE(number(valueOf(tags, 1200)), quint64((number(valueOf(tags, 1043)) * 22 + 61) / 122));
            sum += qint64(number(valueOf(tags, 1043)));
            tax += qint64(number(valueOf(tags, 1200)));
        }
        QCOMPARE(stored, lines);
        QCOMPARE(valueOf(tlvTags(tlvValues(body, 1059).value(0)), 2000).isEmpty(), !marked[0]);
        QCOMPARE(sum, total);
        QCOMPARE(qint64(number(valueOf(body, 1102))), tax);
        m_drv->RegisterNumber = 132; // tax of rate 1 on sales
        QCOMPARE(m_drv->GetCashReg(), 0);
        QCOMPARE(Currency(m_drv->ContentsOfCashRegister), rub(double(tax) / 100));
    }

    // Whatever an item of a whole or decimal quantity is lowered or raised by, its lines (one,
    // or two at prices a kopeck apart) share its quantity, each line's price times quantity is
    // its stored sum, and they add up to what the item is left with.
    void spreadLinesMultiplyOut_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<qint64>("price");
        // 1.25 and 2.002 meet halves that both lines would round up.
        for (const double q : {2.0, 3.0, 100.0, 2.5, 1.5, 1.25, 2.002, 0.375, 7.001, 12.345678})
            for (const qint64 price : {qint64(1), qint64(101), qint64(99999)})
                QTest::addRow("%g x %lld", q, price) << q << price;
    }
    void spreadLinesMultiplyOut()
    {
        QFETCH(double, quantity);
        QFETCH(qint64, price);
        const items::Ratio q = items::ofQuantity(quantity);
        const qint64 sum = *items::sumAt(price, q);
        for (qint64 amount = -150; amount <= 150; ++amount) {
            if (amount == 0 || amount > sum)
                continue;
            items::Item it;
            it.known = true;
            it.price = price;
            it.quantity = quantity;
            it.sum = sum;
            it.tlv = tlv(1079, emu::vln(quint64(price))) + tlv(1023, items::quantityValue(qint64(q.num)))
                + tlv(1043, emu::vln(quint64(sum)));
            QList<items::Item> list{it};
            const auto changes = items::spreadOver(list, amount, [](int, qint64) { return qint64(0); });
            QVERIFY(changes);
            QVERIFY(list.size() == 1 || (list.size() == 2 && list[1].price == list[0].price + 1));
            quint64 units = 0;
            qint64 left = 0;
            for (const items::Item &line : std::as_const(list)) {
                const auto tags = tlvTags(line.tlv);
                const items::Ratio held = items::ofQuantity(line.quantity);
                QCOMPARE(qint64(number(valueOf(tags, 1043))), line.sum);
                QCOMPARE(qint64(number(valueOf(tags, 1079))), line.price);
                QCOMPARE(items::sumAt(line.price, held), std::optional<qint64>(line.sum));
                QCOMPARE(valueOf(tags, 1023), items::quantityValue(qint64(held.num)));
                units += held.num;
                left += line.sum;
            }
            QCOMPARE(units, q.num);
            QCOMPARE(left, sum - amount);
        }
    }

    // A tax the operator gave stays with the item the spread lowers while the sum still holds
    // it (shared by the lines of a split item); otherwise the rate's tax replaces it, and the
    // result says so.
    void operatorsTaxAfterTheSpread_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("given");
        QTest::addColumn<QList<qint64>>("taxes"); // of the stored lines
        QTest::addColumn<bool>("said");
        QTest::newRow("kept") << 100.0 << 1.0 << 5.0 << QList<qint64>{500} << false;
        QTest::newRow("kept, shared by two lines") << 1.01 << 100.0 << 10.0 << QList<qint64>{498, 502} << false;
        QTest::newRow("above the lowered sum") << 100.0 << 1.0 << 100.0 << QList<qint64>{(9950 * 22 + 61) / 122} << true;
    }
    void operatorsTaxAfterTheSpread()
    {
        QFETCH(double, price);
        QFETCH(double, quantity);
        QFETCH(double, given);
        QFETCH(QList<qint64>, taxes);
        QFETCH(bool, said);
        openShift();
        TKestrel &drv = *m_drv;
        drv.CheckType = 0;
        QCOMPARE(drv.OpenCheck(), 0);
        setSaleItem(rub(price), quantity);
        drv.TaxValueEnabled = true;
        drv.TaxValue = rub(given);
        QCOMPARE(drv.FNOperation(), 0);
        drv.TaxValueEnabled = false;
        QCOMPARE(close(std::round(price * quantity * 100 - 50) / 100, 0, 50), 0);
        QCOMPARE(QString(drv.ResultCodeDescription).contains(QStringLiteral("НДС позиций 1 пересчитан")), said);

        const auto body = storedDocumentTags(quint32(int(drv.DocumentNumber)));
        QList<qint64> stored;
        qint64 sum = 0;
        for (const QByteArray &line : tlvValues(body, 1059)) {
            stored << qint64(number(valueOf(tlvTags(line), 1200)));
            sum += stored.last();
        }
        QCOMPARE(stored, taxes);
        QCOMPARE(qint64(number(valueOf(body, 1102))), sum);
    }

    // A divisional quantity: its sum is the price times the fraction, exact for numerators and
    // denominators of up to eight bytes; a fraction the FN refuses, one past eight bytes, or
    // one that takes the receipt past the money range is refused.
    void divisionalQuantity_data()
    {
        QTest::addColumn<QString>("numerator");
        QTest::addColumn<QString>("denominator");
        QTest::addColumn<qint64>("price"); // kopecks
        QTest::addColumn<qint64>("before"); // kopecks of an item sold first
        QTest::addColumn<int>("code");
        QTest::addColumn<qint64>("sum");
        const qint64 largest = (qint64(1) << 40) - 1; // five bytes of kopecks
        QTest::newRow("10^18 of 10^18") << "1000000000000000000" << "1000000000000000000" << qint64(10000) << qint64(0)
                                        << 0 << qint64(10000);
        QTest::newRow("a third") << "1" << "3" << qint64(10000) << qint64(0) << 0 << qint64(3333);
        QTest::newRow("two thirds of a kopeck") << "2" << "3" << qint64(1) << qint64(0) << 0 << qint64(1);
        QTest::newRow("eight bytes, the largest price")
            << "18446744073709551614" << "18446744073709551615" << largest << qint64(0) << 0 << largest;
        QTest::newRow("past the money range") << "1" << "2" << largest << largest / 2 + 1 << int(rc::BadParams) << qint64(0);
        QTest::newRow("numerator 0") << "0" << "4" << qint64(10000) << qint64(0) << int(rc::BadParams) << qint64(0);
        QTest::newRow("denominator 0") << "1" << "0" << qint64(10000) << qint64(0) << int(rc::BadParams) << qint64(0);
        QTest::newRow("above one unit") << "5" << "4" << qint64(10000) << qint64(0) << int(rc::BadParams) << qint64(0);
        QTest::newRow("past eight bytes") << "18446744073709551616" << "18446744073709551617" << qint64(10000)
                                          << qint64(0) << int(rc::BadParams) << qint64(0);
        QTest::newRow("not a number") << "-1" << "4" << qint64(10000) << qint64(0) << int(rc::BadParams) << qint64(0);
    }
    void divisionalQuantity()
    {
        QFETCH(QString, numerator);
        QFETCH(QString, denominator);
        QFETCH(qint64, price);
        QFETCH(qint64, before);
        QFETCH(int, code);
        QFETCH(qint64, sum);
        openShift();
        TKestrel &drv = *m_drv;
        drv.CheckType = 0;
        QCOMPARE(drv.OpenCheck(), 0);
        if (before)
            QCOMPARE(item(double(before) / 100, 1, 1), 0);
        setSaleItem(Currency::fromUnits(price * 100), 1);
        drv.DivisionalQuantity = true;
        drv.Numerator = numerator;
        drv.Denominator = denominator;
        QCOMPARE(drv.FNOperation(), code);
        drv.DivisionalQuantity = false;
        QCOMPARE(drv.CheckSubTotal(), 0);
        QCOMPARE(drv.Summ1.value().units(), (before + sum) * 100);
        if (code)
            return;
        QCOMPARE(close(double(sum) / 100, 0), 0);
        const auto item = tlvTags(tlvValues(storedDocumentTags(quint32(int(drv.DocumentNumber))), 1059).value(0));
        QCOMPARE(qint64(number(valueOf(item, 1043))), sum);
        const auto fraction = tlvTags(valueOf(item, 1291));
        QCOMPARE(QString::number(number(valueOf(fraction, 1293))), numerator);
        QCOMPARE(QString::number(number(valueOf(fraction, 1294))), denominator);
    }

    // A sale of 166.50 and its return of 55.50 (ware 7, department 1, rate 1) are counted
    // apart by every shift report, each under its operation; nothing adds them up to 222.00.
    void shiftReportsKeepOperationsApart_data()
    {
        QTest::addColumn<int>("report"); // 0 X, 1 departments, 2 taxes, 3 cashiers, 4 hours, 5 wares, 6 Z
        QTest::newRow("X report") << 0;
        QTest::newRow("departments") << 1;
        QTest::newRow("taxes") << 2;
        QTest::newRow("cashiers") << 3;
        QTest::newRow("hours") << 4;
        QTest::newRow("wares") << 5;
        QTest::newRow("Z report") << 6;
    }
    void shiftReportsKeepOperationsApart()
    {
        QFETCH(int, report);
        openShift();
        TKestrel &drv = *m_drv;
        QCOMPARE(setWare(drv, 7, 1, rub(55.5), 1, QStringLiteral("Сыр")), 0);
        QList<int> hours;
        for (const auto &[command, quantity] : {qMakePair(&TKestrel::Sale, 3.0), qMakePair(&TKestrel::ReturnSale, 1.0)}) {
            drv.UseWareCode = true;
            drv.Quantity = quantity;
            QCOMPARE((drv.*command)(), 0);
            QCOMPARE(legacyClose(drv, &TKestrel::CloseCheck, rub(55.5 * quantity)), 0);
            hours << storedDocument(quint32(int(drv.DocumentNumber))).when.toQDateTime().time().hour();
        }
        const int cashier = drv.OperatorNumber;
        const qint64 tax[2] = {(16650 * 22 + 61) / 122, (5550 * 22 + 61) / 122};

        Control::clearPaper();
        switch (report) {
        case 0: QCOMPARE(drv.PrintReportWithoutCleaning(), 0); break;
        case 1: QCOMPARE(drv.PrintDepartmentReport(), 0); break;
        case 2: QCOMPARE(drv.PrintTaxReport(), 0); break;
        case 3: QCOMPARE(drv.PrintCashierReport(), 0); break;
        case 4: QCOMPARE(drv.PrintHourlyReport(), 0); break;
        case 5: QCOMPARE(drv.PrintWareReport(), 0); break;
        default: QCOMPARE(drv.PrintReportWithCleaning(), 0); break;
        }
        const QStringList lines = Control::printedLines();
        const QString all = lines.join(QLatin1Char('|'));
        QVERIFY2(!all.contains(QStringLiteral("222.00")), qPrintable(all));
        const QString names[2] = {QStringLiteral("ПРИХОД"), QStringLiteral("ВОЗВРАТ ПРИХОДА")};
        const QString sums[2] = {QStringLiteral("166.50"), QStringLiteral("55.50")};
        qsizetype at = 0;
        for (int op = 0; op < 2; ++op) {
            QString line;
            switch (report) {
            case 2: line = QStringLiteral("НАЛОГ 1: 1 / ") + rub(double(tax[op]) / 100).toString(2); break;
            case 3: line = QStringLiteral("КАССИР %1: 1 / %2").arg(cashier).arg(sums[op]); break;
            case 4: line = QStringLiteral("%1:00-%1:59: 1 / %2").arg(hours[op], 2, 10, QLatin1Char('0')).arg(sums[op]); break;
            case 5: line = QStringLiteral("ТОВАР 7: 1 / ") + sums[op]; break;
            default: line = QStringLiteral("ОТДЕЛ 1: 1 / ") + sums[op]; break;
            }
            // The operation's heading, then its lines.
            const qsizetype heading = lines.indexOf(names[op], at);
            QVERIFY2(heading >= 0, qPrintable(all));
            at = lines.indexOf(line, heading);
            QVERIFY2(at > heading, qPrintable(all));
            if (report == 0 || report == 6)
                QCOMPARE(lines.mid(heading + 1, 2), QStringList({QStringLiteral("ОПЕРАЦИЙ: 1"), QStringLiteral("ИТОГ: ") + sums[op]}));
        }
        if (report == 0 || report == 6) {
            QVERIFY(lines.contains(QStringLiteral("РЕГИСТР 1: 1 / 166.50")));
            QVERIFY(lines.contains(QStringLiteral("РЕГИСТР 2: 1 / 55.50")));
        }
    }

    // A receipt needs a fiscal FN; in a closed shift it opens the next shift first, so a
    // register can run shift after shift with only receipts and Z reports.
    void receiptOpensAClosedShift()
    {
        m_drv->CheckType = 0;
        QCOMPARE(m_drv->OpenCheck(), int(rc::FnWrongState));
        openShift();
        QCOMPARE(m_drv->PrintReportWithCleaning(), 0);
        const auto before = fiscal::state();
        QCOMPARE(before.sessionState, 0);
        QCOMPARE(m_drv->OpenCheck(), 0);
        const auto after = fiscal::state();
        QCOMPARE(after.sessionState, 1);
        QCOMPARE(after.sessionNumber, before.sessionNumber + 1);
        QCOMPARE(storedDocument(after.lastDocNumber).type, int(fiscal::DocOpenSession));
        QCOMPARE(m_drv->OpenCheck(), int(rc::Unsupported)); // one receipt at a time
    }

    // A closing before the first item is out of sequence: nothing is stored or counted, and the
    // receipt stays open, to take an item and close or to be cancelled.
    void emptyReceiptIsRefused_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<int>("code");
        QTest::newRow("FN, extended closing") << QString() << true << int(rc::FnWrongState);
        QTest::newRow("FN, older closing") << QString() << false << int(rc::FnWrongState);
        QTest::newRow("fiscal memory, older closing") << QStringLiteral("fm") << false << int(rc::Unsupported);
    }
    void emptyReceiptIsRefused()
    {
        QFETCH(QString, profile);
        QFETCH(bool, extended);
        QFETCH(int, code);
        TKestrel &drv = *m_drv;
        if (profile.isEmpty())
            openShift();
        else
            Control::setProfile(profile);
        auto closeWithPayment = [&] { return extended ? close(10, 0) : legacyClose(drv, &TKestrel::CloseCheck, rub(10)); };
        drv.CheckType = 0;
        QCOMPARE(drv.OpenCheck(), 0);
        const auto before = fiscal::state();
        QCOMPARE(closeWithPayment(), code);
        QCOMPARE(fiscal::state().lastDocNumber, before.lastDocNumber);
        QCOMPARE(fiscal::state().receiptNumber, before.receiptNumber);
        drv.RegisterNumber = 162; // the drawer
        QCOMPARE(drv.GetCashReg(), 0);
        QCOMPARE(drv.ContentsOfCashRegister.value(), Currency());
        QCOMPARE(drv.GetECRStatus(), 0);
        QCOMPARE(drv.ECRMode.value(), 8);

        QCOMPARE(extended ? item(10, 1, 1) : legacyItem(drv, &TKestrel::Sale, rub(10)), 0);
        QCOMPARE(closeWithPayment(), 0);
        QCOMPARE(fiscal::state().receiptNumber, before.receiptNumber + 1);

        drv.CheckType = 0;
        QCOMPARE(drv.OpenCheck(), 0);
        QCOMPARE(closeWithPayment(), code);
        QCOMPARE(drv.CancelCheck(), 0);
        QCOMPARE(drv.GetECRStatus(), 0);
        QVERIFY(drv.ECRMode.value() != 8);
    }

    void wholeReceiptInTheArchive()
    {
        openShift();
        TKestrel &drv = *m_drv;
        drv.CheckType = 0;
        QCOMPARE(drv.OpenCheck(), 0);
        QCOMPARE(item(200, 1, 1), 0);
        // A tag bound to the first item stays with it, not with the second.
        drv.TagNumber = 1222;
        drv.TagType = 0;
        drv.TagValueInt = 68;
        QCOMPARE(drv.FNSendTagOperation(), 0);
        QCOMPARE(item(55.5, 1, 2), 0);
        QCOMPARE(drv.CheckSubTotal(), 0);
        QCOMPARE(Currency(drv.Summ1), rub(255.5));
        QCOMPARE(close(300, 0, 50), 0);
        QCOMPARE(Currency(drv.Change), rub(45));
        // The 0.50 rounding went into the items by their sums: 0.39 and 0.11.

        const fiscal::Document d = storedDocument(quint32(int(drv.DocumentNumber)));
        QCOMPARE(d.type, int(fiscal::DocReceipt));
        QCOMPARE(d.operationType, 1);
        QCOMPARE(d.sum, rub(255));
        QCOMPARE(d.fiscalSign, quint32(int(drv.FiscalSign)));
        const auto body = tlvTags(tlvTags(d.tlv).value(0).second);
        QCOMPARE(number(valueOf(body, 1054)), 1u);
        QCOMPARE(number(valueOf(body, 1020)), 25500u);
        QCOMPARE(number(valueOf(body, 1031)), 25500u); // cash kept: 300 less the change
        QCOMPARE(number(valueOf(body, 1102)), quint64((19961 * 22 + 61) / 122)); // tax inside the price
        QCOMPARE(number(valueOf(body, 1103)), quint64((5539 * 10 + 55) / 110));
        QCOMPARE(number(valueOf(body, 1055)), 1u);
        QList<QByteArray> items;
        for (const auto &t : body)
            if (t.first == 1059)
                items.append(t.second);
        QCOMPARE(items.size(), 2);
        QCOMPARE(number(valueOf(tlvTags(items[0]), 1043)), 19961u);
        QCOMPARE(number(valueOf(tlvTags(items[0]), 1222)), 68u);
        QVERIFY(valueOf(tlvTags(items[1]), 1222).isEmpty());
        QCOMPARE(number(valueOf(tlvTags(items[1]), 1079)), 5539u);

        QCOMPARE(fiscal::state().receiptNumber, 1);
        QCOMPARE(drv.FNGetNonClearableSumm(), 0);
        QCOMPARE(Currency(drv.Summ1), rub(255));
        QCOMPARE(Currency(drv.Summ2), Currency());
    }

    void closingRules_data()
    {
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("card");
        QTest::addColumn<int>("taxType");
        QTest::addColumn<int>("code");
        QTest::newRow("exact cash") << 100.0 << 0.0 << 1 << 0;
        QTest::newRow("card only") << 0.0 << 100.0 << 2 << 0;
        QTest::newRow("payments below total") << 50.0 << 49.99 << 1 << int(rc::PaymentsBelowTotal);
        QTest::newRow("card above total") << 0.0 << 100.01 << 1 << int(rc::NonCashAboveTotal);
        QTest::newRow("tax system not registered") << 100.0 << 0.0 << 4 << 25;
        QTest::newRow("two tax systems at once") << 100.0 << 0.0 << 3 << 25;
    }
    void closingRules()
    {
        QFETCH(double, cash);
        QFETCH(double, card);
        QFETCH(int, taxType);
        QFETCH(int, code);
        openShift();
        m_drv->CheckType = 0;
        QCOMPARE(m_drv->OpenCheck(), 0);
        QCOMPARE(item(100, 1, 4), 0);
        QCOMPARE(close(cash, card, 0, taxType), code);
        // A refused closing leaves the receipt open and nothing in the archive.
        QCOMPARE(fiscal::state().receiptNumber, code ? 0 : 1);
        if (code)
            QCOMPARE(close(100, 0), 0);
    }

    void itemRules()
    {
        openShift();
        TKestrel &drv = *m_drv;
        drv.CheckType = 1; // purchase
        QCOMPARE(drv.OpenCheck(), 0);
        QCOMPARE(item(10, 1, 1, 1), int(rc::BadParams)); // a sale item in a purchase
        QCOMPARE(item(10, 0, 1, 3), int(rc::BadParams)); // no quantity
        QCOMPARE(item(10, 1, 11, 3), int(rc::BadParams));
        drv.Tax1 = 4;
        drv.DivisionalQuantity = true;
        drv.Numerator = QStringLiteral("1");
        drv.Denominator = QStringLiteral("3");
        drv.CheckType = 3;
        QCOMPARE(drv.FNOperation(), 0);
        QCOMPARE(drv.CheckSubTotal(), 0);
        QCOMPARE(Currency(drv.Summ1), rub(3.33));
    }

    void receiptSizeIsBounded()
    {
        registerAndOpenShift(*m_drv, 3);
        TKestrel &drv = *m_drv;
        drv.CheckType = 0;
        QCOMPARE(drv.OpenCheck(), 0);
        // A tag the FN's table does not know: no length of its own, and it may repeat.
        drv.TagType = 7;
        drv.TagNumber = 1999;
        drv.TagValueStr = QString(4000, QLatin1Char('x'));
        for (int i = 0; i < 7; ++i)
            QCOMPARE(drv.FNSendTag(), 0);
        QCOMPARE(item(10, 1, 4), 0);
        QCOMPARE(drv.FNSendTag(), 0);
        // Past the FN's document size neither an item nor the closing is taken.
        QCOMPARE(item(10, 1, 4), int(rc::FnTlvTooLarge));
        QCOMPARE(close(10, 0), int(rc::FnTlvTooLarge));
        QCOMPARE(fiscal::state().receiptNumber, 0);
        QCOMPARE(drv.SysAdminCancelCheck(), 0);

        // A long name is kept to the FN's 128 characters.
        drv.CheckType = 0;
        QCOMPARE(drv.OpenCheck(), 0);
        drv.CheckType = 1;
        drv.StringForPrinting = QString(200, QLatin1Char('n'));
        QCOMPARE(drv.FNOperation(), 0);
        QCOMPARE(close(10, 0), 0);
        const fiscal::Document d = storedDocument(quint32(int(drv.DocumentNumber)));
        const auto body = tlvTags(tlvTags(d.tlv).value(0).second);
        QCOMPARE(valueOf(tlvTags(valueOf(body, 1059)), 1030), QByteArray(128, 'n'));
    }

    void cashDrawer()
    {
        openShift();
        TKestrel &drv = *m_drv;
        drv.Summ1 = rub(10);
        QCOMPARE(drv.CashOutcome(), int(rc::NoCash));
        QCOMPARE(drv.CashIncome(), 0);
        // A purchase paid in cash takes it from the drawer.
        drv.CheckType = 1;
        QCOMPARE(drv.OpenCheck(), 0);
        QCOMPARE(item(15, 1, 4, 3), 0);
        QCOMPARE(close(15, 0), int(rc::NoCash));
        QCOMPARE(drv.SysAdminCancelCheck(), 0);
        QCOMPARE(drv.SysAdminCancelCheck(), int(rc::Unsupported));
        drv.Summ1 = rub(10);
        QCOMPARE(drv.CashOutcome(), 0);
        QCOMPARE(drv.CashOutcome(), int(rc::NoCash));
        // The copy repeats the last printed document.
        Control::withDevice(emu::MainDevice, [](emu::Device &d) { d.clearPaper(); });
        QCOMPARE(drv.RepeatDocument(), 0);
        QList<emu::PaperLine> paper;
        Control::withDevice(emu::MainDevice, [&](emu::Device &d) { paper = d.paper(); });
        QCOMPARE(paper.value(0).text, QStringLiteral("КОПИЯ"));
        QCOMPARE(paper.value(1).text, QStringLiteral("ВЫПЛАТА"));
    }

    void tagDescription()
    {
        TKestrel &drv = *m_drv;
        drv.TagNumber = 1226;
        QCOMPARE(drv.FNGetTagDescription(), 0);
        QCOMPARE(int(drv.TagType), 7);
        QCOMPARE(int(drv.TagValueLength), 12);
        QCOMPARE(QString(drv.TagDescription), QStringLiteral("ИНН поставщика"));
        drv.TagNumber = 9999;
        QCOMPARE(drv.FNGetTagDescription(), int(rc::FnNoData));
    }
};

QTEST_GUILESS_MAIN(TestEmuReceipt)
#include "tst_EmuReceipt.moc"

// One shift along the FN receipt commands, as the FN pages run it: registration, a sale with
// kopecks, a fractional and a divisional quantity, several VAT rates, a marked item and a
// rounding; a return whose rounding splits an item; a correction receipt with its type; the Z
// report. Every document read back as text adds up, each item's price times its quantity is
// its sum, and the registers and the Z report count what the documents hold.

#include "support/DriverTest.h"
#include "support/FnFixture.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"

#include <QMap>
#include <QRegularExpression>
#include <QTest>
#include <cmath>

using namespace kestrel;
using emu::Control;

namespace {

Currency rub(double v) { return Currency::fromDouble(v); }

qint64 kopecksOf(const QString &text) { return std::llround(text.toDouble() * 100); }

QString moneyText(qint64 kopecks) { return rub(double(kopecks) / 100).toString(2); }

// The register's tax rates 1..6 by the FFD rate code (1199), and the receipt's tag of each.
const QMap<int, int> kRegisterRate{{1, 1}, {2, 2}, {5, 3}, {6, 4}, {3, 5}, {4, 6}};
const QMap<int, int> kRateTotalTag{{1, 1102}, {2, 1103}, {5, 1104}, {6, 1105}, {3, 1106}, {4, 1107}};

// A receipt as its text tells it.
struct Receipt
{
    int operation = 0; // 1054
    qint64 total = 0;  // 1020
    qint64 payments = 0;
    QList<qint64> itemSums;          // 1043 of each item
    QMap<int, qint64> taxByCode;     // 1200 of the items by 1199
    QMap<int, qint64> turnoverByCode; // 1043 of the items by 1199
    QMap<int, qint64> rateTotals;    // 1102..1107 as the receipt states them
    QStringList text;
};

// Reads the text of an FN document (tag numbers shown): "<indent>CAPTION (tag): value".
Receipt readBack(const QString &text)
{
    static const QRegularExpression line(QStringLiteral("^( *)[^(]+ \\((\\d+)\\)(?:: (.*))?$"));
    Receipt r;
    r.text = text.split(QStringLiteral("\r\n"));
    int code = 0;
    for (const QString &l : std::as_const(r.text)) {
        const auto m = line.match(l);
        if (!m.hasMatch())
            continue;
        const bool inItem = m.capturedLength(1) > 0;
        const int tag = m.captured(2).toInt();
        const QString value = m.captured(3);
        if (inItem && tag == 1043) {
            r.itemSums << kopecksOf(value);
        } else if (inItem && tag == 1199 && !r.itemSums.isEmpty()) { // the rate follows the sum
            code = value.toInt();
            r.turnoverByCode[code] += r.itemSums.last();
        } else if (inItem && tag == 1200) {
            r.taxByCode[code] += kopecksOf(value);
        }
        if (inItem)
            continue;
        if (tag == 1054)
            r.operation = value.toInt();
        else if (tag == 1020)
            r.total = kopecksOf(value);
        else if (tag == 1031 || tag == 1081 || tag == 1215 || tag == 1216 || tag == 1217)
            r.payments += kopecksOf(value);
        else if (tag >= 1102 && tag <= 1107)
            r.rateTotals[tag] = kopecksOf(value);
    }
    return r;
}

// The tags a run holds more than once at one level, itself or inside a structure, that a
// document holds once ("1256", "1059/1030"): all but the items, the phone lists, the cashless
// payments and the industry requisites.
QStringList tagsHeldTwice(const QList<QPair<int, QByteArray>> &run, const QString &where = QString())
{
    static const QList<int> repeatable{1059, 1073, 1074, 1075, 1171, 1235, 1260, 1261};
    static const QList<int> structures{1059, 1084, 1129, 1130, 1131, 1132, 1133, 1174, 1194,
                                       1223, 1224, 1235, 1256, 1260, 1261, 1270, 1291};
    QStringList twice;
    QMap<int, int> seen;
    for (const auto &[tag, value] : run) {
        if (++seen[tag] == 2 && !repeatable.contains(tag))
            twice << where + QString::number(tag);
        if (structures.contains(tag))
            twice += tagsHeldTwice(tlvTags(value), where + QString::number(tag) + QLatin1Char('/'));
    }
    return twice;
}

// The items of a document read as text whose sum (1043) is not their price (1079) times their
// quantity (1023, or the fraction 1293/1294 they hold) rounded to the kopeck, one line each;
// none when every item multiplies out.
QStringList itemsNotMultiplyingOut(const QStringList &text)
{
    static const QRegularExpression line(QStringLiteral("^( *)[^(]+ \\((\\d+)\\):(?: (.*))?$"));
    struct Item
    {
        QMap<int, QString> values;
        QString text;
    };
    QList<Item> items;
    for (const QString &l : text) {
        const auto m = line.match(l);
        if (!m.hasMatch())
            continue;
        const int tag = m.captured(2).toInt();
        if (m.capturedLength(1) == 0) {
            if (tag == 1059)
                items.append(Item());
            continue;
        }
        if (!items.isEmpty()) {
            items.last().values[tag] = m.captured(3);
            items.last().text += l.trimmed() + QLatin1Char(';');
        }
    }
    using u128 = unsigned __int128;
    const auto digits = [](const QString &decimal) { return QString(decimal).remove(QLatin1Char('.')).toULongLong(); };
    QStringList faults;
    for (const Item &it : std::as_const(items)) {
        const QString quantity = it.values.value(1023);
        const qsizetype point = quantity.indexOf(QLatin1Char('.'));
        u128 num = digits(quantity);
        u128 den = 1;
        for (qsizetype i = point < 0 ? quantity.size() : point + 1; i < quantity.size(); ++i)
            den *= 10;
        if (it.values.contains(1293)) {
            num = it.values.value(1293).toULongLong();
            den = it.values.value(1294).toULongLong();
        }
        const u128 price = digits(it.values.value(1079));
        if (den == 0 || (2 * price * num + den) / (2 * den) != digits(it.values.value(1043)))
            faults << it.text;
    }
    return faults;
}

} // namespace

class TestEmuShiftRoad : public DriverTest
{
    Q_OBJECT

    void prepareRegister() override
    {
        Control::setTableValue(17, 1, 17, 4); // FFD 1.2
    }

    // One item of the open receipt by the FN page's properties.
    int item(const QString &name, double price, double quantity, int rate, int department, int checkType = 1,
             int kind = 1, int status = 0)
    {
        TKestrel &drv = *m_drv;
        drv.CheckType = checkType;
        drv.Price = rub(price);
        drv.Quantity = quantity;
        drv.Tax1 = rate;
        drv.PaymentTypeSign = 4;
        drv.PaymentItemSign = kind;
        drv.ProductAssignedStatus = status;
        drv.MeasureUnit = quantity == std::floor(quantity) ? 0 : 11; // pieces or kilograms
        drv.Department = department;
        drv.Summ1Enabled = false;
        drv.TaxValueEnabled = false;
        drv.StringForPrinting = name;
        const int code = drv.FNOperation();
        drv.DivisionalQuantity = false;
        return code;
    }

    // The requisite buttons of the receipt page, each pressed twice with other values.
    void sendEachRequisiteTwice()
    {
        TKestrel &drv = *m_drv;
        for (const QString &value : {QStringLiteral("first"), QStringLiteral("second")}) {
            drv.CustomerEmail = value + QStringLiteral("@example.ru");
            QCOMPARE(drv.FNSendCustomerEmail(), 0);
            drv.EmailAddress = value + QStringLiteral("@shop.ru");
            QCOMPARE(drv.FNSendSenderEmail(), 0);
            drv.UserAttributeName = value;
            drv.UserAttributeValue = value;
            QCOMPARE(drv.FNSendUserAttribute(), 0);
            drv.TagNumber = 1256;
            QCOMPARE(drv.FNBeginSTLVTag(), 0);
            setTag(drv, 1227, 7, value);
            QCOMPARE(drv.FNAddTag(), 0);
            drv.TagNumber = 1256;
            QCOMPARE(drv.FNSendSTLVTag(), 0);
        }
    }

    qint64 cashRegister(int number)
    {
        m_drv->RegisterNumber = number;
        return m_drv->GetCashReg() == 0 ? std::llround(m_drv->ContentsOfCashRegister.value().toDouble() * 100) : -1;
    }

    // Closes the receipt and reads its document back; the paper shows the same total.
    Receipt closeAndRead(double cash, double card, int rounding)
    {
        Control::clearPaper();
        if (closeFnReceipt(*m_drv, cash, card, 1, rounding) != 0)
            return Receipt();
        Receipt r = readBack(fnDocumentText(*m_drv, m_drv->DocumentNumber.value(), true));
        const QStringList paper = Control::printedLines();
        if (!paper.contains(QStringLiteral("ИТОГ = ") + moneyText(r.total)))
            r.total = -1;
        return r;
    }

private Q_SLOTS:
    void shiftAddsUpEverywhere()
    {
        TKestrel &drv = *m_drv;
        QCOMPARE(registerFn(drv, 1), 0);
        QCOMPARE(drv.OpenSession(), 0);
        QList<Receipt> receipts;
        QList<QList<int>> departments; // of each receipt's items, in order

        // A sale: the first item marked, a weighed one, a quarter of a cake, a bag without VAT,
        // bread with kopecks; 0.45 rounded off.
        acceptMarkingCode(drv, QStringLiteral("04601234567890ABCDEFGhijklmn1"));
        drv.CheckType = 0;
        QCOMPARE(drv.OpenCheck(), 0);
        QCOMPARE(item(QStringLiteral("Сигареты"), 189, 1, 1, 1, 1, 33, 1), 0);
        QCOMPARE(item(QStringLiteral("Сыр весовой"), 459.9, 0.375, 2, 2), 0);
        drv.DivisionalQuantity = true;
        drv.Numerator = QStringLiteral("1");
        drv.Denominator = QStringLiteral("4");
        QCOMPARE(item(QStringLiteral("Торт, четверть"), 1200, 1, 5, 2), 0);
        QCOMPARE(item(QStringLiteral("Пакет"), 5, 1, 4, 3), 0);
        QCOMPARE(item(QStringLiteral("Хлеб"), 33.33, 3, 1, 1), 0);
        QCOMPARE(drv.CheckSubTotal(), 0);
        QCOMPARE(Currency(drv.Summ1), rub(766.45));
        receipts << closeAndRead(600, 166, 45);
        departments << QList<int>{1, 2, 2, 3, 1};
        QCOMPARE(receipts.last().total, 76600);

        // A return of one loaf and 100 boxes of matches, 0.33 rounded off: 0.25 of it leaves
        // the matches at 100.75, which one price per box cannot make, so they are two lines.
        drv.CheckType = 2;
        QCOMPARE(drv.OpenCheck(), 0);
        sendEachRequisiteTwice();
        QCOMPARE(item(QStringLiteral("Хлеб"), 33.33, 1, 1, 1, 2), 0);
        QCOMPARE(item(QStringLiteral("Спички"), 1.01, 100, 4, 5, 2), 0);
        receipts << closeAndRead(134, 0, 33);
        departments << QList<int>{1, 5, 5};
        QCOMPARE(receipts.last().total, 13400);

        // A correction of a sale, by order (type 1), with its basis.
        drv.CheckType = 0;
        QCOMPARE(drv.FNOpenCheckCorrection(), 0);
        const auto sendTag = [&drv](int number, int type, int value, const QString &text) {
            drv.TagNumber = number;
            drv.TagType = type;
            drv.TagValueInt = value;
            drv.TagValueStr = text;
            return drv.FNSendTag();
        };
        QCOMPARE(sendTag(1173, 0, 1, QString()), 0);
        QCOMPARE(sendTag(1179, 7, 0, QStringLiteral("ПР-1")), 0);
        QCOMPARE(item(QStringLiteral("Неучтенная выручка"), 150.5, 1, 2, 4), 0);
        receipts << closeAndRead(0, 150, 50);
        departments << QList<int>{4};
        QCOMPARE(receipts.last().total, 15000);

        // Every document adds up: its items to its total, its payments to its total, its items'
        // taxes and turnovers to its sums by rate.
        QMap<int, qint64> totalByOp, countByOp;   // receipts' operation 1..4, corrections 5..8
        QMap<QPair<int, int>, qint64> byDepartment; // (operation, department)
        QMap<QPair<int, int>, qint64> taxByRate;    // (operation, register rate)
        for (qsizetype n = 0; n < receipts.size(); ++n) {
            const Receipt &r = receipts[n];
            const QString text = r.text.join(QLatin1Char('|'));
            qint64 items = 0;
            for (const qint64 s : r.itemSums)
                items += s;
            QVERIFY2(items == r.total, qPrintable(text));
            QVERIFY2(r.payments == r.total, qPrintable(text));
            const QStringList unequal = itemsNotMultiplyingOut(r.text);
            QVERIFY2(unequal.isEmpty(), qPrintable(unequal.join(QLatin1Char('|'))));
            for (auto t = r.taxByCode.cbegin(); t != r.taxByCode.cend(); ++t)
                QVERIFY2(r.rateTotals.value(kRateTotalTag[t.key()]) == t.value(), qPrintable(text));
            for (const int code : {5, 6}) // 0 % and without VAT: their turnover
                QVERIFY2(r.rateTotals.value(kRateTotalTag[code]) == r.turnoverByCode.value(code), qPrintable(text));
            const int op = r.operation + (n == 2 ? 4 : 0);
            totalByOp[op] += r.total;
            countByOp[op] += 1;
            QCOMPARE(r.itemSums.size(), departments[n].size());
            for (qsizetype i = 0; i < r.itemSums.size(); ++i)
                byDepartment[{op, departments[n][i]}] += r.itemSums[i];
            for (auto t = r.taxByCode.cbegin(); t != r.taxByCode.cend(); ++t)
                taxByRate[{op, kRegisterRate[t.key()]}] += t.value();
        }

        // The registers count what the documents hold.
        QCOMPARE(cashRegister(64), totalByOp[1]);  // sales
        QCOMPARE(cashRegister(65), totalByOp[2]);  // sale returns
        QCOMPARE(cashRegister(156), totalByOp[5]); // corrections of sales
        for (auto d = byDepartment.cbegin(); d != byDepartment.cend(); ++d)
            if (d.key().first <= 4)
                QCOMPARE(cashRegister(4 * (d.key().second - 1) + d.key().first - 1), d.value());
        for (auto t = taxByRate.cbegin(); t != taxByRate.cend(); ++t)
            if (t.key().first <= 4)
                QCOMPARE(cashRegister(132 + 6 * (t.key().first - 1) + t.key().second - 1), t.value());
        QCOMPARE(cashRegister(162), 60000 - 13400); // the drawer: cash of the sale less the return's

        // The Z report prints each operation apart with what its documents hold.
        Control::clearPaper();
        QCOMPARE(drv.PrintReportWithCleaning(), 0);
        const QStringList z = Control::printedLines();
        const QString zText = z.join(QLatin1Char('|'));
        QVERIFY2(z.contains(QStringLiteral("ЧЕКОВ ЗА СМЕНУ: 3")), qPrintable(zText));
        static const char *const names[] = {"", "ПРИХОД", "ВОЗВРАТ ПРИХОДА", "", "", "КОРРЕКЦИЯ ПРИХОДА"};
        for (const int op : {1, 2, 5}) {
            const qsizetype heading = z.indexOf(QString::fromUtf8(names[op]));
            QVERIFY2(heading >= 0, qPrintable(zText));
            qint64 count = 0;
            for (auto d = byDepartment.cbegin(); d != byDepartment.cend(); ++d)
                count += d.key().first == op ? 1 : 0;
            QVERIFY2(z.mid(heading + 1, 2)
                         == QStringList({QStringLiteral("ОПЕРАЦИЙ: %1").arg(count),
                                         QStringLiteral("ИТОГ: ") + moneyText(totalByOp[op])}),
                     qPrintable(zText));
            for (auto d = byDepartment.cbegin(); d != byDepartment.cend(); ++d)
                if (d.key().first == op)
                    QVERIFY2(z.indexOf(QStringLiteral("ОТДЕЛ %1: 1 / %2").arg(d.key().second).arg(moneyText(d.value())),
                                       heading) > heading,
                             qPrintable(zText));
            const qsizetype taxes = z.indexOf(QString::fromUtf8(names[op]), z.indexOf(QStringLiteral("НАЛОГИ")));
            for (auto t = taxByRate.cbegin(); t != taxByRate.cend(); ++t)
                if (t.key().first == op && t.value())
                    QVERIFY2(z.indexOf(QStringLiteral("НАЛОГ %1: 1 / %2").arg(t.key().second).arg(moneyText(t.value())),
                                       taxes) > taxes,
                             qPrintable(zText));
        }
        QVERIFY2(z.contains(QStringLiteral("РЕГИСТР 1: 1 / ") + moneyText(totalByOp[1])), qPrintable(zText));
        QVERIFY2(z.contains(QStringLiteral("РЕГИСТР 2: 1 / ") + moneyText(totalByOp[2])), qPrintable(zText));
        QVERIFY2(z.contains(QStringLiteral("РЕГИСТР КОРРЕКЦИИ 1: 1 / ") + moneyText(totalByOp[5])), qPrintable(zText));

        // The non-clearable sums: every receipt of the operation, the corrections apart.
        QCOMPARE(drv.FNGetNonClearableSumm(), 0);
        QCOMPARE(Currency(drv.Summ1), rub(double(totalByOp[1]) / 100));
        QCOMPARE(Currency(drv.Summ2), rub(double(totalByOp[2]) / 100));

        // No stored document holds twice what a document holds once.
        QCOMPARE(drv.FNGetStatus(), 0);
        for (int n = 1; n <= drv.DocumentNumber.value(); ++n)
            QVERIFY2(tagsHeldTwice(storedDocumentTags(quint32(n))).isEmpty(),
                     qPrintable(QStringLiteral("%1: %2").arg(n).arg(tagsHeldTwice(storedDocumentTags(quint32(n))).join(' '))));
    }
};

QTEST_GUILESS_MAIN(TestEmuShiftRoad)
#include "tst_EmuShiftRoad.moc"

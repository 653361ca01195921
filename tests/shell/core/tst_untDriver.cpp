/*
 * Tests of the shared driver object, run against the emulator instead of a device. Before each
 * test the emulator is reset and the driver's sleep function is replaced by one that records the
 * pauses; afterwards the driver is freed, so the next test starts without one. A test typically
 * sets a profile, table value or injected result code, calls the driver, then compares the return
 * value or exception with the calls and printed lines the emulator recorded. Injected codes must
 * be queued before the call they are meant for. Two tests also run driver worker threads, to check
 * the in-use count and the driver lock.
 */
#include "common/NotifyThread.h"
#include "kestrel/emulator/EmuControl.h"
#include "shell/core/untDriver.h"
#include "shell/core/UserError.h"
#include "support/DriverThreads.h"

#include <QDeadlineTimer>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>

using kestrel::Op;
using kestrel::emu::Control;

namespace {

// Collects the detail text of the recorded calls of one operation in call order, so a single
// comparison checks the arguments, the order and the number of calls. The record builds up from
// the last reset or clearCalls.
QStringList details(Op op)
{
    QStringList r;
    for (const auto &c : Control::calls(op))
        r << c.detail;
    return r;
}

} // namespace

// Qt Test runs all slots on one object, so the members outlive a single test: the temporary folder
// serves the whole run, while the pause list has to be emptied before each test.
class TestUntDriver : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    // Milliseconds the driver asked to sleep, in order. The replacement sleep function in init
    // fills it and returns at once, so retry tests check the pauses without waiting for them.
    QList<int> m_pauses;

private Q_SLOTS:
    // Runs once, before any driver exists. Both the configuration folder and the emulator's data
    // folder are pointed into the temporary directory, so the tests work on files of their own.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        Control::setDataFolder(m_home.filePath(QStringLiteral("emulator")));
    }
    // Runs before each test and each data row. Tests that compare complete call lists rely on the
    // reset here, since calls from an earlier test would otherwise appear in them.
    void init()
    {
        Control::resetAll();
        m_pauses.clear();
        TDriver::setSleepFunction([this](int ms) { m_pauses << ms; });
    }
    // Runs after failed tests too, so a creation failure that was set but not used up cannot leak
    // into the next test. The recording sleep function, which holds a pointer to this object, is
    // dropped as well.
    void cleanup()
    {
        TKestrel::setCreateFailure(QString());
        TDriver::setSleepFunction({});
        FreeDriver();
    }

    // Creation is lazy: asking whether the driver exists does not create it, and the first
    // Driver() call does. The object made by the last call is left for cleanup to free.
    void driverIsCreatedOnceAndFreed()
    {
        QVERIFY(!DriverExists());
        TDriver &first = Driver();
        QVERIFY(DriverExists());
        QCOMPARE(&Driver(), &first);
        FreeDriver();
        QVERIFY(!DriverExists());
        FreeDriver(); // nothing to free is no error
        Driver();
        QVERIFY(DriverExists());
    }

    // The raised message is the fixed prefix followed by the original failure text. A failed
    // creation must leave no half-made object behind, or the second Driver() call could not start
    // afresh.
    void creationFailureIsPrefixedAndRetried()
    {
        TKestrel::setCreateFailure(QStringLiteral("Класс не зарегистрирован"));
        try {
            Driver();
            QFAIL("creation failure was not raised");
        } catch (const KestrelError &e) {
            QCOMPARE(e.message(), QStringLiteral("Ошибка создания объекта драйвера: Класс не зарегистрирован"));
        }
        QVERIFY(!DriverExists());
        Driver(); // the hook failed once only: the next call creates the object
        QVERIFY(DriverExists());
    }

    // The worker type owns the in-use scope from its creation until its callable has ended.
    void freeRefusedWhileWorkerRuns()
    {
        TDriver &drv = Driver();
        std::atomic<bool> started{false};
        std::atomic<bool> stop{false};
        // The callable captures the two flags by reference, so the worker has to end before this
        // function returns; setting stop and then waiting sees to that.
        TDriverThreadPtr worker(TDriverThread::CreateThread([&](TNotifyThread *) {
            started = true;
            while (!stop) {
                auto lock = Driver().Lock();
                Driver().Password = 1;
            }
        }));
        QCOMPARE(DriverWorkerCount(), 1); // before it starts: a reference taken now stays valid
        QVERIFY_THROWS_EXCEPTION(UserError, FreeDriver());
        // From here the refusal is checked again with the callable really running; the loop below
        // waits for the started flag so that the check cannot come too early.
        worker->start();
        while (!started)
            QThread::yieldCurrentThread();
        QVERIFY_THROWS_EXCEPTION(UserError, FreeDriver());
        QCOMPARE(&Driver(), &drv);
        stop = true;
        QVERIFY(worker->wait(10000));
        QCOMPARE(DriverWorkerCount(), 0); // ended, though not yet deleted
        QVERIFY(!worker->Failed());
        {
            // Not under its own lock either: the lock would be released on a freed object.
            auto lock = drv.Lock();
            QVERIFY_THROWS_EXCEPTION(UserError, FreeDriver());
        }
        FreeDriver();
        QVERIFY(!DriverExists());
    }

    // Only the GUI thread and the worker type reach the shared object.
    void otherThreadsAreRefused()
    {
        Driver();
        const QString refusal = RefusalOnPlainThread([] { Driver(); });
        QVERIFY2(refusal.contains(QStringLiteral("TDriverThread")), qPrintable(refusal));
        // The worker writes to a local variable through a reference. An empty error text means the
        // callable ran through without an exception, so the comparison of model after it is
        // meaningful.
        int model = 0;
        QCOMPARE(ErrorOnDriverWorker([&] { model = Driver().GetModelID(); }), QString());
        QCOMPARE(model, 37);
    }

    // The three getters run in a fixed order, and the expected list pairs each with one parameter
    // read: 32 for the model number, 71 for CapFN and 37 for the default system password. Creating
    // the driver must add no parameter read of its own.
    void modelParams()
    {
        TDriver &drv = Driver();
        QCOMPARE(drv.GetModelID(), 37);
        QVERIFY(drv.CapFN());
        QCOMPARE(drv.DefaultSysPassword(), 30);
        QCOMPARE(details(Op::ReadModelParamValue),
                 QStringList({QStringLiteral("Param=32"), QStringLiteral("Param=71"), QStringLiteral("Param=37")}));
        // a number the model does not know ends the handler silently
        QVERIFY_THROWS_EXCEPTION(EAbort, drv.ReadIntParam(999));
        QVERIFY(int(drv.ResultCode) != 0);
    }

    // An injected result of 0 makes the read count as successful without replacing
    // ModelParamValue, so the text assigned here reaches the conversion. The failure is then a
    // UserError with a message, unlike the silent EAbort for an unknown parameter.
    void readIntParamRefusesText()
    {
        TDriver &drv = Driver();
        Control::injectResult(Op::ReadModelParamValue, 0); // the value stays as set below
        drv.ModelParamValue = QVariant(QStringLiteral("12a"));
        QVERIFY_THROWS_EXCEPTION(UserError, drv.ReadIntParam(12));
    }

    void isModelType2_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("expected");
        // The false rows sit mostly right beside accepted numbers, such as 15 and 17 around 16 or
        // 43 and 44 between 42 and 45, so a check widened to a range would fail.
        for (int id : {16, 19, 21, 27, 30, 32, 36, 38, 42, 45, 46})
            QTest::addRow("%d", id) << id << true;
        for (int id : {0, 15, 17, 22, 26, 31, 37, 43, 44, 47, 48})
            QTest::addRow("%d", id) << id << false;
    }
    void isModelType2()
    {
        QFETCH(int, model);
        QFETCH(bool, expected);
        // Parameter 32 is the one GetModelID reads, so setting it before the call changes which
        // model the driver sees.
        Control::setModelParam(32, model);
        QCOMPARE(Driver().IsModelType2(), expected);
    }

    void tableNumbersMappedOnReadsOnly()
    {
        Control::setProfile(QStringLiteral("kelvory")); // tables 18/19 live in 25/26 there
        TDriver &drv = Driver();
        QCOMPARE(drv.FSTableNumber(), 25);
        // FSTableNumber has already read a parameter, so the record is cleared to keep the lists
        // below to the calls that follow.
        Control::clearCalls();
        drv.ReadTableInt(18, 1, 3);
        drv.ReadTableStr(19, 1, 1);
        drv.ReadTableInt(17, 1, 1);
        QCOMPARE(drv.ReadTableDef(18, 1, 3, -7), -7); // table 18 of this model has one field
        drv.WriteTableInt(18, 1, 1, 1);
        // Exactly two parameter reads are expected for five table calls: tables 18 and 19 need one
        // each through ReadTableInt and ReadTableStr, which leaves none for table 17, ReadTableDef
        // or the write.
        QCOMPARE(details(Op::ReadModelParamValue), QStringList({QStringLiteral("Param=72"), QStringLiteral("Param=73")}));
        QCOMPARE(details(Op::ReadTable),
                 QStringList({QStringLiteral("Table=25 Row=1 Field=3"), QStringLiteral("Table=26 Row=1 Field=1"),
                              QStringLiteral("Table=17 Row=1 Field=1"), QStringLiteral("Table=18 Row=1 Field=3")}));
        QCOMPARE(details(Op::WriteTable).value(0), QStringLiteral("Table=18 Row=1 Field=1"));
    }

    // The value 2 is put in directly and read through both readers, then 0 is written through the
    // driver and checked in the emulator, so neither direction is tested only against itself. On a
    // missing table ReadTableInt and WriteTableInt raise EAbort, where ReadTableDef would return
    // its default.
    void tableValuesRoundTrip()
    {
        TDriver &drv = Driver();
        Control::setTableValue(1, 1, 30, 2);
        QCOMPARE(drv.ReadTableInt(1, 1, 30), 2);
        QCOMPARE(drv.ReadTableDef(1, 1, 30, -1), 2);
        drv.WriteTableInt(1, 1, 30, 0);
        QCOMPARE(Control::tableValue(1, 1, 30).toInt(), 0);
        QVERIFY_THROWS_EXCEPTION(EAbort, drv.ReadTableInt(999, 1, 1));
        QVERIFY_THROWS_EXCEPTION(EAbort, drv.WriteTableInt(999, 1, 1, 1));
        QCOMPARE(int(drv.ResultCode), 93);
    }

    void readTableDefGivesDefault_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("injected");
        QTest::newRow("no such table") << 999 << 1 << 1 << 0;
        QTest::newRow("no such row") << 1 << 0 << 1 << 0;
        QTest::newRow("no such field") << 1 << 1 << 250 << 0;
        // The first three rows fail because the address does not exist. This one uses a valid
        // address and makes the call itself fail with code 80; 0 in the last column means nothing
        // is injected.
        QTest::newRow("device busy") << 1 << 1 << 30 << 80;
    }
    void readTableDefGivesDefault()
    {
        QFETCH(int, table);
        QFETCH(int, row);
        QFETCH(int, field);
        QFETCH(int, injected);
        if (injected)
            Control::injectResult(Op::ReadTable, injected);
        QCOMPARE(Driver().ReadTableDef(table, row, field, 12345), 12345);
        // The default hides the failure from the return value, so ResultCode is the only way for a
        // caller to tell it from a stored 12345.
        QVERIFY(int(Driver().ResultCode) != 0);
    }

    // GetPrintStringWidth changes Password for the metrics call and has to put the caller's value
    // back on every way out: a normal result, the fallback width, a failed call and an unknown
    // font. The value 99 makes a forgotten restore visible.
    void printWidthUsesAdminPassword()
    {
        TDriver &drv = Driver();
        drv.Password = 99; // no operator has it: only the administrator's password reads metrics
        // The width is counted in characters: 576 divided by 12 gives 48.
        QCOMPARE(drv.GetPrintStringWidth(1), 576 / 12);
        QCOMPARE(int(drv.Password), 99);
        QCOMPARE(drv.GetPrintStringWidth(6), 40); // the font reports no character width
        QCOMPARE(int(drv.Password), 99);

        Control::injectResult(Op::GetFontMetrics, 55);
        QVERIFY_THROWS_EXCEPTION(EAbort, drv.GetPrintStringWidth(1));
        QCOMPARE(int(drv.Password), 99);
        QVERIFY_THROWS_EXCEPTION(EAbort, drv.GetPrintStringWidth(77)); // no such font
        QCOMPARE(int(drv.Password), 99);
    }

    void printWidthBelowOneCharacterFallsBack()
    {
        TDriver &drv = Driver();
        // metrics of a font narrower than one character
        Control::injectResult(Op::GetFontMetrics, 0);
        // With an injected success the metrics set here stay in place. 10 / 12 is 0 in whole
        // numbers, and a line of 0 characters would be useless for cutting text, so 40 is
        // returned.
        drv.PrintWidth = 10;
        drv.CharWidth = 12;
        QCOMPARE(drv.GetPrintStringWidth(3), 40);
        Control::injectResult(Op::GetFontMetrics, 0);
        // CharWidth is still 12 from the step before, so this covers a zero print width on its
        // own, again giving 0 characters and the fallback of 40.
        drv.PrintWidth = 0;
        QCOMPARE(drv.GetPrintStringWidth(3), 40);
    }

    // CR LF counts as one break, while a lone CR or LF is also a break. A break ends a line rather
    // than starting another: "a\r\n" prints one line, and "\n" prints one empty line, but empty
    // text prints nothing.
    void printTextPieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("printed");
        const QString w24 = QString(24, u'a');
        QTest::newRow("empty line between") << "one\r\n\r\ntwo" << QStringList{"one", "", "two"};
        QTest::newRow("CR and LF alone") << "a\rb\nc" << QStringList{"a", "b", "c"};
        QTest::newRow("break at the end") << "a\r\n" << QStringList{"a"};
        QTest::newRow("only a break") << "\n" << QStringList{""};
        QTest::newRow("nothing") << "" << QStringList{};
        QTest::newRow("exact width") << w24 << QStringList{w24};
        QTest::newRow("one over") << w24 + "b" << QStringList{w24, "b"};
        // 50 characters at 24 a line give pieces of 24, 24 and 2. The cut starts again after the
        // break, so y is not joined to the two left over.
        QTest::newRow("two lines cut") << QString(50, u'x') + "\ny"
                                       << QStringList{QString(24, u'x'), QString(24, u'x'), "xx", "y"};
    }
    // Each expected piece must be one print call with font 2. A successful print must not pause,
    // hence the empty pause list.
    void printTextPieces()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, printed);
        Driver().PrintText(text, 2); // 24 characters a line
        QCOMPARE(Control::printedLines(), printed);
        QCOMPARE(Control::calls(Op::PrintStringWithFont).size(), printed.size());
        QCOMPARE(details(Op::PrintStringWithFont), QStringList(printed.size(), QStringLiteral("Font=2")));
        QVERIFY(m_pauses.isEmpty());
    }

    // With font 0 the whole text, breaks included, goes out in one call and the device splits it.
    // No font metrics are needed, because the driver does no cutting of its own.
    void printTextFontZeroLeavesWrappingToDevice()
    {
        Driver().PrintText(QStringLiteral("first\r\nsecond"), 0);
        QCOMPARE(Control::calls(Op::PrintStringWithWrap).size(), 1);
        QVERIFY(Control::calls(Op::PrintStringWithFont).isEmpty());
        QVERIFY(Control::calls(Op::GetFontMetrics).isEmpty());
        QCOMPARE(Control::printedLines(), QStringList({QStringLiteral("first"), QStringLiteral("second")}));

        Control::injectResult(Op::PrintStringWithWrap, 80);
        QVERIFY_THROWS_EXCEPTION(EAbort, Driver().PrintText(QStringLiteral("x"), 0));
        // The count includes the successful call above, so 2 means the busy answer 80 led to one
        // attempt and no more.
        QCOMPARE(Control::calls(Op::PrintStringWithWrap).size(), 2); // no retry with font 0
        QVERIFY(m_pauses.isEmpty());
    }

    // Codes 80 and 75 both count as busy and share one limit of five attempts for a line; any
    // other error ends the printing at once. The attempts column counts calls for the first line.
    void printTextBusyRetries_data()
    {
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<bool>("aborted");
        QTest::newRow("busy five times") << QList<int>{80, 80, 80, 80, 80} << 5 << true;
        QTest::newRow("75 five times") << QList<int>{75, 75, 75, 75, 75} << 5 << true;
        // Two busy answers and one success make three attempts. The second line then prints at its
        // first try, so four calls are recorded in all.
        QTest::newRow("busy twice, then printed") << QList<int>{80, 75} << 3 << false;
        QTest::newRow("busy, then another error") << QList<int>{80, 93} << 2 << true;
        QTest::newRow("other error at once") << QList<int>{50} << 1 << true;
    }
    void printTextBusyRetries()
    {
        QFETCH(QList<int>, codes);
        QFETCH(int, attempts);
        QFETCH(bool, aborted);
        for (int code : codes)
            Control::injectResult(Op::PrintStringWithFont, code);
        bool abortSeen = false;
        try {
            Driver().PrintText(QStringLiteral("first\nsecond"), 1);
        } catch (const EAbort &) {
            abortSeen = true;
        }
        QCOMPARE(abortSeen, aborted);
        // every busy answer among the attempts is followed by a pause
        const int busy = int(std::count_if(codes.cbegin(), codes.cbegin() + qMin(attempts, int(codes.size())),
                                           [](int c) { return c == 80 || c == 75; }));
        // One pause of 50 ms is expected for each busy code used. With 80 then 93 that is one
        // pause, since 93 is not busy; with 80 then 75 it is two. The qMin above keeps the count
        // inside the list when attempts exceeds the number of codes.
        QCOMPARE(m_pauses, QList<int>(busy, 50)); // also after the fifth attempt
        if (aborted) {
            // the second line is never tried
            QCOMPARE(Control::calls(Op::PrintStringWithFont).size(), attempts);
            QVERIFY(Control::printedLines().isEmpty());
        } else {
            QCOMPARE(Control::calls(Op::PrintStringWithFont).size(), attempts + 1);
            QCOMPARE(Control::printedLines(), QStringList({QStringLiteral("first"), QStringLiteral("second")}));
        }
        Control::clearInjections();
    }

    void sendCommandHex()
    {
        TDriver &drv = Driver();
        // The short form returns the device's result code rather than raising an exception, so a
        // failing command is an ordinary return value here.
        QCOMPARE(drv.SendCommand(QByteArray::fromHex("01AB")), 55);
        QCOMPARE(int(drv.BinaryConversion), 1);
        QCOMPARE(details(Op::ExchangeBytes).value(0), QStringLiteral("Command=01 AB"));

        // The answer starts with old content, so the test notices if the call appends to it or
        // leaves it untouched.
        QByteArray answer("stale");
        QCOMPARE(drv.SendCommand(QByteArray(1, char(0xFC)), answer), 0);
        QCOMPARE(answer.left(3), QByteArray::fromHex("FC0025"));
        // a failing command hands back the register's answer, never the command itself
        QCOMPARE(drv.SendCommand(QByteArray(1, char(0x10)), answer), 51);
        // The answer repeats the command byte 10 and adds 33, which is 51 in decimal, the same
        // code the call returned.
        QCOMPARE(answer, QByteArray::fromHex("1033"));
        Control::injectResult(Op::ExchangeBytes, 80);
        QCOMPARE(drv.SendCommand(QByteArray(1, char(0x10)), answer), 80);
        // When the exchange itself fails with 80 there is no answer at all, and the previous 1033
        // must not survive in the variable.
        QCOMPARE(answer, QByteArray());
    }

    // Tags added between BeginSTLVTag and SendSTLVTag are nested in tag 1223, while SendTagStr and
    // SendTagByte each send a tag on its own. The document has to be opened first, as the refused
    // call shows.
    void tagHelpersBuildStructuredTag()
    {
        TDriver &drv = Driver();
        // with no open document the FN refuses and the helper ends silently
        QVERIFY_THROWS_EXCEPTION(EAbort, drv.SendTagStr(1008, QStringLiteral("a@b.c")));
        QCOMPARE(Control::calls(Op::FNSendTag).size(), 1);

        // A correction receipt: the correction type goes into no other.
        Control::withDevice(kestrel::emu::MainDevice, [](kestrel::emu::Device &d) { d.beginDocument(31); });
        drv.BeginSTLVTag(1223);
        drv.AddTagStr(1005, QStringLiteral("addr"));
        drv.AddTagByte(1057, 2);
        drv.SendSTLVTag(1223);
        drv.SendTagStr(1008, QStringLiteral("a@b.c"));
        drv.SendTagByte(1173, 1);
        QByteArray tlv;
        Control::withDevice(kestrel::emu::MainDevice, [&](kestrel::emu::Device &d) { tlv = d.openDocument()->tlv; });
        // Tag and length are two bytes each, low byte first: 1223 is 04C7, written c7 04. Its
        // length 0d 00 is 13: 4 + 4 bytes for tag 1005 with "addr", plus 4 + 1 for tag 1057. Tags
        // 1008 and 1173 follow outside it.
        QCOMPARE(tlv.toHex(' '), QByteArray("c7 04 0d 00 ed 03 04 00 61 64 64 72 21 04 01 00 02 "
                                            "f0 03 05 00 61 40 62 2e 63 95 04 01 00 01"));
    }

    // GetPrintStringWidth swaps Password for a moment. The worker repeats that while this thread
    // looks at Password under the driver lock; seeing anything but 1 would mean the swap is not
    // covered by one lock from start to end.
    void sequenceLockKeepsPasswordSwapPrivate()
    {
        TDriver &drv = Driver();
        drv.Password = 1;
        std::atomic<bool> stop{false};
        std::atomic<int> widths{0};
        TDriverThreadPtr worker(TDriverThread::CreateThread([&](TNotifyThread *) {
            while (!stop) {
                try {
                    drv.GetPrintStringWidth(1);
                    ++widths;
                } catch (...) {
                    // An exception ends the worker's loop early; the count then stops growing and
                    // the deadline below ends the main loop.
                    return;
                }
            }
        }));
        worker->start();
        int seen = 0;
        const QDeadlineTimer deadline(10000);
        while (widths < 50 && !deadline.hasExpired()) {
            // Taken anew on each pass and released at the end of it, which gives the worker its
            // chance to run between two looks.
            auto lock = drv.Lock();
            if (int(drv.Password) != 1)
                ++seen;
        }
        stop = true;
        QVERIFY(worker->wait(10000));
        QCOMPARE(seen, 0);
        // Without at least one finished width call, never seeing a swapped password would prove
        // nothing.
        QVERIFY(widths > 0);
    }

    // One unit is a ten-thousandth, so 12345000 is 1234.5. Without the point the fraction is cut
    // off, not rounded, and -0.5 becomes "0" with no minus sign.
    void amountToStr_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<bool>("point");
        QTest::addColumn<QString>("expected");
        // The expected texts take the separator from the current locale, so the rows hold on
        // machines with a decimal comma too.
        const QString dp = QLocale().decimalPoint();
        QTest::newRow("1234.5 with point") << qint64(12345000) << true << "1234" + dp + "50";
        QTest::newRow("1234.5 without point") << qint64(12345000) << false << "1234";
        QTest::newRow("-1.5 without point") << qint64(-15000) << false << "-1";
        QTest::newRow("-0.5 without point") << qint64(-5000) << false << "0";
        QTest::newRow("rounded to cents") << qint64(12345) << true << "1" + dp + "23";
        QTest::newRow("large with point") << qint64(109951162770000) << true << "10995116277" + dp + "00";
    }
    void amountToStr()
    {
        QFETCH(qint64, units);
        QFETCH(bool, point);
        QFETCH(QString, expected);
        Driver().PointPosition = point;
        QCOMPARE(Driver().AmountToStr(Currency::fromUnits(units)), expected);
    }
};

// Builds a main function without a GUI. The class is declared in a .cpp file, so the generated
// .moc has to be included after it.
QTEST_GUILESS_MAIN(TestUntDriver)
#include "tst_untDriver.moc"

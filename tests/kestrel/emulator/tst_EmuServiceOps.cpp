// The register's clock, serial number, receipt cancel, shift modes and OFD queue, driven
// through the driver as a program does.

#include "support/EmulatorFixture.h"
#include "support/FnShift.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuOfdExchange.h"

#include <QTest>

using namespace kestrel;
using emu::Control;
namespace fiscal = kestrel::emu::fiscal;
namespace ofd = kestrel::emu::ofd;

namespace {

// Reads the clock from the emulated device itself and not through a driver property, so the tests
// compare what a command did to the register with a source the driver object can't have filled.
QDateTime registerNow()
{
    QDateTime now;
    Control::withDevice(emu::MainDevice, [&now](emu::Device &d) { now = d.now(); });
    return now;
}

// ECRMode is only as fresh as the last status request, so this asks for the status first. A failed
// request gives -1, which matches none of the modes the tests expect.
int modeOf(TKestrel &drv)
{
    if (drv.GetECRStatus() != rc::Ok)
        return -1;
    return drv.ECRMode;
}

} // namespace

// Each test makes its own TKestrel, while the shift, clock, serial number and queue live in the
// emulator that all the tests share. A test therefore puts the emulator into a state through the
// fixture or Control, runs driver commands, and checks both the driver's properties and the
// emulator's own state.
class TestEmuServiceOps : public QObject
{
    Q_OBJECT
    std::unique_ptr<EmulatorFixture> m_fx;

private Q_SLOTS:
    void initTestCase() { m_fx = std::make_unique<EmulatorFixture>(); }
    // Qt Test runs this before each test function and each data row. The tests rely on it: they
    // leave shifts open, clocks shifted and profiles switched without undoing any of it.
    void init() { EmulatorFixture::reset(); }

    // Setting the date takes two steps: SetDate only parks the date and puts the register in mode
    // 6, and ConfirmDate must repeat the same date to move the clock and reach mode 4. A wrong
    // date is refused but leaves the wait in place, so the right one can still follow.
    void dateWaitsForItsConfirmation()
    {
        TKestrel drv;
        const QDate target(2031, 6, 15);
        drv.Date = TDateTime::fromDate(target);
        QCOMPARE(drv.SetDate(), rc::Ok);
        QCOMPARE(modeOf(drv), 6);
        // The clock has not moved yet, and a different date does not confirm.
        QVERIFY(registerNow().date() != target);
        drv.Date = TDateTime::fromDate(target.addDays(1));
        QCOMPARE(drv.ConfirmDate(), rc::BadParams);
        QCOMPARE(modeOf(drv), 6);

        drv.Date = TDateTime::fromDate(target);
        QCOMPARE(drv.ConfirmDate(), rc::Ok);
        QCOMPARE(modeOf(drv), 4);
        QCOMPARE(registerNow().date(), target);
        // A second confirmation has nothing to confirm.
        QCOMPARE(drv.ConfirmDate(), rc::Unsupported);

        drv.Time = TDateTime::fromTime(QTime(23, 59, 58));
        QCOMPARE(drv.SetTime(), rc::Ok);
        // Read once, so that the date and the time are checked at the same moment. One second may
        // pass since SetTime: a reading of 23:59:59 is 1 away from 23:59:58 and still fits.
        const QDateTime now = registerNow();
        QCOMPARE(now.date(), target);
        QVERIFY2(qAbs(now.time().secsTo(QTime(23, 59, 58))) <= 1, qPrintable(now.toString(Qt::ISODate)));
        QCOMPARE(drv.GetECRStatus(), rc::Ok);
        QCOMPARE(TDateTime(drv.Date).date(), target);
    }

    void clockStaysWhileTheShiftIsOpen()
    {
        openFnShift();
        TKestrel drv;
        const QDateTime before = registerNow();
        drv.Date = TDateTime::fromDate(QDate(2031, 1, 1));
        drv.Time = TDateTime::fromTime(QTime(1, 2, 3));
        QCOMPARE(drv.SetDate(), rc::Unsupported);
        QCOMPARE(drv.SetTime(), rc::Unsupported);
        QCOMPARE(modeOf(drv), 2);
        QVERIFY(qAbs(registerNow().secsTo(before)) <= 1);
    }

    void shiftOlderThanADayIsMode3()
    {
        openFnShift();
        TKestrel drv;
        QCOMPARE(modeOf(drv), 2);
        // 25 * 3600 is 90000 seconds, an hour past the 86400 of a day. The shift was opened before
        // the jump, so it now counts as 25 hours old; the Z report must still be accepted in mode
        // 3, or the register could not leave it.
        Control::setClockOffset(25 * 3600);
        QCOMPARE(modeOf(drv), 3);
        QCOMPARE(drv.PrintReportWithCleaning(), rc::Ok);
        QCOMPARE(modeOf(drv), 4);
    }

    void serialNumberOnlyOnce_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<int>("code");
        QTest::newRow("digits") << "0012345678" << rc::Ok;
        QTest::newRow("letters") << "AB12" << rc::BadParams;
        QTest::newRow("empty") << "" << rc::BadParams;
        QTest::newRow("zeros") << "0000" << rc::BadParams;
        QTest::newRow("21 digits") << QString(21, QLatin1Char('1')) << rc::BadParams;
    }
    void serialNumberOnlyOnce()
    {
        QFETCH(QString, serial);
        QFETCH(int, code);
        // A number can be set only on a register without one, so each row starts from the all-zero
        // serial.
        EmulatorFixture::setSerial(QStringLiteral("0000000000000000"));
        TKestrel drv;
        drv.SerialNumber = serial;
        QCOMPARE(drv.SetSerialNumber(), code);
        // Reading back replaces the serial assigned above, so a refused row compares the
        // register's number and not the test's own input.
        QCOMPARE(drv.ReadSerialNumber(), rc::Ok);
        QCOMPARE(drv.SerialNumber.value(), code == rc::Ok ? serial : QStringLiteral("0000000000000000"));
        if (code != rc::Ok)
            return;
        // A register that has its number keeps it.
        drv.SerialNumber = QStringLiteral("999");
        QCOMPARE(drv.SetSerialNumber(), rc::Unsupported);
        QCOMPARE(EmulatorFixture::serialOf(emu::MainDevice), serial);
    }

    void cancelOpenReceipt()
    {
        openFnShift();
        // The open receipt is staged without selling: the device's document and the FN's current
        // document are set together, and the status then reports mode 8.
        Control::withDevice(emu::MainDevice, [](emu::Device &d) { d.beginDocument(fiscal::DocReceipt); });
        fiscal::updateState([](fiscal::FnState &s) { s.currentDoc = fiscal::StReceipt; });
        TKestrel drv;
        QCOMPARE(modeOf(drv), 8);
        drv.SysAdminPassword = 29;
        QCOMPARE(drv.SysAdminCancelCheck(), rc::WrongPassword);
        QCOMPARE(modeOf(drv), 8);
        // 30 is 1E in hexadecimal, the text searched for in the frame below.
        drv.SysAdminPassword = 30;
        QCOMPARE(drv.SysAdminCancelCheck(), rc::Ok);
        QCOMPARE(modeOf(drv), 2);
        QCOMPARE(fiscal::state().currentDoc, int(fiscal::StNone));
        QVERIFY(Control::printedLines().contains(QStringLiteral("ЧЕК АННУЛИРОВАН")));
        // The password never reaches the frame shown to the operator.
        QVERIFY(!drv.ECRInput.value().contains(QStringLiteral("1E")));
        QCOMPARE(drv.SysAdminCancelCheck(), rc::Unsupported);
    }

    // The driver's exchange delivers one document a poll while it runs and the OFD answers.
    void ofdQueue()
    {
        openFnShift();
        seedUnsentReceipts(3);
        QCOMPARE(ofd::pendingCount(), 3);
        TKestrel drv;
        // While suspended, a poll reports the queue without delivering, so all three receipts
        // remain and the first one's number can be noted.
        drv.OFDExchangeSuspended = true;
        QCOMPARE(drv.FNGetInfoExchangeStatus(), rc::Ok);
        QCOMPARE(drv.MessageCount.value(), 3);
        QCOMPARE(drv.InfoExchangeStatus.value(), 2);
        const int first = drv.DocumentNumber;

        drv.OFDExchangeSuspended = false;
        // Set before the poll, because a running exchange delivers during the poll itself. The
        // count is taken after delivery: 3 stays 3 while the OFD is unreachable, then becomes 2,
        // with the next document at the head.
        ofd::setReachable(false);
        QCOMPARE(drv.FNGetInfoExchangeStatus(), rc::Ok);
        QCOMPARE(drv.MessageCount.value(), 3);
        ofd::setReachable(true);
        QCOMPARE(drv.FNGetInfoExchangeStatus(), rc::Ok);
        QCOMPARE(drv.MessageCount.value(), 2);
        QCOMPARE(drv.DocumentNumber.value(), first + 1);
        QCOMPARE(drv.InfoExchangeStatus.value(), 3);

        QCOMPARE(ofd::drain(), 2);
        QCOMPARE(drv.FNGetInfoExchangeStatus(), rc::Ok);
        QCOMPARE(drv.MessageCount.value(), 0);
        QCOMPARE(drv.DocumentNumber.value(), 0);
        QVERIFY(TDateTime(drv.Date).isZero());
    }

    void profiles_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("uModel");
        QTest::addColumn<QString>("version");
        // This row differs from the rest in its model number; the fw- profiles share model 37 and
        // differ in the version reported.
        QTest::newRow("model152") << "model152" << 152 << "C.5";
        QTest::newRow("C.3") << "fw-C.3" << 37 << "C.3";
        QTest::newRow("C.4") << "fw-C.4" << 37 << "C.4";
        QTest::newRow("C.5") << "fw-C.5" << 37 << "C.5";
        QTest::newRow("D.2") << "fw-D.2" << 37 << "D.2";
        QTest::newRow("E.3") << "fw-E.3" << 37 << "E.3";
    }
    void profiles()
    {
        QFETCH(QString, profile);
        QFETCH(int, uModel);
        QFETCH(QString, version);
        Control::setProfile(profile);
        TKestrel drv;
        QCOMPARE(drv.GetDeviceMetrics(), rc::Ok);
        QCOMPARE(drv.UModel.value(), uModel);
        QCOMPARE(drv.GetECRStatus(), rc::Ok);
        QCOMPARE(drv.ECRSoftVersion.value(), version);
    }

    void oldFirmwareLacksSenderEmail()
    {
        Control::setProfile(QStringLiteral("oldfirmware"));
        TKestrel drv;
        drv.TableNumber = 18;
        drv.RowNumber = 1;
        drv.FieldNumber = 14;
        QCOMPARE(drv.ReadTable(), rc::Ok);
        drv.FieldNumber = 15;
        QCOMPARE(drv.ReadTable(), rc::NoTable);
        // Table 19 still answers, so the refusal above belongs to field 15 of table 18 and not to
        // every table from there on.
        drv.TableNumber = 19;
        drv.FieldNumber = 1;
        QCOMPARE(drv.ReadTable(), rc::Ok);
    }
};

QTEST_MAIN(TestEmuServiceOps)
#include "tst_EmuServiceOps.moc"

// The emulated register's status queries, model parameter list, error texts and reset.

#include "support/EmulatorFixture.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuStatus.h"

#include <QTest>

using namespace kestrel;
using emu::Control;
namespace status = kestrel::emu::status;
namespace fiscal = kestrel::emu::fiscal;

// Checks what the driver publishes about an emulated register: flags, mode, clock, voltages, model
// parameters, error texts and serial number. A test first changes the register's state through
// Control, status::update or fiscal::updateState, then calls a driver method and reads the
// driver's properties. A state change shows only after such a call, so the query has to sit
// between the change and the comparison.
class TestEmuStatus : public QObject
{
    Q_OBJECT
    EmulatorFixture m_env;

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so every flag
    // row starts from a reset register.
    void init() { EmulatorFixture::reset(); }

    // Each flag property is the bit of ECRFlags; the bit map is written out here on its own.
    void deviceFlagsFollowTheBitSet_data()
    {
        // The column names and types must match the QFETCH calls in the test below.
        QTest::addColumn<int>("bit");
        QTest::addColumn<QString>("property");
        // The position in the array is the bit number: index 0 is mask 0x0001, index 10
        // (LidPositionSensor) is 0x0400. Moving a name changes which bit it is checked against.
        const char *names[16] = {"JournalRibbonIsPresent", "ReceiptRibbonIsPresent", "SlipDocumentIsMoving",
                                 "SlipDocumentIsPresent", "PointPosition", "EKLZIsPresent",
                                 "JournalRibbonOpticalSensor", "ReceiptRibbonOpticalSensor", "JournalRibbonLever",
                                 "ReceiptRibbonLever", "LidPositionSensor", "IsDrawerOpen", "PresenterOut",
                                 "PresenterIn", "IsEKLZOverflow", "QuantityPointPosition"};
        for (int bit = 0; bit < 16; ++bit)
            QTest::newRow(names[bit]) << bit << QString::fromLatin1(names[bit]);
    }
    void deviceFlagsFollowTheBitSet()
    {
        QFETCH(int, bit);
        QFETCH(QString, property);
        // The lookup result is dereferenced at once, so each name in the data table must be a
        // property the driver knows.
        const Prop prop = *propByName(property);
        TKestrel drv;
        // Every bit but this one, then only this one; the decimal point follows table 1 field 30.
        for (const bool on : {false, true}) {
            // For bit 5 the flags are 0xFFDF in the first pass and 0x0020 in the second. With all
            // the neighbours inverted, a property wired to another bit fails in both passes.
            const int flags = on ? (1 << bit) : (0xFFFF & ~(1 << bit));
            status::update([&](status::DeviceStatus &s) { s.ecrFlags = flags; });
            // Writing ecrFlags does not decide bit 4, so the table has to agree with it before the
            // query: 2 must read as set and 0 as clear.
            if (bit == 4)
                Control::setTableValue(1, 1, 30, on ? 2 : 0);
            // The full and the short query must publish the same flags, so both run through one
            // member pointer.
            for (auto op : {&TKestrel::GetECRStatus, &TKestrel::GetShortECRStatus}) {
                QCOMPARE((drv.*op)(), 0);
                QCOMPARE(drv.property(prop).toBool(), on);
                const int reported = drv.ECRFlags;
                QCOMPARE(bool(reported & (1 << bit)), on);
            }
        }
    }

    void factoryFlagsDependOnTheFiscalStorage()
    {
        TKestrel drv;
        QCOMPARE(drv.GetECRStatus(), 0);
        QCOMPARE(drv.EKLZIsPresent.value(), false);
        QCOMPARE(drv.ReceiptRibbonIsPresent.value(), true);
        QCOMPARE(drv.FMFlags.value(), 0);

        // The same driver object stays in use: the new profile has to show through the next status
        // query.
        Control::setProfile(QStringLiteral("fm"));
        QCOMPARE(drv.GetECRStatus(), 0);
        QCOMPARE(drv.EKLZIsPresent.value(), true);
        QCOMPARE(drv.JournalRibbonIsPresent.value(), true);
        QCOMPARE(drv.FM1IsPresent.value(), true);
        QCOMPARE(drv.IsBatteryLow.value(), false);
        // The assignment replaces the whole mask, so the Fm1 bit is given again beside the battery
        // bit.
        status::update([](status::DeviceStatus &s) { s.fmFlags = status::FmFlagFm1 | status::FmFlagBatteryLow; });
        QCOMPARE(drv.GetECRStatus(), 0);
        QCOMPARE(drv.IsBatteryLow.value(), true);
        QCOMPARE(drv.FMFlags.value(), status::FmFlagFm1 | status::FmFlagBatteryLow);
    }

    void modeFollowsShiftAndDocument()
    {
        TKestrel drv;
        QCOMPARE(drv.GetShortECRStatus(), 0);
        QCOMPARE(drv.ECRMode.value(), 4);
        QCOMPARE(drv.ECRModeDescription.value(), QStringLiteral("Закрытая смена"));
        QCOMPARE(drv.IsFMSessionOpen.value(), false);

        // State 1 opens the shift, and 7 is the number of the shift now open, so the driver's
        // SessionNumber is 7 - 1 = 6.
        fiscal::updateState([](fiscal::FnState &s) {
            s.sessionState = 1;
            s.sessionNumber = 7;
        });
        QCOMPARE(drv.GetECRStatus(), 0);
        QCOMPARE(drv.ECRMode.value(), 2);
        QCOMPARE(drv.IsFMSessionOpen.value(), true);
        // The test never writes fmFlags here; the bit has to come from the fiscal state.
        QCOMPARE(bool(drv.FMFlags.value() & status::FmFlagSessionOpen), true);
        QCOMPARE(drv.SessionNumber.value(), 6); // the last closed shift

        // A forced mode with a sub-mode stays until the reset, which clears both.
        status::update([](status::DeviceStatus &s) {
            s.modeOverride = 10;
            s.advancedMode = 3;
        });
        QCOMPARE(drv.GetShortECRStatus(), 0);
        QCOMPARE(drv.ECRMode.value(), 10);
        QCOMPARE(drv.ECRAdvancedMode.value(), 3);
        QCOMPARE(drv.ECRAdvancedModeDescription.value(), QStringLiteral("После активного отсутствия бумаги"));
        // With the override gone the mode is worked out from the shift again. It is still open, so
        // the mode is 2, not 4, and the forced 10 remains as the previous mode.
        QCOMPARE(drv.ResetECR(), 0);
        QCOMPARE(drv.GetShortECRStatus(), 0);
        QCOMPARE(drv.ECRMode.value(), 2);
        QCOMPARE(drv.ECRAdvancedMode.value(), 0);
        QCOMPARE(drv.PreviousECRMode.value(), 10);
    }

    void clockIsHostTimePlusOffset()
    {
        TKestrel drv;
        // The offset is in seconds: 262800, or three days and one hour, so both the date and the
        // time of day must move.
        Control::setClockOffset(3 * 86400 + 3600);
        const QDateTime expected = QDateTime::currentDateTime().addSecs(3 * 86400 + 3600);
        QCOMPARE(drv.GetECRStatus(), 0);
        const QDateTime reported(drv.Date.value().date(), drv.Time.value().time());
        // The expected time is taken before the query and the reported one may lack fractions of a
        // second, hence the two seconds allowed. Joining date and time first keeps the difference
        // right across midnight.
        QVERIFY2(qAbs(reported.secsTo(expected)) <= 2, qPrintable(reported.toString(Qt::ISODate)));
        QCOMPARE(drv.SerialNumber.value(), QStringLiteral("0000000000123456"));
    }

    void shortStatusReportsVoltagesAndKeyUpdate()
    {
        status::update([](status::DeviceStatus &s) {
            s.batteryMillivolts = 2875;
            s.powerMillivolts = 12000;
            s.lastPrintResult = 2;
        });
        fiscal::updateState([](fiscal::FnState &s) {
            s.updateKeysResultCode = 0;
            s.updateKeysStatus = 13;
        });
        TKestrel drv;
        QCOMPARE(drv.GetShortECRStatus(), 0);
        // Millivolts become volts: 2875 / 1000 = 2.875.
        QCOMPARE(drv.BatteryVoltage.value(), 2.875);
        QCOMPARE(drv.PowerSourceVoltage.value(), 12.0);
        QCOMPARE(drv.LastPrintResult.value(), 2);
        QCOMPARE(drv.UpdateKeysResultCode.value(), 0);
        QCOMPARE(drv.UpdateKeysStatus.value(), 13);
    }

    // The list is the model's parameters in ascending order; a number set on the register joins
    // it, a removed one leaves it.
    void modelParameterList()
    {
        TKestrel drv;
        QCOMPARE(drv.GetDeviceMetrics(), 0);
        const int count = drv.ModelParamCount;
        QVERIFY(count > 40);
        // Starting from 0 with a strict comparison demands positive numbers and rules out
        // duplicates as well as disorder.
        int previous = 0;
        bool sawBool = false, sawInt = false;
        for (int i = 0; i < count; ++i) {
            // The index is zero-based input; ReadModelParam fills the number, description and
            // value for it.
            drv.ModelParamIndex = i;
            QCOMPARE(drv.ReadModelParam(), 0);
            const int number = drv.ModelParamNumber;
            QVERIFY(number > previous);
            previous = number;
            QVERIFY(!drv.ModelParamDescription.value().isEmpty());
            const QVariant v = drv.ModelParamValue;
            sawBool |= v.metaType().id() == QMetaType::Bool;
            sawInt |= v.metaType().id() == QMetaType::Int;
            if (number == 32)
                QCOMPARE(v, QVariant(37));
            if (number == 71)
                QCOMPARE(v, QVariant(true));
        }
        QVERIFY(sawBool && sawInt);
        // The count is one past the last valid index. The refused read must also clear the value
        // left by the last good one.
        drv.ModelParamIndex = count;
        QCOMPARE(drv.ReadModelParam(), rc::BadParams);
        QVERIFY(!drv.ModelParamValue.value().isValid());

        // One number joins and one leaves, an invalid QVariant meaning removal, so the count stays
        // the same. Being the highest number, 90 must come last, at count - 1.
        Control::setModelParam(90, 5);
        Control::setModelParam(71, QVariant());
        QCOMPARE(drv.GetDeviceMetrics(), 0);
        QCOMPARE(drv.ModelParamCount.value(), count);
        drv.ModelParamIndex = count - 1;
        QCOMPARE(drv.ReadModelParam(), 0);
        QCOMPARE(drv.ModelParamNumber.value(), 90);
    }

    void deviceMetrics()
    {
        Control::setProfile(QStringLiteral("model254"));
        TKestrel drv;
        QCOMPARE(drv.GetDeviceMetrics(), 0);
        QCOMPARE(drv.UModel.value(), 254);
        QCOMPARE(drv.UDescription.value(), QStringLiteral("ОРВЕЛЛА-Ф 254"));
        QCOMPARE(drv.UCodePageText.value(), QStringLiteral("Русский"));
        QCOMPARE(drv.UMajorProtocolVersion.value(), 1);
    }

    void everyCodeHasAText()
    {
        TKestrel drv;
        for (int code = 0; code <= 255; ++code) {
            drv.ErrorCode = code;
            // The return value tells whether the lookup worked, so it is 0 even when the code
            // looked up is an error.
            QCOMPARE(drv.ReadErrorDescription(), 0);
            QVERIFY(!drv.ErrorDescription.value().isEmpty());
        }
        // A non-empty text could be the same for every code, so one code is compared with its
        // exact text.
        drv.ErrorCode = 93;
        QCOMPARE(drv.ReadErrorDescription(), 0);
        QCOMPARE(drv.ErrorDescription.value(), rc::text(93));
    }

    // A failed read must not leave another call's serial number behind.
    void failedSerialReadEmptiesTheSerial()
    {
        TKestrel drv;
        QCOMPARE(drv.ReadSerialNumber(), 0);
        QCOMPARE(drv.SerialNumber.value(), QStringLiteral("0000000000123456"));
        Control::injectResult(Op::ReadSerialNumber, rc::NoLink);
        QCOMPARE(drv.ReadSerialNumber(), rc::NoLink);
        QCOMPARE(drv.SerialNumber.value(), QString());
        // The serial is already empty after the injected failure; filling it by hand lets the next
        // check show that an absent register clears it too.
        drv.SerialNumber = QStringLiteral("42");
        Control::setPresent(emu::MainDevice, false);
        QVERIFY(drv.ReadSerialNumber() != 0);
        QCOMPARE(drv.SerialNumber.value(), QString());
        Control::setPresent(emu::MainDevice, true);
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The moc include after it
// is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestEmuStatus)
#include "tst_EmuStatus.moc"

#pragma once
// The emulated register's status record: modes, the device flags kept as one bit set, the
// fiscal memory flags, the platform flags of Kelvory and SKNO devices, voltages and the last
// print result. The status queries derive every flag property from these bit sets, so the hex
// values and the single flags always agree. Tests change the record through update().

#include "kestrel/emulator/EmuControl.h"

#include <QString>
#include <functional>

namespace kestrel::emu::status {

// Bits of ECRFlags.
enum EcrFlag : int {
    FlagJournalRibbon = 1 << 0,        // JournalRibbonIsPresent
    FlagReceiptRibbon = 1 << 1,        // ReceiptRibbonIsPresent
    FlagSlipUpper = 1 << 2,            // SlipDocumentIsMoving
    FlagSlipLower = 1 << 3,            // SlipDocumentIsPresent
    FlagPointPosition = 1 << 4,        // PointPosition: follows the decimal point setting
    FlagEklzPresent = 1 << 5,          // EKLZIsPresent
    FlagJournalOptical = 1 << 6,       // JournalRibbonOpticalSensor
    FlagReceiptOptical = 1 << 7,       // ReceiptRibbonOpticalSensor
    FlagJournalLever = 1 << 8,         // JournalRibbonLever
    FlagReceiptLever = 1 << 9,         // ReceiptRibbonLever
    FlagLidOpen = 1 << 10,             // LidPositionSensor
    FlagDrawerOpen = 1 << 11,          // IsDrawerOpen
    FlagPresenterOut = 1 << 12,        // PresenterOut
    FlagPresenterIn = 1 << 13,         // PresenterIn
    FlagEklzOverflow = 1 << 14,        // IsEKLZOverflow
    FlagQuantityPoint = 1 << 15,       // QuantityPointPosition
};

// Bits of FMFlags (devices with a fiscal memory instead of an FN).
enum FmFlag : int {
    FmFlagFm1 = 1 << 0,          // FM1IsPresent
    FmFlagFm2 = 1 << 1,          // FM2IsPresent
    FmFlagLicense = 1 << 2,
    FmFlagOverflow = 1 << 3,     // FMOverflow
    FmFlagBatteryLow = 1 << 4,   // IsBatteryLow
    FmFlagLastCorrupted = 1 << 5, // IsLastFMRecordCorrupted
    FmFlagSessionOpen = 1 << 6,  // IsFMSessionOpen: follows the shift
    FmFlag24HoursOver = 1 << 7,  // IsFM24HoursOver
};

// Platform flags of Kelvory devices.
enum PlatformFlag : int {
    PlatformAspd = 1 << 0,             // IsASPDMode
    PlatformTaxPasswordLock = 1 << 1,  // IsBlockedByWrongTaxPassword
    PlatformCorruptedRecords = 1 << 2, // IsCorruptedFMRecords
    PlatformCorruptedFiscal = 1 << 3,  // IsCorruptedFiscalizationInfo
};

struct DeviceStatus
{
    // -1: the mode follows the shift and the open document (8 open document, 2 open shift,
    // 4 closed shift); any other value is reported as it stands until ResetECR.
    int modeOverride = -1;
    int advancedMode = 0;
    int modeStatus = 0;
    int previousMode = 0;
    // -1: the factory flags of the model (with EKLZ on devices without an FN).
    int ecrFlags = -1;
    // -1: the factory flags of the model.
    int fmFlags = -1;
    int platformFlags = 0;
    int sknoStatus = 0;
    int portNumber = -1;         // 0 RS-232, 1 USB vCOM, 2 TCP socket, 3 I2C; -1 follows the link
    int lastFMRecordType = 0;
    int batteryMillivolts = 3100;
    int powerMillivolts = 24300;
    int headTemperature = 27;
    int lastPrintResult = 0;
    // Devices with a fiscal memory and an EKLZ only: extra FM flags and the last error codes
    // of the two units.
    int fmFlagsEx = 0;
    int fmResultCode = 0;
    int eklzResultCode = 0;
};

DeviceStatus load(Device &dev);
void save(Device &dev, const DeviceStatus &s);

// The flags as reported, factory defaults resolved and derived bits applied.
int ecrFlags(Device &dev, const DeviceStatus &s);
int fmFlags(Device &dev, const DeviceStatus &s);
int ecrMode(Device &dev, const DeviceStatus &s);
// The open shift began more than 24 hours ago on the register clock.
bool shiftExpired(Device &dev);

QString modeDescription(int mode);
QString advancedModeDescription(int mode);
// Text of a result code for every code 0..255 (and the driver's negative codes).
QString errorDescription(int code);

// Test control on a register (default: the main one).
DeviceStatus state(const QString &deviceId = MainDevice);
void update(const std::function<void(DeviceStatus &)> &fn, const QString &deviceId = MainDevice);

} // namespace kestrel::emu::status

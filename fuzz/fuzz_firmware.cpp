// Firmware files as the driver reads them for an update, as the emulated register takes them, and
// as the dump viewer compares them. Any content is taken whole or refused with a reason, never
// more than the largest image. An update starts only with a firmware file of the register's
// model and a method the link allows; while it runs the register is busy; finished, the register
// holds exactly the file; refused or cancelled, the register keeps the firmware it had.
//
// The last byte of the input picks the method, the link, whether the update is cancelled and
// whether the input is wrapped in a firmware header of the register's model, so a seed stays
// any file and the runs of an update are reached.

#include "fuzz/FuzzSupport.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFirmware.h"
#include "kestrel/emulator/EmuProfiles.h"
#include "kestrel/emulator/EmuStatus.h"
#include "pages/service/core/ServiceTools.h"

namespace fw = kestrel::emu::firmware;
namespace rc = kestrel::rc;
using kestrel::emu::Control;
using kestrel::emu::Device;
using kestrel::emu::MainDevice;

namespace {

QByteArray programMemory()
{
    QByteArray image;
    Control::withDevice(MainDevice, [&](Device &dev) { image = fw::programMemory(dev); });
    return image;
}

} // namespace

static void update(const uint8_t *data, size_t size)
{
    const quint8 knobs = size ? data[size - 1] : 0;
    const int model = kestrel::emu::defaultProfile().uModel;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray raw = knobs & 0x20 ? fw::writeFile({model, QStringLiteral("C.1"), input}) : input;
    const QString path = fuzz::inputFile(QStringLiteral("firmware.bin"), reinterpret_cast<const uint8_t *>(raw.constData()),
                                         size_t(raw.size()));
    QByteArray image;
    QString error;
    const bool read = fw::readFile(path, image, error) == rc::Ok;
    FUZZ_CHECK(read == (!raw.isEmpty() && raw.size() <= fw::MaxImageSize));
    FUZZ_CHECK(read ? image == raw && error.isEmpty() : image.isEmpty() && !error.isEmpty());
    // A firmware file is one whose header holds exactly its image; written again, it is the same file.
    QString why;
    const std::optional<fw::FirmwareFile> parsed = fw::parseFile(raw, &why);
    FUZZ_CHECK(parsed ? fw::writeFile(*parsed) == raw : !why.isEmpty());
    if (knobs & 0x20)
        FUZZ_CHECK(parsed.has_value() == !input.isEmpty() && (!parsed || parsed->image == input));
    const bool ok = read && parsed && parsed->model == model;
    FUZZ_CHECK(fw::checkFile(path, raw, model).isEmpty() == (parsed && parsed->model == model));

    // The viewer's compare: the same bytes match, one more or one less do not.
    bool equal = false;
    FUZZ_CHECK(DumpEqualsFile(raw, path, equal, error));
    FUZZ_CHECK(equal);
    FUZZ_CHECK(DumpEqualsFile(raw + '\0', path, equal, error));
    FUZZ_CHECK(!equal);
    if (!raw.isEmpty()) {
        FUZZ_CHECK(DumpEqualsFile(raw.chopped(1), path, equal, error));
        FUZZ_CHECK(!equal);
    }

    // The update: DFU (0) over USB (port 1), XMODEM (1) over RS-232 (port 0) out of DFU mode.
    const int method = knobs % 3;
    const int port = (knobs >> 2) % 3;
    const bool cancel = knobs & 0x10;
    kestrel::emu::status::update([port](kestrel::emu::status::DeviceStatus &s) { s.portNumber = port; });
    const QByteArray before = programMemory();
    TKestrel drv;
    drv.FileName = path;
    drv.UpdateFirmwareMethod = method;
    const int code = drv.UpdateFirmware();
    const bool suits = (method == 0 && port == 1) || (method == 1 && port == 0);
    FUZZ_CHECK(code == (!ok ? rc::BadData : method > 1 ? rc::BadParams : suits ? rc::Ok : rc::NotAvailable));
    if (code != rc::Ok) {
        FUZZ_CHECK(drv.UpdateFirmwareStatus == fw::Failed);
        FUZZ_CHECK(!drv.UpdateFirmwareStatusMessage.value().isEmpty());
        FUZZ_CHECK(programMemory() == before);
        return;
    }
    FUZZ_CHECK(drv.UpdateFirmwareStatus == fw::Running);
    FUZZ_CHECK(drv.GetShortECRStatus() == rc::Busy);
    if (cancel)
        FUZZ_CHECK(drv.CancelFirmwareUpdate() == rc::Ok);
    // Past the time the image takes on the register's clock.
    Control::setClockOffset(3600);
    const int state = drv.UpdateFirmwareStatus;
    Control::setClockOffset(0);
    FUZZ_CHECK(state == (cancel ? fw::Cancelled : fw::Done));
    FUZZ_CHECK(programMemory() == (cancel ? before : raw));
    FUZZ_CHECK(drv.GetShortECRStatus() == rc::Ok);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz::onEmulator(update, data, size);
}

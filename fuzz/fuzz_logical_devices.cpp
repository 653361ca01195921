// The driver's logical devices: any settings file read as the list, then a few of the list's
// operations. The list is walked whole in bounded time; a device added gets a number above every
// other and reads back as it was given; a device set or deleted is the first of the number
// named, and no other changes; an operation refused leaves the file as it was.

#include "fuzz/FuzzSupport.h"
#include "kestrel/DriverSettings.h"
#include "kestrel/LogicalDevices.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"

#include <QFile>
#include <QSettings>
#include <algorithm>

using namespace kestrel;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Device
{
    int number, comNumber, baudRate, timeout;
    QString name, computerName;
    bool operator==(const Device &) const = default;
};

Device deviceOf(const TKestrel &drv)
{
    return {drv.LDNumber, drv.LDComNumber, drv.LDBaudrate, drv.LDTimeout, drv.LDName, drv.LDComputerName};
}

// Every device in the list's order, by EnumLD.
QList<Device> listOf(TKestrel &drv)
{
    FUZZ_CHECK(runLogicalDeviceOp(drv, Op::GetCountLD) == rc::Ok);
    const int count = drv.LDCount;
    FUZZ_CHECK(count >= 0);
    QList<Device> list;
    for (int i = 0; i < count; ++i) {
        drv.LDIndex = i;
        FUZZ_CHECK(runLogicalDeviceOp(drv, Op::EnumLD) == rc::Ok);
        list << deviceOf(drv);
    }
    drv.LDIndex = count;
    FUZZ_CHECK(runLogicalDeviceOp(drv, Op::EnumLD) == rc::BadParams);
    return list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    // The steps come first, the file is the rest of the input.
    const QByteArray steps = in.bytes();
    const QString path = settingsFileName();
    const QByteArray file = in.rest();
    if (fuzz::holdsSerializedVariant(file))
        return 0;
    fuzz::writeSettingsFile(path, file);

    TKestrel drv;
    QList<Device> list = listOf(drv);
    fuzz::Input step(reinterpret_cast<const uint8_t *>(steps.constData()), size_t(steps.size()));
    for (int n = 0; n < 8 && !step.empty(); ++n) {
        const quint8 kind = step.byte();
        // A number of the list, or any number.
        const int number = (kind & 0x80) || list.isEmpty() ? int(step.dword()) : list[step.byte() % list.size()].number;
        drv.LDNumber = number;
        drv.LDName = step.text();
        drv.LDComNumber = int(step.word());
        drv.LDBaudrate = int(step.byte());
        drv.LDComputerName = step.text();
        drv.LDTimeout = int(step.word());
        const Device given = deviceOf(drv);
        const QByteArray before = fileBytes(path);
        static const Op ops[] = {Op::AddLD, Op::DeleteLD, Op::SetParamLD, Op::GetParamLD, Op::SetActiveLD, Op::GetActiveLD};
        const Op op = ops[(kind & 0x7F) % std::size(ops)];
        const int code = runLogicalDeviceOp(drv, op);
        if (code != rc::Ok) {
            FUZZ_CHECK(code == rc::BadParams);
            FUZZ_CHECK(fileBytes(path) == before);
            continue;
        }
        const int addedNumber = drv.LDNumber;
        // Read again from the file's bytes, not from what QSettings kept of them.
        fuzz::writeSettingsFile(path, fileBytes(path));
        const QList<Device> now = listOf(drv);
        // The device the operation names: the first of its number.
        const auto named = std::find_if(list.cbegin(), list.cend(), [number](const Device &d) { return d.number == number; });
        const qsizetype at = named - list.cbegin();
        QList<Device> expected = list;
        switch (op) {
        case Op::AddLD:
            for (const Device &d : std::as_const(list))
                FUZZ_CHECK(d.number < addedNumber);
            expected << Device{addedNumber, given.comNumber, given.baudRate, given.timeout, given.name, given.computerName};
            FUZZ_CHECK(now == expected);
            break;
        case Op::DeleteLD:
            FUZZ_CHECK(named != list.cend());
            expected.removeAt(at);
            FUZZ_CHECK(now == expected);
            break;
        case Op::SetParamLD:
            FUZZ_CHECK(named != list.cend());
            expected[at] = Device{number, given.comNumber, given.baudRate, given.timeout, given.name, given.computerName};
            FUZZ_CHECK(now == expected);
            break;
        default:
            FUZZ_CHECK(now == list);
            break;
        }
        list = now;
    }
    return 0;
}

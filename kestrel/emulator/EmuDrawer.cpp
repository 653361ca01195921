/*
 * Keeps the drawer state as one bit of the register's stored status flags. The OpenDrawer handler
 * and closeDrawer both go through setOpen, which loads the status, changes that bit and saves it;
 * isOpen tests the bit on a fresh load.
 */
#include "kestrel/emulator/EmuDrawer.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuStatus.h"

namespace kestrel::emu {

namespace {

void setOpen(Device &dev, bool open)
{
    status::DeviceStatus s = status::load(dev);
    const int flags = status::ecrFlags(dev, s);
    s.ecrFlags = open ? flags | status::FlagDrawerOpen : flags & ~status::FlagDrawerOpen;
    status::save(dev, s);
}

int openDrawer(Call &c)
{
    const int number = c.getInt(Prop::DrawerNumber);
    c.note("Drawer", number);
    // Any other number is refused before the status changes. Both drawers share the one flag, so
    // it cannot tell which is open.
    if (number < 0 || number > 1)
        return rc::BadParams;
    c.put8(quint8(number));
    setOpen(c.dev, true);
    return rc::Ok;
}

} // namespace

namespace drawer {

void closeDrawer(const QString &deviceId)
{
    Control::withDevice(deviceId, [](Device &dev) { setOpen(dev, false); });
}

bool isOpen(const QString &deviceId)
{
    bool open = false;
    Control::withDevice(deviceId, [&open](Device &dev) {
        open = status::ecrFlags(dev, status::load(dev)) & status::FlagDrawerOpen;
    });
    return open;
}

} // namespace drawer

void registerDrawerOps(Engine &e)
{
    e.add(Op::OpenDrawer, openDrawer);
}

} // namespace kestrel::emu

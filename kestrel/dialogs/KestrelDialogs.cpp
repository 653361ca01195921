#include "kestrel/dialogs/KestrelDialogs.h"

#include "kestrel/DriverDialogs.h"
#include "kestrel/TKestrel.h"
#include "kestrel/dialogs/PropertiesDialog.h"

#include <QApplication>

namespace kestrel {

void installDialogs()
{
    restoreEmulatorBinding();
    // The driver answers 0 whether the user confirmed or cancelled, as the settings
    // dialog is not a device operation.
    setPropertiesDialog([](TKestrel &drv) {
        TKestrelPropertiesDialog dialog(drv, QApplication::activeWindow());
        dialog.exec();
        return 0;
    });
    // The device-tables dialog (ShowTablesDlg) is installed here by its own unit.
}

} // namespace kestrel

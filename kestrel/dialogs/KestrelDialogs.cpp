#include "kestrel/dialogs/KestrelDialogs.h"

#include "common/widgets/MessageBoxes.h"
#include "kestrel/DriverDialogs.h"
#include "kestrel/TKestrel.h"
#include "kestrel/dialogs/PropertiesDialog.h"
#include "kestrel/dialogs/TablesDialog.h"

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
    // The tables dialog opens over the window ParentWnd names (a native window id), else over
    // the active window. Closing it is no failure either.
    setTablesDialog([](TKestrel &drv) {
        const int handle = drv.ParentWnd;
        QWidget *parent = handle ? QWidget::find(WId(quint32(handle))) : nullptr;
        TKestrelTablesDialog dialog(drv, parent ? parent->window() : QApplication::activeWindow());
        dialog.exec();
        return 0;
    });
    // The notice comes from whichever thread ran the operation, with the driver held: the box
    // waits for the GUI thread's next pass through its messages, where no page request holds
    // the driver.
    setNoticeHook([](const QString &text) {
        if (!qApp)
            return;
        QMetaObject::invokeMethod(qApp, [text] {
            try {
                ShowMessage(QApplication::activeWindow(), QString(), text, QMessageBox::Warning);
            } catch (...) {
                // Nothing may leave the message loop; the result description still says it.
            }
        }, Qt::QueuedConnection);
    });
}

} // namespace kestrel

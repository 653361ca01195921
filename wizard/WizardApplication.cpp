/*
 * Wraps Qt's event delivery in a catch-all that passes an exception thrown by an event handler to
 * ShowWizardException.
 */
#include "wizard/WizardApplication.h"

#include "wizard/WizardGuard.h"

namespace morwen {

TWizardApplication::TWizardApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TWizardApplication::notify(QObject *Receiver, QEvent *Event)
{
    try {
        return QApplication::notify(Receiver, Event);
    } catch (...) {
        ShowWizardException(activeWindow(), std::current_exception());
        // The interrupted event is reported as not handled.
        return false;
    }
}

} // namespace morwen

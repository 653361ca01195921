/*
 * Wraps Qt's event delivery in one catch block; an event whose handler threw is reported as not
 * handled.
 */
#include "shell/main/TarvikApplication.h"

#include "shell/forms/untRequest.h"

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *Receiver, QEvent *Event)
{
    try {
        return QApplication::notify(Receiver, Event);
    } catch (...) {
        HandleException(activeWindow(), std::current_exception());
        return false;
    }
}

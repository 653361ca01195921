/*
 * Starts the application, shows the main frame and returns the event loop's exit code; an
 * exception that escapes the start or the loop goes to stderr and gives exit code 1.
 */
#include "kestrel/dialogs/KestrelDialogs.h"
#include "wizard/WizardApplication.h"
#include "wizard/fmuMain.h"
#include "wizard/fmuReasonCodes.h"

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    // Qt needs the application object before the first widget.
    morwen::TWizardApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morwen"));
    kestrel::installDialogs();
    try {
        morwen::TfmMain fmMain;
        // Lives for the whole run; the work-mode page shows it.
        morwen::TfmReasonCodes reasons(&fmMain);
        fmMain.show();
        return app.exec();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Morwen: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Morwen: unknown error at start\n");
    }
    return 1;
}

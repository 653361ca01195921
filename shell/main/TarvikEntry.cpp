#include "shell/main/TarvikEntry.h"

#include "kestrel/dialogs/KestrelDialogs.h"
#include "pages/fiscal/fmuExPayments.h"
#include "pages/fiscal/fmuReasonCodes.h"
#include "shell/forms/untRequest.h"
#include "shell/main/TarvikApplication.h"
#include "shell/main/fmuMain.h"

#include <memory>

int RunTarvik(int &argc, char **argv, const std::function<void(QWidget &)> &Show)
{
    TApplication app(argc, argv);
    SetApplicationTitle(QStringLiteral("Tessel: Driver test"));
    kestrel::installDialogs();

    auto fmMain = std::make_unique<TfmMain>();
    // The dialogs that live for the whole run.
    RunHandler(fmMain.get(), [] { CreateReasonCodes(); });
    RunHandler(fmMain.get(), [] { CreateExPayments2(); });
    RunHandler(fmMain.get(), [] { CreateExPayments(); });
    Show(*fmMain);
    const int result = app.exec();
    fmMain.reset();
    FreeExPayments();
    FreeExPayments2();
    FreeReasonCodes();
    return result;
}

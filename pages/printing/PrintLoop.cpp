#include "pages/printing/PrintLoop.h"

#include "shell/core/LongLoop.h"
#include "shell/core/untDriver.h"
#include "shell/forms/untPages.h"

#include <QPushButton>

void PrintLinesWithFont(const QStringList &Lines, bool &Stop, QPushButton *StopButton,
                        const std::function<void(TDriver &)> &SetInputs)
{
    Stop = false;
    const TStopButtonOn stopOn(StopButton);
    const TLongLoop loop(&Stop);
    for (const QString &line : Lines) {
        if (Stop)
            break;
        {
            // The driver is looked up again each line, and every input set again: other pages
            // and workers call it while the messages below run.
            TDriver &drv = Driver();
            const auto lock = drv.Lock();
            SetInputs(drv);
            drv.StringForPrinting = line;
            drv.Check(drv.PrintStringWithFont());
        }
        TLongLoop::ProcessMessages();
    }
}

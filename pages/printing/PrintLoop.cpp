#include "pages/printing/PrintLoop.h"

#include "shell/core/LongLoop.h"
#include "shell/core/untDriver.h"

#include <QCoreApplication>
#include <QPushButton>

void PrintLinesWithFont(const QStringList &Lines, bool &Stop, QPushButton *StopButton)
{
    Stop = false;
    StopButton->setEnabled(true);
    const TLongLoop loop(&Stop);
    for (const QString &line : Lines) {
        if (Stop)
            break;
        {
            // The driver is looked up again each line: the messages below may replace it.
            TDriver &drv = Driver();
            const auto lock = drv.Lock();
            drv.StringForPrinting = line;
            drv.Check(drv.PrintStringWithFont());
        }
        QCoreApplication::processEvents();
    }
}

#pragma once
// A page's line-by-line print loop run to its end, with one of its lines refused by the register.

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuControl.h"

#include <QAbstractButton>
#include <QTimer>

#include <functional>

// Clicks the button that starts the loop; line failAt (from 1; 0: none) is answered with
// BadParams. The loop processes messages after each line: once failAt - 1 lines are on paper,
// the next one fails. eachPass runs at every such pass.
inline void runPrintLoopFailingAt(QAbstractButton *start, int failAt, const std::function<void()> &eachPass = {})
{
    using kestrel::emu::Control;
    const auto print = kestrel::Op::PrintStringWithFont;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, start, [&] {
        if (eachPass)
            eachPass();
        if (failAt > 1 && Control::printedLines().size() == failAt - 1)
            Control::injectResult(print, kestrel::rc::BadParams);
    });
    if (failAt == 1)
        Control::injectResult(print, kestrel::rc::BadParams);
    timer.start();
    start->click();
}

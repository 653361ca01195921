#pragma once
// A loop on the GUI thread that processes window messages between its steps (a command scan,
// a walk over records) and cannot be stopped. What would pull the window from under it,
// closing the main window above all, waits for it instead:
//     TLongLoop loop;            // in the handler, for the loop's whole run
//     ...
//     if (TLongLoop::Running())  // in the main window's close
//         TLongLoop::WhenDone(...close again...);

#include <functional>

class TLongLoop
{
public:
    TLongLoop();
    ~TLongLoop();
    TLongLoop(const TLongLoop &) = delete;
    TLongLoop &operator=(const TLongLoop &) = delete;

    // Whether a loop runs now (loops may nest through the messages they process).
    static bool Running();
    // Runs Action at once when no loop runs, otherwise once the last running loop has ended.
    static void WhenDone(std::function<void()> Action);
};

#pragma once
// A loop on the GUI thread that processes window messages between its steps (a command scan,
// a text printed line by line). What would pull the window from under it, closing the main
// window above all, stops it and waits for it instead:
//     TLongLoop loop(&FStop);    // in the handler, for the loop's whole run
//     while (!FStop) { ...; TLongLoop::ProcessMessages(); }
//     ...
//     if (TLongLoop::Running()) {  // in the main window's close
//         TLongLoop::StopAll();
//         TLongLoop::WhenDone(...close again...);
//     }
// A loop that cannot stop part-way passes no flag; it is waited for all the same.

#include <functional>

class TLongLoop
{
public:
    // StopFlag, when given, is the loop's own stop flag: Stop and StopAll set it.
    explicit TLongLoop(bool *StopFlag = nullptr);
    ~TLongLoop();
    TLongLoop(const TLongLoop &) = delete;
    TLongLoop &operator=(const TLongLoop &) = delete;

    // Asks this loop to stop at its next stop test.
    void Stop();
    bool Stopped() const { return FStopped; }

    // Whether a loop runs now (loops may nest through the messages they process).
    static bool Running();
    // Asks every running loop to stop.
    static void StopAll();
    // Runs Action at once when no loop runs, otherwise once the last running loop has ended.
    static void WhenDone(std::function<void()> Action);

    // The one way a page processes window messages: the pending ones. The page request's
    // driver lock is let go meanwhile (TDriverLockPause), so workers go on between the loop's
    // steps and a message may run another page's request; a step must not be cut by it (set,
    // call, read, then this).
    static void ProcessMessages();
    // Processes messages as they come until Ms have passed: a pause that keeps the window alive.
    static void ProcessMessagesFor(int Ms);

private:
    bool *FStopFlag;
    bool FStopped = false;
};

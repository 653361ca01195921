#include "shell/core/LongLoop.h"

#include "common/ThreadRules.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace {

// GUI thread only, like the loops themselves.
std::vector<TLongLoop *> g_loops;
std::vector<std::function<void()>> g_whenDone;

} // namespace

TLongLoop::TLongLoop(bool *StopFlag) : FStopFlag(StopFlag) { g_loops.push_back(this); }

TLongLoop::~TLongLoop()
{
    g_loops.erase(std::remove(g_loops.begin(), g_loops.end(), this), g_loops.end());
    if (!g_loops.empty())
        return;
    std::vector<std::function<void()>> actions;
    actions.swap(g_whenDone);
    for (const auto &action : actions) {
        try {
            action();
        } catch (...) {
            // A waiting action must not unwind through the loop's handler.
        }
    }
}

void TLongLoop::Stop()
{
    FStopped = true;
    if (FStopFlag)
        *FStopFlag = true;
}

bool TLongLoop::Running() { return !g_loops.empty(); }

void TLongLoop::StopAll()
{
    for (TLongLoop *loop : g_loops)
        loop->Stop();
}

void TLongLoop::WhenDone(std::function<void()> Action)
{
    if (!Action)
        return;
    if (g_loops.empty())
        Action();
    else
        g_whenDone.push_back(std::move(Action));
}

void TLongLoop::ProcessMessages()
{
    const TDriverLockPause pause;
    QCoreApplication::processEvents();
}

void TLongLoop::ProcessMessagesFor(int Ms)
{
    if (Ms <= 0) {
        ProcessMessages();
        return;
    }
    const TDriverLockPause pause;
    // Sleeps between messages: processing the pending ones over and over until the time is up
    // would keep a core busy for the whole pause.
    QEventLoop loop;
    QTimer::singleShot(Ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

#include "shell/core/LongLoop.h"

#include <vector>

namespace {

// GUI thread only, like the loops themselves.
int g_running = 0;
std::vector<std::function<void()>> g_whenDone;

} // namespace

TLongLoop::TLongLoop() { ++g_running; }

TLongLoop::~TLongLoop()
{
    if (--g_running > 0)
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

bool TLongLoop::Running() { return g_running > 0; }

void TLongLoop::WhenDone(std::function<void()> Action)
{
    if (!Action)
        return;
    if (g_running == 0)
        Action();
    else
        g_whenDone.push_back(std::move(Action));
}

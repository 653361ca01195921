#pragma once
// Every page hook, show and button handler of the wizard runs through this guard: no
// exception may unwind through Qt's event loop.

#include <functional>

class QWidget;

namespace morwen {

// Runs one step. The silent abort ends it quietly; any other error shows its message in the
// error box over AParent. True when the step ended normally.
bool RunGuarded(QWidget *AParent, const std::function<void()> &AStep);

} // namespace morwen

#pragma once
// Every page hook, show and button handler of the wizard runs through this guard: no
// exception may unwind through Qt's event loop.

#include <exception>
#include <functional>

class QWidget;

namespace morwen {

// Runs one step. The silent abort ends it quietly; any other error shows its message in the
// error box over AParent. True when the step ended normally.
bool RunGuarded(QWidget *AParent, const std::function<void()> &AStep);

// What RunGuarded does with a caught exception; the application's last-line backstop uses
// it too.
void ShowWizardException(QWidget *AParent, std::exception_ptr AError);

} // namespace morwen

/*
 * Turns exceptions into message boxes: RunGuarded hands whatever a step throws to
 * ShowWizardException, which rethrows it to choose the text by type.
 */
#include "wizard/WizardGuard.h"

#include "common/widgets/MessageBoxes.h"
#include "kestrel/TKestrel.h"
#include "wizard/core/MorwenErrors.h"

#include <QWidget>

namespace morwen {

bool RunGuarded(QWidget *AParent, const std::function<void()> &AStep)
{
    try {
        AStep();
        return true;
    } catch (...) {
        ShowWizardException(AParent, std::current_exception());
    }
    return false;
}

void ShowWizardException(QWidget *AParent, std::exception_ptr AError)
{
    QString message;
    // The wizard's own types stand before std::exception, so their message() is used rather than
    // what().
    try {
        // AError must hold an exception; rethrowing a null pointer is undefined.
        std::rethrow_exception(AError);
    } catch (const EAbort &) {
        return;
    } catch (const EWizardError &e) {
        message = e.message();
    } catch (const KestrelError &e) {
        message = e.message();
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Неизвестная ошибка");
    }
    // The box runs its own event loop: show it outside the handler.
    ShowError(AParent ? AParent->window() : nullptr, message);
}

} // namespace morwen

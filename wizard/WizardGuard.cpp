#include "wizard/WizardGuard.h"

#include "kestrel/TKestrel.h"
#include "shell/widgets/MessageBoxes.h"
#include "wizard/core/MorwenErrors.h"

#include <QWidget>

namespace morwen {

bool RunGuarded(QWidget *AParent, const std::function<void()> &AStep)
{
    QString message;
    try {
        AStep();
        return true;
    } catch (const EAbort &) {
        return false;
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
    return false;
}

} // namespace morwen

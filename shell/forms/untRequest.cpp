#include "shell/forms/untRequest.h"

#include "kestrel/TKestrel.h"
#include "shell/common/ThreadRules.h"
#include "shell/core/untDriver.h"
#include "shell/core/LangUtils.h"
#include "shell/core/SilentAbort.h"
#include "shell/core/UserError.h"
#include "shell/widgets/MessageBoxes.h"

#include <optional>

namespace {
QString g_applicationTitle;

// The refusals of the shared thread rules (shell/common), raised in Russian and translated here.
[[maybe_unused]] constexpr const char *ThreadRuleTexts[] = {
    N_NOOP("Обращение к окну программы из фонового потока, удерживающего блокировку драйвера, запрещено"),
    N_NOOP("Ожидание рабочего потока драйвера при удержании блокировки драйвера запрещено"),
};
} // namespace

QString ApplicationTitle() { return g_applicationTitle; }
void SetApplicationTitle(const QString &Title) { g_applicationTitle = Title; }

QString ExceptionMessage(std::exception_ptr Error)
{
    if (!Error)
        return {};
    try {
        std::rethrow_exception(Error);
    } catch (const EAbort &) {
        return {};
    } catch (const KestrelError &e) {
        return e.message();
    } catch (const UserError &e) {
        return e.message();
    } catch (const EDriverThreadError &e) {
        return Translate(QString::fromUtf8(e.what()));
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return GetRes("Неизвестная ошибка");
    }
}

void HandleException(QWidget *Parent, std::exception_ptr Error)
{
    const QString message = ExceptionMessage(Error);
    if (message.isEmpty())
        return;
    try {
        ShowMessage(Parent, g_applicationTitle, message, QMessageBox::Critical);
    } catch (...) {
        // The error box itself failed: nothing more can be shown.
    }
}

void RunRequest(TBaseForm *Form, const std::function<void()> &Body)
{
    QPointer<TBaseForm> form(Form);
    std::exception_ptr error;
    {
        // The driver's sequence lock spans the body and the status panel's read at the end, so a
        // worker's calls cannot slip in between; the error box comes after it is released.
        std::optional<TDriver::SequenceLock> lock;
        try {
            Form->EnableButtons(false);
            lock.emplace(Driver());
            Body();
        } catch (...) {
            error = std::current_exception();
        }
        try {
            if (form)
                form->EnableButtons(true);
        } catch (...) {
            if (!error)
                error = std::current_exception();
        }
    }
    HandleException(form, error);
}

void RunHandler(QWidget *Parent, const std::function<void()> &Body)
{
    QPointer<QWidget> parent(Parent);
    try {
        Body();
    } catch (...) {
        HandleException(parent, std::current_exception());
    }
}

#include "shell/forms/untRequest.h"

#include "common/ThreadRules.h"
#include "common/widgets/MessageBoxes.h"
#include "kestrel/TKestrel.h"
#include "shell/core/LangUtils.h"
#include "shell/core/SilentAbort.h"
#include "shell/core/untDriver.h"
#include "shell/core/UserError.h"

#include <QAbstractEventDispatcher>
#include <QPointer>
#include <atomic>
#include <optional>

namespace {

QString g_applicationTitle;

// The refusals of the shared thread rules (common), raised in Russian and translated here.
[[maybe_unused]] constexpr const char *ThreadRuleTexts[] = {
    N_NOOP("Обращение к окну программы из фонового потока, удерживающего блокировку драйвера, запрещено"),
    N_NOOP("Ожидание рабочего потока драйвера при удержании блокировки драйвера запрещено"),
};

std::atomic<int> g_breaches{0};

// Watches the GUI thread's message loop: a pass while a request holds the driver's lock is a
// breach of the rule that messages run with the lock let go.
void WatchMessages()
{
    static QPointer<QAbstractEventDispatcher> watched;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || dispatcher == watched)
        return;
    watched = dispatcher;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, [] {
        if (TPausableDriverLock::AnyHeld()) {
            ++g_breaches;
            qWarning("Window messages processed while a page request holds the driver's lock");
        }
    }, Qt::DirectConnection);
}

// A request's hold of the driver: the sequence lock from before the body until the status panel
// has read the result, let go while the body processes window messages or shows a modal box
// (TLongLoop::ProcessMessages, the message boxes and dialogs), so workers go on meanwhile.
// The calls made meanwhile leave their results in the driver; the body's own last result is
// put back when the lock is taken again, so the body and the status panel read that one.
class TRequestLock : public TPausableDriverLock
{
public:
    explicit TRequestLock(TDriver &Drv) : FDriver(Drv)
    {
        WatchMessages();
        FLock.emplace(Drv);
    }

protected:
    // Both run where nothing may be thrown (TDriverLockPause). The result is a snapshot inside
    // the driver object: taking and restoring it reads and writes no property.
    void Pause() override
    {
        try {
            FResult = FDriver.result();
        } catch (...) {
            FResult.reset();
        }
        FLock.reset();
    }
    void Resume() override
    {
        FLock.emplace(FDriver);
        try {
            if (FResult)
                FDriver.restoreResult(*FResult);
        } catch (...) {
            // The status panel shows a later call's result then.
        }
    }

private:
    TDriver &FDriver; // not freed while the lock is let go (FreeDriver refuses)
    std::optional<TDriver::SequenceLock> FLock;
    std::optional<TDriver::Result> FResult;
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
        // The driver's sequence lock spans the body's steps and the status panel's read at the
        // end, so a worker's calls cannot slip in between; the error box comes after it is
        // released.
        std::optional<TRequestLock> lock;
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

int RequestLockBreaches() { return g_breaches.load(); }

void RunHandler(QWidget *Parent, const std::function<void()> &Body)
{
    QPointer<QWidget> parent(Parent);
    try {
        Body();
    } catch (...) {
        HandleException(parent, std::current_exception());
    }
}

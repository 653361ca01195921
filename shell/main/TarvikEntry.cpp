#include "shell/main/TarvikEntry.h"

#include "kestrel/dialogs/KestrelDialogs.h"
#include "pages/fiscal/fmuExPayments.h"
#include "pages/fiscal/fmuReasonCodes.h"
#include "shell/core/ParamsStore.h"
#include "shell/forms/untRequest.h"
#include "shell/main/TarvikApplication.h"
#include "shell/main/fmuMain.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

#include <memory>

namespace {

// Watches every event of the application until the start is finished: the window's first
// expose queues the finish behind its paint; input that acts, or a close request, that comes
// first finishes the start before it is delivered.
class TStartAfterFirstPaint : public QObject
{
public:
    explicit TStartAfterFirstPaint(TfmMain &Window) : QObject(&Window), FWindow(&Window)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    void Finish()
    {
        if (FDone)
            return;
        FDone = true;
        QCoreApplication::instance()->removeEventFilter(this);
        FWindow->FinishCreation();
        // The dialogs that live for the whole run.
        RunHandler(FWindow, [] { CreateReasonCodes(); });
        RunHandler(FWindow, [] { CreateExPayments2(); });
        RunHandler(FWindow, [] { CreateExPayments(); });
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (FDone)
            return false;
        const QEvent::Type type = Event->type();
        if (Acts(Event)) {
            Finish();
        } else if (type == QEvent::Expose && !FQueued && Watched == FWindow->windowHandle()
                   && FWindow->windowHandle()->isExposed()) {
            // Queued: the expose itself paints the window first.
            FQueued = true;
            QMetaObject::invokeMethod(this, &TStartAfterFirstPaint::Finish, Qt::QueuedConnection);
        }
        return false;
    }

private:
    // Input that acts on what it reaches; the pointer entering, leaving or passing over the
    // window acts on nothing, and must not hold back the first paint.
    static bool Acts(const QEvent *Event)
    {
        switch (Event->type()) {
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
        case QEvent::HoverMove:
            return false;
        case QEvent::MouseMove:
            return static_cast<const QMouseEvent *>(Event)->buttons() != Qt::NoButton;
        case QEvent::Shortcut:
        case QEvent::Close:
            return true;
        default:
            return Event->isInputEvent();
        }
    }

    QPointer<TfmMain> FWindow;
    bool FQueued = false;
    bool FDone = false;
};

} // namespace

void FinishStartAfterFirstPaint(TfmMain &Window) { new TStartAfterFirstPaint(Window); }

int RunTarvik(int &argc, char **argv, const std::function<void(QWidget &)> &Show)
{
    // The menu stays in the window: no asking the session bus for a global menu bar while the
    // window is built (with no session bus, that waits for one to be started).
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    TApplication app(argc, argv);
    SetApplicationTitle(QStringLiteral("Tessel: Driver test"));
    kestrel::installDialogs();

    // The stored values are read once, not again for the window, each dialog and each save.
    const auto store = HoldParamsStore();
    // The window is painted before its pages exist; they follow at once.
    auto fmMain = std::make_unique<TfmMain>(nullptr, TfmMain::CreateWindowFirst);
    FinishStartAfterFirstPaint(*fmMain);
    Show(*fmMain);
    const int result = app.exec();
    fmMain.reset();
    FreeExPayments();
    FreeExPayments2();
    FreeReasonCodes();
    return result;
}

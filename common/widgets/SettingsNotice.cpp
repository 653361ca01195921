#include "common/widgets/SettingsNotice.h"

#include "common/SettingsFile.h"
#include "common/widgets/MessageBoxes.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace {

// On the GUI thread, one box at a time in the order the files were met: a refusal met while a
// box is up waits for it instead of opening a box inside its loop.
void tell(const QPointer<QWidget> &Window, const QString &Caption, const QString &Text)
{
    static QStringList waiting;
    static bool showing = false;
    waiting << Text;
    if (showing)
        return;
    showing = true;
    while (!waiting.isEmpty()) {
        const QString next = waiting.takeFirst();
        if (Window)
            ShowMessage(Window, Caption, next, QMessageBox::Warning);
    }
    showing = false;
}

} // namespace

void TellSkippedSettingsFiles(QWidget *Window, const QString &Caption, UserFileTranslate Translate)
{
    // Made here, on the window's thread; a driver call on a worker may meet the refusal.
    const QPointer<QWidget> window(Window);
    SetSettingsRefusalNotice([window, Caption, Translate](const UserFileRead &Refusal) {
        const QString text = SettingsRefusalText(Refusal, Translate);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [window, Caption, text] { tell(window, Caption, text); }, Qt::QueuedConnection);
    });
    QObject::connect(Window, &QObject::destroyed, [] { SetSettingsRefusalNotice(nullptr); });
}

#include "common/widgets/SettingsNotice.h"

#include "common/SettingsFile.h"
#include "common/widgets/MessageBoxes.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

void TellSkippedSettingsFiles(QWidget *Window, const QString &Caption, UserFileTranslate Translate)
{
    // Made here, on the window's thread; a driver call on a worker may meet the refusal.
    const QPointer<QWidget> window(Window);
    SetSettingsRefusalNotice([window, Caption, Translate](const UserFileRead &Refusal) {
        const QString text = SettingsRefusalText(Refusal, Translate);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [window, Caption, text] {
                if (window)
                    ShowMessage(window, Caption, text, QMessageBox::Warning);
            },
            Qt::QueuedConnection);
    });
    QObject::connect(Window, &QObject::destroyed, [] { SetSettingsRefusalNotice(nullptr); });
}

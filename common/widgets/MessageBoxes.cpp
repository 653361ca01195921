/*
 * ShowMessage hands each request to the installed MessageBoxes, and other dialogs run through
 * ExecModal; both hold a TDriverLockPause during the wait. The replacement is one pointer for the
 * whole process, with null standing for the real boxes. ScriptedMessageBoxes installs itself when
 * built and withdraws when destroyed.
 */
#include "common/widgets/MessageBoxes.h"

#include "common/ThreadRules.h"

#include <QApplication>
#include <atomic>

namespace {

class RealMessageBoxes : public MessageBoxes
{
public:
    QMessageBox::StandardButton show(QWidget *parent, const MessageRequest &r) override
    {
        QMessageBox box(r.icon, r.caption.isEmpty() ? QApplication::applicationDisplayName() : r.caption,
                        r.text, r.buttons, parent);
        if (r.defaultButton != QMessageBox::NoButton)
            box.setDefaultButton(r.defaultButton);
        return QMessageBox::StandardButton(box.exec());
    }
};

RealMessageBoxes g_real;
std::atomic<MessageBoxes *> g_current{nullptr};

} // namespace

MessageBoxes &messageBoxes()
{
    MessageBoxes *b = g_current.load();
    return b ? *b : g_real;
}

void setMessageBoxes(MessageBoxes *boxes) { g_current = boxes; }

QMessageBox::StandardButton ShowMessage(QWidget *parent, const QString &caption, const QString &text,
                                        QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton)
{
    // Must be a named local: a temporary would end, and take the locks again, before the box
    // opens.
    const TDriverLockPause pause;
    return messageBoxes().show(parent, MessageRequest{caption, text, icon, buttons, defaultButton});
}

void ShowError(QWidget *parent, const QString &text)
{
    ShowMessage(parent, QString(), text, QMessageBox::Critical);
}

int ExecModal(QDialog &dialog)
{
    const TDriverLockPause pause;
    return dialog.exec();
}

ScriptedMessageBoxes::ScriptedMessageBoxes(QMessageBox::StandardButton fallback) : m_fallback(fallback)
{
    setMessageBoxes(this);
}

ScriptedMessageBoxes::~ScriptedMessageBoxes()
{
    // If another replacement was installed after this one, it stays in use.
    if (g_current.load() == this)
        setMessageBoxes(nullptr);
}

QMessageBox::StandardButton ScriptedMessageBoxes::show(QWidget *, const MessageRequest &request)
{
    // Recorded before onShow runs, so the callback finds its own request in shown; the answer is
    // taken afterwards, so the callback can still queue it.
    shown.append(request);
    if (onShow)
        onShow(request);
    return m_answers.isEmpty() ? m_fallback : m_answers.takeFirst();
}

#pragma once
// Every question, warning and error box of both programs goes through this interface, so
// tests can answer the boxes and read what was shown instead of blocking on a modal dialog.
// A box, like every modal dialog (ExecModal), runs with the page request's driver lock let go
// (TDriverLockPause): workers go on while it waits for the operator.

#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <functional>

struct MessageRequest
{
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;
    virtual QMessageBox::StandardButton show(QWidget *parent, const MessageRequest &request) = 0;
};

// The boxes in use: real modal boxes unless a test installed its own.
MessageBoxes &messageBoxes();
// Installs a replacement (not owned); nullptr restores the real boxes.
void setMessageBoxes(MessageBoxes *boxes);

// Shorthands over messageBoxes().
QMessageBox::StandardButton ShowMessage(QWidget *parent, const QString &caption, const QString &text,
                                        QMessageBox::Icon icon = QMessageBox::Information,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
void ShowError(QWidget *parent, const QString &text);

// QDialog::exec with the request's driver lock let go: the only way a modal dialog is run.
int ExecModal(QDialog &dialog);

// For tests: answers boxes from a queue (the default answer when it runs dry) and keeps every request.
class ScriptedMessageBoxes : public MessageBoxes
{
public:
    explicit ScriptedMessageBoxes(QMessageBox::StandardButton fallback = QMessageBox::Ok);
    ~ScriptedMessageBoxes() override;
    QMessageBox::StandardButton show(QWidget *parent, const MessageRequest &request) override;
    void answer(QMessageBox::StandardButton button) { m_answers.append(button); }

    QList<MessageRequest> shown;
    // Runs as each box is shown, while it would wait for the operator.
    std::function<void(const MessageRequest &)> onShow;

private:
    QList<QMessageBox::StandardButton> m_answers;
    QMessageBox::StandardButton m_fallback;
};

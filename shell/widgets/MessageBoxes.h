#pragma once
// Every question, warning and error box of both programs goes through this interface, so
// tests can answer the boxes and read what was shown instead of blocking on a modal dialog.

#include <QList>
#include <QMessageBox>
#include <QString>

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

// For tests: answers boxes from a queue (the default answer when it runs dry) and keeps every request.
class ScriptedMessageBoxes : public MessageBoxes
{
public:
    explicit ScriptedMessageBoxes(QMessageBox::StandardButton fallback = QMessageBox::Ok);
    ~ScriptedMessageBoxes() override;
    QMessageBox::StandardButton show(QWidget *parent, const MessageRequest &request) override;
    void answer(QMessageBox::StandardButton button) { m_answers.append(button); }

    QList<MessageRequest> shown;

private:
    QList<QMessageBox::StandardButton> m_answers;
    QMessageBox::StandardButton m_fallback;
};

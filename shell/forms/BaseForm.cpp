/*
 * Switches a form's push buttons off and on again and chooses how the form treats keys. The Tag
 * property and FFocusedButton carry the state from EnableButtons(false) to EnableButtons(true).
 */
#include "shell/forms/BaseForm.h"

#include <QKeyEvent>

int GetTag(const QObject *Control)
{
    // A control that was never tagged has no such property and reads as 0.
    return Control ? Control->property("Tag").toInt() : 0;
}

void SetTag(QObject *Control, int Value)
{
    if (Control)
        Control->setProperty("Tag", Value);
}

bool CanFocus(const QWidget *Control)
{
    return Control && Control->isEnabled() && Control->isVisible() && Control->focusPolicy() != Qt::NoFocus;
}

TBaseForm::TBaseForm(QWidget *AOwner, Qt::WindowFlags Flags) : QDialog(AOwner, Flags) {}

void TBaseForm::EnableButtons(bool Value)
{
    ForEachPushButton(this, [this, Value](QPushButton *Button) {
        if (!Value) {
            if (Button->hasFocus())
                FFocusedButton = Button;
            // A repeated False call skips buttons already disabled and keeps their marks, so a
            // single True call undoes several False calls.
            if (Button->isEnabled()) {
                SetTag(Button, TagButtonDisabled);
                Button->setEnabled(false);
            }
        } else {
            if (GetTag(Button) == TagButtonDisabled) {
                SetTag(Button, 0);
                Button->setEnabled(true);
            }
            // This must follow the enabling above, since CanFocus refuses a disabled button.
            if (Button == FFocusedButton && CanFocus(Button))
                Button->setFocus();
        }
    });
}

void TBaseForm::keyPressEvent(QKeyEvent *Event)
{
    if (FDialogKeys)
        QDialog::keyPressEvent(Event);
    else
        QWidget::keyPressEvent(Event);
}

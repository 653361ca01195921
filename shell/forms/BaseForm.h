#pragma once
// Base of Tarvik's forms: the main window, its dialogs and every test page (TPage).
//
// The Tag of a control is its dynamic property "Tag" (an int). Tag 1 marks a button that
// EnableButtons(false) disabled; Tag 1000 keeps a control and everything inside it out of
// the stored settings (every password field carries it).
//
// A form translates itself when it is created: the constructor of the most derived form
// ends with TranslateComponent(this) (pages built by the page tree are translated there).

#include <QDialog>
#include <QPointer>
#include <QPushButton>

inline constexpr int TagButtonDisabled = 1;
inline constexpr int TagNotStored = 1000;

int GetTag(const QObject *Control);
void SetTag(QObject *Control, int Value);

// Whether the widget can take the focus now.
bool CanFocus(const QWidget *Control);

// Calls Visit for every push button inside Root, depth first: a control's children in
// their order, then the control itself (Root itself is not visited).
template <class F> void ForEachPushButton(QWidget *Root, F &&Visit);

class TBaseForm : public QDialog
{
    Q_OBJECT
public:
    explicit TBaseForm(QWidget *AOwner = nullptr, Qt::WindowFlags Flags = {});

    // False disables every enabled push button of the form and marks it (Tag 1); True
    // enables only the marked ones, so buttons that were disabled before stay disabled.
    virtual void EnableButtons(bool Value);

protected:
    // Main window and pages are not dialogs: Enter and Escape are no dialog keys there.
    void SetDialogKeys(bool Value) { FDialogKeys = Value; }
    void keyPressEvent(QKeyEvent *Event) override;

    QPointer<QPushButton> FFocusedButton;

private:
    bool FDialogKeys = true;
};

namespace basefrm_detail {
template <class F> void walk(QWidget *Control, F &Visit)
{
    for (QObject *child : Control->children()) {
        if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow())
            walk(w, Visit);
    }
    if (auto *button = qobject_cast<QPushButton *>(Control))
        Visit(button);
}
} // namespace basefrm_detail

template <class F> void ForEachPushButton(QWidget *Root, F &&Visit)
{
    for (QObject *child : Root->children()) {
        if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow())
            basefrm_detail::walk(w, Visit);
    }
}

/*
 * Translates the visible texts of a widget tree in place and looks after the default texts of
 * edits. TranslateComponent gathers widgets and actions and hands them to translateWidget and
 * translateAction. The first translation of a default text keeps its source as a property on the
 * edit; IsDefaultText and ShowDefaultText work from that property, so before it is set the first
 * answers false and the second does nothing.
 */
#include "shell/forms/untTranslate.h"

#include "shell/core/LangUtils.h"
#include "shell/forms/PageControl.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>

namespace {

// The source text of an edit's default, kept on the edit by its first translation.
constexpr char kDefaultSource[] = "tarvikDefaultText";

void translateAction(QAction *Action)
{
    if (!Action->text().isEmpty())
        Action->setText(Translate(Action->text()));
    // An action with no tool tip of its own answers with one made from its text. Setting that
    // would make it a fixed tool tip that no longer follows the text.
    if (!Action->toolTip().isEmpty() && Action->toolTip() != Action->text())
        Action->setToolTip(Translate(Action->toolTip()));
    if (QMenu *menu = Action->menu(); menu && !menu->title().isEmpty())
        menu->setTitle(Translate(menu->title()));
}

// The text a form gave its edit, not one the user typed or the settings restored (both leave
// the edit modified), nor a password or the text of a spin box or combo box.
bool holdsDefaultText(const QLineEdit *Edit)
{
    const QWidget *owner = Edit->parentWidget();
    return !Edit->isModified() && Edit->echoMode() == QLineEdit::Normal && !Edit->text().isEmpty() &&
           !qobject_cast<const QAbstractSpinBox *>(owner) && !qobject_cast<const QComboBox *>(owner);
}

void translateWidget(QWidget *W)
{
    if (!W->windowTitle().isEmpty())
        W->setWindowTitle(Translate(W->windowTitle()));
    if (!W->toolTip().isEmpty())
        W->setToolTip(Translate(W->toolTip()));
    if (!W->accessibleName().isEmpty())
        W->setAccessibleName(Translate(W->accessibleName()));

    if (auto *label = qobject_cast<QLabel *>(W)) {
        if (!label->text().isEmpty())
            label->setText(Translate(label->text()));
    } else if (auto *button = qobject_cast<QAbstractButton *>(W)) {
        if (!button->text().isEmpty())
            button->setText(Translate(button->text()));
    } else if (auto *box = qobject_cast<QGroupBox *>(W)) {
        if (!box->title().isEmpty())
            box->setTitle(Translate(box->title()));
    } else if (auto *combo = qobject_cast<QComboBox *>(W)) {
        for (int i = 0; i < combo->count(); ++i)
            combo->setItemText(i, Translate(combo->itemText(i)));
    } else if (auto *tabs = qobject_cast<QTabWidget *>(W)) {
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabText(i, Translate(tabs->tabText(i)));
    } else if (auto *bar = qobject_cast<QTabBar *>(W)) {
        // The bar inside a QTabWidget shows the tabs the branch above translates; without this
        // test their texts would go through Translate twice.
        if (!qobject_cast<QTabWidget *>(bar->parentWidget()))
            for (int i = 0; i < bar->count(); ++i)
                bar->setTabText(i, Translate(bar->tabText(i)));
    } else if (auto *pages = qobject_cast<TPageControl *>(W)) {
        for (int i = 0; i < pages->PageCount(); ++i)
            pages->SetTabText(i, Translate(pages->TabText(i)));
    } else if (auto *menu = qobject_cast<QMenu *>(W)) {
        if (!menu->title().isEmpty())
            menu->setTitle(Translate(menu->title()));
    } else if (auto *edit = qobject_cast<QLineEdit *>(W); edit && holdsDefaultText(edit)) {
        // Written once only: after the first translation the edit may show another language, and
        // that text must not replace the source.
        if (!edit->property(kDefaultSource).isValid())
            edit->setProperty(kDefaultSource, edit->text());
        // Only a changed text is set: setText moves the cursor and tells the page of a change.
        if (const QString text = Translate(edit->text()); text != edit->text())
            edit->setText(text);
    }
}

} // namespace

void TranslateComponent(QWidget *Component)
{
    if (!Component)
        return;
    // findChildren leaves out Component itself, so it is put in first.
    QList<QWidget *> widgets{Component};
    widgets += Component->findChildren<QWidget *>();
    // One action can sit in a menu and on a tool bar and be a child object as well; the set has it
    // translated once.
    QSet<QAction *> actions;
    for (QWidget *w : std::as_const(widgets)) {
        translateWidget(w);
        for (QAction *a : w->actions())
            actions.insert(a);
    }
    // Catches actions that belong to the tree but were added to no widget.
    for (QAction *a : Component->findChildren<QAction *>())
        actions.insert(a);
    for (QAction *a : std::as_const(actions))
        translateAction(a);
}

bool IsDefaultText(const QLineEdit *Edit, const QString &Text)
{
    const QString source = Edit->property(kDefaultSource).toString();
    if (source.isEmpty())
        return false;
    // The text may have been stored while another language was in use, so the source is compared
    // in each program language, not just the current one.
    for (const QString &code : ProgramLanguages())
        if (Text == TranslateInto(code, source))
            return true;
    return false;
}

void ShowDefaultText(QLineEdit *Edit)
{
    const QString source = Edit->property(kDefaultSource).toString();
    if (source.isEmpty())
        return;
    if (const QString text = Translate(source); text != Edit->text())
        Edit->setText(text);
    // Cleared even when the text already matched and setText was skipped; a modified edit would be
    // passed over by the next translation.
    Edit->setModified(false);
    // setText leaves the cursor at the end, which would scroll a long text away from its
    // beginning.
    Edit->setCursorPosition(0);
}

/*
 * Walks a form's widget tree and moves values between its editable controls and the settings
 * store. forEachChild yields the children that count; loadControls and SaveControlParams recurse
 * through it and build names the same way, so a saved value finds its control again. loadValue and
 * saveValue are a pair with a branch for each control kind and must stay matched in kind and
 * format. Loading an edit uses the default text that translation keeps on it, so a stored default
 * is recognised only on a form already translated.
 */
#include "shell/forms/untControlParams.h"

#include "kestrel/KestrelTypes.h"
#include "shell/core/StoredValues.h"
#include "shell/forms/BaseForm.h"
#include "shell/forms/FieldValues.h"
#include "shell/forms/RadioGroup.h"
#include "shell/forms/untTranslate.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSet>
#include <QSettings>
#include <QSpinBox>
#include <QTextEdit>

namespace {

bool isInner(const QWidget *W) { return W->objectName().startsWith(QLatin1String("qt_")); }

// Controls whose inner widgets are part of them and are never visited.
bool isLeaf(const QWidget *W)
{
    // Push buttons are leaves too, through QAbstractButton, but saveValue has no branch for them,
    // so they store nothing.
    return qobject_cast<const QAbstractSpinBox *>(W) || qobject_cast<const QComboBox *>(W) ||
           qobject_cast<const QLineEdit *>(W) || qobject_cast<const QAbstractItemView *>(W) ||
           qobject_cast<const QPlainTextEdit *>(W) || qobject_cast<const QTextEdit *>(W) ||
           qobject_cast<const TRadioGroup *>(W) || qobject_cast<const QAbstractButton *>(W);
}

// Children in order, looking through Qt's own inner widgets.
template <class F> void forEachChild(QWidget *Control, F &&Visit)
{
    for (QObject *child : Control->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        // Child windows such as dialogs are not entered. The tag is tested before any descent, so
        // it cuts off the whole subtree.
        if (!w || w->isWindow() || GetTag(w) == TagNotStored)
            continue;
        // A scroll area's viewport is such a widget: its children are visited as if they sat
        // directly in the area, with no extra segment in their names.
        if (isInner(w))
            forEachChild(w, Visit);
        else
            Visit(w);
    }
}

// W must be one of the two memo kinds, as the second cast is used unchecked.
QString plainText(const QWidget *W)
{
    if (auto *m = qobject_cast<const QPlainTextEdit *>(W))
        return m->toPlainText();
    return qobject_cast<const QTextEdit *>(W)->toPlainText();
}

bool isReadOnlyMemo(const QWidget *W)
{
    if (auto *m = qobject_cast<const QPlainTextEdit *>(W))
        return m->isReadOnly();
    if (auto *m = qobject_cast<const QTextEdit *>(W))
        return m->isReadOnly();
    return false;
}

void loadValue(QWidget *W, const QVariant &v)
{
    if (auto *spin = qobject_cast<QSpinBox *>(W)) {
        if (auto i = StoredInt(v))
            spin->setValue(*i);
    } else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(W)) {
        if (auto d = StoredDouble(v))
            dspin->setValue(*d);
    } else if (auto *dt = qobject_cast<QDateTimeEdit *>(W)) {
        if (auto d = StoredDateTime(v))
            dt->setDateTime(*d);
    } else if (auto *edit = qobject_cast<QLineEdit *>(W)) {
        if (auto t = StoredText(v); t && !edit->isReadOnly()) {
            if (IsDefaultText(edit, *t)) {
                // The form's default as a run in some language stored it: in the language in
                // use, and still a default.
                ShowDefaultText(edit);
            } else {
                ShowFieldText(edit, *t);
                // The user's value from the last run: translating forms must leave it alone.
                edit->setModified(true);
            }
        }
    } else if (qobject_cast<QPlainTextEdit *>(W) || qobject_cast<QTextEdit *>(W)) {
        if (auto t = StoredText(v); t && !isReadOnlyMemo(W)) {
            if (auto *m = qobject_cast<QPlainTextEdit *>(W))
                m->setPlainText(*t);
            else
                qobject_cast<QTextEdit *>(W)->setPlainText(*t);
        }
    } else if (auto *combo = qobject_cast<QComboBox *>(W)) {
        if (auto i = StoredInt(v))
            combo->setCurrentIndex(StoredComboIndex(*i, combo->count()));
    } else if (auto *check = qobject_cast<QCheckBox *>(W)) {
        if (auto i = StoredInt(v))
            check->setChecked(*i != 0);
    } else if (auto *radio = qobject_cast<QRadioButton *>(W)) {
        // Qt does not uncheck the checked button of an exclusive set. If A is checked and the
        // store has A=0 and B=1, A's 0 changes nothing and B's 1 then unchecks A.
        if (auto i = StoredInt(v))
            radio->setChecked(*i != 0);
    } else if (auto *group = qobject_cast<TRadioGroup *>(W)) {
        if (auto i = StoredInt(v))
            group->SetItemIndex(*i);
    }
}

// The value to store, invalid when the control stores nothing.
QVariant saveValue(const QWidget *W)
{
    if (auto *spin = qobject_cast<const QSpinBox *>(W))
        return spin->value();
    if (auto *dspin = qobject_cast<const QDoubleSpinBox *>(W))
        return dspin->value();
    if (auto *dt = qobject_cast<const QDateTimeEdit *>(W))
        return TDateTime::fromQDateTime(dt->dateTime()).value();
    // An invalid value means "do not store", while an emptied edit gives a valid empty string that
    // replaces the earlier text. A text of 5000 characters is stored as its first 4096.
    if (auto *edit = qobject_cast<const QLineEdit *>(W))
        return edit->isReadOnly() ? QVariant() : QVariant(edit->text().left(MaxStoredTextLength));
    if (qobject_cast<const QPlainTextEdit *>(W) || qobject_cast<const QTextEdit *>(W))
        return isReadOnlyMemo(W) ? QVariant() : QVariant(plainText(W).left(MaxStoredTextLength));
    if (auto *combo = qobject_cast<const QComboBox *>(W))
        return combo->currentIndex();
    if (auto *check = qobject_cast<const QCheckBox *>(W))
        return check->isChecked() ? 1 : 0;
    if (auto *radio = qobject_cast<const QRadioButton *>(W))
        return radio->isChecked() ? 1 : 0;
    if (auto *group = qobject_cast<const TRadioGroup *>(W))
        return group->ItemIndex();
    return {};
}

} // namespace

namespace {

void loadControls(const QString &Prefix, QWidget *Control, QSettings &Registry, const QSet<QString> &Stored)
{
    forEachChild(Control, [&](QWidget *child) {
        // With Prefix "fmPage", a spin box "edt" inside a group box "grp" is looked up as
        // "fmPage.grp.edt".
        const QString name = Prefix + QLatin1Char('.') + child->objectName();
        if (!isLeaf(child))
            loadControls(name, child, Registry, Stored);
        if (Stored.contains(name))
            loadValue(child, Registry.value(name));
    });
}

} // namespace

void LoadControlParams(const QString &Prefix, QWidget *Control, QSettings &Registry)
{
    if (!Control)
        return;
    // The stored names in one read: most controls have no stored value, and asking the store
    // for each costs more than the whole list.
    const QStringList keys = Registry.allKeys();
    loadControls(Prefix, Control, Registry, QSet<QString>(keys.cbegin(), keys.cend()));
}

void SaveControlParams(const QString &Prefix, QWidget *Control, QSettings &Registry)
{
    if (!Control)
        return;
    forEachChild(Control, [&](QWidget *child) {
        const QString name = Prefix + QLatin1Char('.') + child->objectName();
        // A container is walked first and then falls through to saveValue, which has nothing to
        // store for it.
        if (!isLeaf(child))
            SaveControlParams(name, child, Registry);
        const QVariant value = saveValue(child);
        // Skipping removes nothing: a value stored earlier under this name stays.
        if (value.isValid())
            Registry.setValue(name, value);
    });
}

void ResetComboBoxes(QWidget *Control)
{
    if (!Control)
        return;
    // findChildren goes to every depth and, unlike forEachChild, also reaches controls tagged as
    // not stored. The meta-object must be QComboBox's own, so a subclass declared with Q_OBJECT is
    // left alone.
    for (QComboBox *combo : Control->findChildren<QComboBox *>())
        if (combo->metaObject() == &QComboBox::staticMetaObject && combo->count() > 0)
            combo->setCurrentIndex(0);
}

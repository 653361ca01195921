#pragma once
// Qt only, so Tarvik's and Morwen's page tests alike can toggle a box as a screen reader does.

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QtTest>

// Toggles a check box or radio button through its accessible toggle action, which changes the
// state without a click.
inline void toggleAsAssistiveTechnology(QAbstractButton *button)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button);
    QVERIFY(face && face->actionInterface());
    QVERIFY(face->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    const bool before = button->isChecked();
    face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(button->isChecked(), !before);
}

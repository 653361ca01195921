/*
 * Tests a modal dialog that asks for a computer name, first as a plain object and then through
 * BrowseComputer, which blocks in its own event loop. The blocking tests queue their action with
 * whenShown before they call BrowseComputer, since nothing after that call runs until the dialog
 * closes. The action fills in the edit and clicks a button; the test then checks the returned bool
 * and the name variable it passed in.
 */
#include "shell/forms/CompName.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

class TestCompName : public QObject
{
    Q_OBJECT

    // Acts on the modal dialog once it is up (BrowseComputer runs its own loop).
    static void whenShown(std::function<void(TBrowseComputerDialog *)> action)
    {
        // The zero timer fires on the next pass of the event loop, which by then is the dialog's
        // own. While the dialog is not yet the active modal widget, the action is queued again for
        // another pass.
        QTimer::singleShot(0, qApp, [action] {
            auto *dialog = qobject_cast<TBrowseComputerDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                whenShown(action);
                return;
            }
            action(dialog);
        });
    }

private Q_SLOTS:
    void dialogLayout()
    {
        TBrowseComputerDialog dialog(nullptr, QStringLiteral("kkt-host"), QStringLiteral("Укажите имя компьютера"));
        QCOMPARE(dialog.lblCaption->text(), QStringLiteral("Укажите имя компьютера"));
        QCOMPARE(dialog.lblCaption->buddy(), dialog.edtComputerName);
        QCOMPARE(dialog.edtComputerName->text(), QStringLiteral("kkt-host"));
        QVERIFY(dialog.findChild<QLineEdit *>(QStringLiteral("edtComputerName")));
        QPushButton *ok = dialog.buttonBox->button(QDialogButtonBox::Ok);
        QVERIFY(ok->isEnabled());
        // Blanks alone count as no name and disable OK; " pos-7 " enables it again and comes back
        // trimmed as "pos-7".
        dialog.edtComputerName->setText(QStringLiteral("   "));
        QVERIFY(!ok->isEnabled());
        dialog.edtComputerName->setText(QStringLiteral(" pos-7 "));
        QVERIFY(ok->isEnabled());
        QCOMPARE(dialog.ComputerName(), QStringLiteral("pos-7"));
    }

    void cancelLeavesTheName()
    {
        QString name = QStringLiteral("before");
        whenShown([](TBrowseComputerDialog *d) {
            d->edtComputerName->setText(QStringLiteral("other"));
            d->buttonBox->button(QDialogButtonBox::Cancel)->click();
        });
        QCOMPARE(BrowseComputer(nullptr, name, QStringLiteral("Укажите имя компьютера"), -1), false);
        QCOMPARE(name, QStringLiteral("before"));
    }

    void okTakesTheName()
    {
        QString name;
        whenShown([](TBrowseComputerDialog *d) {
            QTest::keyClicks(d->edtComputerName, QStringLiteral("server-1"));
            d->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        QCOMPARE(BrowseComputer(nullptr, name, QStringLiteral("Укажите имя компьютера"), -1), true);
        QCOMPARE(name, QStringLiteral("server-1"));
    }
};

QTEST_MAIN(TestCompName)
#include "tst_CompName.moc"

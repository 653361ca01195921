/*
 * Decides whether an action that needs the tax inspector's password may go on, and builds the
 * inputs, outputs and layout its pages use. ConfirmNI only answers yes or no; the caller starts
 * the driver request after a yes. ShowSessionRange copies driver properties as they stand, so
 * whatever fills them has to run first.
 */
#include "pages/service/TaxInspector.h"

#include "common/widgets/MessageBoxes.h"
#include "pages/fiscal/core/FNReports.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/FieldValues.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

bool ConfirmNI(QWidget *Page, bool WithoutLockNoQuestion)
{
    TDriver &drv = Driver();
    // Tested before the passwords, so with the flag set a register without the lock passes
    // whatever they hold.
    if (WithoutLockNoQuestion && !drv.CapTaxPasswordLock())
        return true;
    if (drv.EnteredTaxPassword.value() == drv.Password.value())
        return true;
    // The password itself is never shown.
    const QString text = GetRes("Сейчас пароль оператора будет введен как пароль налогового инспектора.") + QStringLiteral("\r\n")
                       + GetRes("После ввода неверного пароля принтер будет заблокирован до ввода правильного пароля.")
                       + QStringLiteral("\r\n") + GetRes("Продолжить?");
    // Any answer but Yes counts as a refusal.
    return ShowMessage(Page, GetRes("Внимание!"), text, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
                       QMessageBox::Yes)
        == QMessageBox::Yes;
}

QDateEdit *NewDatePicker(QWidget *Parent, const char *Name, const char *Hint)
{
    auto *dtp = new QDateEdit(QDate(2003, 12, 8), Parent);
    dtp->setObjectName(QString::fromLatin1(Name));
    dtp->setCalendarPopup(true);
    dtp->setToolTip(QString::fromLatin1(Hint));
    return dtp;
}

QLineEdit *NewOutput(QWidget *Parent, const char *Name, const char *Hint)
{
    auto *edit = new QLineEdit(Parent);
    edit->setObjectName(QString::fromLatin1(Name));
    edit->setReadOnly(true);
    edit->setToolTip(QString::fromLatin1(Hint));
    return edit;
}

QLineEdit *NewDateOutput(QWidget *Parent, const char *Name, const char *Hint)
{
    QLineEdit *edit = NewOutput(Parent, Name, Hint);
    // The date is a sample for the width, with two digits in both day and month.
    FitValue(edit, fnreport::DateText(TDateTime::fromDate(QDate(2088, 12, 28))));
    return edit;
}

void StackGroups(QWidget *Page, std::initializer_list<QGroupBox *> Groups)
{
    auto *layout = new QVBoxLayout(Page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    for (QGroupBox *group : Groups) {
        // The cast gives null for a group with another layout or none; such a group is stacked
        // with its own margins.
        if (auto *grid = qobject_cast<QGridLayout *>(group->layout())) {
            grid->setContentsMargins(6, 2, 6, 2);
            grid->setVerticalSpacing(2);
        }
        layout->addWidget(group);
    }
    // The stretch takes the spare height, so the groups stay together at the top.
    layout->addStretch(1);
}

void ShowSessionRange(QSpinBox *First, QSpinBox *Last, QDateEdit *FirstDate, QDateEdit *LastDate)
{
    TDriver &drv = Driver();
    // A spin box clamps to its range, so the page must give it one that covers the register's
    // shift numbers.
    First->setValue(drv.FirstSessionNumber);
    Last->setValue(drv.LastSessionNumber);
    // A date edit ignores an invalid date and keeps the one it showed before.
    FirstDate->setDate(drv.FirstSessionDate.value().date());
    LastDate->setDate(drv.LastSessionDate.value().date());
}

void AddGridPair(QGridLayout *Grid, int Row, int Column, const char *Caption, QWidget *Input)
{
    auto *label = new QLabel(Translate(Caption), Input->parentWidget());
    label->setBuddy(Input);
    Grid->addWidget(label, Row, Column);
    Grid->addWidget(Input, Row, Column + 1);
}

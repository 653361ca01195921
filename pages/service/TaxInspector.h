#pragma once
// What the two tax-inspector pages share: the driver sends the operator password of the main
// window as the tax inspector's, so every button asks first unless the register has already
// accepted that password; their inputs and the range of shifts and dates they show.

#include "pages/service/ServicePageParts.h"

#include <initializer_list>

class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class QWidget;

// True to go on. WithoutLockNoQuestion: a register without the lock by a wrong tax-inspector
// password goes on without asking.
bool ConfirmNI(QWidget *Page, bool WithoutLockNoQuestion);

// A button of these pages: Ask (ConfirmNI, and a page's own question) runs first, with the
// buttons on and the status panel untouched; Handler then runs through the request helper,
// only when Ask returned true.
template <class Form>
QPushButton *NewNIButton(Form *Owner, QWidget *Parent, const char *Name, const char *Caption, const QString &Hint,
                         void (Form::*Handler)(), bool (Form::*Ask)())
{
    auto *btn = new QPushButton(N_(Caption), Parent);
    btn->setObjectName(QString::fromLatin1(Name));
    btn->setToolTip(Hint);
    QObject::connect(btn, &QPushButton::clicked, Owner, [Owner, Handler, Ask] {
        bool go = false;
        RunHandler(Owner, [Owner, Ask, &go] { go = (Owner->*Ask)(); });
        if (go)
            RunRequest(Owner, [Owner, Handler] { (Owner->*Handler)(); });
    });
    return btn;
}

// A date picker at 8 December 2003, a read-only output.
QDateEdit *NewDatePicker(QWidget *Parent, const char *Name, const char *Hint);
QLineEdit *NewOutput(QWidget *Parent, const char *Name, const char *Hint);
// An output as wide as the longest date it shows.
QLineEdit *NewDateOutput(QWidget *Parent, const char *Name, const char *Hint);

// A label (translated Caption, the input's buddy) and its input at Row, columns Column and Column + 1.
void AddGridPair(QGridLayout *Grid, int Row, int Column, const char *Caption, QWidget *Input);

// The page's groups in a column, each packed tight, so the page fits the main window's start size.
void StackGroups(QWidget *Page, std::initializer_list<QGroupBox *> Groups);

// The driver's FirstSessionNumber, LastSessionNumber, FirstSessionDate and LastSessionDate.
void ShowSessionRange(QSpinBox *First, QSpinBox *Last, QDateEdit *FirstDate, QDateEdit *LastDate);

#pragma once
// What the two tax-inspector pages share: the driver sends the operator password of the main
// window as the tax inspector's, so every button asks first unless the register has already
// accepted that password; their inputs and the range of shifts and dates they show.

class QDateEdit;
class QGridLayout;
class QLineEdit;
class QSpinBox;
class QWidget;

// True to go on. WithoutLockNoQuestion: a register without the lock by a wrong tax-inspector
// password goes on without asking.
bool ConfirmNI(QWidget *Page, bool WithoutLockNoQuestion);

// A date picker at 8 December 2003, a read-only output.
QDateEdit *NewDatePicker(QWidget *Parent, const char *Name, const char *Hint);
QLineEdit *NewOutput(QWidget *Parent, const char *Name, const char *Hint);

// A label (translated Caption, the input's buddy) and its input at Row, columns Column and Column + 1.
void AddGridPair(QGridLayout *Grid, int Row, int Column, const char *Caption, QWidget *Input);

// The driver's FirstSessionNumber, LastSessionNumber, FirstSessionDate and LastSessionDate.
void ShowSessionRange(QSpinBox *First, QSpinBox *Last, QDateEdit *FirstDate, QDateEdit *LastDate);

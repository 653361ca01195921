#pragma once
// What the two receipt database pages share: the FN serial number and the database folder
// (either may stay empty: the driver then takes the connected register's FN and its own
// folder setting), a note saying so, the read-only memo and the column of buttons.

#include "shell/forms/untPages.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class TDriver;

class TfmDBPage : public TPage
{
    Q_OBJECT
public:
    QLineEdit *edtSerialNumber;
    QLineEdit *edtDBFilePath;
    QPlainTextEdit *Memo;

protected:
    explicit TfmDBPage(QWidget *AOwner);

    // A labelled edit in the next row of the fields.
    QLineEdit *AddEdit(const char *Name, const char *Caption, const QString &Text, const char *Hint, bool Output = false);
    // The note and the memo, under its caption (none: no caption), below the fields.
    void AddMemo(const char *Caption, const char *AccessibleName);
    QPushButton *AddButton(QPushButton *Button);
    // DBFilePath and SerialNumber, in this order, after the page's own number.
    void SetFileInputs(TDriver &Drv);

private:
    QGridLayout *FFields;
    QVBoxLayout *FLeft;
    QLabel *FNote;
    QVBoxLayout *FButtons;
};

#pragma once
// Choosing the computer a network driver connection goes to. There is no network neighbourhood
// to browse here, so the dialog asks for the computer's name.

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

class TBrowseComputerDialog : public QDialog
{
    Q_OBJECT
public:
    TBrowseComputerDialog(QWidget *parent, const QString &ComputerName, const QString &Caption);

    // The name as entered, without surrounding blanks.
    QString ComputerName() const;

    QLabel *lblCaption;
    QLineEdit *edtComputerName;
    QDialogButtonBox *buttonBox;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateOkButton();
};

// Modal: on OK puts the entered name into ComputerName and returns true; on Cancel returns false and
// leaves ComputerName as it was. HelpContext is not used.
bool BrowseComputer(QWidget *ParentWindow, QString &ComputerName, const QString &Caption,
                    int HelpContext);

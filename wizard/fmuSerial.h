#pragma once
// Writes the factory serial number into a register that has none yet.

#include "wizard/ParamPage.h"

class QLabel;
class QLineEdit;

namespace morwen {

class TfmEnterSerial : public TParamPage
{
    Q_OBJECT

public:
    explicit TfmEnterSerial(QWidget *parent = nullptr);

    void FormShow() override;
    void Next() override;

    QLabel *lbl1 = nullptr;
    QLineEdit *edtSerial = nullptr;
    QLabel *lblSerialEntered = nullptr;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    // Reads the register's serial number; true when it has one (ASerial holds it).
    bool IsSerialEntered(QString &ASerial);
    void WriteSerialNumber();

    // The run and the register's serial number at the last show: the edit's text belongs to them.
    int FShownRun = -1;
    QString FShownSerial;
};

} // namespace morwen

#pragma once
// "Прошивка": updates the register's firmware from a file through the driver, by DFU over USB
// or XMODEM over RS-232. A file that is missing, empty or not a regular file is refused first;
// then, before it starts, it warns about an unsuited link, an FN that looks unfit for FFD 1.2
// firmware and an open shift; then a 300 ms timer follows the driver's
// update state until it leaves 1 (running).

#include "shell/forms/untPages.h"

#include <QStringList>
#include <functional>

class QComboBox;
class QLineEdit;
class QTimer;

class TfmFirmwareUpdate : public TPage
{
    Q_OBJECT
public:
    explicit TfmFirmwareUpdate(QWidget *AOwner = nullptr);

    QLineEdit *edtFileName;
    QPushButton *btnOpenFile;
    QComboBox *cbUpdateMethod;
    QPushButton *btnUpdateFirmware;
    QPushButton *btnCancelFirmwareUpdate;
    QLineEdit *edtFWUpdateStatus;
    QTimer *Timer;

    // The open dialog, given the current file name: the chosen file, empty when cancelled.
    // Tests replace it.
    std::function<QString(QWidget *, const QString &)> OpenDialog;

    void btnOpenFileClick();
    void btnUpdateFirmwareClick();
    void btnCancelFirmwareUpdateClick();
    void TimerTimer();

private:
    // The warning box ("Внимание!", OK and Cancel, Cancel the default): true on OK.
    bool Confirm(const QStringList &Lines);
};

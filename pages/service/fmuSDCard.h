#pragma once
// "SD-карта": formats the register's SD card and uploads a boot loader or a firmware file to
// it, block by block, on the GUI thread; "Прервать" stops the upload after the current block.

#include "shell/forms/untPages.h"

#include <functional>

class QLabel;
class QProgressBar;

class TfmSDCard : public TPage
{
    Q_OBJECT
public:
    explicit TfmSDCard(QWidget *AOwner = nullptr);

    QPushButton *btnFormatSDCard;
    QPushButton *btnWriteLoader;
    QPushButton *btnWriteFirmware;
    QPushButton *btnStop;
    QProgressBar *Progress;
    QLabel *lblLoading;
    QLabel *lblSuccess;

    // The open dialog (filters "*.bin" and "*.*"): the chosen file, empty when cancelled.
    // Tests replace it.
    std::function<QString(QWidget *)> OpenDialog;

    void btnFormatSDCardClick();
    void btnWriteLoaderClick();
    void btnWriteFirmwareClick();
    void btnStopClick();
    // Uploads the file as FileType (0 boot loader, 1 firmware).
    void WriteFile(const QString &FileName, int FileType);

Q_SIGNALS:
    // A block reached the card; Count blocks so far.
    void blockSent(int Count);

private:
    bool FStopFlag = false;
};

#pragma once
// "Архив ФН": the FN archive read out document by document and saved by the driver, and the
// notifications of sold marked goods exported to the notification archive file, then
// confirmed to the FN. Both are long jobs on the GUI thread with a stop button.

#include "shell/forms/untPages.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSpinBox;
class TFNNotificationArchive;

class TfmFNArchive : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNArchive(QWidget *AOwner = nullptr);

    void UpdatePage() override;

    QSpinBox *seFirstDocumentNumber;
    QSpinBox *seLastDocumentNumber;
    QCheckBox *chkIncludeMarkingOnly;
    QProgressBar *Progress;
    QLabel *lblPercent;
    QPushButton *btnStop;
    QCheckBox *chkDownloadAll;
    QLineEdit *edtFirstNotification;
    QLineEdit *edtNotificationCount;

    // The save dialogs (tests answer them): the archive's with its filter index (0 ".crpt",
    // 1 ".txt"), the notification file's with its proposed name; empty when cancelled.
    std::function<QString(QWidget *, const QString &DefaultName, int &FilterIndex)> ArchiveSaveDialog;
    std::function<QString(QWidget *, const QString &DefaultName)> NotificationSaveDialog;

    void UpdateForm();
    void btnReadLastDocClick();
    void btnReadFNArchiveClick();
    void btnGetNotificationCountClick();
    void btnSaveNotificationsClick();

private:
    // Reads the notifications to export into the archive (all, or Count from First).
    void ReadNotifications(TFNNotificationArchive &Archive, int First, bool All, int Count);
    void StepProgress();
    // Runs a job as a page request with the stop button usable during it.
    void RunJob(void (TfmFNArchive::*Job)());

    bool FStopFlag = false;
};

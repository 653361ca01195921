#pragma once
// "Дамп": reads a memory dump of one of the register's devices, block by block under the
// operator's hand or all blocks on a driver worker, and saves or shows it.

#include "common/NotifyThread.h"
#include "shell/forms/untPages.h"

#include <QByteArray>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QTimer;

class TfmReadDump : public TPage
{
    Q_OBJECT
public:
    explicit TfmReadDump(QWidget *AOwner = nullptr);
    // Stops the worker and waits for its end.
    ~TfmReadDump() override;

    QComboBox *cbDeviceCode;
    QPushButton *btnDampRequest;
    QLineEdit *edtBlockCount;
    QLineEdit *edtBlockNumber;
    QPlainTextEdit *Memo;
    QPushButton *btnGetData;
    QPushButton *btnInterruptDataStream;
    QPushButton *btnStart;
    QPushButton *btnStop;
    QPushButton *btnViewData;
    QPushButton *btnSaveDump;
    QProgressBar *ProgressBar;
    QLabel *lblCount;
    QTimer *Timer;

    // The save dialog: the chosen file, empty when cancelled. Tests replace it.
    std::function<QString(QWidget *)> SaveDialog;

    void Initialize() override;

    // A copy of the dump read so far.
    QByteArray Dump() const;

    void btnDampRequestClick();
    void btnGetDataClick();
    void btnInterruptDataStreamClick();
    void btnStartClick();
    void btnStopClick();
    void btnViewDataClick();
    void btnSaveDumpClick();
    void TimerTimer();

Q_SIGNALS:
    // A download ended (all read, a failed block, or stopped); its completion has run.
    void completed();

private:
    struct TRun;

    void ReadData(int Count);
    void OnCompleted(const std::shared_ptr<TRun> &Run);
    // No download: the buttons on but "Прервать", no progress shown.
    void ShowIdle();
    void UpdateProgress();
    int SelectedDeviceCode() const;

    mutable std::mutex FDumpLock;
    QByteArray FDump;
    std::atomic<int> FBlockNumber{0};
    std::shared_ptr<TRun> FRun; // the download the page follows
    TDriverThreadPtr FThread;
};

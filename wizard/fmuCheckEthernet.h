#pragma once
// The network check after the link settings were written: runs the check task, polls its
// state, and leads on to the OFD exchange state whatever the outcome (after a failure, once
// the operator confirms).

#include "wizard/ParamPage.h"

class QLabel;
class QPushButton;
class QTimer;

namespace morwen {

class TCheckLANWorkTask;

class TfmCheckLAN : public TParamPage
{
    Q_OBJECT

public:
    explicit TfmCheckLAN(QWidget *parent = nullptr);
    ~TfmCheckLAN() override;

    void FormShow() override;
    void Next() override;
    void CloseEvent() override;

    void Start();
    void UpdateView();
    void btnStartClick() { Start(); }
    void btnStopClick();

    QLabel *lblStatus = nullptr;
    QPushButton *btnStart = nullptr;
    QPushButton *btnStop = nullptr;
    QTimer *Timer = nullptr;
    TCheckLANWorkTask *Task = nullptr;

private:
    void TaskCompleted();
    void EnableFrame(bool AEnable);
};

class TfmCheckEthernet : public TfmCheckLAN
{
    Q_OBJECT

public:
    explicit TfmCheckEthernet(QWidget *parent = nullptr);
};

} // namespace morwen

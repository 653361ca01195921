#pragma once
// Refuses to go on while the register's shift is open or the FN still holds documents not
// sent to the OFD; shows the register's clock against the computer's. The three pages below
// share it and differ only in where Next leads; the base itself is never registered, so a
// lookup by one of them never finds another.

#include "wizard/ParamPage.h"

class QLabel;
class QPushButton;

namespace morwen {

class TfmCheckStatus : public TParamPage
{
    Q_OBJECT

public:
    explicit TfmCheckStatus(QWidget *parent = nullptr);

    void FormShow() override;

    void UpdateState();
    void btnCloseSessionClick();
    void btnSyncDateTimeClick();
    void btnSkipClick();

    QLabel *lblOFDStatus = nullptr;
    QPushButton *btnUpdataState = nullptr;
    QPushButton *btnCloseSession = nullptr;
    QPushButton *btnSkip = nullptr;
    QLabel *lblTimeKKT = nullptr;
    QLabel *lblTimePC = nullptr;
    QLabel *lblTimeDiff = nullptr;
    QPushButton *btnSyncDateTime = nullptr;

protected:
    // Disconnects and names the page that follows.
    void LeaveTo(TParamPageClass AClass);
};

class TFmCheckStatusBeforeRegistration : public TfmCheckStatus
{
    Q_OBJECT
public:
    using TfmCheckStatus::TfmCheckStatus;
    void Next() override;
};

class TFmCheckStatusBeforeReRegistration : public TfmCheckStatus
{
    Q_OBJECT
public:
    using TfmCheckStatus::TfmCheckStatus;
    void Next() override;
};

class TFmCheckStatusBeforeCloseFN : public TfmCheckStatus
{
    Q_OBJECT
public:
    using TfmCheckStatus::TfmCheckStatus;
    void Next() override;
};

} // namespace morwen

#pragma once
// Finds registers on every serial port at once and lets the operator pick one.

#include "wizard/ParamPage.h"
#include "wizard/core/ComportUtils.h"
#include "wizard/core/SearchDeviceIntf.h"

#include <QList>

class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace morwen {

class TProgressPicture;

class TfmSearchDevice : public TParamPage
{
    Q_OBJECT

public:
    explicit TfmSearchDevice(QWidget *parent = nullptr);
    ~TfmSearchDevice() override;

    void FormShow() override;
    void Next() override;
    void Prev() override;
    void Home() override;
    void CloseEvent() override;

    void Start();
    void Stop();
    void UpdateView();

    void btnStartClick();
    void btnStopClick();

    const QList<ISearchDevicePtr> &SearchDevices() const { return FSearchDevices; }
    const TSerialPorts &Ports() const { return FPorts; }

    QLabel *lblStatus = nullptr;
    TProgressPicture *gifProgress = nullptr;
    QTreeWidget *lvDevices = nullptr;
    QPushButton *btnStop = nullptr;
    QPushButton *btnStart = nullptr;
    QTimer *Timer = nullptr;
    QLabel *lblNext = nullptr;

private:
    void lvDevicesSelectItem();
    void ReleaseFinished();

    TSerialPorts FPorts;
    QList<ISearchDevicePtr> FSearchDevices;
    // Probes of earlier searches, kept until their threads have ended so that dropping them
    // never waits on the GUI thread.
    QList<ISearchDevicePtr> FRetired;
};

// Registers with firmware older than this are refused.
QDate OldestFirmwareDate();

} // namespace morwen

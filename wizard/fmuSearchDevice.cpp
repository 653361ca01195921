/*
 * Searches the serial ports for registers and connects the driver to the one the user picks. Start
 * launches a probe on each port that passes its filter, and a 100 ms timer calls UpdateView, which
 * lists the probes that finished with success. Next finds the probe behind the selected row by
 * port number, copies its settings to the driver and refuses outdated firmware. Probes of an
 * earlier search wait in FRetired until they finish, so a new search can begin at once.
 */
#include "wizard/fmuSearchDevice.h"

#include "wizard/ProgressPicture.h"
#include "wizard/WizardGuard.h"
#include "wizard/core/KestrelSearchDevice.h"
#include "wizard/core/MorwenErrors.h"
#include "wizard/core/untDriver.h"
#include "wizard/core/untUtils2.h"
#include "wizard/fmuSelectWorkType.h"
#include "wizard/WizardFonts.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace morwen {

namespace {

constexpr quint16 kSkippedVendor = 0x0E8D;
constexpr quint16 kSkippedProduct = 0x2012;
constexpr int kProbeTimeout = 300;

} // namespace

// The limit itself is accepted: Next refuses firmware of 23 October 2018 and lets 24 October 2018
// through.
QDate OldestFirmwareDate() { return QDate(2018, 10, 24); }

TfmSearchDevice::TfmSearchDevice(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmSearchDevice"));
    setWindowTitle(QStringLiteral("Поиск устройств"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);

    auto *top = new QHBoxLayout;
    lblStatus = new QLabel(QStringLiteral("Поиск устройств..."), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setFont(BoldArial(16));
    gifProgress = new TProgressPicture(this);
    gifProgress->setObjectName(QStringLiteral("gifProgress"));
    gifProgress->hide();
    top->addWidget(lblStatus);
    top->addWidget(gifProgress);
    top->addStretch(1);
    layout->addLayout(top);

    lvDevices = new QTreeWidget(this);
    lvDevices->setObjectName(QStringLiteral("lvDevices"));
    lvDevices->setAccessibleName(QStringLiteral("Найденные устройства"));
    lvDevices->setColumnCount(1);
    lvDevices->setHeaderHidden(true);
    lvDevices->header()->setStretchLastSection(true);
    lvDevices->setRootIsDecorated(false);
    lvDevices->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvDevices->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvDevices->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(lvDevices, 1);

    auto *buttons = new QHBoxLayout;
    btnStop = new QPushButton(QStringLiteral("Остановить поиск"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStart = new QPushButton(QStringLiteral("Повторить поиск"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    buttons->addWidget(btnStop);
    buttons->addWidget(btnStart);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    lblNext = new QLabel(QStringLiteral("Выберите устройство и нажмите \"Далее...\""), this);
    lblNext->setObjectName(QStringLiteral("lblNext"));
    QFont bold = lblNext->font();
    bold.setBold(true);
    lblNext->setFont(bold);
    layout->addWidget(lblNext);

    // The timer is not tied to a running search: Stop leaves it ticking, so that probes ending
    // after the request are still noticed, the buttons switch over and retired probes are
    // released.
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(100);
    connect(Timer, &QTimer::timeout, this, [this] { RunGuarded(this, [this] { UpdateView(); }); });
    Timer->start();

    connect(btnStart, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { btnStartClick(); }); });
    connect(btnStop, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { btnStopClick(); }); });
    connect(lvDevices, &QTreeWidget::itemSelectionChanged, this, &TfmSearchDevice::lvDevicesSelectItem);
    // Clicking a row that is already selected changes no selection, so the click signal is needed
    // as well to refresh the Next button.
    connect(lvDevices, &QTreeWidget::itemClicked, this, &TfmSearchDevice::lvDevicesSelectItem);
    // Goes through the controller, not straight to this page's Next, because changing the page is
    // the controller's work.
    connect(lvDevices, &QTreeWidget::itemDoubleClicked, this, [] { Controller().Next(); });
}

TfmSearchDevice::~TfmSearchDevice()
{
    // All probes, current and retired, are told to stop before any is destroyed. Their threads can
    // then wind down side by side, and the waits below do not add up one after another.
    Stop();
    for (const ISearchDevicePtr &probe : std::as_const(FRetired))
        probe->Stop();
    // Each probe waits here for its thread.
    FSearchDevices.clear();
    FRetired.clear();
}

void TfmSearchDevice::lvDevicesSelectItem()
{
    // Probes may still report while another page is shown; Next belongs to that page then.
    if (Controller().CurrentPage != this)
        return;
    Controller().EnableNext(!lvDevices->selectedItems().isEmpty());
}

void TfmSearchDevice::FormShow()
{
    // Next stays disabled until a row is selected. The driver is disconnected before the search
    // because it may hold a serial port that a probe has to open.
    Controller().EnableNext(false);
    Driver().Disconnect();
    Start();
}

void TfmSearchDevice::btnStartClick()
{
    Stop();
    Start();
}

void TfmSearchDevice::btnStopClick() { Stop(); }

void TfmSearchDevice::Start()
{
    gifProgress->show();
    gifProgress->SetAnimate(true);
    btnStart->setEnabled(false);
    btnStop->setEnabled(true);
    lvDevices->clear();
    FPorts.Clear();
    // Old probes are moved, not destroyed: dropping the last pointer here would wait for the
    // probe's thread and freeze the window. Once out of FSearchDevices, they can no longer add
    // rows to the new list.
    for (const ISearchDevicePtr &probe : std::as_const(FSearchDevices)) {
        probe->Stop();
        FRetired << probe;
    }
    FSearchDevices.clear();

    FPorts.EnumPorts();
    for (const TSerialPortRec &port : FPorts.Items()) {
        quint16 vid = 0, pid = 0;
        ParseVidPid(port.HWStr, vid, pid);
        if (vid == kSkippedVendor || pid == kSkippedProduct || port.ComNumber < 0)
            continue;
        auto probe = std::make_shared<TKestrelSearchDevice>();
        TSearchParamsRec params;
        params.PortNumber = port.ComNumber;
        params.Baudrate = 0;
        params.Timeout = kProbeTimeout;
        probe->SetParams(params);
        FSearchDevices << probe;
        probe->Search();
    }
    Timer->start();
}

// Only requests the stop and does not wait. The page shows the search as ended on a later tick,
// once UpdateView sees that the probes have finished.
void TfmSearchDevice::Stop()
{
    for (const ISearchDevicePtr &probe : std::as_const(FSearchDevices))
        probe->Stop();
}

void TfmSearchDevice::ReleaseFinished()
{
    // A probe is let go only after reporting that it finished, so destroying it on the window's
    // thread should not hold up the timer tick.
    FRetired.removeIf([](const ISearchDevicePtr &probe) { return probe->GetState().Finished; });
}

void TfmSearchDevice::UpdateView()
{
    ReleaseFinished();
    // An empty list counts as finished, so when no port passes the filter the next tick reports
    // the search as complete and allows another.
    bool allFinished = true;
    for (const ISearchDevicePtr &probe : std::as_const(FSearchDevices))
        if (!probe->GetState().Finished)
            allFinished = false;
    if (allFinished) {
        gifProgress->hide();
        gifProgress->SetAnimate(false);
        lblStatus->setText(QStringLiteral("Поиск завершен"));
        btnStart->setEnabled(true);
        btnStop->setEnabled(false);
    } else {
        lblStatus->setText(QStringLiteral("Поиск устройств.."));
        btnStart->setEnabled(false);
    }
    for (const ISearchDevicePtr &probe : std::as_const(FSearchDevices)) {
        const TSearchState state = probe->GetState();
        // A finished probe stays in the list and is seen again on each tick; the Added flag, set
        // through the call at the end of this loop, keeps it from getting a second row.
        if (!state.Finished || !state.Succeded || state.Added)
            continue;
        auto *item = new QTreeWidgetItem(lvDevices, QStringList{state.Text});
        // The port number is the row's only link to its probe; Next looks the probe up by it.
        item->setData(0, Qt::UserRole, probe->GetParams().PortNumber);
        // Selecting the new row fires itemSelectionChanged, which enables Next, so a single
        // register found needs no click.
        lvDevices->setCurrentItem(item);
        item->setSelected(true);
        probe->Added();
    }
}

void TfmSearchDevice::Next()
{
    // Probes are asked to stop and the old connection is dropped before the driver is pointed at
    // the chosen port.
    Stop();
    TController &c = Controller();
    TKestrel &drv = Driver();
    drv.Disconnect();

    const QList<QTreeWidgetItem *> selected = lvDevices->selectedItems();
    ISearchDevicePtr probe;
    if (!selected.isEmpty()) {
        const int port = selected.first()->data(0, Qt::UserRole).toInt();
        for (const ISearchDevicePtr &p : std::as_const(FSearchDevices))
            if (p->GetParams().PortNumber == port) {
                probe = p;
                break;
            }
    }
    // Going on would leave the driver set up for whatever register it reached before.
    if (!probe)
        throw EWizardError(QStringLiteral("Выберите устройство в списке"));

    c.KKTName = probe->GetName();
    c.KKTSN = probe->GetSerial();
    const TSearchParamsRec params = probe->GetParams();
    drv.ConnectionType = 0;
    drv.ProtocolType = 0;
    drv.ComNumber = params.PortNumber;
    // The driver takes a code for the speed, not the rate itself.
    drv.BaudRate = TKestrelBaudrate::BaudrateToCode(params.Baudrate);
    drv.Timeout = 1000;
    // The status request has to come first: it supplies the firmware date read from the driver
    // below.
    CheckResult(drv.GetECRStatus());
    const TDateTime softDate = drv.ECRSoftDate;
    const QDate date = softDate.toQDateTime().date();
    // An invalid date compares as earlier than any valid one, so it is refused too. The exception
    // leaves before NextPageClass is set.
    if (date < OldestFirmwareDate())
        throw EWizardError(QStringLiteral("Прошивка ККТ устарела (%1).\r\n Требуется обновить прошивку")
                               .arg(QLocale::system().toString(date, QLocale::ShortFormat)));
    c.NextPageClass = PageClass<TfmSelectWorkType>();
}

void TfmSearchDevice::Prev()
{
    Stop();
    // FormShow disabled the shared Next button, and the page being returned to needs it enabled
    // again.
    Controller().EnableNext(true);
}

void TfmSearchDevice::Home()
{
    Controller().EnableNext(true);
    Stop();
}

void TfmSearchDevice::CloseEvent() { Stop(); }

} // namespace morwen

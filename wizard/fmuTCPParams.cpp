/*
 * Connects to a register over TCP by an address that is typed or picked from the registers found
 * on the network. FormShow disables Next, loads the driver's last address and port and starts the
 * search, whose callbacks add and update rows in the list. Clicking a row only copies its address
 * into the fields. The check button writes the fields to the shared driver and tests the link, and
 * success there stores the name and serial number in the controller and enables Next. FormHide
 * stops the search when the page is left.
 */
#include "wizard/fmuTCPParams.h"

#include "wizard/ProgressPicture.h"
#include "wizard/WizardGuard.h"
#include "wizard/core/MorwenErrors.h"
#include "wizard/core/NetSettings.h"
#include "wizard/core/TCPDeviceSearch.h"
#include "wizard/core/untDriver.h"
#include "wizard/fmuSelectWorkType.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHostAddress>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace morwen {

namespace {

constexpr int kConnectionTimeout = 2000;
// Holds the search item's pointer in column 0, where RowOf looks for it.
constexpr int kItemRole = Qt::UserRole;

// Four byte values, first byte first.
bool IsIPv4(const QString &AText)
{
    const QStringList parts = AText.split(QLatin1Char('.'));
    // A half-typed "10.0.0" gives three parts and is refused here.
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        bool ok = false;
        const int v = part.toInt(&ok, 10);
        if (!ok || part.isEmpty() || part.size() > 3 || v < 0 || v > 255)
            return false;
    }
    return true;
}

} // namespace

TfmTCPParams::TfmTCPParams(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmTCPParams"));
    setWindowTitle(QStringLiteral("Параметры подключения по TCP"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);

    auto *grid = new QGridLayout;
    lbl1 = new QLabel(QStringLiteral("IP адрес:"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    edtIP = new QLineEdit(this);
    edtIP->setObjectName(QStringLiteral("edtIP"));
    // Has to let unfinished input such as "192.168." through while typing, so the complete address
    // is checked by IsIPv4 when the button is clicked.
    edtIP->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^\\d{0,3}(\\.\\d{0,3}){0,3}$")), edtIP));
    edtIP->setFixedWidth(140);
    lbl1->setBuddy(edtIP);
    lblPort = new QLabel(QStringLiteral("Порт:"), this);
    lblPort->setObjectName(QStringLiteral("lblPort"));
    edtTCPPort = new QLineEdit(QStringLiteral("7779"), this);
    edtTCPPort->setObjectName(QStringLiteral("edtTCPPort"));
    edtTCPPort->setValidator(new QIntValidator(0, 65535, edtTCPPort));
    edtTCPPort->setFixedWidth(80);
    lblPort->setBuddy(edtTCPPort);
    btnCheckConnection = new QPushButton(QStringLiteral("Проверить связь c ККТ"), this);
    btnCheckConnection->setObjectName(QStringLiteral("btnCheckConnection"));
    grid->addWidget(lbl1, 0, 0);
    grid->addWidget(edtIP, 0, 1);
    grid->addWidget(lblPort, 1, 0);
    grid->addWidget(edtTCPPort, 1, 1);
    grid->addWidget(btnCheckConnection, 0, 2, 2, 1, Qt::AlignVCenter);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);

    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    layout->addWidget(lblInfo);

    auto *listHeader = new QHBoxLayout;
    lbl2 = new QLabel(QStringLiteral("Устройства в сети (поиск по UDP) :"), this);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    gifProgress = new TProgressPicture(this);
    gifProgress->setObjectName(QStringLiteral("gifProgress"));
    gifProgress->hide();
    listHeader->addWidget(lbl2);
    listHeader->addWidget(gifProgress);
    listHeader->addStretch(1);
    layout->addLayout(listHeader);

    ListView = new QTreeWidget(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setColumnCount(3);
    ListView->setHeaderLabels({QStringLiteral("Зав.Номер"), QStringLiteral("IP адрес"), QStringLiteral("Порт")});
    ListView->setColumnWidth(0, 150);
    ListView->setColumnWidth(1, 120);
    ListView->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    ListView->header()->setStretchLastSection(true);
    ListView->header()->setSectionsClickable(false);
    ListView->setSortingEnabled(false);
    ListView->setRootIsDecorated(false);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(ListView, 1);

    FSearch = new TTCPDeviceSearch(this);
    // The callbacks capture the page, so the destructor has to detach them.
    FSearch->OnFound = [this](TTCPSearchItem *AItem) { SearchFound(AItem); };
    FSearch->OnChanged = [this](TTCPSearchItem *AItem) { SearchChanged(AItem); };

    // The click handler throws on bad input, and an exception must not escape into Qt's event
    // loop, hence the guard around it.
    connect(btnCheckConnection, &QPushButton::clicked, this, [this] {
        RunGuarded(this, [this] { btnCheckConnectionClick(); });
    });
    connect(ListView, &QTreeWidget::itemClicked, this, [this] { RunGuarded(this, [this] { ListViewClick(); }); });
}

TfmTCPParams::~TfmTCPParams()
{
    // Detached before stopping, so the search cannot call into a page that is being destroyed. The
    // search object is a child of the page and outlives this body.
    FSearch->OnFound = nullptr;
    FSearch->OnChanged = nullptr;
    FSearch->Stop();
}

void TfmTCPParams::FormShow()
{
    TController &c = Controller();
    // Stays disabled until CheckConnection has reached a register.
    c.EnableNext(false);
    TKestrel &drv = Driver();
    const QString host = drv.ComputerName;
    // The driver's ComputerName may hold a host name; "localhost", for example, leaves the field
    // empty.
    edtIP->setText(IsIPv4(host.trimmed()) ? host.trimmed() : QString());
    const int port = drv.TCPPort;
    edtTCPPort->setText(QString::number(port));
    edtIP->setFocus();
    lblInfo->clear();
    // A fresh list at every show: registers still announcing are listed again.
    FSearch->Stop();
    // The rows hold pointers to items of the stopped search, so they go along with it.
    ListView->clear();
    drv.Disconnect();
    // A failed start is only reported, since an address can still be typed by hand.
    if (!FSearch->Start())
        lblInfo->setText(QStringLiteral("Поиск по UDP недоступен: %1").arg(FSearch->ErrorString()));
    gifProgress->show();
    gifProgress->SetAnimate(true);
}

void TfmTCPParams::SearchFound(TTCPSearchItem *AItem)
{
    auto *row = new QTreeWidgetItem(ListView, QStringList{AItem->Serial, AItem->IP, QString::number(AItem->Port)});
    row->setTextAlignment(1, Qt::AlignCenter);
    // The pointer serves as the row's identity: RowOf compares it and does not dereference it.
    row->setData(0, kItemRole, QVariant::fromValue(static_cast<void *>(AItem)));
}

void TfmTCPParams::SearchChanged(TTCPSearchItem *AItem)
{
    // An item without a row is ignored. The serial column is left alone because ListViewClick
    // looks items up by it.
    if (QTreeWidgetItem *row = RowOf(AItem)) {
        row->setText(1, AItem->IP);
        row->setText(2, QString::number(AItem->Port));
    }
}

QTreeWidgetItem *TfmTCPParams::RowOf(const TTCPSearchItem *AItem) const
{
    for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = ListView->topLevelItem(i);
        if (row->data(0, kItemRole).value<void *>() == AItem)
            return row;
    }
    return nullptr;
}

void TfmTCPParams::ListViewClick()
{
    const QList<QTreeWidgetItem *> selected = ListView->selectedItems();
    if (selected.isEmpty())
        return;
    // The row's text, not the pointer: the list may have been emptied meanwhile.
    const QString serial = selected.first()->text(0);
    const TTCPSearchItem *item = FSearch->Items().FindBySerial(serial);
    // The item may be gone although its row was clicked; the fields then keep their text.
    if (!item)
        return;
    edtIP->setText(item->IP);
    edtTCPPort->setText(QString::number(item->Port));
}

void TfmTCPParams::btnCheckConnectionClick()
{
    const QString ip = edtIP->text().trimmed();
    if (!IsIPv4(ip))
        throw EWizardError(QStringLiteral("Введите IP адрес ККТ"));
    // Both fields are parsed before the driver is touched, so bad input does not leave it half
    // configured.
    const int port = ParsePort(edtTCPPort->text());

    TKestrel &drv = Driver();
    try {
        drv.ConnectionType = 6;
        drv.ProtocolType = 0;
        // The address travels in ComputerName, with UseIPAddress off; FormShow reads it back from
        // the same property.
        drv.ComputerName = ip;
        drv.UseIPAddress = false;
        drv.TCPPort = port;
        drv.TCPConnectionTimeout = kConnectionTimeout;
        CheckConnection();
    } catch (...) {
        // The link is closed on failure as well as on success. The settings written above stay in
        // the driver for the pages that follow.
        drv.Disconnect();
        throw;
    }
    drv.Disconnect();
}

void TfmTCPParams::CheckConnection()
{
    TKestrel &drv = Driver();
    TController &c = Controller();
    // No answer is an ordinary outcome here, shown in the label and not thrown, and it takes Next
    // away again after an earlier success.
    if (drv.GetECRStatus() != 0) {
        lblInfo->setText(QStringLiteral("Нет связи с устройством"));
        c.EnableNext(false);
        return;
    }
    CheckResult(drv.ReadSerialNumber());
    const QString name = drv.UDescription.value().trimmed();
    const QString serial = drv.SerialNumber.value().trimmed();
    // Both values are stored before Next is enabled; the work type page builds its heading from
    // them.
    c.KKTName = name;
    c.KKTSN = serial;
    c.EnableNext(true);
    lblInfo->setText(QStringLiteral("Найдено устройство %1, Зав. номер: %2\r\nДля продолжения нажмите \"Далее\"")
                         .arg(name, serial));
}

void TfmTCPParams::Next()
{
    Driver().Disconnect();
    Controller().NextPageClass = PageClass<TfmSelectWorkType>();
}

void TfmTCPParams::Prev()
{
    Driver().Disconnect();
    // Undoes the disabling in FormShow, since the button is shared and the previous page needs it.
    Controller().EnableNext(true);
}

void TfmTCPParams::FormHide()
{
    // Only a page actually left stops listening: a refused Next keeps the list live.
    FSearch->Stop();
    // Cleared after the search has stopped, so that no new row appears in the emptied list.
    ListView->clear();
    gifProgress->SetAnimate(false);
    gifProgress->hide();
}

} // namespace morwen

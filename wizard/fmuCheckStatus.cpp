/*
 * Reads the register's state, clock and count of messages waiting for the OFD, and opens the way
 * forward when the shift is closed and nothing waits. UpdateState does the reading and sets the
 * labels and buttons; showing the page, closing the shift and setting the clock each end in it.
 * The handlers share one driver object whose properties are filled by one call and read after it,
 * so the order of calls matters. The link may stay open between handlers while messages wait, and
 * LeaveTo closes it on the way out.
 */
#include "wizard/fmuCheckStatus.h"

#include "wizard/fmuBeforeCloseFN.h"
#include "wizard/WizardGuard.h"
#include "wizard/core/StatusChecks.h"
#include "wizard/core/DriverLink.h"
#include "wizard/core/untDriver.h"
#include "wizard/fmuSelectClientType.h"
#include "wizard/fmuSerial.h"
#include "wizard/WizardFonts.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace morwen {

namespace {

// The shift is closed: the only mode in which registration data may change.
constexpr int kModeClosed = 4;
// A document is still open in this mode; btnCloseSessionClick cancels it before printing the
// closing report.
constexpr int kModeOpenDocument = 8;

// Follows the computer's regional settings; the short format usually carries no seconds.
QString DateTimeText(const QDateTime &ADateTime)
{
    return QLocale::system().toString(ADateTime, QLocale::ShortFormat);
}

// Works on a copy of the palette and sets it back, so the other colour roles of the label stay as
// they were.
void SetTextColor(QLabel *ALabel, const QColor &AColor)
{
    QPalette pal = ALabel->palette();
    pal.setColor(QPalette::WindowText, AColor);
    ALabel->setPalette(pal);
}

// The parent owns the label, but the caller still has to put it into a layout. Starting from the
// label's own font changes the weight and keeps the family and size.
QLabel *BoldLabel(QWidget *AParent, const char *AName, const QString &AText = QString())
{
    auto *label = new QLabel(AText, AParent);
    label->setObjectName(QLatin1String(AName));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

TfmCheckStatus::TfmCheckStatus(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmCheckStatus"));
    setWindowTitle(QStringLiteral("Проверка состояния"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);

    lblOFDStatus = new QLabel(this);
    lblOFDStatus->setObjectName(QStringLiteral("lblOFDStatus"));
    lblOFDStatus->setFont(BoldArial(13));
    // Room for three lines is kept while the label is still empty, so the rows below stay put when
    // UpdateState fills in its two-line text. The font has to be set first, as the height is
    // measured from it.
    lblOFDStatus->setMinimumHeight(QFontMetrics(lblOFDStatus->font()).lineSpacing() * 3);
    lblOFDStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(lblOFDStatus);

    // Clicks reach the member function through RunGuarded. The handler pointer is captured by
    // value because the connection outlives this constructor.
    auto button = [this](const char *name, const QString &text, void (TfmCheckStatus::*handler)()) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, [this, handler] { RunGuarded(this, [this, handler] { (this->*handler)(); }); });
        return b;
    };
    auto *buttons = new QHBoxLayout;
    btnUpdataState = button("btnUpdataState", QStringLiteral("Обновить состояние"), &TfmCheckStatus::UpdateState);
    btnCloseSession = button("btnCloseSession", QStringLiteral("Закрыть смену"), &TfmCheckStatus::btnCloseSessionClick);
    btnSkip = button("btnSkip", QStringLiteral("Пропустить проверку..."), &TfmCheckStatus::btnSkipClick);
    btnSkip->hide();
    buttons->addWidget(btnUpdataState);
    buttons->addWidget(btnCloseSession);
    buttons->addWidget(btnSkip);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("Bevel1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addSpacing(8);
    layout->addWidget(line);
    layout->addSpacing(8);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->addWidget(new QLabel(QStringLiteral("Дата и время в ККТ:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Дата и время в ПК:"), this), 0, 1);
    lblTimeKKT = BoldLabel(this, "lblTimeKKT");
    lblTimePC = BoldLabel(this, "lblTimePC");
    grid->addWidget(lblTimeKKT, 1, 0);
    grid->addWidget(lblTimePC, 1, 1);
    auto *diff = new QHBoxLayout;
    diff->addWidget(new QLabel(QStringLiteral("Разница во времени:"), this));
    lblTimeDiff = BoldLabel(this, "lblTimeDiff", QStringLiteral("0"));
    diff->addWidget(lblTimeDiff);
    diff->addStretch(1);
    grid->addLayout(diff, 2, 0, 1, 2);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);

    auto *sync = new QHBoxLayout;
    btnSyncDateTime = button("btnSyncDateTime", QStringLiteral("Синхронизировать дату и время"),
                             &TfmCheckStatus::btnSyncDateTimeClick);
    sync->addWidget(btnSyncDateTime);
    sync->addStretch(1);
    layout->addLayout(sync);
    layout->addStretch(1);
}

void TfmCheckStatus::FormShow() { UpdateState(); }

// An exception on the way closes the link and is passed on to the caller, so a failed reading does
// not leave the connection open.
void TfmCheckStatus::UpdateState()
{
    TController &c = Controller();
    TKestrel &drv = Driver();
    // Declared outside the try block because the decision to keep or drop the link is made after
    // it.
    int count = 0;
    // Hidden before the reading, so Skip shows only if this very reading finds waiting messages.
    btnSkip->hide();
    try {
        CheckResult(drv.GetECRStatus());
        const TDateTime date = drv.Date;
        const TDateTime time = drv.Time;
        // The driver gives date and time as two values; the day of one and the clock of the other
        // are joined into one moment that can be compared.
        const QDateTime kkt(date.date(), time.time());
        // Taken once, after the register's answer, so the label and the difference speak of the
        // same moment.
        const QDateTime pc = PCNow();
        lblTimePC->setText(DateTimeText(pc));
        lblTimeKKT->setText(DateTimeText(kkt));
        bool equal = false;
        // TimeDiffToStr also reports through equal, so it has to run before the colour is chosen.
        lblTimeDiff->setText(TimeDiffToStr(kkt, pc, equal));
        SetTextColor(lblTimeDiff, equal ? QColor(Qt::darkGreen) : QColor(Qt::red));

        // Any mode but 4 counts as not closed. Mode 8, an open document, therefore keeps Next off
        // and the closing button on.
        const bool closed = drv.ECRMode == kModeClosed;
        btnCloseSession->setEnabled(!closed);
        // The driver's own exchange with the OFD was suspended when the object was made.
        drv.OFDExchangeSuspended = false;
        CheckResult(drv.FNGetInfoExchangeStatus());
        count = drv.MessageCount;
        // With nothing waiting the refresh button is off, even if the shift is open; closing the
        // shift from this page reads the state again by itself.
        btnUpdataState->setEnabled(count != 0);
        // A closed shift with 3 messages waiting keeps Next off, shows the text with 3 and offers
        // Skip. An open shift is tested first, so with the same 3 messages only the shift is
        // reported and Skip stays hidden.
        c.EnableNext(closed && count == 0);
        if (!closed) {
            SetTextColor(lblOFDStatus, Qt::red);
            lblOFDStatus->setText(QStringLiteral("Внимание! Смена не закрыта.\r\nПродолжение невозможно"));
        } else if (count > 0) {
            SetTextColor(lblOFDStatus, Qt::red);
            lblOFDStatus->setText(
                QStringLiteral("Внимание! Есть неотправленные сообщения для ОФД (%1 шт.)\r\nПродолжение невозможно").arg(count));
            btnSkip->show();
        } else {
            SetTextColor(lblOFDStatus, Qt::black);
            lblOFDStatus->setText(
                QStringLiteral("Смена закрыта. Все сообщения отправлены в ОФД.\r\nНажмите \"Далее\" для продолжения"));
        }
    } catch (...) {
        drv.Disconnect();
        throw;
    }
    // While messages wait the link stays open, so the driver's exchange can go on sending.
    if (count == 0)
        drv.Disconnect();
}

void TfmCheckStatus::btnCloseSessionClick()
{
    {
        // The guard lives in a block of its own that ends before UpdateState. Otherwise its
        // disconnect would come last and cut the link that UpdateState leaves up for waiting
        // messages.
        TDisconnectAtEnd disconnect;
        TKestrel &drv = Driver();
        // The mode is read afresh, as it may have changed since the page was last updated.
        CheckResult(drv.GetECRStatus());
        if (drv.ECRMode == kModeOpenDocument) {
            CheckResult(drv.SysAdminCancelCheck());
            CheckResult(drv.WaitForPrinting());
        }
        // Each wait for the printer comes before the next exchange, so the report does not start
        // while the cancelled document is still printing, nor the new reading while the report is.
        CheckResult(drv.PrintReportWithCleaning());
        CheckResult(drv.WaitForPrinting());
    }
    UpdateState();
}

void TfmCheckStatus::btnSyncDateTimeClick()
{
    TDisconnectAtEnd disconnect;
    TKestrel &drv = Driver();
    // One reading of the clock for both, so date and time never straddle midnight.
    const QDateTime now = PCNow();
    // SetDate and SetTime take no arguments: they work from these properties, which must be filled
    // first. UpdateState later overwrites both with the register's answer and shows the difference
    // that remains.
    drv.Date = TDateTime::fromDate(now.date());
    drv.Time = TDateTime::fromTime(now.time());
    CheckResult(drv.SetDate());
    CheckResult(drv.ConfirmDate());
    CheckResult(drv.SetTime());
    UpdateState();
}

// This button shows only with a closed shift and waiting messages, when UpdateState has switched
// Next off. It is switched on again before the controller is told to move.
void TfmCheckStatus::btnSkipClick()
{
    TController &c = Controller();
    c.EnableNext(true);
    c.Next();
}

// After Skip the link may still be open for the waiting messages, so it has to be closed here
// before another page takes over.
void TfmCheckStatus::LeaveTo(TParamPageClass AClass)
{
    Driver().Disconnect();
    Controller().NextPageClass = AClass;
}

void TFmCheckStatusBeforeRegistration::Next() { LeaveTo(PageClass<TfmEnterSerial>()); }

void TFmCheckStatusBeforeReRegistration::Next() { LeaveTo(PageClass<TfmSelectClientType>()); }

void TFmCheckStatusBeforeCloseFN::Next() { LeaveTo(PageClass<TfmBeforeCloseFN>()); }

} // namespace morwen

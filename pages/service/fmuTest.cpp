/*
 * Runs a repeated print, cut, register and receipt cycle on a worker while the page shows its
 * progress. btnStartClick stores the settings, resets the counters and starts ReceiptLoop through
 * FRun; the worker then reports only through atomics and a text guarded by a mutex, which a timer
 * and ThreadTerminated read for the labels. Stopping is cooperative: the worker tests
 * FRun.Stopped() between steps.
 */
#include "pages/service/fmuTest.h"

#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/FieldValues.h"
#include "shell/forms/untRequest.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int LinesPerCycle = 10;
// Both ends are included, so a full cycle reads 16 registers.
constexpr int FirstCashRegister = 193;
constexpr int LastCashRegister = 208;

} // namespace

TfmTest::TfmTest(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmTest"));
    setWindowTitle(N_("Тест"));

    auto *gbReceipt = new QGroupBox(N_("Открытие/отмена чека"), this);
    gbReceipt->setObjectName(QStringLiteral("gbReceipt"));
    auto *grid = new QGridLayout(gbReceipt);

    edtCount = new QLineEdit(QStringLiteral("10"), gbReceipt);
    edtCount->setObjectName(QStringLiteral("edtCount"));
    auto *lblCount = new QLabel(N_("Количество повторов:"), gbReceipt);
    lblCount->setBuddy(edtCount);
    edtCount->setAccessibleName(lblCount->text());
    grid->addWidget(lblCount, 0, 0);
    grid->addWidget(edtCount, 0, 1);

    // Adds a caption and a value label starting at "0" in one grid row, and returns the value
    // label so that the caller can keep it for updates.
    auto addValue = [&](int Row, const char *Caption, const char *Name) {
        auto *value = new QLabel(QStringLiteral("0"), gbReceipt);
        value->setObjectName(QString::fromLatin1(Name));
        auto *label = new QLabel(N_(Caption), gbReceipt);
        label->setBuddy(value);
        grid->addWidget(label, Row, 0);
        grid->addWidget(value, Row, 1);
        return value;
    };
    lblRepCount = addValue(1, N_NOOP("Выполнено:"), "lblRepCount");
    lblErrCount = addValue(2, N_NOOP("Кол-во ошибок:"), "lblErrCount");
    lblError = new QLabel(gbReceipt);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setWordWrap(true);
    grid->addWidget(lblError, 3, 0, 1, 2);
    chbStopOnError = new QCheckBox(N_("Останавливать при ошибке"), gbReceipt);
    chbStopOnError->setObjectName(QStringLiteral("chbStopOnError"));
    grid->addWidget(chbStopOnError, 4, 0, 1, 2);

    QHBoxLayout *buttons = NewStartStopButtons(this, gbReceipt, btnStart, btnStop);
    connectHandler(btnStart, &QPushButton::clicked, this, &TfmTest::btnStartClick);
    connectHandler(btnStop, &QPushButton::clicked, this, &TfmTest::btnStopClick);
    grid->addLayout(buttons, 5, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbReceipt);
    layout->addStretch(1);

    Timer = NewDisplayTimer(this);
    connect(Timer, &QTimer::timeout, this, &TfmTest::TimerTimer);
}

// The stop is requested before the base class handles the close, so a test does not go on behind a
// closed page.
void TfmTest::closeEvent(QCloseEvent *Event)
{
    FRun.Stop();
    TPage::closeEvent(Event);
}

QString TfmTest::RandomLine()
{
    QRandomGenerator *random = QRandomGenerator::global();
    // The upper bound is exclusive, giving 0 to 39; with 0 the loop is skipped and an empty line
    // is printed.
    const int length = int(random->bounded(40));
    QString line;
    line.reserve(length);
    // Codes 192 to 211 of the register's code page: "А" to "У".
    for (int i = 0; i < length; ++i)
        line.append(QChar(0x0410 + int(random->bounded(20))));
    return line;
}

// The settings are copied into plain members before the worker starts and are not changed by the
// page during the run. That is why the worker can read them without a lock, and why toggling the
// check box takes effect only at the next start.
void TfmTest::btnStartClick()
{
    const qint64 total = Int64Of(edtCount);
    FTotalCount = total;
    FRepCount.store(0);
    lblError->clear();
    FStopOnError = chbStopOnError->isChecked();
    FErrCount.store(0);
    // Zero means that no call has failed. The old description needs no reset, since it is shown
    // only along with a nonzero code.
    FResultCode.store(0);
    btnStop->setEnabled(true);
    btnStart->setEnabled(false);
    // Must come after the resets: a worker already running could have its first counts wiped out.
    FRun.Start([this] { ReceiptLoop(); }, [this] { ThreadTerminated(); });
    Timer->start();
}

void TfmTest::btnStopClick() { FRun.Stop(); }

// Has to be called while the caller still holds the driver lock, so that the description read here
// belongs to the call that failed. With stopping switched off, three failures add 3 to the count,
// keep the last code and text, and let the cycle go on.
bool TfmTest::Failed(int Code)
{
    if (Code == 0)
        return false;
    FResultCode.store(Code);
    {
        // The text is fetched before the mutex is taken, so the mutex covers only the assignment.
        const QString text = Driver().ResultCodeDescription;
        QMutexLocker lock(&FDescriptionLock);
        FResultDescription = text;
    }
    FErrCount.fetch_add(1);
    return FStopOnError;
}

bool TfmTest::RunCycle()
{
    // The driver lock is taken anew for each line and released at the end of each pass, which lets
    // calls from elsewhere in between lines.
    for (int i = 0; i < LinesPerCycle && !FRun.Stopped(); ++i) {
        TDriver &drv = Driver();
        auto lock = drv.Lock();
        drv.StringForPrinting = RandomLine();
        if (Failed(drv.PrintString()))
            return true;
        drv.WaitForPrinting();
    }
    // The cut runs once the cycle has begun, stopped or not.
    {
        TDriver &drv = Driver();
        auto lock = drv.Lock();
        drv.CutType = true;
        if (Failed(drv.CutCheck()))
            return true;
        drv.WaitForPrinting();
    }
    for (int n = FirstCashRegister; n <= LastCashRegister && !FRun.Stopped(); ++n) {
        TDriver &drv = Driver();
        auto lock = drv.Lock();
        drv.RegisterNumber = n;
        if (Failed(drv.GetCashReg()))
            return true;
    }
    // Opened and cancelled under one lock with no stop test between: a stop never leaves the
    // cycle's receipt open, nor can another page's call come between the two.
    TDriver &drv = Driver();
    auto lock = drv.Lock();
    drv.CheckType = 0;
    // When failures do not stop the test, CancelCheck follows even a failed OpenCheck; otherwise
    // the cycle ends here.
    if (Failed(drv.OpenCheck()))
        return true;
    return Failed(drv.CancelCheck());
}

void TfmTest::ReceiptLoop()
{
    while (!FRun.Stopped()) {
        // A cycle is counted as it begins, so the display includes the one in progress. With a
        // total of 10, the tenth pass gets 9 from fetch_add, makes cycle 10, runs it and then
        // leaves the loop.
        const quint64 cycle = FRepCount.fetch_add(1) + 1;
        if (RunCycle())
            break;
        // A count of 0 or below is never reached: the test runs until stopped.
        if (FTotalCount > 0 && cycle == quint64(FTotalCount))
            break;
    }
}

void TfmTest::TimerTimer()
{
    lblRepCount->setText(QString::number(FRepCount.load()));
    lblErrCount->setText(QString::number(FErrCount.load()));
}

void TfmTest::ThreadTerminated()
{
    Timer->stop();
    DisconnectAfterRun();
    btnStop->setEnabled(false);
    btnStart->setEnabled(true);
    // The timer is already stopped, so this last refresh shows the counts added since its final
    // tick.
    TimerTimer();
    const int code = FResultCode.load();
    // Without the stop option failures appear only in the error count, and no text is shown.
    if (code != 0 && FStopOnError) {
        QMutexLocker lock(&FDescriptionLock);
        lblError->setText(GetRes("Ошибка: ") + QString::number(code) + QStringLiteral(", ") + FResultDescription);
    }
}

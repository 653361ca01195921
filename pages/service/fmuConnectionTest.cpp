/*
 * Two measurements share this page but not their mechanism. For the link test, btnStartClick
 * resets the counters, copies the check boxes and hands LinkLoop to FRun; the loop repeats one
 * driver query and publishes its results in atomics. A display timer copies those atomics into the
 * labels, so the worker never touches a widget. Whichever way the loop ends, ThreadTerminated
 * stops the timer and unlocks the controls. The print test needs none of this: it runs from start
 * to end inside its own click handler.
 */
#include "pages/service/fmuConnectionTest.h"

#include "pages/service/ServicePageParts.h"
#include "pages/service/core/StressStats.h"

#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/untRequest.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The label text built in the constructor spells this number out as well, so the two have to
// change together.
constexpr int PrintTestLines = 100;

// A counter in two columns of caption and value pairs: Index 0, 1, 2 ... fill row by row.
QLabel *NewValueLabel(QWidget *Owner, QGridLayout *Grid, int Index, const char *Caption, const char *Name)
{
    auto *value = new QLabel(QStringLiteral("0"), Owner);
    value->setObjectName(QString::fromLatin1(Name));
    auto *label = new QLabel(N_(Caption), Owner);
    label->setBuddy(value);
    // Each pair takes two grid columns. Index 3 gives row 3 / 2 = 1, caption column 3 % 2 * 2 = 2
    // and value column 3.
    Grid->addWidget(label, Index / 2, Index % 2 * 2);
    Grid->addWidget(value, Index / 2, Index % 2 * 2 + 1);
    return value;
}

QCheckBox *NewCheckBox(QWidget *Owner, const char *Name, const char *Caption)
{
    auto *box = new QCheckBox(N_(Caption), Owner);
    box->setObjectName(QString::fromLatin1(Name));
    return box;
}

} // namespace

TfmConnectionTest::TfmConnectionTest(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmConnectionTest"));
    setWindowTitle(N_("Проверка связи"));

    auto *gbLink = new QGroupBox(N_("Проверка связи"), this);
    gbLink->setObjectName(QStringLiteral("gbLink"));
    auto *grid = new QGridLayout(gbLink);
    lblRepCount = NewValueLabel(gbLink, grid, 0, N_NOOP("Количество повторов:"), "lblRepCount");
    lblErrCount = NewValueLabel(gbLink, grid, 1, N_NOOP("Количество ошибок:"), "lblErrCount");
    lblSpeed = NewValueLabel(gbLink, grid, 2, N_NOOP("Скорость, команд/c:"), "lblSpeed");
    lblErrRate = NewValueLabel(gbLink, grid, 3, N_NOOP("Процент ошибок:"), "lblErrRate");
    lblTestTime = NewValueLabel(gbLink, grid, 4, N_NOOP("Время теста, секунд:"), "lblTestTime");
    lblCommandTime = NewValueLabel(gbLink, grid, 5, N_NOOP("Время команды, мс.:"), "lblCommandTime");
    // The six counters above, two to a row, fill rows 0 to 2 (index 5 lands in row 2), so the next
    // free row is 3. Another pair of counters would have to raise this.
    int row = 3;

    chkCheckFM = NewCheckBox(gbLink, "chkCheckFM", N_NOOP("Связь с ФН"));
    chkUseShortStatus = NewCheckBox(gbLink, "chkUseShortStatus", N_NOOP("Использовать короткий запрос"));
    chbStopOnError = NewCheckBox(gbLink, "chbStopOnError", N_NOOP("Остановка при ошибке"));
    auto *lblCheck = new QLabel(N_("Проверять:"), gbLink);
    lblCheck->setBuddy(chkCheckFM);
    grid->addWidget(lblCheck, row, 0);
    grid->addWidget(chkCheckFM, row, 1);
    grid->addWidget(chkUseShortStatus, row++, 2, 1, 2);
    grid->addWidget(chbStopOnError, row++, 0, 1, 4);
    // The worker reads the boxes at every cycle through these mirrors.
    connect(chkCheckFM, &QCheckBox::toggled, this, [this](bool On) { FCheckFM.store(On); });
    // This box is not disabled during a run, so toggling it changes the query from the next cycle
    // on, provided the FN check, which LinkLoop tests first, is off.
    connect(chkUseShortStatus, &QCheckBox::toggled, this, [this](bool On) { FUseShortStatus.store(On); });

    QHBoxLayout *buttons = NewStartStopButtons(this, gbLink, btnStart, btnStop);
    connectHandler(btnStart, &QPushButton::clicked, this, &TfmConnectionTest::btnStartClick);
    connectHandler(btnStop, &QPushButton::clicked, this, &TfmConnectionTest::btnStopClick);
    grid->addLayout(buttons, row++, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto *gbPrint = new QGroupBox(N_("Тест соединения"), this);
    gbPrint->setObjectName(QStringLiteral("gbPrint"));
    auto *printGrid = new QGridLayout(gbPrint);
    auto *lblInfo = new QLabel(N_("Тест печатает 100 строк и выдает общее время печати."), gbPrint);
    lblInfo->setWordWrap(true);
    printGrid->addWidget(lblInfo, 0, 0, 1, 3);
    btnConnectionTest = NewRequestButton(this, gbPrint, "btnConnectionTest", N_NOOP("Тест соединения"),
                                         QStringLiteral("PrintString"), &TfmConnectionTest::btnConnectionTestClick);
    printGrid->addWidget(btnConnectionTest, 1, 0);
    edtTestTime = new QLineEdit(gbPrint);
    edtTestTime->setObjectName(QStringLiteral("edtTestTime"));
    edtTestTime->setReadOnly(true);
    auto *lblTime = new QLabel(N_("Время теста, мс:"), gbPrint);
    lblTime->setBuddy(edtTestTime);
    edtTestTime->setAccessibleName(lblTime->text());
    printGrid->addWidget(lblTime, 1, 1);
    printGrid->addWidget(edtTestTime, 1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbLink);
    layout->addWidget(gbPrint);
    layout->addStretch(1);

    Timer = NewDisplayTimer(this);
    connect(Timer, &QTimer::timeout, this, &TfmConnectionTest::TimerTimer);
}

void TfmConnectionTest::closeEvent(QCloseEvent *Event)
{
    // The stop is asked for before the base class handles the close, so the loop is already on its
    // way out by then.
    FRun.Stop();
    TPage::closeEvent(Event);
}

void TfmConnectionTest::EnableButtons(bool Value)
{
    TPage::EnableButtons(Value);
    // Set after the base call, so this line has the last word on btnStart: with Value true and a
    // run in progress the button still stays off.
    btnStart->setEnabled(Value && !FRun.Running());
}

void TfmConnectionTest::btnStartClick()
{
    // The counters are zeroed before FRun.Start: once the worker runs it adds to them, and a later
    // reset would wipe out cycles already counted.
    FRepCount.store(0);
    FErrCount.store(0);
    FResultCode.store(0);
    FTimeLeft.store(0);
    FSpeed.store(0);
    FErrRate.store(0);
    // A plain bool is enough here: it is written before the worker starts, and its box stays
    // disabled until the run has ended, so the value does not change under the loop.
    FStopOnError = chbStopOnError->isChecked();
    FCheckFM.store(chkCheckFM->isChecked());
    FUseShortStatus.store(chkUseShortStatus->isChecked());
    {
        // The inner block releases the driver lock before the run starts, because LinkLoop takes
        // the same lock for each of its commands.
        TDriver &drv = Driver();
        auto lock = drv.Lock();
        drv.CheckFMConnection = chkCheckFM->isChecked();
        drv.StatusCommand = chkUseShortStatus->isChecked() ? 1 : 2;
    }
    btnStop->setEnabled(true);
    btnStart->setEnabled(false);
    chkCheckFM->setEnabled(false);
    chbStopOnError->setEnabled(false);
    // Started ahead of the worker, which reads the elapsed time from this clock in its very first
    // cycle.
    FTickCount.start();
    FRun.Start([this] { LinkLoop(); }, [this] { ThreadTerminated(); });
    Timer->start();
}

// The buttons are left alone here; ThreadTerminated switches them. LinkLoop tests the flag only at
// the top of a cycle, so a command already under way is completed and counted.
void TfmConnectionTest::btnStopClick() { FRun.Stop(); }

void TfmConnectionTest::LinkLoop()
{
    while (!FRun.Stopped()) {
        // fetch_add returns the old value, so the added 1 makes this the number of the current
        // cycle. It starts at 1, which means the error rate below is never computed over zero
        // cycles.
        const quint64 cycles = FRepCount.fetch_add(1) + 1;
        int code;
        {
            // The lock covers one command only and is gone before the counters are updated, which
            // leaves other users of the driver a gap between cycles.
            TDriver &drv = Driver();
            auto lock = drv.Lock();
            if (FCheckFM.load())
                code = drv.FNGetStatus();
            else if (FUseShortStatus.load())
                code = drv.GetShortECRStatus();
            else
                code = drv.GetDeviceMetrics();
        }
        // Holds the latest code only: when the run goes on after an error, the next successful
        // command puts 0 back, while FErrCount keeps the total.
        FResultCode.store(code);
        if (code != 0)
            FErrCount.fetch_add(1);
        const quint64 elapsed = quint64(FTickCount.elapsed());
        FTimeLeft.store(elapsed);
        // The clock counts whole milliseconds, so a first command that takes less than one gives
        // 0. The rates then keep their reset values instead of being worked out from a zero time.
        if (elapsed != 0) {
            FSpeed.store(stress::Speed(cycles, elapsed));
            FErrRate.store(stress::ErrorRate(FErrCount.load(), cycles));
        }
        // Tested after everything is published, so the failing cycle is included in the counts and
        // ResultCode() still returns its code.
        if (code != 0 && FStopOnError)
            break;
    }
}

void TfmConnectionTest::TimerTimer()
{
    // The values are loaded one by one, so a refresh can mix neighbouring cycles. During the 11th
    // command, for example, cycles is already 11 while elapsed still covers the first 10.
    const quint64 cycles = FRepCount.load();
    const quint64 elapsed = FTimeLeft.load();
    lblRepCount->setText(QString::number(cycles));
    lblErrCount->setText(QString::number(FErrCount.load()));
    lblSpeed->setText(QString::number(FSpeed.load()));
    lblErrRate->setText(QLocale::system().toString(FErrRate.load(), 'f', 2));
    // Integer division drops the fraction: 59999 ms is shown as 59 seconds.
    lblTestTime->setText(QString::number(elapsed / 1000));
    lblCommandTime->setText(QString::number(stress::CommandTime(elapsed, cycles)));
}

void TfmConnectionTest::ThreadTerminated()
{
    // Both exits of LinkLoop, a requested stop and a break on error, lead here, so what
    // btnStartClick locked is released in one place.
    Timer->stop();
    DisconnectAfterRun();
    btnStop->setEnabled(false);
    btnStart->setEnabled(true);
    chkCheckFM->setEnabled(true);
    chbStopOnError->setEnabled(true);
}

void TfmConnectionTest::btnConnectionTestClick()
{
    TDriver &drv = Driver();
    drv.StringForPrinting = GetRes("Строка для печати");
    QElapsedTimer clock;
    clock.start();
    // The first failing line ends the loop, but the cut and the time still follow, so the time may
    // then cover fewer than 100 lines.
    for (int i = 0; i < PrintTestLines; ++i)
        if (drv.PrintString() != 0)
            break;
    drv.CutType = true;
    drv.CutCheck();
    // Read after CutCheck, so the time shown includes the cut as well as the lines.
    edtTestTime->setText(QString::number(clock.elapsed()));
}

/*
 * Runs three printing tests: a repeated print with the port locked, a line speed measurement and a
 * sample of every font. The first two are loops on the GUI thread that process messages between
 * passes, so the stop buttons work and the labels refresh; both watch StopFlag. Because messages
 * are processed, a handler can be entered again, which FLockRunning prevents for the lock test.
 * Ticks, Wait and LockPort are callables held by the page, and the loops go through them for time,
 * pauses and the port.
 */
#include "pages/printing/fmuPrintTest.h"

#include "kestrel/ResultCodes.h"
#include "shell/core/LangUtils.h"
#include "shell/core/LongLoop.h"
#include "shell/core/untDriver.h"
#include "shell/core/untUtil.h"
#include "shell/forms/SpinBoxes.h"
#include "shell/forms/untRequest.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Counts milliseconds from the first call, so a single value means little and only differences are
// used. A monotonic timer isn't disturbed by changes to the system clock.
qint64 MonotonicTicks()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

} // namespace

// The three callables get their real implementations here and can be replaced without touching the
// loops.
TfmPrintTest::TfmPrintTest(QWidget *AOwner)
    : TPage(AOwner), Ticks(MonotonicTicks), Wait(TLongLoop::ProcessMessagesFor), LockPort([] { return Driver().LockPort(); })
{
    setObjectName(QStringLiteral("fmPrintTest"));
    setWindowTitle(N_("Тесты"));

    auto makeButton = [this](QPushButton *&btn, const char *name, const char *caption) {
        btn = new QPushButton(N_(caption), this);
        btn->setObjectName(QString::fromLatin1(name));
    };
    auto makeValue = [this](QLabel *&value, const char *name) {
        value = new QLabel(this);
        value->setObjectName(QString::fromLatin1(name));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    };

    auto *lockBox = new QGroupBox(N_("Печать с блокировкой порта"), this);
    auto *lockGrid = new QGridLayout(lockBox);
    lockGrid->setVerticalSpacing(2);
    chbStopOnError = new QCheckBox(N_("Остановка при ошибке"), lockBox);
    chbStopOnError->setObjectName(QStringLiteral("chbStopOnError"));
    makeButton(btnStartPrintWithLock, "btnStartPrintWithLock", "Начать");
    makeButton(btnStopPrintWithLock, "btnStopPrintWithLock", "Прервать");
    AddStopButton(btnStopPrintWithLock);
    makeValue(lblRepCount, "lblRepCount");
    makeValue(lblErrCount, "lblErrCount");
    makeValue(lblTxSpeed, "lblTxSpeed");
    makeValue(lblErrRate, "lblErrRate");
    makeValue(lblTimeLeft, "lblTimeLeft");
    makeValue(lblCommandTime, "lblCommandTime");
    const QList<QPair<const char *, QLabel *>> values = {
        {"Повторов:", lblRepCount},          {"Ошибок:", lblErrCount},
        {"Скорость, команд/c:", lblTxSpeed}, {"Процент ошибок:", lblErrRate},
        {"Время теста, секунд:", lblTimeLeft}, {"Время команды, мс.:", lblCommandTime}};
    // Lays the pairs out two to a row: index 3 goes to row 1, with its caption in column 2 and its
    // value in column 3. Six values fill rows 0 to 2, which is why the buttons go to row 3.
    for (int i = 0; i < values.size(); ++i) {
        auto *caption = new QLabel(N_(values[i].first), lockBox);
        caption->setBuddy(values[i].second);
        values[i].second->setAccessibleName(N_(values[i].first));
        lockGrid->addWidget(caption, i / 2, (i % 2) * 2);
        lockGrid->addWidget(values[i].second, i / 2, (i % 2) * 2 + 1);
    }
    lockGrid->setColumnStretch(1, 1);
    lockGrid->setColumnStretch(3, 1);
    auto *lockButtons = new QHBoxLayout;
    lockButtons->addWidget(chbStopOnError);
    lockButtons->addStretch(1);
    lockButtons->addWidget(btnStartPrintWithLock);
    lockButtons->addWidget(btnStopPrintWithLock);
    lockGrid->addLayout(lockButtons, 3, 0, 1, 4);

    auto *speedBox = new QGroupBox(N_("Скорость печати"), this);
    auto *speedGrid = new QGridLayout(speedBox);
    auto *lblCount = new QLabel(N_("Количество строк:"), speedBox);
    sePrintCount = NewSpin(speedBox, "sePrintCount", 1);
    lblCount->setBuddy(sePrintCount);
    auto *lblSpeed = new QLabel(N_("Строк в секунду:"), speedBox);
    makeValue(lblSpeedPrinting, "lblSpeedPrinting");
    lblSpeedPrinting->setAccessibleName(N_("Строк в секунду:"));
    lblSpeed->setBuddy(lblSpeedPrinting);
    makeButton(btnSpeedPrintTest, "btnSpeedPrintTest", "Тест скорости печати");
    makeButton(btnStopSpeedPrintTest, "btnStopSpeedPrintTest", "Прервать");
    AddStopButton(btnStopSpeedPrintTest);
    makeButton(btnFontPrintTest, "btnFontPrintTest", "Тест печати шрифтов");
    speedGrid->addWidget(lblCount, 0, 0);
    speedGrid->addWidget(sePrintCount, 0, 1);
    speedGrid->addWidget(lblSpeed, 0, 2);
    speedGrid->addWidget(lblSpeedPrinting, 0, 3);
    speedGrid->setColumnStretch(3, 1);
    auto *speedButtons = new QHBoxLayout;
    speedButtons->addWidget(btnSpeedPrintTest);
    speedButtons->addWidget(btnStopSpeedPrintTest);
    speedButtons->addStretch(1);
    speedButtons->addWidget(btnFontPrintTest);
    speedGrid->addLayout(speedButtons, 1, 0, 1, 4);

    // The lock test runs without the frame: the other buttons stay usable meanwhile.
    connectHandler(btnStartPrintWithLock, &QPushButton::clicked, this, &TfmPrintTest::btnStartPrintWithLockClick);
    connect(btnStopPrintWithLock, &QPushButton::clicked, this, [this] { btnStopClick(); });
    connect(btnStopSpeedPrintTest, &QPushButton::clicked, this, [this] { btnStopClick(); });
    connectRequest(btnSpeedPrintTest, this, &TfmPrintTest::btnSpeedPrintTestClick);
    connectRequest(btnFontPrintTest, this, &TfmPrintTest::btnFontPrintTestClick);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lockBox);
    layout->addWidget(speedBox);
    layout->addStretch(1);
}

// The start button needs its own rule: when another request on this page ends and the buttons are
// enabled again, it must stay disabled while the lock test is still running.
void TfmPrintTest::EnableButtons(bool Value)
{
    TPage::EnableButtons(Value);
    btnStartPrintWithLock->setEnabled(Value && !FLockRunning);
}

// Repeats until stopped: lock the port, print a short receipt, unlock, pause, update the figures.
// A pass fails when locking is refused for a reason other than a busy port, when it throws, or
// when a line doesn't print. An exception from the printing itself ends the test and is passed on
// after the clean-up.
void TfmPrintTest::btnStartPrintWithLockClick()
{
    if (FLockRunning)
        return; // already running, reached again through the messages it processes
    FLockRunning = true;
    qint64 repeats = 0;
    qint64 errors = 0;
    StopFlag = false;
    const TStopButtonOn stopOn(btnStopPrintWithLock);
    btnStartPrintWithLock->setEnabled(false);
    const qint64 start = Ticks();
    const TLongLoop loop(&StopFlag);
    const qint64 pid = QCoreApplication::applicationPid();
    try {
        while (!StopFlag) {
            ++repeats;
            int code = kestrel::rc::PortBusy;
            bool failed = false;
            try {
                code = LockPort();
            } catch (...) {
                // The lock could not even be asked for: a failed pass, nothing printed.
                failed = true;
            }
            if (!failed && code == kestrel::rc::Ok) {
                try {
                    TDriver &drv = Driver();
                    const auto lock = drv.Lock();
                    drv.StringForPrinting = QString(31, QLatin1Char('-'));
                    code = drv.PrintString();
                    drv.WaitForPrinting();
                    // Stops at the first line that fails and keeps its code. The feed and cut
                    // below still run, and their results don't affect the pass.
                    for (int i = 1; i <= 10 && code == 0; ++i) {
                        drv.StringForPrinting = FillFormat(GetRes("%d: Строка для печати(ID:%d)"), {i, pid});
                        code = drv.PrintString();
                        drv.WaitForPrinting();
                    }
                    drv.CutType = true;
                    drv.FeedDocument();
                    drv.CutCheck();
                } catch (...) {
                    // The driver lock is already released here, as unwinding destroys it before
                    // the handler runs. The port must be unlocked on this path too, or other
                    // programs would stay shut out.
                    Driver().UnlockPort();
                    Wait(500);
                    throw;
                }
                Driver().UnlockPort();
                // The pause comes after unlocking, which gives others waiting for the port a
                // chance to take it.
                Wait(500);
                failed = code != 0;
            } else if (!failed) {
                // Held elsewhere (the port-busy answer): wait and try again. Any other refusal
                // (a wrong port, no link) is an error rather than an endless wait.
                const bool busy = code == kestrel::rc::PortBusy;
                Wait(100);
                failed = !busy;
            } else {
                Wait(100);
            }
            if (failed)
                ++errors;
            const qint64 elapsed = Ticks() - start;
            // Guards the division below; in the first millisecond there is nothing to show yet.
            if (elapsed > 0) {
                lblRepCount->setText(QString::number(repeats));
                lblErrCount->setText(QString::number(errors));
                // Whole numbers throughout: 20 passes in 8000 ms give a speed of 2, a command time
                // of 400 and 8 seconds. One error among them shows as 5.00 percent. A pass here is
                // the whole receipt with its pauses, not one driver command.
                lblTxSpeed->setText(QString::number(repeats * 1000 / elapsed));
                lblErrRate->setText(QLocale::system().toString(double(errors) * 100.0 / double(repeats), 'f', 2));
                lblTimeLeft->setText(QString::number(elapsed / 1000));
                lblCommandTime->setText(QString::number(elapsed / repeats));
                TLongLoop::ProcessMessages();
            }
            // Checked after the labels are updated, so the failure that ends the test is already
            // counted on screen.
            if (failed && chbStopOnError->isChecked())
                break;
        }
    } catch (...) {
        // Cleared before Disconnect, so an exception from that call can't leave the page marked as
        // running.
        FLockRunning = false;
        Driver().Disconnect();
        btnStartPrintWithLock->setEnabled(true);
        throw;
    }
    FLockRunning = false;
    Driver().Disconnect();
    btnStartPrintWithLock->setEnabled(true);
}

// Prints numbered lines and shows the average speed since the start after each one. It ends at the
// requested count, on a stop or at the first line that fails.
void TfmPrintTest::btnSpeedPrintTestClick()
{
    StopFlag = false;
    const TStopButtonOn stopOn(btnStopSpeedPrintTest);
    lblSpeedPrinting->clear();
    const TLongLoop loop(&StopFlag);
    TLongLoop::ProcessMessages();
    const int count = sePrintCount->value();
    const qint64 start = Ticks();
    for (int i = 1; i <= count && !StopFlag; ++i) {
        {
            // Every input each line: other pages and workers call the driver between lines.
            TDriver &drv = Driver();
            // Lasts only for the inner block, so it is released before messages are processed and
            // others can use the driver between lines.
            const auto lock = drv.Lock();
            drv.FontType = 1;
            drv.UseReceiptRibbon = true;
            drv.UseJournalRibbon = false;
            drv.StringForPrinting = GetRes("Строка ") + QLatin1Char(' ') + QString::number(i);
            if (drv.PrintString() != 0)
                break;
        }
        const qint64 elapsed = Ticks() - start;
        // The average covers all lines so far: 50 lines in 4000 ms show as 12.500. Nothing is
        // shown while no time has passed, which also avoids dividing by zero.
        if (elapsed > 0)
            lblSpeedPrinting->setText(QString::asprintf("%.3f", double(i) * 1000.0 / double(elapsed)));
        TLongLoop::ProcessMessages();
    }
}

// Prints two lines for each font, its number and a row of digits cut to the paper width. The lock
// is held for the whole run, since each step relies on FontType and the metrics left by the one
// before. Any failure ends the test.
void TfmPrintTest::btnFontPrintTestClick()
{
    TDriver &drv = Driver();
    const auto lock = drv.Lock();
    drv.UseReceiptRibbon = true;
    drv.UseJournalRibbon = false;
    const QString sample = QStringLiteral("0123456789").repeated(11);
    // The first metrics call, made with font 1, is there to learn FontCount; the loop then asks
    // for each font's own metrics.
    drv.FontType = 1;
    if (drv.GetFontMetrics() != 0)
        return;
    const int fonts = drv.FontCount;
    for (int font = 1; font <= fonts; ++font) {
        drv.FontType = font;
        if (drv.GetFontMetrics() != 0)
            return;
        const int charWidth = drv.CharWidth;
        // A width of 576 dots with characters of 12 gives 48 digits. A font that reports no
        // character width gets 40, which avoids a division by zero.
        const int width = charWidth > 0 ? drv.PrintWidth / charWidth : 40;
        drv.StringForPrinting = GetRes("Шрифт") + QLatin1Char(' ') + QString::number(font);
        if (drv.PrintStringWithFont() != 0)
            return;
        // The sample has 110 digits, and left returns all of them when the width is larger, so a
        // very narrow font may not fill the line.
        drv.StringForPrinting = sample.left(width);
        if (drv.PrintStringWithFont() != 0)
            return;
    }
}

/*
 * Reads a memory dump from one of the register's devices in two ways: one block per button press,
 * shown as text, or all blocks on a worker thread into a byte buffer. A full download starts on
 * the GUI thread, which requests the dump and learns the block count, then hands a shared run
 * record to the worker. The worker appends blocks and posts its completion back to the GUI thread.
 * The buffer is shared under FDumpLock and the block counter is atomic; a timer polls the counter
 * for the progress display.
 */
#include "pages/service/fmuReadDump.h"

#include "pages/service/core/ServiceTools.h"
#include "pages/service/fmuDump.h"
#include "pages/service/ServicePageParts.h"

#include "common/NotifyThread.h"
#include "common/widgets/MessageBoxes.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/core/untUtil.h"
#include "shell/forms/untRequest.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

// One download: what its worker found. The completion of a run the page no longer follows
// is ignored.
struct TfmReadDump::TRun
{
    // Blocks announced by DampRequest; the worker's loop runs up to this number.
    int Count = 0;
    // Stays 0 when everything was read and also when the run was stopped; only a failed GetData
    // sets it. The GUI thread reads it from the queued completion, after the worker's last write,
    // so the record needs no lock.
    int ResultCode = 0;
    // Taken under the same driver lock as the code, so that the text belongs to that failure and
    // not to a later call.
    QString ResultCodeDescription;
};

namespace {

QString BlocksText(int Count) { return FillFormat(GetRes("Получено блоков: %d"), {Count}); }

QLineEdit *NewReadOnlyEdit(QWidget *Parent, const char *Name, const QString &Hint)
{
    auto *edit = new QLineEdit(Parent);
    edit->setObjectName(QString::fromLatin1(Name));
    edit->setReadOnly(true);
    edit->setToolTip(Hint);
    return edit;
}

} // namespace

TfmReadDump::TfmReadDump(QWidget *AOwner) : TPage(AOwner), SaveDialog(AskSaveDump)
{
    setObjectName(QStringLiteral("fmReadDump"));
    setWindowTitle(N_("Дамп"));

    auto *layout = new QVBoxLayout(this);
    auto *deviceRow = new QHBoxLayout;
    cbDeviceCode = new QComboBox(this);
    cbDeviceCode->setObjectName(QStringLiteral("cbDeviceCode"));
    cbDeviceCode->setToolTip(QStringLiteral("DeviceCode"));
    auto *lblDevice = new QLabel(N_("Устройство:"), this);
    lblDevice->setBuddy(cbDeviceCode);
    deviceRow->addWidget(lblDevice);
    deviceRow->addWidget(cbDeviceCode, 1);
    layout->addLayout(deviceRow);

    auto *gbBlocks = new QGroupBox(N_("Поблочный доступ"), this);
    gbBlocks->setObjectName(QStringLiteral("gbBlocks"));
    auto *grid = new QGridLayout(gbBlocks);
    auto addLabel = [&](const char *caption, QWidget *buddy, int row) {
        auto *label = new QLabel(N_(caption), gbBlocks);
        label->setBuddy(buddy);
        grid->addWidget(label, row, 0);
    };
    btnDampRequest = NewRequestButton(this, gbBlocks, "btnDampRequest", N_NOOP("Запрос дампа"), QStringLiteral("DampRequest"),
                                      &TfmReadDump::btnDampRequestClick);
    grid->addWidget(btnDampRequest, 0, 0);
    edtBlockCount = NewReadOnlyEdit(gbBlocks, "edtBlockCount", QString());
    addLabel(N_NOOP("Количество блоков данных:"), edtBlockCount, 1);
    grid->addWidget(edtBlockCount, 1, 1);
    edtBlockNumber = NewReadOnlyEdit(gbBlocks, "edtBlockNumber", QStringLiteral("DataBlockNumber"));
    addLabel(N_NOOP("Номер блока данных:"), edtBlockNumber, 2);
    grid->addWidget(edtBlockNumber, 2, 1);
    Memo = new QPlainTextEdit(gbBlocks);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setToolTip(QStringLiteral("DataBlock"));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    addLabel(N_NOOP("Блок данных:"), Memo, 3);
    grid->addWidget(Memo, 3, 1, 1, 2);
    btnGetData = NewRequestButton(this, gbBlocks, "btnGetData", N_NOOP("Получить данные"), QStringLiteral("GetData"),
                                  &TfmReadDump::btnGetDataClick);
    grid->addWidget(btnGetData, 4, 1, Qt::AlignLeft);
    btnInterruptDataStream = NewRequestButton(this, gbBlocks, "btnInterruptDataStream", N_NOOP("Прервать выдачу данных"),
                                              QStringLiteral("InterruptDataStream"), &TfmReadDump::btnInterruptDataStreamClick);
    grid->addWidget(btnInterruptDataStream, 4, 2, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1);
    layout->addWidget(gbBlocks, 1);

    auto *gbAll = new QGroupBox(N_("Загрузка всех блоков"), this);
    gbAll->setObjectName(QStringLiteral("gbAll"));
    auto *all = new QGridLayout(gbAll);
    // The button member is taken by reference because the lambda fills it as well as configures
    // it.
    auto newButton = [&](QPushButton *&btn, const char *name, const char *caption, void (TfmReadDump::*handler)()) {
        btn = new QPushButton(N_(caption), gbAll);
        btn->setObjectName(QString::fromLatin1(name));
        // These wait for a worker or start one: no request lock around them.
        connectHandler(btn, &QPushButton::clicked, this, handler);
    };
    newButton(btnStart, "btnStart", N_NOOP("Закачать данные"), &TfmReadDump::btnStartClick);
    newButton(btnStop, "btnStop", N_NOOP("Прервать"), &TfmReadDump::btnStopClick);
    newButton(btnViewData, "btnViewData", N_NOOP("Посмотреть..."), &TfmReadDump::btnViewDataClick);
    newButton(btnSaveDump, "btnSaveDump", N_NOOP("Сохранить"), &TfmReadDump::btnSaveDumpClick);
    AddStopButton(btnStop);
    all->addWidget(btnStart, 0, 0);
    all->addWidget(btnStop, 0, 1);
    all->addWidget(btnViewData, 0, 2);
    all->addWidget(btnSaveDump, 0, 3);
    lblCount = new QLabel(N_("Получено блоков:"), gbAll);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblCount->hide();
    ProgressBar = new QProgressBar(gbAll);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setAccessibleName(N_("Получено блоков"));
    ProgressBar->hide();
    all->addWidget(lblCount, 1, 0, 1, 2);
    all->addWidget(ProgressBar, 1, 2, 1, 2);
    all->setColumnStretch(4, 1);
    layout->addWidget(gbAll);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    // Progress is polled twice a second instead of being signalled per block, so fast blocks do
    // not flood the GUI thread.
    Timer->setInterval(500);
    connectHandler(Timer, &QTimer::timeout, this, &TfmReadDump::TimerTimer);

    // Comes last because it fills cbDeviceCode, which must exist by then.
    Initialize();
}

TfmReadDump::~TfmReadDump()
{
    // The worker ends after its current block; it must not outlive the dump it appends to.
    FRun.reset();
    // A completion the worker still posts from here on is not delivered: Qt drops the events
    // queued for a destroyed object.
    if (FThread)
        FThread->Terminate();
    FThread.Free();
}

void TfmReadDump::Initialize()
{
    // The table is static, so it holds the untranslated names and each fill translates them anew.
    static const struct
    {
        const char *Name;
        int Code;
    } Devices[] = {
        {N_NOOP("00h Стационарная проверка ФП"), 0},
        {N_NOOP("01h Накопитель ФП1"), 1},
        {N_NOOP("02h Накопитель ФП2"), 2},
        {N_NOOP("03h Часы"), 3},
        {N_NOOP("04h Энергонезависимая память"), 4},
        {N_NOOP("05h Процессор ФП / Память программ ФП"), 5},
        {N_NOOP("06h Память программ"), 6},
        {N_NOOP("07h Оперативная память"), 7},
        {N_NOOP("08h Образ файловой системы"), 8},
        {N_NOOP("09h Образ uLinux"), 9},
        {N_NOOP("0Ah Исполняемый файл ПО"), 10},
        {N_NOOP("86h Память программ КЯ"), 134},
    };
    // Clearing first keeps a repeated call from doubling the entries.
    cbDeviceCode->clear();
    // The code travels as item data because it is not the row index: the last entry is row 11 but
    // has code 134 (86h).
    for (const auto &d : Devices)
        cbDeviceCode->addItem(Translate(d.Name), d.Code);
    cbDeviceCode->setCurrentIndex(0);
}

QByteArray TfmReadDump::Dump() const
{
    std::lock_guard lock(FDumpLock);
    // QByteArray is implicitly shared, so the lock is held just for taking a reference. The
    // worker's next append then detaches and leaves the returned bytes unchanged.
    return FDump;
}

// With nothing selected the item data is invalid and gives 0, the same code as the first entry.
int TfmReadDump::SelectedDeviceCode() const { return cbDeviceCode->currentData().toInt(); }

void TfmReadDump::btnDampRequestClick()
{
    TDriver &drv = Driver();
    drv.DeviceCode = SelectedDeviceCode();
    // After DampRequest DataBlockNumber holds how many blocks there are, while after GetData it
    // holds the number of the block just read.
    if (drv.DampRequest() == 0)
        edtBlockCount->setText(QString::number(int(drv.DataBlockNumber)));
    else
        edtBlockCount->clear();
}

void TfmReadDump::btnGetDataClick()
{
    // Cleared before the call, so a failed read does not leave the previous block on show.
    Memo->clear();
    TDriver &drv = Driver();
    if (drv.GetData() != 0) {
        edtBlockNumber->clear();
        return;
    }
    edtBlockNumber->setText(QString::number(int(drv.DataBlockNumber)));
    Memo->setPlainText(DumpBlockLines(drv.DataBlock).join(QLatin1Char('\n')));
}

// Serves the manual block reads; a full download sends the same command itself from its worker.
void TfmReadDump::btnInterruptDataStreamClick() { Driver().InterruptDataStream(); }

void TfmReadDump::btnStartClick()
{
    EnableButtons(false);
    btnStop->setEnabled(true);
    // A download that does not start leaves the page idle, without the progress of an earlier
    // one (whose end the page no longer follows once FRun is reset).
    auto restore = qScopeGuard([this] { ShowIdle(); });
    // An earlier download still reading its last block ends first: it would read blocks of
    // the new stream, or interrupt it.
    if (FThread) {
        // Terminate is only a request, and WaitFor blocks the GUI thread until the current block
        // is done. The worker posts its completion as a queued call, so it does not wait for this
        // thread in turn.
        FThread->Terminate();
        FThread->WaitFor();
        FThread.reset();
    }
    // The completion of the earlier run may still sit in the event queue; with FRun empty it no
    // longer matches and is dropped.
    FRun.reset();
    int code = 0;
    int count = 0;
    {
        // One lock spans the device code, the request and the reading of the count, so a driver
        // call from another thread cannot change the properties in between.
        TDriver &drv = Driver();
        auto lock = drv.Lock();
        drv.DeviceCode = SelectedDeviceCode();
        code = drv.DampRequest();
        count = drv.DataBlockNumber;
    }
    // On this path the guard restores the idle page, and the bytes of the earlier dump stay, as
    // only ReadData clears them.
    if (code != 0)
        return;
    // From here OnCompleted or the stop button brings the buttons back, so the guard must not.
    restore.dismiss();
    ReadData(count);
}

// Expects that no earlier worker is running and that the dump has just been requested. The buffer,
// counter and run record are all reset before the new worker starts, since it uses them at once.
void TfmReadDump::ReadData(int Count)
{
    {
        std::lock_guard lock(FDumpLock);
        FDump.clear();
    }
    FBlockNumber = 0;
    // The page and the worker both own the record, so the worker can finish writing to it after
    // the page has let go.
    auto run = std::make_shared<TRun>();
    run->Count = Count;
    FRun = run;
    // A range of 0 to 0 would turn the bar into a busy indicator, so an empty dump gets a maximum
    // of 1.
    ProgressBar->setRange(0, qMax(1, Count));
    ProgressBar->setValue(0);
    ProgressBar->show();
    lblCount->setText(BlocksText(0));
    lblCount->show();

    FThread.reset(TDriverThread::CreateThread([this, run](TNotifyThread *Sender) {
        // Declared first, so it runs last: the completion is posted after InterruptDataStream and
        // on each way out of the function.
        const auto done = qScopeGuard([this, run] {
            QMetaObject::invokeMethod(this, [this, run] { OnCompleted(run); }, Qt::QueuedConnection);
        });
        int read = 0;
        // Termination is tested between blocks, never inside one. With Count 3 and a failure on
        // the third GetData, the loop ends with two blocks in the dump, FBlockNumber at 2 and
        // ResultCode set.
        while (read < run->Count && !Sender->Terminated()) {
            QByteArray block;
            {
                // The driver is locked per block, which lets other callers in between blocks. The
                // data is copied out before the lock goes, because the next driver call may
                // replace it.
                TDriver &drv = Driver();
                auto lock = drv.Lock();
                const int code = drv.GetData();
                if (code != 0) {
                    run->ResultCode = code;
                    run->ResultCodeDescription = drv.ResultCodeDescription;
                    break;
                }
                block = drv.DataBlock;
            }
            {
                // Taken after the driver lock is released, so the worker never holds both and
                // Dump() waits for an append at most, not for a device read.
                std::lock_guard lock(FDumpLock);
                FDump.append(block);
            }
            // Raised after the append, so the progress shown never runs ahead of the bytes in the
            // dump.
            FBlockNumber = ++read;
        }
        // All read, or stopped: the register ends its stream. A failed one is left as it is.
        if (run->ResultCode == 0) {
            TDriver &drv = Driver();
            auto lock = drv.Lock();
            drv.InterruptDataStream();
        }
    }));
    // Even if the worker ends at once, its queued completion cannot run before this function
    // returns to the event loop, so the timer is always started before OnCompleted stops it.
    FThread->start();
    Timer->start();
}

void TfmReadDump::btnStopClick()
{
    if (FThread)
        FThread->Terminate();
    // The page does not wait for the worker, which may still be reading a block. FRun is kept, so
    // OnCompleted still stops the timer, hides the counter and emits completed; a new start waits
    // for the worker first.
    EnableButtons(true);
    btnStop->setEnabled(false);
    ProgressBar->hide();
}

void TfmReadDump::ShowIdle()
{
    EnableButtons(true);
    btnStop->setEnabled(false);
    ProgressBar->hide();
    lblCount->hide();
}

void TfmReadDump::OnCompleted(const std::shared_ptr<TRun> &Run)
{
    // Compares the records by identity. If run A has ended but its completion is still queued when
    // run B starts, FRun is B, and A must not stop B's timer or free its buttons.
    if (Run != FRun)
        return;
    // The last tick can be half a second old, so the final count is read once more after the timer
    // stops.
    Timer->stop();
    UpdateProgress();
    ShowIdle();
    if (Run->ResultCode != 0) {
        const QString text = FillFormat(GetRes("Ошибка %d: %s"), {Run->ResultCode}, {Run->ResultCodeDescription});
        ShowMessage(this, ApplicationTitle(), text + QStringLiteral("\n\r"), QMessageBox::Warning);
    }
    Q_EMIT completed();
}

void TfmReadDump::UpdateProgress()
{
    // Loaded once so that the bar and the label show the same number while the worker goes on
    // counting.
    const int count = FBlockNumber.load();
    ProgressBar->setValue(qMin(count, ProgressBar->maximum()));
    lblCount->setText(BlocksText(count));
}

void TfmReadDump::TimerTimer() { UpdateProgress(); }

// Works on a snapshot: blocks that arrive after the call are not in the dialog.
void TfmReadDump::btnViewDataClick() { ShowDumpDlg(this, Dump()); }

void TfmReadDump::btnSaveDumpClick()
{
    const QString name = SaveDialog ? SaveDialog(this) : QString();
    // The copy is taken after the dialog closes, so it includes blocks received while the operator
    // was choosing a name.
    if (!name.isEmpty())
        WriteDumpFile(name, Dump());
}

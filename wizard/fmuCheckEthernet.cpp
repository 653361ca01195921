/*
 * Runs a network check as a task and shows its progress on the page. FormShow and the repeat
 * button both go through Start, which locks navigation, starts the polling timer and then executes
 * the task. While it runs, the timer copies the task's state to the label; TaskCompleted ends the
 * polling and unlocks navigation. Next reads the same state to decide whether the operator must
 * confirm going on.
 */
#include "wizard/fmuCheckEthernet.h"

#include "common/widgets/MessageBoxes.h"
#include "wizard/core/CheckLanWorkTask.h"
#include "wizard/core/MorwenErrors.h"
#include "wizard/fmuOFDExchangeState.h"
#include "wizard/WizardGuard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace morwen {

TfmCheckLAN::TfmCheckLAN(QWidget *parent) : TParamPage(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 12);
    lblStatus = new QLabel(QStringLiteral("Подключение..."), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    lblStatus->setMinimumHeight(60);
    lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblStatus);
    auto *buttons = new QHBoxLayout;
    btnStart = new QPushButton(QStringLiteral("Повторить"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStop = new QPushButton(QStringLiteral("Остановить"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    buttons->addWidget(btnStart);
    buttons->addWidget(btnStop);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(200);
    Task = new TCheckLANWorkTask(this);
    // The only path that unlocks navigation after Start, so the task must report its end here
    // after a stop too.
    Task->OnCompleted = [this](TWorkThread *) { TaskCompleted(); };

    connect(Timer, &QTimer::timeout, this, [this] { UpdateView(); });
    connect(btnStart, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { btnStartClick(); }); });
    connect(btnStop, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { btnStopClick(); }); });
}

TfmCheckLAN::~TfmCheckLAN()
{
    // Detached before the stop, so a completion it brings about cannot reach the widgets of a page
    // being destroyed.
    Task->OnCompleted = nullptr;
    Task->Stop();
}

void TfmCheckLAN::FormShow()
{
    lblStatus->setText(QStringLiteral("Проверка соединения..."));
    Start();
}

void TfmCheckLAN::EnableFrame(bool AEnable)
{
    TController &c = Controller();
    c.EnablePrev(AEnable);
    c.EnableNext(AEnable);
    c.EnableHome(AEnable);
    // The settings button would disconnect the shared object under the task.
    c.EnableSettings(AEnable);
}

// The buttons, navigation and timer are set before Execute, so that a completion arriving at once
// is not overwritten by the running state.
void TfmCheckLAN::Start()
{
    EnableFrame(false);
    lblStatus->setText(QStringLiteral("Подключение..."));
    btnStart->setEnabled(false);
    btnStop->setEnabled(true);
    Timer->start();
    Task->Execute();
}

void TfmCheckLAN::UpdateView()
{
    btnStart->setEnabled(!Task->State().IsRunning());
    lblStatus->setText(Task->State().Text());
}

// Only asks the task to stop; the buttons and navigation change back in TaskCompleted.
void TfmCheckLAN::btnStopClick() { Task->Stop(); }

void TfmCheckLAN::TaskCompleted()
{
    btnStart->setEnabled(true);
    btnStop->setEnabled(false);
    Timer->stop();
    // The last poll may be up to one 200 ms interval old, so the final state is read once more
    // after the timer stops.
    UpdateView();
    EnableFrame(true);
}

void TfmCheckLAN::CloseEvent() { Task->Stop(); }

void TfmCheckLAN::Next()
{
    if (!Task->State().Succeeded()) {
        const auto answer = ShowMessage(window(), QStringLiteral("Внимание"),
                                        QStringLiteral("Связь с ККТ по сети не установлена.\r\nПродолжить?"),
                                        QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
        // Any answer other than Ok, closing the box included, keeps the operator from going on
        // without a connection.
        if (answer != QMessageBox::Ok)
            Abort();
    }
    Controller().NextPageClass = PageClass<TfmOFDExchangeState>();
}

// Adds only the object name and title; the check and its controls are inherited.
TfmCheckEthernet::TfmCheckEthernet(QWidget *parent) : TfmCheckLAN(parent)
{
    setObjectName(QStringLiteral("fmCheckEthernet"));
    setWindowTitle(QStringLiteral("Проверка связи по Ethernet"));
}

} // namespace morwen

/*
 * Fills a memo with the report that BuildFullStatus produces in pieces, and saves the memo's text
 * on request. The get button hands the builder a target with a callback that appends lines, one
 * that processes messages, and the address of FStopFlag. The interrupt button only raises that
 * flag and leaves the stopping to the code that holds its address. Saving reads the memo, not the
 * device.
 */
#include "pages/service/fmuFullStatus.h"

#include "common/widgets/FileDialogs.h"
#include "pages/service/core/FullStatusReport.h"
#include "pages/service/ServicePageParts.h"
#include "shell/core/LongLoop.h"
#include "shell/forms/ReportMemo.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

QString AskReportFileName(QWidget *Parent)
{
    return AskSaveFileName(Parent, {GetRes("Текстовые файлы (*.txt)"), GetRes("Все файлы (*.*)")}, QStringLiteral("txt"));
}

} // namespace

TfmFullStatus::TfmFullStatus(QWidget *AOwner) : TPage(AOwner), SaveDialog(AskReportFileName)
{
    setObjectName(QStringLiteral("fmFullStatus"));
    setWindowTitle(N_("Полное состояние"));

    Memo = CreateReportMemo(this);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    btnFullEcrStatus = NewRequestButton(this, "btnFullEcrStatus", "Получить", "GetECRStatus", &TfmFullStatus::btnFullEcrStatusClick);
    btnSaveToFile = new QPushButton(N_("Сохранить"), this);
    btnSaveToFile->setObjectName(QStringLiteral("btnSaveToFile"));
    connectHandler(btnSaveToFile, &QPushButton::clicked, this, &TfmFullStatus::btnSaveToFileClick);
    btnInterrupt = new QPushButton(N_("Прервать"), this);
    btnInterrupt->setObjectName(QStringLiteral("btnInterrupt"));
    AddStopButton(btnInterrupt);
    // A click here arrives while btnFullEcrStatusClick is still running, through its message
    // processing, so it sets the flag and does nothing else.
    connect(btnInterrupt, &QPushButton::clicked, this, [this] { FStopFlag = true; });

    auto *buttons = new QVBoxLayout;
    for (QPushButton *btn : {btnFullEcrStatus, btnSaveToFile, btnInterrupt})
        buttons->addWidget(btn);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Memo, 1);
    layout->addLayout(buttons);
}

void TfmFullStatus::btnFullEcrStatusClick()
{
    // Reset first, or a stop requested in the previous run would still be set when this one
    // begins.
    FStopFlag = false;
    const TStopButtonOn stopOn(btnInterrupt);
    Memo->clear();
    const TLongLoop loop(&FStopFlag);
    fullstatus::TReportTarget target;
    target.Append = [this](const QStringList &Lines) { AppendMemoLines(Memo, Lines); };
    target.ProcessMessages = [] { TLongLoop::ProcessMessages(); };
    target.StopFlag = &FStopFlag;
    fullstatus::BuildFullStatus(target);
    // Appending leaves the report's end in view, so go back to its first line.
    Memo->moveCursor(QTextCursor::Start);
}

void TfmFullStatus::btnSaveToFileClick()
{
    // An unset dialog counts as a cancelled one; calling an empty std::function would throw.
    const QString name = SaveDialog ? SaveDialog(this) : QString();
    if (!name.isEmpty())
        {
        const QString text = Memo->toPlainText();
        // Splitting an empty string yields one empty line, so an empty memo is passed as an empty
        // list instead.
        fullstatus::SaveReportFile(name, text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')));
    }
}

void TfmFullStatus::showEvent(QShowEvent *Event)
{
    // The icon theme is looked up on the first show, not at the program's start.
    if (btnSaveToFile->icon().isNull())
        btnSaveToFile->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    TPage::showEvent(Event);
}

/*
 * Fills a memo with one line a register on the GUI thread and wires the buttons that start and
 * stop such a list. A list button's click goes through the request helper to the body with the
 * stop button on; the stop button's click just sets a flag, which the loop tests before the next
 * read. Both the loop and the click handler hold that flag by reference, so it must outlive the
 * buttons' connections.
 */
#include "pages/service/RegisterListRun.h"

#include "pages/service/core/RegisterLists.h"
#include "shell/core/LongLoop.h"
#include "shell/core/untDriver.h"
#include "shell/forms/ReportMemo.h"
#include "shell/forms/untPages.h"
#include "shell/forms/untRequest.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

void RunRegisterList(QPlainTextEdit *Memo, bool &StopFlag, const QString &Caption, int First, int Last, int QuietCode,
                     const std::function<TRegisterRead(TDriver &, int)> &Read)
{
    using namespace registerlist;
    StopFlag = false;
    Memo->clear();
    AppendMemoLines(Memo, CaptionLines(Caption));
    const TLongLoop loop(&StopFlag);
    for (int n = First; n <= Last; ++n) {
        if (StopFlag) {
            Memo->appendPlainText(StoppedLine());
            return;
        }
        {
            // Looked up again each register: the messages below may replace the driver.
            TDriver &drv = Driver();
            const auto lock = drv.Lock();
            const TRegisterRead r = Read(drv, n);
            // With QuietCode 0 the first successful read would match and end the list, hence the
            // second test.
            if (r.Code == QuietCode && QuietCode != 0)
                break;
            if (r.Code != 0) {
                Memo->appendPlainText(ErrorLine(r.Code, drv.ResultCodeDescription));
                return;
            }
            Memo->appendPlainText(r.Line);
        }
        // Outside the block, so the driver lock is already released when other handlers run from
        // here.
        TLongLoop::ProcessMessages();
    }
    Memo->moveCursor(QTextCursor::Start);
}

void ConnectListButton(TPage *Page, QPushButton *Button, QPushButton *Stop, std::function<void()> Body)
{
    QObject::connect(Button, &QPushButton::clicked, Page, [Page, Stop, Body = std::move(Body)] {
        RunRequest(Page, [Stop, &Body] {
            const TStopButtonOn stopOn(Stop);
            Body();
        });
    });
}

void ConnectStopButton(TPage *Page, QPushButton *Stop, bool &StopFlag)
{
    Page->AddStopButton(Stop);
    QObject::connect(Stop, &QPushButton::clicked, Stop, [&StopFlag] { StopFlag = true; });
}

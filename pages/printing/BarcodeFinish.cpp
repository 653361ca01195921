/*
 * Runs the steps a page lists against the shared driver, each through its own helper with the
 * pauses around it. Driver results go to the page's Check, so a failure drops the remaining steps
 * and their pauses.
 */
#include "pages/printing/BarcodeFinish.h"

#include "shell/core/untDriver.h"
#include "shell/forms/untPages.h"

#include <QThread>

namespace {

std::function<void(int)> &PauseHook()
{
    // A local static is built on first use, so the hook can be set at any moment of start-up.
    static std::function<void(int)> Hook;
    return Hook;
}

void Pause()
{
    if (PauseHook())
        PauseHook()(100);
    else
        QThread::msleep(100);
}

// 10 lines of 80 bytes of FF drawn as graphics.
void PrintMaxWidthGraph(TPage &Page, TDriver &Drv)
{
    Drv.LineData = QByteArray(80, char(0xFF));
    for (int Line = 1; Line <= 10; ++Line) {
        Drv.LineNumber = Line;
        Page.Check(Drv.LoadLineData());
    }
    Drv.FirstLineNumber = 1;
    Drv.LastLineNumber = 10;
    Page.Check(Drv.Draw());
}

// One line as wide as the paper, printed 10 times.
void PrintMaxWidthLine(TPage &Page, TDriver &Drv)
{
    Drv.FontType = 1;
    Page.Check(Drv.GetFontMetrics());
    Drv.LineNumber = 10;
    // PrintWidth is filled by GetFontMetrics above. A width of 576 dots gives 72 bytes; a
    // remainder of up to 7 dots is not covered.
    Drv.LineData = QByteArray(Drv.PrintWidth / 8, char(0xFF));
    Page.Check(Drv.PrintLine());
}

void CutPaper(TPage &Page, TDriver &Drv)
{
    Drv.UseJournalRibbon = false;
    Drv.UseReceiptRibbon = true;
    Drv.UseSlipDocument = false;
    Drv.StringQuantity = 10;
    // The paper is fed first so that the cut falls below the printed text.
    Page.Check(Drv.FeedDocument());
    Drv.CutType = true;
    Page.Check(Drv.CutCheck());
}

} // namespace

void RunFinishSteps(TPage &Page, std::initializer_list<TFinishStep> Steps, const TFinishPauses &Pauses, bool MaxWidth,
                    bool Cut)
{
    TDriver &Drv = Driver();
    for (const TFinishStep Step : Steps) {
        // Cut decides about CutPaper alone and MaxWidth about both line steps. A skipped step
        // skips its pauses too.
        if (Step == TFinishStep::CutPaper ? !Cut : !MaxWidth)
            continue;
        switch (Step) {
        case TFinishStep::RasterLine:
            if (Pauses.BeforeRasterLine)
                Pause();
            PrintMaxWidthGraph(Page, Drv);
            break;
        case TFinishStep::PrintedLine:
            PrintMaxWidthLine(Page, Drv);
            if (Pauses.AfterPrintedLine)
                Pause();
            break;
        case TFinishStep::CutPaper:
            if (Pauses.BeforeCut)
                Pause();
            CutPaper(Page, Drv);
            if (Pauses.AfterCut)
                Pause();
            break;
        }
    }
}

void SetFinishPause(std::function<void(int)> Pause) { PauseHook() = std::move(Pause); }

#pragma once
// The finishing steps of the barcode pages after a successful print: a full-width line as 10
// raster lines, a full-width printed line, and feed and cut. Each page gives its order of the
// steps and its pauses; a failing call ends the handler silently (the page's Check).

#include <functional>
#include <initializer_list>

class TPage;

enum class TFinishStep { RasterLine, PrintedLine, CutPaper };

// Which of the 100 ms pauses a page makes (they process no window messages).
struct TFinishPauses
{
    bool BeforeRasterLine = false;
    bool AfterPrintedLine = false;
    bool BeforeCut = false;
    bool AfterCut = false;
};

// The steps in the page's order; the line steps run only with MaxWidth, the cut only with Cut.
void RunFinishSteps(TPage &Page, std::initializer_list<TFinishStep> Steps, const TFinishPauses &Pauses, bool MaxWidth,
                    bool Cut);

// The pause itself; tests replace it (an empty function restores the real one).
void SetFinishPause(std::function<void(int Milliseconds)> Pause);

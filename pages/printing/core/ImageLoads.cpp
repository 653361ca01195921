/*
 * Sends a picture to the driver as packed line data: row by row, in blocks, or whole in one
 * command. Each load checks the picture first and sets the driver's inputs before each call, and a
 * result other than 0 counts as a failure. Rows come from GetLineData. In the loads that take
 * hooks, progress is reported along the way and goOn decides after a failure whether to continue.
 */
#include "pages/printing/core/ImageLoads.h"

#include "shell/core/LangUtils.h"
#include "shell/core/UserError.h"
#include "shell/core/untDriver.h"

namespace {

void progress(const TLoadHooks &Hooks, int Position, int Maximum)
{
    if (Hooks.Progress)
        Hooks.Progress(Position, Maximum);
}

// Without a ContinueExecution hook the answer is no, so the first failure ends the load.
bool goOn(const TLoadHooks &Hooks) { return Hooks.ContinueExecution && Hooks.ContinueExecution(); }

// One row a command; Yes after a failure sends the same row again.
void loadRowByRow(int Rows, const TLoadHooks &Hooks, const std::function<int(int Row)> &Send)
{
    progress(Hooks, 0, Rows);
    int i = 0;
    while (i < Rows) {
        progress(Hooks, i, Rows);
        if (Send(i) == 0)
            ++i;
        else if (!goOn(Hooks))
            return;
    }
}

} // namespace

void LoadImageLines(TDriver &Drv, const QImage &Image, int GraphBufferType, const TLoadHooks &Hooks)
{
    CheckPicture(Image);
    loadRowByRow(qMin(Image.height(), MaxLineLoadRows), Hooks, [&](int Row) {
        Drv.LineNumber = Row + 1;
        Drv.LineData = GetLineData(Image, Row, GraphBufferType, false);
        return Drv.LoadLineData();
    });
}

void LoadImageLinesEx(TDriver &Drv, const QImage &Image, int FirstLine, const TLoadHooks &Hooks)
{
    CheckPicture(Image);
    loadRowByRow(Image.height(), Hooks, [&](int Row) {
        Drv.LineNumber = FirstLine + Row;
        Drv.LineData = GetLineData(Image, Row, 0, false);
        return Drv.LoadLineDataEx();
    });
}

void LoadBlockGraphics(TDriver &Drv, const QImage &Image, const TLoadHooks &Hooks)
{
    CheckPicture(Image);
    // With a command length of 255 this gives (255 - 10) / 40 = 6 rows, or 240 bytes of data.
    const int rows = RowsPerBlock(Drv.MaxCmdLength(), BlockLoadOverhead, GraphLineBytes(0));
    // With no row per block the inner loop below would never advance i, and the outer loop would
    // not end.
    if (rows < 1)
        throw UserError(GetRes("Длина команды устройства мала для загрузки графики блоками"));
    const int H = Image.height();
    progress(Hooks, 0, H);
    int i = 0;
    while (i < H) {
        progress(Hooks, i, H);
        // Has to be set before the inner loop, which moves i past the rows of this block.
        Drv.LineNumber = Drv.FirstDrawLine() + i;
        QByteArray block;
        for (int n = 0; n < rows && i < H; ++n, ++i)
            block += GetLineData(Image, i, 0, false);
        Drv.LineData = block;
        if (Drv.LoadLineDataEx() != 0 && !goOn(Hooks))
            return; // Yes goes on with the next block; the failed one is not sent again
    }
}

int LoadImageWide(TDriver &Drv, const QImage &Image, int FirstLine)
{
    CheckPicture(Image);
    QByteArray data;
    data.reserve(qsizetype(Image.height()) * GraphLineBytes(0));
    for (int y = 0; y < Image.height(); ++y)
        data += GetLineData(Image, y, 0, false);
    Drv.LineData = data;
    Drv.LineNumber = FirstLine;
    return Drv.WideLoadLineData();
}

void LoadImageGraphics512(TDriver &Drv, const QImage &Image, int FirstLine, int GraphBufferType,
                          const TLoadHooks &Hooks)
{
    CheckPicture(Image);
    const int H = Image.height();
    progress(Hooks, 0, H);
    // The clipped length depends only on the width, so the first row's length holds for all rows:
    // a width of 100 gives 13 bytes.
    const int L = int(GetLineData(Image, 0, GraphBufferType, true).size());
    const int rows = RowsPerBlock(Drv.MaxCmdLength(), Graphics512Overhead, L);
    if (rows < 1)
        throw UserError(GetRes("Длина команды устройства мала для загрузки графики 512"));
    int position = 0;
    int k = 1; // the next picture row, counted from 1
    for (;;) {
        Drv.FirstLineNumber = k + FirstLine - 1;
        Drv.LineLength = L;
        // The block covers rows k to e inclusive. With 20 picture rows and 18 per block, the first
        // block is 1 to 18; the second would be 19 to 36 and is cut to 19 to 20, a count of 2.
        int e = k + rows - 1;
        const bool last = e >= H;
        if (last)
            e = H;
        QByteArray block;
        for (int row = k; row <= e; ++row)
            block += GetLineData(Image, row - 1, GraphBufferType, true);
        const int count = e - k + 1;
        Drv.LineData = block;
        if (Drv.LineData.value().isEmpty())
            return;
        // LineNumber carries the number of rows in this call; the position in graphics memory is
        // in FirstLineNumber.
        Drv.LineNumber = count;
        Drv.GraphBufferType = GraphBufferType;
        if (Drv.LoadGraphics512() == 0) {
            position += count;
            progress(Hooks, position, H);
            // k moves on only after a success, so a Yes to a failed block builds the same rows
            // again.
            k += count;
        } else if (!goOn(Hooks)) {
            return;
        }
        if (last)
            return; // after the last block, even when Yes was answered to its failure
    }
}

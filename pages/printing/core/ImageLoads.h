#pragma once
// Loading a picture into the register's graphics memory, row by row or in command-sized
// blocks. A failed load call asks ContinueExecution; what a Yes means differs per load. Run
// under the driver's sequence lock (inside a page request).

#include "pages/printing/core/ImageRaster.h"

class TDriver;

struct TLoadHooks
{
    // Asked after a failed load call (ResultCode and its text are on the driver): true goes on.
    std::function<bool()> ContinueExecution;
    TProgressFn Progress;
};

// Rows loaded one command each by "Загрузка изображения".
constexpr int MaxLineLoadRows = 200;
// Command overhead of LoadLineDataEx and of LoadGraphics512, in bytes.
constexpr int BlockLoadOverhead = 10;
constexpr int Graphics512Overhead = 12;

// LoadLineData for the first MaxLineLoadRows rows, line numbers from 1; Yes re-sends the row.
void LoadImageLines(TDriver &Drv, const QImage &Image, int GraphBufferType, const TLoadHooks &Hooks);
// LoadLineDataEx for every row, line numbers from FirstLine; Yes re-sends the row.
void LoadImageLinesEx(TDriver &Drv, const QImage &Image, int FirstLine, const TLoadHooks &Hooks);
// LoadLineDataEx in blocks of 40-byte rows, line numbers from the first graphics line (read
// before every block); Yes goes on with the next block.
void LoadBlockGraphics(TDriver &Drv, const QImage &Image, const TLoadHooks &Hooks);
// Every row in one WideLoadLineData from FirstLine; its result is left to the caller.
int LoadImageWide(TDriver &Drv, const QImage &Image, int FirstLine);
// LoadGraphics512 in blocks of clipped rows from FirstLine; Yes re-sends the block, except the
// last one.
void LoadImageGraphics512(TDriver &Drv, const QImage &Image, int FirstLine, int GraphBufferType,
                          const TLoadHooks &Hooks);

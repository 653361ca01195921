#pragma once
// QR code modules of a byte string, through libqrencode: 8-bit data, case kept. Used by the
// payment page's picture and by the emulated register, which refuses what does not fit.

#include <QByteArray>
#include <QList>

struct QrMatrix
{
    int size = 0;         // modules a side, without a quiet zone; 0 when nothing was encoded
    int version = 0;
    QList<bool> dark;     // size * size modules, row by row

    bool isDark(int x, int y) const { return dark[qsizetype(y) * size + x]; }
};

// version 0 chooses the smallest that holds the data; level 0..3 is L, M, Q, H. An empty
// matrix when the data does not fit that version and level (or is empty).
QrMatrix EncodeQr(const QByteArray &Data, int Version = 0, int Level = 0);

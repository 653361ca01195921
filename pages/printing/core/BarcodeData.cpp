#include "pages/printing/core/BarcodeData.h"

#include "shell/core/FileUtils.h"

QByteArray ReadBarcodeFile(const QString &FileName)
{
    // A larger file would not fit the data length and could exhaust memory as hex text.
    return ReadFileData(FileName, MaxBarcodeFileSize);
}

QList<QByteArray> SplitBarcodeBlocks(const QByteArray &Data)
{
    QList<QByteArray> Blocks;
    for (qsizetype Pos = 0; Pos < Data.size(); Pos += BarcodeBlockSize)
        Blocks.append(Data.mid(Pos, BarcodeBlockSize));
    return Blocks;
}

TPDF417Params PDF417Params(int ColumnIndex, int RowCount, int ModuleWidthIndex, int SymbolHeightIndex,
                           int ErrorCorrectionLevel)
{
    return {{ColumnIndex, RowCount, ModuleWidthIndex + 2, SymbolHeightIndex + 2, ErrorCorrectionLevel}};
}

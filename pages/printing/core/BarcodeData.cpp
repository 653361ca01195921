#include "pages/printing/core/BarcodeData.h"

#include "shell/core/FileUtils.h"
#include "shell/core/LangUtils.h"
#include "shell/core/UserError.h"

#include <QFile>
#include <QFileInfo>

static UserError TooLarge(const QString &FileName, qint64 Size)
{
    return UserError(GetRes("Файл \"%1\" слишком велик: %2 байт, допустимо не более %3")
                         .arg(FileName)
                         .arg(Size)
                         .arg(MaxBarcodeFileSize));
}

QByteArray ReadBarcodeFile(const QString &FileName)
{
    // A larger file would not fit the data length and could exhaust memory as hex text.
    const QFileInfo Info(FileName);
    if (Info.isFile() && Info.size() > MaxBarcodeFileSize)
        throw TooLarge(FileName, Info.size());
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return ReadFileData(FileName); // raises the reader's own error
    // Never more than one byte past the limit, whatever the file does meanwhile.
    const QByteArray Data = File.read(MaxBarcodeFileSize + 1);
    if (Data.size() > MaxBarcodeFileSize)
        throw TooLarge(FileName, Data.size());
    return Data;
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

/*
 * Turns file bytes into text by trying encodings in a fixed order, trims text to a length limit,
 * and writes through QSaveFile, which replaces the target only on commit.
 */
#include "pages/printing/core/TextFile.h"

#include "common/Cp1251.h"
#include "shell/core/FileUtils.h"
#include "shell/core/LangUtils.h"
#include "shell/core/UserError.h"

#include <QSaveFile>
#include <QStringDecoder>

QString DecodeTextFile(const QByteArray &Data)
{
    if (auto encoding = QStringConverter::encodingForData(Data)) {
        QStringDecoder decoder(*encoding);
        return decoder.decode(Data);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(Data);
    // Bytes that are not valid UTF-8 set the error flag, and the same data is then decoded afresh
    // as CP1251.
    if (!utf8.hasError())
        return text;
    return FromCp1251(Data);
}

QString FitTextToLength(const QString &Text, int MaxLength, bool *Cut)
{
    QString text = Text;
    // The pair goes first; otherwise "\r\n" would become two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A file's final line break is no line of its own: only dropping it cuts nothing.
    if (text.size() == qsizetype(MaxLength) + 1 && text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    *Cut = text.size() > MaxLength;
    if (!*Cut)
        return text;
    // A break right after the limit still leaves the lines before it whole.
    const qsizetype lineEnd = text.lastIndexOf(QLatin1Char('\n'), MaxLength);
    // With a limit of 5, "ab\ncdef" is cut to "ab". A break at index 0 would leave nothing, so the
    // hard cut below applies.
    if (lineEnd > 0)
        return text.left(lineEnd);
    qsizetype length = MaxLength;
    // Cutting between the two halves of a surrogate pair would leave a broken character.
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

QString LoadTextFile(const QString &FileName) { return DecodeTextFile(ReadFileData(FileName, MaxTextFileSize)); }

void SaveTextFile(const QString &FileName, const QString &Text)
{
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(Text.toUtf8()) < 0 || !file.commit())
        throw UserError(GetRes("Не удалось записать файл %1: %2").arg(FileName, file.errorString()));
}

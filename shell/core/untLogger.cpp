/*
 * Puts the owner's name and a blank in front of each message and hands it to the shared
 * GlobalLogger() at info, debug or error level. Method traces and byte dumps go through Debug, the
 * separator through Info.
 */
#include "shell/core/untLogger.h"

#include "common/LogFile.h"

namespace {

constexpr qsizetype BytesPerLine = 20;

} // namespace

TLogger::TLogger(const QString &AName)
    : FName(AName)
{
}

void TLogger::Info(const QString &Message) const
{
    GlobalLogger().Info(FName + QLatin1Char(' ') + Message);
}

void TLogger::Debug(const QString &Message) const
{
    GlobalLogger().Debug(FName + QLatin1Char(' ') + Message);
}

void TLogger::Error(const QString &Message) const
{
    GlobalLogger().Error(FName + QLatin1Char(' ') + Message);
}

void TLogger::Error(const QString &Message, const std::exception &Err) const
{
    GlobalLogger().Error(FName + QLatin1Char(' ') + Message + QStringLiteral(" (")
                         + QString::fromUtf8(Err.what()) + QLatin1Char(')'));
}

void TLogger::WriteMethodName(const QString &AMethodName) const
{
    Debug(AMethodName);
}

void TLogger::WriteMethodValue(const QString &AMethodName, const QVariant &AValue) const
{
    Debug(QStringLiteral("%1: %2").arg(AMethodName, AValue.toString()));
}

void TLogger::WriteSeparator() const
{
    Info(QString(60, QLatin1Char('-')));
}

void TLogger::WriteTxData(const QByteArray &Data) const
{
    WriteData(QStringLiteral("-> "), Data);
}

void TLogger::WriteRxData(const QByteArray &Data) const
{
    WriteData(QStringLiteral("<- "), Data);
}

void TLogger::WriteData(const QString &Prefix, const QByteArray &Data) const
{
    // The loop below would write nothing for an empty buffer, so the bare prefix is logged to keep
    // the call visible.
    if (Data.isEmpty()) {
        Debug(Prefix);
        return;
    }
    // mid() stops at the end of the data, so the last line may be shorter: 45 bytes give lines of
    // 20, 20 and 5.
    for (qsizetype pos = 0; pos < Data.size(); pos += BytesPerLine)
        Debug(Prefix + QString::fromLatin1(Data.mid(pos, BytesPerLine).toHex(' ').toUpper()));
}

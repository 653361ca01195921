#pragma once
// A named writer to the program's log: every line starts with the owner's name (callers pass
// their class name). Byte data is dumped as hex, 20 bytes a line.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <exception>

class TLogger
{
public:
    explicit TLogger(const QString &AName);

    QString Name() const { return FName; }

    void Info(const QString &Message) const;
    void Debug(const QString &Message) const;
    void Error(const QString &Message) const;
    void Error(const QString &Message, const std::exception &Err) const;

    void WriteMethodName(const QString &AMethodName) const;
    void WriteMethodValue(const QString &AMethodName, const QVariant &AValue) const;
    void WriteSeparator() const;
    void WriteTxData(const QByteArray &Data) const;
    void WriteRxData(const QByteArray &Data) const;
    void WriteData(const QString &Prefix, const QByteArray &Data) const;

private:
    QString FName;
};

#pragma once
// The levelled log file both programs are built with. Every open, write, close and rollover
// holds one lock, so lines from several threads never interleave. Nothing is written until a
// caller sets FileName and Enabled; neither program does.

#include <QDateTime>
#include <QFile>
#include <mutex>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <exception>

class TLogFile
{
public:
    TLogFile();
    ~TLogFile();
    TLogFile(const TLogFile &) = delete;
    TLogFile &operator=(const TLogFile &) = delete;

    QString FileName() const;
    // A different name closes the open file; the next line opens the new one.
    void setFileName(const QString &Value);
    bool Enabled() const;
    // A change closes the open file.
    void setEnabled(bool Value);
    // Megabytes; 0 lets the file grow.
    int MaxFileSize() const;
    void setMaxFileSize(int Value);
    // Number of rolled files kept (FileName.1.log ...); 0 lets the file grow.
    int MaxFileCount() const;
    void setMaxFileCount(int Value);

    void Trace(const QString &Data);
    void Info(const QString &Data);
    void Error(const QString &Data);
    void Debug(const QString &Data);
    void Error(const QString &Data, const std::exception &E);

    void Trace(const QString &Data, const QVariantList &Params);
    void Info(const QString &Data, const QVariantList &Params);
    void Error(const QString &Data, const QVariantList &Params);
    void Debug(const QString &Data, const QVariantList &Params);
    void Debug(const QString &Data, const QVariantList &Params, const QVariant &Result);
    void Debug(const QString &Data, const QVariant &Result);

    // "dd.mm.yyyy hh:nn:ss.zzz" of the local time.
    static QString GetTimeStamp();
    static QString GetTimeStamp(const QDateTime &Time);
    // "[time stamp] [thread id, 8 digits] "
    static QString GetLineHeader();
    static qint64 CurrentThreadId();

    // "(v1, v2)"; "()" for an empty list.
    static QString ParamsToStr(const QVariantList &Params);
    // "NULL", quoted text, or the value's usual text.
    static QString VariantToStr(const QVariant &Value);
    // 'A'#$0D#$0A'B': printable runs quoted, control characters as #$XX.
    static QString QuotedText(const QString &Text);

private:
    void AddLine(const QString &Level, const QString &Data);
    bool OpenFile();
    void CloseFile();
    void RollOver();

    mutable std::mutex FLock;
    QString FFileName;
    bool FEnabled = false;
    int FMaxFileSize = 0;
    int FMaxFileCount = 0;
    QFile FFile;
};

// The one log of the program, created on the first call.
TLogFile &GlobalLogger();

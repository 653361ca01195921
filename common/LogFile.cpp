/*
 * Writes time-stamped, levelled text lines to a log file and rolls it over by size. The public
 * logging calls turn their parameters into text and end in AddLine, which takes the lock, opens
 * the file when needed, writes, flushes and may start a roll-over. Changing the name or the
 * enabled flag only closes the file; the next line logged opens it again. The lock guards the
 * settings and the file together, and the private file helpers rely on their caller holding it.
 */
#include "common/LogFile.h"

#include "common/PrivateFile.h"

#include <QDate>
#include <QFileInfo>
#include <QTime>
#include <unistd.h>

namespace {

const QString TagTrace = QStringLiteral("[TRACE] ");
const QString TagInfo = QStringLiteral("[ INFO] ");
const QString TagError = QStringLiteral("[ERROR] ");
const QString TagDebug = QStringLiteral("[DEBUG] ");

// 64-bit, so the size limit in bytes is computed without overflow: 4096 MB is already past the
// range of int.
constexpr qint64 BytesPerMegabyte = 1048576;

// The number follows the full name, extension included: "app.log" with n = 1 becomes
// "app.log.1.log".
QString RolledName(const QString &fileName, int n)
{
    return fileName + QLatin1Char('.') + QString::number(n) + QStringLiteral(".log");
}

} // namespace

TLogFile::TLogFile() = default;

TLogFile::~TLogFile()
{
    std::lock_guard locker(FLock);
    CloseFile();
}

QString TLogFile::FileName() const
{
    std::lock_guard locker(FLock);
    return FFileName;
}

void TLogFile::setFileName(const QString &Value)
{
    std::lock_guard locker(FLock);
    // An unchanged name leaves the open file alone, so setting it repeatedly costs no reopening.
    if (Value == FFileName)
        return;
    CloseFile();
    FFileName = Value;
}

bool TLogFile::Enabled() const
{
    std::lock_guard locker(FLock);
    return FEnabled;
}

void TLogFile::setEnabled(bool Value)
{
    std::lock_guard locker(FLock);
    if (Value == FEnabled)
        return;
    CloseFile();
    FEnabled = Value;
}

int TLogFile::MaxFileSize() const
{
    std::lock_guard locker(FLock);
    return FMaxFileSize;
}

void TLogFile::setMaxFileSize(int Value)
{
    std::lock_guard locker(FLock);
    // The file stays open; the new limit is first compared after the next line is written.
    FMaxFileSize = Value;
}

int TLogFile::MaxFileCount() const
{
    std::lock_guard locker(FLock);
    return FMaxFileCount;
}

void TLogFile::setMaxFileCount(int Value)
{
    std::lock_guard locker(FLock);
    FMaxFileCount = Value;
}

void TLogFile::Trace(const QString &Data) { AddLine(TagTrace, Data); }
void TLogFile::Info(const QString &Data) { AddLine(TagInfo, Data); }
void TLogFile::Error(const QString &Data) { AddLine(TagError, Data); }
void TLogFile::Debug(const QString &Data) { AddLine(TagDebug, Data); }

void TLogFile::Error(const QString &Data, const std::exception &E)
{
    AddLine(TagError, Data + QLatin1Char(' ') + QString::fromUtf8(E.what()));
}

void TLogFile::Trace(const QString &Data, const QVariantList &Params)
{
    AddLine(TagTrace, Data + ParamsToStr(Params));
}

void TLogFile::Info(const QString &Data, const QVariantList &Params)
{
    AddLine(TagInfo, Data + ParamsToStr(Params));
}

void TLogFile::Error(const QString &Data, const QVariantList &Params)
{
    AddLine(TagError, Data + ParamsToStr(Params));
}

void TLogFile::Debug(const QString &Data, const QVariantList &Params)
{
    AddLine(TagDebug, Data + ParamsToStr(Params));
}

void TLogFile::Debug(const QString &Data, const QVariantList &Params, const QVariant &Result)
{
    AddLine(TagDebug, Data + ParamsToStr(Params) + QLatin1Char('=') + VariantToStr(Result));
}

void TLogFile::Debug(const QString &Data, const QVariant &Result)
{
    AddLine(TagDebug, Data + QLatin1Char('=') + VariantToStr(Result));
}

QString TLogFile::GetTimeStamp()
{
    return GetTimeStamp(QDateTime::currentDateTime());
}

QString TLogFile::GetTimeStamp(const QDateTime &Time)
{
    const QDate d = Time.date();
    const QTime t = Time.time();
    // Fixed widths keep the columns aligned: 5 March 2024, 7:08:09 and 42 ms gives "05.03.2024
    // 07:08:09.042".
    return QStringLiteral("%1.%2.%3 %4:%5:%6.%7")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'))
        .arg(t.msec(), 3, 10, QLatin1Char('0'));
}

qint64 TLogFile::CurrentThreadId()
{
    // The kernel's thread number, as system tools show it, not the pthread handle.
    return static_cast<qint64>(::gettid());
}

QString TLogFile::GetLineHeader()
{
    return QStringLiteral("[%1] [%2] ")
        .arg(GetTimeStamp())
        .arg(CurrentThreadId(), 8, 10, QLatin1Char('0'));
}

QString TLogFile::ParamsToStr(const QVariantList &Params)
{
    QStringList items;
    items.reserve(Params.size());
    for (const QVariant &value : Params)
        items.append(VariantToStr(value));
    return QLatin1Char('(') + items.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString TLogFile::VariantToStr(const QVariant &Value)
{
    // Comes before the type switch, so a missing value reads NULL while an empty string reads ''.
    if (!Value.isValid() || Value.isNull())
        return QStringLiteral("NULL");
    switch (Value.metaType().id()) {
    case QMetaType::QString:
        return QuotedText(Value.toString());
    case QMetaType::QChar:
        return QuotedText(QString(Value.toChar()));
    case QMetaType::QByteArray:
        // Byte strings carry one character a byte, like the driver's text properties.
        return QuotedText(QString::fromLatin1(Value.toByteArray()));
    case QMetaType::Bool:
        return Value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is logged as 0.3.
        return QString::number(Value.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return Value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QTime:
        return Value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime:
        return Value.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    case QMetaType::QVariantList:
        // Lists nest through this mutual recursion: 1 and the list 2, 3 come out as (1, (2, 3)).
        return ParamsToStr(Value.toList());
    default:
        break;
    }
    if (Value.canConvert<QString>())
        return Value.toString();
    // A type without a text conversion: at least say what it was.
    return QLatin1Char('<') + QString::fromLatin1(Value.typeName()) + QLatin1Char('>');
}

// Writes text as a Pascal literal so that a line break in the data cannot split a log line: A,
// line feed, B becomes 'A'#$0A'B'. The quoted flag tells whether a quote is open, so that it is
// closed before a control code and at the end.
QString TLogFile::QuotedText(const QString &Text)
{
    if (Text.isEmpty())
        return QStringLiteral("''");
    QString result;
    bool quoted = false;
    for (const QChar ch : Text) {
        if (ch.unicode() < 32) {
            if (quoted) {
                result += QLatin1Char('\'');
                quoted = false;
            }
            result += QStringLiteral("#$%1").arg(ch.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        } else {
            if (!quoted) {
                result += QLatin1Char('\'');
                quoted = true;
            }
            result += ch;
        }
    }
    if (quoted)
        result += QLatin1Char('\'');
    return result;
}

void TLogFile::AddLine(const QString &Level, const QString &Data)
{
    // Held from the time stamp to the roll-over, so lines from several threads neither mix nor
    // land in another order than they were stamped.
    std::lock_guard locker(FLock);
    if (!FEnabled)
        return;
    // UTF-8 keeps every character the text may carry.
    const QByteArray bytes = (GetLineHeader() + Level + Data + QStringLiteral("\r\n")).toUtf8();
    // When the file cannot be opened the line is dropped without an error, and the next one tries
    // again.
    if (!FFile.isOpen() && !OpenFile())
        return;
    FFile.write(bytes);
    // Hands the line to the system at once, so it survives a crash of the program.
    FFile.flush();
    // Checked after writing, so a file may pass the limit by its last line, and no line is split
    // between files. A limit of zero or less turns rolling off.
    if (FMaxFileSize > 0 && FFile.size() > FMaxFileSize * BytesPerMegabyte)
        RollOver();
}

bool TLogFile::OpenFile()
{
    if (FFileName.isEmpty())
        return false;
    // The log carries the bytes of every exchange: owner only. One missing folder level at most.
    // A file another user shares with us cannot be narrowed; the open below still decides.
    if (!MakePrivateFolder(QFileInfo(FFileName).absolutePath(), 0, 1))
        return false;
    PreparePrivateFile(FFileName);
    FFile.setFileName(FFileName);
    // ReadWrite creates a missing file but, unlike plain WriteOnly, does not empty an existing
    // one. It starts at position 0, hence the seek to the end that follows.
    if (!FFile.open(QIODevice::ReadWrite))
        return false;
    if (!FFile.seek(FFile.size())) {
        FFile.close();
        return false;
    }
    return true;
}

void TLogFile::CloseFile()
{
    if (FFile.isOpen())
        FFile.close();
}

void TLogFile::RollOver()
{
    // With no rolled files allowed, the current file just keeps growing.
    if (FMaxFileCount <= 0)
        return;
    QFile::remove(RolledName(FFileName, FMaxFileCount));
    // Goes from the oldest down because QFile::rename does not overwrite. With a count of 3,
    // number 3 is deleted, 2 becomes 3, 1 becomes 2, and the current file then takes the free
    // number 1.
    for (int n = FMaxFileCount - 1; n >= 1; --n) {
        const QString name = RolledName(FFileName, n);
        if (QFile::exists(name))
            QFile::rename(name, RolledName(FFileName, n + 1));
        NarrowToOwner(RolledName(FFileName, n + 1));
    }
    CloseFile();
    QFile::rename(FFileName, RolledName(FFileName, 1));
    // The old name is free after the rename, so this creates an empty file. If it fails, the next
    // AddLine finds the file closed and retries.
    OpenFile();
}

TLogFile &GlobalLogger()
{
    // Created at the first call, which the language makes thread-safe, and shared by every caller
    // until the program exits.
    static TLogFile logger;
    return logger;
}

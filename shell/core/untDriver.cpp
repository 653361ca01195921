/*
 * Turns the driver's property-style interface into ordinary calls: a method takes the lock, sets
 * the input properties, runs the driver operation, checks its result code and reads the output
 * properties. The properties are shared state, so the lock has to span the whole sequence. Methods
 * call one another with the lock held, so the same thread must be able to take it again. The
 * single driver object is created by the first Driver() call and lives until FreeDriver, which
 * refuses while the object is in use.
 */
#include "shell/core/untDriver.h"

#include "common/BinUtils.h"
#include "shell/core/FieldNumbers.h"
#include "shell/core/LangUtils.h"
#include "shell/core/LongLoop.h"
#include "shell/core/UserError.h"

#include <QLocale>
#include <QMutex>
#include <QStringList>
#include <QThread>

using kestrel::Op;
using kestrel::Prop;

namespace {

QMutex g_driverMutex; // guards g_driver
TDriver *g_driver = nullptr;

std::mutex g_sleepMutex;
TDriver::SleepFunction g_sleep;

void pause(int ms)
{
    // Copied under the mutex and called outside it, so a long sleep does not block
    // setSleepFunction, and the function may itself replace the hook without a deadlock.
    TDriver::SleepFunction sleep;
    {
        std::lock_guard lock(g_sleepMutex);
        sleep = g_sleep;
    }
    if (sleep)
        sleep(ms);
    else
        QThread::msleep(ms);
}

// Puts Password back whatever way the width query ends.
class PasswordRestore
{
public:
    explicit PasswordRestore(TDriver &drv) : m_drv(drv), m_password(drv.Password.value()) {}
    ~PasswordRestore()
    {
        // Destructors are noexcept by default, so an exception leaving this one would end the
        // program.
        try {
            m_drv.Password = m_password;
        } catch (...) {
            // a failing driver already reports through the exception in flight
        }
    }
    PasswordRestore(const PasswordRestore &) = delete;
    PasswordRestore &operator=(const PasswordRestore &) = delete;

private:
    TDriver &m_drv;
    int m_password;
};

} // namespace

TDriver::TDriver() = default;
TDriver::~TDriver() = default;

void TDriver::Check(int resultCode) const
{
    // Abort throws, so the code after a Check runs only when the result was 0.
    if (resultCode != 0)
        Abort();
}

int TDriver::ReadIntParam(int paramID)
{
    QString text;
    {
        // The lock covers only the driver exchange; the text is a local copy by the time it is
        // converted.
        auto lock = Lock();
        ModelParamNumber = paramID;
        Check(ReadModelParamValue());
        text = ModelParamValue.value().toString();
    }
    return FieldInt(text);
}

bool TDriver::ReadBoolParam(int paramID)
{
    auto lock = Lock();
    ModelParamNumber = paramID;
    Check(ReadModelParamValue());
    // The value's type decides the reading: a string is true only as "true" in either case, so the
    // string "1" is false, while the number 1 is true.
    const QVariant v = ModelParamValue.value();
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QString:
        return v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    default:
        return v.canConvert<int>() && v.toInt() != 0;
    }
}

bool TDriver::IsModelType2()
{
    switch (GetModelID()) {
    case 16: case 19: case 20: case 21: case 27: case 28: case 29: case 30: case 32: case 33:
    case 34: case 35: case 36: case 38: case 39: case 40: case 41: case 42: case 45: case 46:
        return true;
    default:
        return false;
    }
}

// Tables 18 and 19 stand for numbers that the model parameters 72 and 73 supply; other numbers
// pass unchanged. The lookup is a driver call of its own and can abort.
int TDriver::CorrectTableNumber(int number)
{
    switch (number) {
    case 18: return ReadIntParam(72);
    case 19: return ReadIntParam(73);
    default: return number;
    }
}

// The caller must hold the lock until it has read the ValueOfField property, or another thread's
// request could replace the result.
void TDriver::readTableValue(int table, int row, int field)
{
    RowNumber = row;
    TableNumber = CorrectTableNumber(table);
    FieldNumber = field;
    Check(ReadTable());
}

int TDriver::ReadTableInt(int table, int row, int field)
{
    auto lock = Lock();
    readTableValue(table, row, field);
    return ValueOfFieldInteger;
}

QString TDriver::ReadTableStr(int table, int row, int field)
{
    auto lock = Lock();
    readTableValue(table, row, field);
    return ValueOfFieldString;
}

int TDriver::ReadTableDef(int table, int row, int field, int defaultValue)
{
    auto lock = Lock();
    RowNumber = row;
    // The number is used as given, without CorrectTableNumber.
    TableNumber = table;
    FieldNumber = field;
    // A failure gives the default here instead of the abort that Check would raise.
    if (ReadTable() != 0)
        return defaultValue;
    return ValueOfFieldInteger;
}

void TDriver::WriteTableInt(quint32 table, quint32 row, quint32 field, quint32 value)
{
    auto lock = Lock();
    TableNumber = int(table);
    RowNumber = int(row);
    FieldNumber = int(field);
    // For example, 4294967295 is passed as -1, which has the same 32 bits.
    ValueOfFieldInteger = int(value); // the device takes the 32-bit pattern
    Check(WriteTable());
}

void TDriver::WriteTableStr(int table, int row, int field, const QString &value)
{
    auto lock = Lock();
    TableNumber = table;
    RowNumber = row;
    FieldNumber = field;
    ValueOfFieldString = value;
    Check(WriteTable());
}

// Common path of the tag methods: op selects the driver operation and valueProp the property that
// carries the value. A negative tagType leaves TagType untouched, and an invalid value skips the
// property.
void TDriver::addTag(Op op, int tag, int tagType, Prop valueProp, const QVariant &value)
{
    auto lock = Lock();
    TagNumber = tag;
    if (tagType >= 0)
        TagType = tagType;
    if (value.isValid())
        setProperty(valueProp, value);
    Check(execute(op));
}

// Tag types of the driver: 0 byte, 3 VLN, 6 Unix time, 7 string.
void TDriver::AddTagByte(int tag, quint8 value) { addTag(Op::FNAddTag, tag, 0, Prop::TagValueInt, int(value)); }
void TDriver::SendTagByte(int tag, quint8 value) { addTag(Op::FNSendTag, tag, 0, Prop::TagValueInt, int(value)); }
void TDriver::SendTagByteOperation(int tag, quint8 value)
{
    addTag(Op::FNSendTagOperation, tag, 0, Prop::TagValueInt, int(value));
}
void TDriver::AddTagStr(int tag, const QString &value) { addTag(Op::FNAddTag, tag, 7, Prop::TagValueStr, value); }
void TDriver::AddTagUnixTime(int tag, TDateTime value)
{
    addTag(Op::FNAddTag, tag, 6, Prop::TagValueDateTime, QVariant::fromValue(value));
}
void TDriver::AddTagVLN(int tag, const QString &value) { addTag(Op::FNAddTag, tag, 3, Prop::TagValueVLN, value); }
void TDriver::SendTagStr(int tag, const QString &value) { addTag(Op::FNSendTag, tag, 7, Prop::TagValueStr, value); }
void TDriver::SendTagStrOperation(int tag, const QString &value)
{
    addTag(Op::FNSendTagOperation, tag, 7, Prop::TagValueStr, value);
}
void TDriver::SendTagUnixTime(int tag, TDateTime value)
{
    addTag(Op::FNSendTag, tag, 6, Prop::TagValueDateTime, QVariant::fromValue(value));
}
void TDriver::SendTagUnixTimeOperation(int tag, TDateTime value)
{
    addTag(Op::FNSendTagOperation, tag, 6, Prop::TagValueDateTime, QVariant::fromValue(value));
}
// The STLV calls have neither type nor value: -1 and the empty QVariant switch both off, so the
// Prop argument is ignored here.
void TDriver::BeginSTLVTag(int tag) { addTag(Op::FNBeginSTLVTag, tag, -1, Prop::TagNumber, QVariant()); }
void TDriver::SendSTLVTag(int tag) { addTag(Op::FNSendSTLVTag, tag, -1, Prop::TagNumber, QVariant()); }
void TDriver::SendSTLVTagOperation(int tag)
{
    addTag(Op::FNSendSTLVTagOperation, tag, -1, Prop::TagNumber, QVariant());
}

// Characters of the font that fit on one line, at least 1; 40 when the metrics give no usable
// width.
int TDriver::GetPrintStringWidth(int font)
{
    auto lock = Lock();
    {
        // The metrics are queried with SysAdminPassword; the end of this block puts the caller's
        // password back, also when Check aborts.
        PasswordRestore restore(*this);
        Password = SysAdminPassword;
        FontType = font;
        Check(GetFontMetrics());
    }
    const int charWidth = CharWidth;
    if (charWidth == 0)
        return 40;
    // Whole characters only: a print width of 390 at 12 per character gives 32.
    const int width = int(PrintWidth) / charWidth;
    // A width below one character would never shorten a line; treat it like no metrics.
    return width < 1 ? 40 : width;
}

void TDriver::PrintText(const QString &text, int font)
{
    // Held for the whole text, pauses included, so that no other request that takes the lock gets
    // between two pieces.
    auto lock = Lock();
    // Font 0 leaves the wrapping to the driver; for other fonts the text is cut into pieces below.
    if (font == 0) {
        StringForPrinting = text;
        Check(PrintStringWithWrap());
        return;
    }
    const int width = GetPrintStringWidth(font);

    QString normalized = text;
    // CR LF must go first: replacing the lone CR earlier would turn each CR LF into two breaks.
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(u'\r', u'\n');
    QStringList lines = normalized.split(u'\n');
    // Empty text also splits into one empty line, so with a nonzero font it prints nothing.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // a break at the very end makes no extra line

    for (const QString &line : std::as_const(lines)) {
        qsizetype pos = 0;
        // The body runs at least once, so an empty line inside the text is still printed. A line
        // of 100 characters at width 40 goes out as pieces of 40, 40 and 20; the width is never
        // below 1, so pos always advances.
        do {
            StringForPrinting = line.mid(pos, width);
            pos += width;
            int code = 0;
            // Codes 80 and 75 are retried, up to five attempts in all; another code ends the loop
            // at once. Check then aborts if the last code was not 0, which leaves the rest of the
            // text unprinted.
            for (int attempt = 0; attempt < 5; ++attempt) {
                FontType = font;
                code = PrintStringWithFont();
                if (code != 80 && code != 75)
                    break;
                pause(50); // the device is busy printing
            }
            Check(code);
        } while (pos < line.size());
    }
}

// The bytes travel as hex text in TransferBytes. The result code is returned unchecked, so the
// caller has to test it.
int TDriver::SendCommand(const QByteArray &bytes)
{
    auto lock = Lock();
    BinaryConversion = 1;
    TransferBytes = BytesToHex(bytes);
    return ExchangeBytes();
}

int TDriver::SendCommand(const QByteArray &bytes, QByteArray &answer)
{
    // Taken around the inner call too, so the answer is read before another thread can overwrite
    // TransferBytes.
    auto lock = Lock();
    const int code = SendCommand(bytes);
    // Filled whatever the code is; only a code of 0 says that the exchange succeeded.
    answer = HexToBytes(TransferBytes);
    return code;
}

QString TDriver::AmountToStr(Currency value)
{
    const bool point = PointPosition;
    // Units are ten-thousandths: 12.99 is 129900 units and gives "12" without the point; with it,
    // the text keeps two decimals and the locale's separator.
    if (!point)
        return QString::number(value.units() / 10000); // truncated toward zero
    QString text = value.toString(2);
    return text.replace(u'.', QLocale().decimalPoint());
}

void TDriver::setSleepFunction(SleepFunction sleep)
{
    // An empty function brings back QThread::msleep.
    std::lock_guard lock(g_sleepMutex);
    g_sleep = std::move(sleep);
}

TDriver &Driver()
{
    if (!MayCallDriver())
        throw EDriverThreadError(GetRes("Драйвер вызван из потока, не являющегося рабочим потоком драйвера (TDriverThread)"));
    // Held during construction, so two threads cannot both create the object. If the constructor
    // throws, g_driver stays null and the next call tries again.
    QMutexLocker lock(&g_driverMutex);
    if (!g_driver) {
        const QString prefix = GetRes("Ошибка создания объекта драйвера: ");
        try {
            g_driver = new TDriver();
        } catch (const KestrelError &e) {
            throw KestrelError(prefix + e.message());
        } catch (const std::exception &e) {
            throw KestrelError(prefix + QString::fromUtf8(e.what()));
        }
    }
    return *g_driver;
}

// Unlike Driver(), this neither creates the object nor checks the calling thread.
bool DriverExists()
{
    QMutexLocker lock(&g_driverMutex);
    return g_driver != nullptr;
}

// References obtained from Driver() before this call must not be used after it; the next Driver()
// call creates a new object.
void FreeDriver()
{
    TDriver *drv = nullptr;
    {
        QMutexLocker lock(&g_driverMutex);
        if (DriverWorkerCount() > 0)
            throw UserError(GetRes("Драйвер используется фоновой операцией. Остановите её и повторите."));
        // A page loop holds on to the object between its calls while it processes messages.
        if (TLongLoop::Running())
            throw UserError(GetRes("Драйвер используется длительной операцией страницы. Остановите её и повторите."));
        // The lock would be released, or taken again after messages, on a freed object.
        if (TDriverLockMark::Held() || TDriverLockPause::Active())
            throw UserError(GetRes("Драйвер занят текущей операцией и не может быть освобождён"));
        // The pointer is cleared under the mutex but the object is deleted after its release, so
        // the destructor does not run with the mutex held. With no driver, deleting null does
        // nothing.
        drv = g_driver;
        g_driver = nullptr;
    }
    delete drv;
}

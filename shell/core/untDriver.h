#pragma once
// Tarvik's one driver object and the helpers its pages share: model parameters, device
// tables, FFD tags, wrapped text printing and raw commands. A helper that meets a non-zero
// result code ends the current handler silently (EAbort), like TPage::Check.
//
// Threads: every helper holds the driver's sequence lock for its whole set-call-read run, and
// so does the request helper around every page handler. A thread other than the GUI thread
// reaches the driver only as a TDriverThread (common/NotifyThread.h), holding Lock()
// around each of its own sequences.

#include "kestrel/TKestrel.h"
#include "shell/core/SilentAbort.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <mutex>

class TDriver : public TKestrel
{
public:
    TDriver();
    ~TDriver() override;

    // Held across one set-call-read sequence so another thread's sequence cannot interleave.
    [[nodiscard]] SequenceLock Lock() const { return sequenceLock(); }

    void Check(int resultCode) const;

    // Model parameters
    int ReadIntParam(int paramID);
    bool ReadBoolParam(int paramID);

    bool CapJrnSensor() { return ReadBoolParam(1); }
    bool CapJrnOpticalSensor() { return ReadBoolParam(2); }
    bool CapJrnLeverSensor() { return ReadBoolParam(3); }
    bool CapRecSensor() { return ReadBoolParam(4); }
    bool CapRecOpticalSensor() { return ReadBoolParam(5); }
    bool CapRecLeverSensor() { return ReadBoolParam(6); }
    bool CapSlpDocumentHiSensor() { return ReadBoolParam(7); }
    bool CapSlpDocumentLoSensor() { return ReadBoolParam(8); }
    bool CapCoverSensor() { return ReadBoolParam(9); }
    bool CapEKLZOverflowSensor() { return ReadBoolParam(10); }
    bool CapTaxCalc() { return ReadBoolParam(11); }
    int TaxCalcField() { return ReadIntParam(12); }
    bool CapCashDrawerAsPresenter() { return ReadBoolParam(13); }
    bool CapCashDrawerSensor() { return ReadBoolParam(14); }
    bool CapPrsPaperInSensor() { return ReadBoolParam(15); }
    bool CapPrsPaperOutSensor() { return ReadBoolParam(16); }
    bool CapPresenter() { return ReadBoolParam(17); }
    bool CapPresenterCommands() { return ReadBoolParam(18); }
    bool CapBillAcceptor() { return ReadBoolParam(19); }
    bool CapSlip() { return ReadBoolParam(20); }
    bool CapNonfiscalDocument() { return ReadBoolParam(21); }
    bool CapJournal() { return ReadBoolParam(22); }
    bool CapTaxKeyboard() { return ReadBoolParam(23); }
    int Font1Width() { return ReadIntParam(24); }
    int Font2Width() { return ReadIntParam(25); }
    bool SwapLineBytes() { return ReadBoolParam(26); }
    int FirstDrawLine() { return ReadIntParam(27); }
    bool CapKelvory() { return ReadBoolParam(28); }
    int InnDigitCount() { return ReadIntParam(29); }
    int RnmDigitCount() { return ReadIntParam(30); }
    int GetModelID() { return ReadIntParam(32); }
    bool CapEJournal() { return ReadBoolParam(34); }
    bool GetCapEJournal() { return ReadBoolParam(34); }
    bool CapCutterPresent() { return ReadBoolParam(35); }
    int DefaultTaxPassword() { return ReadIntParam(36); }
    int DefaultSysPassword() { return ReadIntParam(37); }
    int LongRnmDigitCount() { return ReadIntParam(38); }
    int LongSerialDigitCount() { return ReadIntParam(39); }
    bool CapTaxPasswordLock() { return ReadBoolParam(40); }
    bool CapInnLeadingZeros() { return ReadBoolParam(41); }
    bool CapRnmLeadingZeros() { return ReadBoolParam(42); }
    bool CapAltProtocol() { return ReadBoolParam(44); }
    bool CapWrapNonFiscalString() { return ReadBoolParam(45); }
    bool CapWrapWithFontNonFiscapString() { return ReadBoolParam(46); }
    bool CapWrapFiscalString() { return ReadBoolParam(47); }
    bool CapWrapWithFontFiscalString() { return ReadBoolParam(48); }
    bool CapChiefCashier() { return ReadBoolParam(49); }
    bool CapLastPrintResult() { return ReadBoolParam(50); }
    bool CapLoadBlockGraphics() { return ReadBoolParam(51); }
    bool CapErrorDescription() { return ReadBoolParam(52); }
    int MaxCmdLength() { return ReadIntParam(53); }
    bool CapPrintFlagsGraphics() { return ReadBoolParam(54); }
    int MaxLineWidth() { return ReadIntParam(55); }
    bool CapSKNO() { return ReadBoolParam(57); }
    bool CapFN() { return ReadBoolParam(71); }
    // Number of the device table holding the FN registration data.
    int FSTableNumber() { return ReadIntParam(72); }

    bool IsModelType2();

    // Device tables. The logical tables 18 and 19 are mapped to the model's own numbers
    // (model parameters 72 and 73) by ReadTableInt and ReadTableStr only.
    int CorrectTableNumber(int number);
    int ReadTableInt(int table, int row, int field);
    QString ReadTableStr(int table, int row, int field);
    // Any non-zero code gives defaultValue instead of an abort.
    int ReadTableDef(int table, int row, int field, int defaultValue);
    void WriteTableInt(quint32 table, quint32 row, quint32 field, quint32 value);
    void WriteTableStr(int table, int row, int field, const QString &value);

    // FFD tags; a structured tag is BeginSTLVTag, AddTag... for its members, SendSTLVTag.
    void AddTagByte(int tag, quint8 value);
    void SendTagByte(int tag, quint8 value);
    void SendTagByteOperation(int tag, quint8 value);
    void AddTagStr(int tag, const QString &value);
    void AddTagUnixTime(int tag, TDateTime value);
    void AddTagVLN(int tag, const QString &value);
    void SendTagStr(int tag, const QString &value);
    void SendTagStrOperation(int tag, const QString &value);
    void SendTagUnixTime(int tag, TDateTime value);
    void SendTagUnixTimeOperation(int tag, TDateTime value);
    void BeginSTLVTag(int tag);
    void SendSTLVTag(int tag);
    void SendSTLVTagOperation(int tag);

    // Characters of one printed line in the font; queried with the administrator password.
    int GetPrintStringWidth(int font);
    // Font 0 leaves the wrapping to the device; other fonts are cut into lines here and
    // each piece is retried while the device answers busy (80) or 75.
    void PrintText(const QString &text, int font);

    // Raw exchange; the result code is returned unchecked.
    int SendCommand(const QByteArray &bytes);
    int SendCommand(const QByteArray &bytes, QByteArray &answer);

    // Money as the device shows it: two decimals, or whole units when PointPosition is off.
    QString AmountToStr(Currency value);

    // The pause between busy retries of PrintText; tests replace it to record the pauses.
    using SleepFunction = std::function<void(int ms)>;
    static void setSleepFunction(SleepFunction sleep);

private:
    void readTableValue(int table, int row, int field);
    void addTag(kestrel::Op op, int tag, int tagType, kestrel::Prop valueProp, const QVariant &value);
};

// The program's one driver object, created on first use. A creation failure is raised as
// KestrelError with the message prefixed; the next call tries again. Refused with
// EDriverThreadError on a thread that is neither the GUI thread nor a TDriverThread.
TDriver &Driver();
bool DriverExists();
// Frees the object; the next Driver() creates a new one. Refused with UserError while a
// TDriverThread exists that has not ended (DriverWorkerCount), while a page's TLongLoop
// runs, or while the calling thread holds the driver's lock (inside a page request, for one,
// also while the request processes messages).
void FreeDriver();

#pragma once
// The fiscal storage (FN) of the emulated register, kept in the device's SQLite database:
// one state row, the document archive and the registration records. Every method works
// on the open handle inside the caller's transaction; none of them scans the archive, so
// a state change costs the same with ten documents or a million.

#include "kestrel/KestrelTypes.h"
#include "kestrel/emulator/EmuStore.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace kestrel::emu {
class Device;
}

namespace kestrel::emu::fiscal {

// Document numbering of the archive (the FFD document types).
enum DocType : int {
    DocRegistration = 1,
    DocOpenSession = 2,
    DocReceipt = 3,
    DocBso = 4,
    DocCloseSession = 5,
    DocCloseFiscalMode = 6,
    DocOperatorConfirm = 7,
    DocReregistration = 11,
    DocCalculationState = 21,
    DocCorrectionReceipt = 31,
    DocBsoCorrection = 41,
};

// Status numbering of the FN's current (pending or open) document.
enum StatusDoc : int {
    StNone = 0x00,
    StRegistration = 0x01,
    StOpenSession = 0x02,
    StReceipt = 0x04,
    StCloseSession = 0x08,
    StCloseFiscalMode = 0x10,
    StBso = 0x11,
    StReregistrationNewFn = 0x12,
    StReregistration = 0x13,
    StCorrectionReceipt = 0x14,
    StBsoCorrection = 0x15,
    StCalculationState = 0x17,
};

// Life phase bits; a working FN reads 3, a closed one 7, a closed one with everything sent 15.
enum LifeBit : int {
    LifeConfigured = 0x01,
    LifeFiscalOpen = 0x02,
    LifeFiscalClosed = 0x04,
    LifeOfdDone = 0x08,
};

// FN error codes the storage answers with (the device passes them on as result codes).
enum FnError : int {
    FnOk = 0,
    FnWrongState = 2,         // "Другое состояние ФН"
    FnNoData = 8,             // "Нет запрошенных данных"
    FnBadParameter = 9,       // "Некорректное значение параметров команды"
    FnResourceExhausted = 18, // "Исчерпан ресурс ФН"
};

struct FnState
{
    QString serial = QStringLiteral("9999078900012345");
    QString softVersion = QStringLiteral("fn debug v 2.13");
    int softType = 0; // 0 debug, 1 serial
    QString implementation = QStringLiteral("ФН-1.2 исп. 15-2");
    TDateTime expiry;
    int life = LifeConfigured;
    int currentDoc = StNone;
    int docData = 0;
    int sessionState = 0;
    int sessionNumber = 0;
    int receiptNumber = 0;
    int warningFlags = 0;
    quint32 lastDocNumber = 0;
    // Documents the OFD has not acknowledged: kept as documents are added and acknowledged,
    // so no report counts the archive.
    int unconfirmedCount = 0;
    quint32 firstUnconfirmed = 0; // its number, 0 when none
    qint64 unconfirmedBytes = 0;  // their stored size, which the 30-day storage holds
    quint32 shiftOpenedBy = 0;    // number of the last shift-opening document, 0 when none
    int freeReregistrations = 30;
    int reregistrationsDone = 0;
    int registrationCount = 0;
    int pendingReportType = -1; // ReportTypeInt of a begun registration report
    // Answer of the OSU-support query: 0 the command works, else the code it fails with (55, 51).
    int osuQueryCode = 0;
    int osuStatus = 0; // 0 supported, inactive; 1 active; 255 not supported
    int markingFillPercentage = 0; // -1 when the FN does not report it, else reported from its storage
    // Outcome of the last update of the marking-code check keys, as the short status reports it.
    int updateKeysResultCode = 254;
    int updateKeysStatus = 0;
    qint64 nextFiscalSign = -1; // test hook: the next document's fiscal sign
};

struct Registration
{
    int index = 0; // 1-based registration number
    quint32 docNumber = 0;
    int docType = DocRegistration;
    TDateTime when;
    quint32 fiscalSign = 0;
    QString inn;
    QString innOfd;
    QString rnm;
    QString automatNumber;
    int taxType = 0;
    int workMode = 0;
    int workModeEx = 0;
    int reasonCode = 0;
    quint32 reasonCodeEx = 0;
    int timeZone = 0;
    int ffd = 0;
};

struct Document
{
    quint32 number = 0;
    int type = 0;
    TDateTime when;
    quint32 fiscalSign = 0;
    bool ticket = false;
    int sessionNumber = 0;
    int operationType = 0;
    Currency sum;
    int documentCount = 0;
    TDateTime firstUnconfirmed;
    int registrationIndex = 0; // the registration record of a type 1, 6 or 11 document
    QByteArray tlv;            // the whole document as FFD STLV (tag = type)
};

class FiscalStore
{
public:
    explicit FiscalStore(Device &dev);

    // The FN's schema steps (versions 1, 2, ...) and the state row every file needs.
    static std::vector<SchemaStep> schemaSteps();
    void ensureState();

    FnState state() const;
    // The state's serial number alone (the receipt database asks it after every document).
    QString serial() const;
    void saveState(const FnState &s);

    // Numbers the document (last + 1), gives it a fiscal sign and stores it; the state's
    // last document number follows. Returns the stored document.
    Document appendDocument(FnState &s, Document d);
    // Stores the body of a document appended before.
    void setDocumentTlv(FnState &s, const Document &d);
    std::optional<Document> document(quint32 number) const;
    // The stored size of a document's body, 0 for none.
    int documentSize(quint32 number) const;
    // The type and body of each receipt (corrections and BSO among them) numbered after the
    // document, in order: the receipts of a shift, from its opening document on.
    void forEachReceiptAfter(quint32 number, const std::function<void(int type, const QByteArray &tlv)> &fn) const;
    // The OFD's acknowledgement of a document; the state's unconfirmed count and first
    // unconfirmed number follow.
    void setTicket(FnState &s, quint32 number, bool received);

    int appendRegistration(FnState &s, Registration r);
    std::optional<Registration> registration(int index) const;
    std::optional<Registration> lastRegistration(const FnState &s) const;

    // Date of the first unconfirmed document (zero when none), read by its number.
    TDateTime firstUnconfirmedDate(const FnState &s) const;
    // Date of the last shift-opening document (zero when none), read by its number.
    TDateTime shiftOpenedDate(const FnState &s) const;

    // Factory state: empty archive, no registrations.
    void reset(const FnState &factory);

private:
    TDateTime documentDate(quint32 number) const;
    bool hasState() const;
    // A schema step's change of the stored state row, when the file has one yet.
    static void updateStoredState(Device &dev, const std::function<void(FnState &)> &fn);

    Device &m_dev;
};

// A 32-bit fiscal sign spread over the whole unsigned range.
quint32 fiscalSignFor(const QString &serial, quint32 number, TDateTime when);

} // namespace kestrel::emu::fiscal

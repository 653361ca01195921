#pragma once
// The FN's documents as FFD TLV: building the body of a document, reading its top-level tags
// back and rendering them as the register prints them. Shared by the operations that store
// documents and by those that read the archive.

#include "kestrel/emulator/EmuFiscalStore.h"
#include "kestrel/emulator/EmuFnTags.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <optional>

namespace kestrel::emu {
class Device;
}

namespace kestrel::emu::fiscal {

// FFD tags of the documents the FN builds (their types and captions: EmuFnTags.h).
enum Tag : int {
    TagAutomatic = 1001,
    TagAutonomous = 1002,
    TagAddress = 1009,
    TagTimeZone = 1011,
    TagDateTime = 1012,
    TagKktSerial = 1013,
    TagOfdInn = 1017,
    TagUserInn = 1018,
    TagCashier = 1021,
    TagAutomatNumber = 1036,
    TagRnm = 1037,
    TagSessionNumber = 1038,
    TagDocNumber = 1040,
    TagFnSerial = 1041,
    TagReceiptNumber = 1042,
    TagOfdName = 1046,
    TagUserName = 1048,
    TagEncryption = 1056,
    TagFnsSite = 1060,
    TagTaxSystems = 1062,
    TagFiscalSign = 1077,
    TagUnconfirmedCount = 1097,
    TagFirstUnconfirmed = 1098,
    TagReason = 1101,
    TagInternet = 1108,
    TagServices = 1109,
    TagBso = 1110,
    TagShiftDocuments = 1111,
    TagSenderEmail = 1117,
    TagShiftReceipts = 1118,
    TagLottery = 1126,
    TagPlace = 1187,
    TagCorrectionType = 1173,
    TagGambling = 1193,
    TagShiftCounters = 1194,
    TagReasonsEx = 1205,
    TagExcise = 1207,
    TagFfdVersion = 1209,
    TagPrinterInAutomat = 1221,
};

// A receipt or a BSO, corrections among them: the documents that carry items and payments.
bool isReceipt(int type);

// The body of a document: STLV whose tag is the document type. The FN's state is the one the
// document is formed in (its shift, its receipt number in the shift).
QByteArray documentTlv(Device &dev, const FnState &s, const Document &d, const std::optional<Registration> &reg,
                       const QByteArray &extraTags);

// The run of tags inside a document's STLV.
QByteArray documentBody(const QByteArray &documentTlv);
// Top-level tags of a document body (inside its STLV), each as its whole TLV.
QList<QPair<int, QByteArray>> topLevelTags(const QByteArray &body);

// A registration document as the register prints it: the title, then one line a tag
// ("name: value", the tag number after the name when showTags).
QStringList registrationDocumentLines(const Document &d, bool showTags);

} // namespace kestrel::emu::fiscal

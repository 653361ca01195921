#pragma once
// The FN's dictionary of the tags the register writes or takes into its documents: each tag's
// value type, its longest value, the caption the register prints and its description. Every
// text of a document (its text, its printed copy, the archive's text file) renders tags from
// this one table: money in roubles with two decimals, quantities as decimals, times as date
// and time, integers as numbers, bit fields and byte strings in hex, strings as text, and a
// structure as its own tags below it. A tag the table does not know is shown in hex.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kestrel::emu::fiscal {

// How a tag's value is kept.
enum class TagKind {
    Byte,       // one-byte number or code
    U16,        // two-byte number
    U32,        // four-byte number
    Count,      // VLN holding a number
    Money,      // VLN holding kopecks
    Quantity,   // FVLN: one byte of decimals, then the digits as a VLN
    Flags,      // bit field, little-endian
    UnixTime,   // four-byte seconds since 1970 of the register's local time
    Text,       // code page 866
    Bytes,      // byte string
    FiscalSign, // six bytes, the shown number big-endian in the last four
    Structure,  // STLV: tags inside
};

struct TagInfo
{
    int tag;
    TagKind kind;
    int length; // longest value in bytes
    const char *caption;
    const char *description;
};

// The table's entry of a tag, nullptr for a tag it does not know.
const TagInfo *tagInfo(int tag);

// The tag's type in the driver's numbering (0 byte, 1 16-bit, 2 32-bit, 3 VLN, 5 bit field,
// 6 date and time, 7 text, 8 structure, 9 bytes, 11 FVLN).
int driverTagType(TagKind kind);

// Tags the register or its FN forms itself: the document's number, time, sign and identity,
// the receipt's operation, totals and tax system, the items and what each item is made of,
// and the registration's own values. A document never takes them from outside.
bool formedByRegister(int tag);

// Tags a document may hold more than once at one level: the items, the phone lists, the
// cashless payments, the industry requisites and tags the table does not know. Any other tag,
// a structure such as the customer's data or the user's requisite too, is held once.
bool repeatable(int tag);

// The run of whole TLVs with the tag's whole TLV added: one held once takes the place of the
// value held before, so the later value stands.
QByteArray withTag(const QByteArray &run, int tag, const QByteArray &whole);

// The driver's tag type (numbering of driverTagType) can carry the tag's kind; true for a tag
// the table does not know.
bool typeFits(int tag, int driverType);

// The value fits its tag's kind and longest length (a structure: whole tags, none the register
// forms, each fitting in turn); true for a tag the table does not know.
bool valueFits(int tag, const QByteArray &value);

// The printed caption of a tag ("ТЕГ" for one the table does not know).
QString tagName(int tag);

// A value as text by its tag's kind; a value that does not fit its kind, or of an unknown tag,
// in hex. Never holds a control character.
QString tagValueText(int tag, const QByteArray &value);

// One line a tag of a run of whole TLVs ("caption: value", the tag number after the caption
// when showTags or when the tag is unknown); a structure's tags follow it, two blanks further in.
QStringList tagLines(const QByteArray &tlvRun, bool showTags, const QString &indent = QString());

} // namespace kestrel::emu::fiscal

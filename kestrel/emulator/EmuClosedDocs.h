#pragma once
// What the driver learns from the register about the fiscal documents for its receipt
// database: the FN's serial number, and its archive from the newest document back, each
// document with the text printed with it. The driver takes a mark before a register operation
// and, in the operation's transaction, keeps the text the operation printed with each document
// it closed, so a receipt database that missed the documents (a crash between the two files)
// catches up from the archive with their texts. Every read goes through a key: no cost grows
// with the archive.

#include "kestrel/emulator/EmuFiscalStore.h"

#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace kestrel::emu {

class Device;

struct ClosedMark
{
    quint32 lastDocument = 0;
    qint64 lastPaperLine = 0;
};

struct ClosedDocument
{
    fiscal::Document document; // without its TLV body
    QString text;              // the receipt station's lines, joined by '\n'
    bool textKept = false;     // the register still keeps the text (it may be empty)
};

// The texts of the documents numbered within this distance of the newest are kept; a catch-up
// needs only those a crash left out.
constexpr int KeptDocumentTexts = 1000;

ClosedMark closedMark(Device &dev);
// Inside the operation's transaction: keeps the text printed since the mark with each document
// stored after it. True when the operation closed a document.
bool keepClosedTexts(Device &dev, const ClosedMark &mark);
// The numbers of the archive's first and last documents numbered From to To, through the key;
// none when it has none there.
std::optional<std::pair<quint32, quint32>> archiveRange(Device &dev, quint32 from, quint32 to);
// The archive's documents numbered From to To, from the newest back; Visit returns false to stop.
void walkArchive(Device &dev, quint32 from, quint32 to, const std::function<bool(const ClosedDocument &)> &visit);
// The serial number of the register's FN.
QString fnSerial(Device &dev);

} // namespace kestrel::emu

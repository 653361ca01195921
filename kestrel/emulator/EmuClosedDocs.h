#pragma once
// What the driver learns from the register about the fiscal documents an operation closed:
// the FN's serial number, each new document of its archive and the text printed with it. The
// driver takes a mark before a register operation and reads what came after it once the
// operation has committed; both are single indexed reads, whatever the archive's size.

#include "kestrel/emulator/EmuFiscalStore.h"

#include <QList>
#include <QStringList>

namespace kestrel::emu {

class Device;

struct ClosedMark
{
    quint32 lastDocument = 0;
    qint64 lastPaperLine = 0;
};

struct ClosedDocument
{
    fiscal::Document document;
    QStringList printed; // the receipt station's text lines of the operation
};

ClosedMark closedMark(Device &dev);
// The documents stored after the mark, oldest first.
QList<ClosedDocument> closedSince(Device &dev, const ClosedMark &mark);
// The serial number of the register's FN.
QString fnSerial(Device &dev);

} // namespace kestrel::emu

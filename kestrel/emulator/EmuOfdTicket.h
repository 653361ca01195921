#pragma once
// The OFD's tickets for the register's documents and what the test control sets of the OFD
// link: the answer code and exchange log of table 20 and the link state bits.

#include "kestrel/emulator/EmuControl.h"

namespace kestrel::emu::ofd {

// Called where a document's ticket flag changes: a received ticket is kept with the moment
// it came and the operator's fiscal sign; a withdrawn one is dropped.
void recordTicket(Device &dev, quint32 number, bool received);

// Bits 2 to 5 of the exchange state (awaiting an answer, a command from the OFD, changed
// connection settings, awaiting the answer to a command), added to what the queue gives.
int linkBits(Device &dev);

// Test control.
void setLinkBits(int bits, const QString &deviceId = MainDevice);
// The OFD's last answer: 0 no error; otherwise the error flag (table 20, field 6) is set and
// the code kept in field 7.
void setAnswerCode(int code, const QString &deviceId = MainDevice);
// The exchange log (table 20, fields 8 to 17); missing lines are emptied.
void setLogLines(const QStringList &lines, const QString &deviceId = MainDevice);

} // namespace kestrel::emu::ofd

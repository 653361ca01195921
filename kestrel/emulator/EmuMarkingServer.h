#pragma once
// The marking server the emulated register asks when it checks a code online. It keeps no
// catalogue: whether it knows a code follows from the code, and whether the code is still in
// circulation follows from what this register sold.
//
// A code is known when it is a Data Matrix marking code (a crypto tail of 88 or 44 characters,
// AI 93, or the short form) whose GTIN lies outside the in-store range 02... (GS1 prefixes 20
// to 29, never given to marked goods), and whose crypto tail the FN did not find wrong. Every
// other code is unknown.
// A known code is sold once a receipt with it as item status 1 or 6 (sold, sold by measure)
// closes, and back in circulation once one with it as item status 3 (returned) closes; a part
// sold or returned (2, 4, 5) changes nothing.
// The planned status is correct when a sale (1, 2, 5, 6) meets a code in circulation or a
// return (3, 4) meets a sold code. The answer's bits (KMServerCheckingStatus):
//   valid         0x0F  checked, crypto positive, status checked, planned status correct
//   status wrong  0x07  a sold code sold again, or a code in circulation returned
//   unknown       0x05  checked, crypto negative, status checked, planned status incorrect
// and its tags: 2105 (request processed: 0) and 2109 (planned status correct: 1, else 2).

#include "kestrel/emulator/EmuMarking.h"
#include "kestrel/emulator/EmuMarkingCodes.h"

namespace kestrel::emu::marking {

OnlineAnswer serverAnswer(Device &dev, const QByteArray &code, const CodeInfo &info, int itemStatus);

} // namespace kestrel::emu::marking

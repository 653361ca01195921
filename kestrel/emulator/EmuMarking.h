#pragma once
// Marking codes in the emulated register: the code the FN is checking, the results the operator
// accepted, and what a closed receipt sold. For other modules (notifications of sold marked
// goods) and for tests (the online answer the check gets).

#include "kestrel/emulator/EmuDevice.h"

#include <QByteArray>
#include <QList>
#include <functional>

namespace kestrel::emu::marking {

// One marking code the operator accepted after its check.
struct AcceptedCode
{
    QByteArray code;      // the code as the FN got it, GS characters included
    int markingType = 0;  // recognised kind (17485 ...), as FNSendItemBarcode reports it
    int itemStatus = 0;   // planned item status 1..6 of the check
    int checkStatus = 0;  // check result bits 0..4 (KMServerCheckingStatus of the check)
    int item = 0;         // 1-based item of the open receipt it is bound to, 0 before its item
};

// The accepted codes of the receipt being built, in the order they were accepted (items bound
// or not yet). Cleared when that receipt closes or is cancelled, and by FNMarkingClearBuffer.
QList<AcceptedCode> receiptCodes(Device &dev);

// Runs inside the transaction of a receipt's successful closing, after the document is stored
// and before the receipt's accepted codes are cleared: the codes bound to its items and the
// closed document's number. Register at engine build time (a module's register function).
using ReceiptClosedFn = std::function<void(Device &dev, const QList<AcceptedCode> &codes, quint32 documentNumber)>;
void onReceiptClosed(ReceiptClosedFn fn);

// The FN's marking check state as FNGetMarkingCodeWorkStatus reports it: 1 no code being
// checked, 2 a code was given to the check, 3 the status request was formed, 4 the answer came.
int checkState(Device &dev);
// Results accepted and kept in the FN (MCCheckResultSavedCount).
int savedResultCount(Device &dev);

// The online part of a check. Without the test control, an autonomous register does none (-1),
// one whose OFD link is down gets no answer in time (255), and otherwise the emulated marking
// server answers (EmuMarkingServer.h).
// Test control: the answer every later online check gets instead. A set answer:
// KMServerErrorCode 0, KMServerCheckingStatus statusBits, TLVDataHex the response tags. An
// error: code 32 with the reason 1..7 in KMServerCheckingStatus. No answer: 255. Not done: -1.
struct OnlineAnswer
{
    int errorCode = -1;
    int status = 0;        // bits for 0, the reason for 32
    QByteArray responseTlv; // for 0
};
void setOnlineAnswer(Device &dev, const OnlineAnswer &answer);

} // namespace kestrel::emu::marking

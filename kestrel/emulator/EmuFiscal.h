#pragma once
// The fiscal storage of the emulated register, for other behaviour modules (receipts add
// their documents here) and for tests (state setters and seeding). The FN archive is this
// module's own: every fiscal document lives in fn_documents with its FFD TLV body.

#include "kestrel/emulator/EmuFiscalStore.h"
#include "kestrel/emulator/EmuFnDocuments.h"

#include <functional>

namespace kestrel::emu {
class Device;
}

namespace kestrel::emu::fiscal {

bool fiscalModeOpen(const FnState &s);

// Stores a finished document of the given data (type, operation, sum, session...) with the
// current date and time, its TLV body built here, the tags of the register's open document
// included; the state is saved. Call inside the operation's transaction.
Document addDocument(Device &dev, Document d);

// The key-update outcome the short status query reports (UpdateKeysResultCode, UpdateKeysStatus).
struct KeyUpdateStatus
{
    int resultCode = 254;
    int status = 0;
};
KeyUpdateStatus keyUpdateStatus(Device &dev);

// Test control: read or change the FN of a register (default: the main one), seed documents,
// mark documents as acknowledged by the OFD.
FnState state(const QString &deviceId = QString());
void updateState(const std::function<void(FnState &)> &fn, const QString &deviceId = QString());
Document seedDocument(Document d, const QString &deviceId = QString());
void setTicket(quint32 number, bool received, const QString &deviceId = QString());

} // namespace kestrel::emu::fiscal

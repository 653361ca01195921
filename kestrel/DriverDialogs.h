#pragma once
// The driver's own modal dialogs (settings, device tables) and its notice box are widgets, so
// they live in the kestrel_dialogs library and are handed to the driver here at program start.
// Tests install a hook of their own that answers the dialog.

#include <QString>
#include <functional>

class TKestrel;

namespace kestrel {

// Called with the driver object's lock let go, so workers go on while the dialog is up: each
// step that reads or writes the driver holds its lock (TKestrel::SequenceLock) for itself.
// Returns the operation's result code.
using DialogHook = std::function<int(TKestrel &)>;

void setPropertiesDialog(DialogHook hook);
void setTablesDialog(DialogHook hook);
DialogHook propertiesDialog();
DialogHook tablesDialog();

// What the operator must learn once (a state file kept aside, the register back at its factory
// state). Called as the operation that learnt it ends, on whichever thread ran it, with the
// object's lock held: it must not wait for anything. The programs' hook puts it in a box the
// operator acknowledges; without a hook it is only in that operation's result description.
using NoticeHook = std::function<void(const QString &)>;

void setNoticeHook(NoticeHook hook);
NoticeHook noticeHook();

} // namespace kestrel

#pragma once
// The driver's own modal dialogs (settings, device tables) are widgets, so they live in the
// kestrel_dialogs library and are handed to the driver here at program start. Tests install
// a hook of their own that answers the dialog.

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

} // namespace kestrel

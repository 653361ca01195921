#pragma once
// What the FN's behaviour modules (queries, shift, registration, documents) share: the FN
// state of one operation and the steps every operation that builds a document takes.

#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuFiscal.h"

#include <QStringList>
#include <initializer_list>

namespace kestrel::emu::fiscal {

TDateTime nowOf(Device &dev);
// Outputs the date and time of a moment as the two driver properties (a zero moment as zeros).
void putDateTime(Call &c, Prop date, Prop time, TDateTime t);

// Field of row 1 of a device table (0 or empty when the field is missing).
int tableInt(Device &dev, int table, int field);
QString tableStr(Device &dev, int table, int field);
int paramInt(Device &dev, int number, int def);

// Whether a receipt formed now carries the tag in its electronic form, as the minimisation
// mask (table 17, field 28) has it: bit 1 leaves out 1018, bit 4 leaves out 1200 unless bit 12
// asks for it, bit 5 leaves out 1212 under FFD 1.05, bit 10 leaves out 1199. The receipts
// form none of the other tags the mask names.
bool receiptForms(Device &dev, int tag);
// The same for several tags of one item: the mask read once.
class ReceiptForms
{
public:
    explicit ReceiptForms(Device &dev);
    bool operator()(int tag) const;

private:
    Device &m_dev;
    quint32 m_mask;
};

// The FN state of one operation, read once and saved by the operation.
struct Fn
{
    explicit Fn(Device &d) : dev(d), store(d), s(store.state()) {}
    void save() { store.saveState(s); }
    Device &dev;
    FiscalStore store;
    FnState s;
};

void clearPending(FnState &s);
// A document may be built when nothing else is pending or the pending one is this kind.
bool pendingAllows(const FnState &s, std::initializer_list<int> kinds);
void printLines(Device &dev, const QStringList &lines);
QString signText(quint32 fs);

// Stores the document with the current time and its TLV body (the register's open document's
// tags included); the caller saves the state.
Document finish(Fn &fn, Document d, const std::optional<Registration> &reg = std::nullopt);
// Opens the next shift with its report (the caller has checked that the shift is closed).
Document openShift(Fn &fn);

// The archive holds a limited number of documents (a device setting, "fn.capacity"; 0 no
// limit), as a real FN does: once full it refuses new shifts and receipts.
constexpr qint64 DefaultCapacity = 250000;
// Documents the FN has stored (kept by finish, so no count over the archive).
inline const QString KeyArchivedCount = QStringLiteral("fn.archived");
bool archiveFull(const Fn &fn);
// Documents the archive still takes (-1: no limit).
qint64 documentsLeft(const Fn &fn);
void setArchiveCapacity(Device &dev, qint64 documents);

// Document number and fiscal sign as outputs and answer data.
void outputDocument(Call &c, const Document &d);

} // namespace kestrel::emu::fiscal

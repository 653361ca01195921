// The emulated marking server: which codes it knows and which this register has sold.

#include "kestrel/emulator/EmuMarkingServer.h"

#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuTlv.h"

namespace kestrel::emu::marking {

namespace {

constexpr int TagProcessing = 2105;
constexpr int TagStatusAnswer = 2109;

enum Bits : int {
    Checked = 0x01,
    CryptoPositive = 0x02,
    StatusChecked = 0x04,
    StatusCorrect = 0x08,
};

// The primary key leaves at most one row per code, which INSERT OR IGNORE in recordSale relies on
// when a code is sold twice.
const char *const SchemaSteps[] = {
    "CREATE TABLE IF NOT EXISTS mc_sold (code BLOB PRIMARY KEY);",
};

bool known(const QByteArray &code, const CodeInfo &info)
{
    if (info.markingType != 17485 || info.markingTypeEx == 255)
        return false;
    // The FN checked the tail with its key and found it wrong.
    if ((info.localResult & 1) && !(info.localResult & 2))
        return false;
    // The 29-character short form starts with the GTIN itself; the other form has 01 in front of
    // it, so its 14 digits begin at offset 2.
    const QByteArray gtin = info.markingType2 == 1 ? code.left(14) : code.mid(2, 14);
    return !gtin.startsWith("02");
}

bool sold(Device &dev, const QByteArray &code)
{
    // The whole code is compared byte for byte, serial and crypto tail included, so two codes with
    // one GTIN count separately.
    Stmt st = dev.sql("SELECT 1 FROM mc_sold WHERE code = ?1");
    st.bind(1, code);
    return st.next();
}

// Codes come in the order they were accepted, so one sold and then returned within a single
// receipt ends up absent from the table.
void recordSale(Device &dev, const QList<AcceptedCode> &codes)
{
    for (const AcceptedCode &a : codes) {
        if (a.itemStatus == 1 || a.itemStatus == 6)
            dev.sql("INSERT OR IGNORE INTO mc_sold (code) VALUES (?1)").bind(1, a.code).exec();
        else if (a.itemStatus == 3)
            dev.sql("DELETE FROM mc_sold WHERE code = ?1").bind(1, a.code).exec();
    }
}

} // namespace

OnlineAnswer serverAnswer(Device &dev, const QByteArray &code, const CodeInfo &info, int itemStatus)
{
    const bool genuine = known(code, info);
    const bool returning = itemStatus == 3 || itemStatus == 4;
    // For a code already in mc_sold, status 1 compares true with false and is incorrect, while
    // status 3 compares true with true and is correct.
    const bool correct = genuine && sold(dev, code) == returning;
    OnlineAnswer a;
    a.errorCode = 0;
    a.status = Checked | StatusChecked | (genuine ? CryptoPositive : 0) | (correct ? StatusCorrect : 0);
    a.responseTlv = tlv(TagProcessing, QByteArray(1, '\0')) + tlv(TagStatusAnswer, QByteArray(1, char(correct ? 1 : 2)));
    return a;
}

} // namespace kestrel::emu::marking

namespace kestrel::emu {

void registerMarkingServerOps(Engine &e)
{
    using namespace marking;
    e.schema(QStringLiteral("mcserver"), {[](Device &d) { execSql(d.db(), SchemaSteps[0]); }});
    e.onReset([](Device &dev) { dev.sql("DELETE FROM mc_sold").exec(); });
    // The listener list is static, so a second registration would run recordSale twice per
    // receipt; its statements leave the same rows when repeated.
    onReceiptClosed([](Device &dev, const QList<AcceptedCode> &codes, quint32) { recordSale(dev, codes); });
}

} // namespace kestrel::emu

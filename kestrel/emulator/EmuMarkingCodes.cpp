// The FN's reading of a marking code, and the FFD 1.05 transfer of an item's goods code.

#include "kestrel/emulator/EmuMarkingCodes.h"

#include "kestrel/ResultCodes.h"
#include "kestrel/emulator/EmuEngine.h"
#include "kestrel/emulator/EmuTlv.h"

#include <QList>

namespace kestrel::emu::marking {

namespace {

constexpr char GS = 0x1D;
constexpr int TagGoodsCode = 1162;

bool allDigits(const QByteArray &b)
{
    for (const char ch : b)
        if (ch < '0' || ch > '9')
            return false;
    return !b.isEmpty();
}

// The alphabet of a crypto tail (base 64).
bool tailChars(const QByteArray &b)
{
    for (const char ch : b)
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '+'
              || ch == '/' || ch == '='))
            return false;
    return true;
}

bool furCode(const QByteArray &code) { return code.size() == 20 && code[2] == '-' && code[9] == '-'; }

// The crypto parts of a GS1 code: the groups after a GS (or the 91 group's four characters
// followed at once by 92).
struct Crypto
{
    bool keyId = false; // AI 91
    bool symmetric = false; // AI 93
    bool tail = false;
    QByteArray tailValue;
};

Crypto cryptoOf(const QByteArray &code)
{
    Crypto r;
    const QList<QByteArray> groups = code.split(GS);
    for (int i = 1; i < groups.size(); ++i) {
        QByteArray g = groups[i];
        if (g.startsWith("91")) {
            r.keyId = true;
            if (g.size() > 6 && g.mid(6).startsWith("92"))
                g = g.mid(6);
        }
        if (g.startsWith("92")) {
            r.tail = true;
            r.tailValue = g.mid(2);
        } else if (g.startsWith("93")) {
            r.symmetric = true;
        }
    }
    return r;
}

} // namespace

CodeInfo classify(const QByteArray &code, bool osuSign)
{
    CodeInfo r;
    r.markingType2 = 255;
    r.localError = 1;
    const bool digits = allDigits(code);
    if (digits && code.size() == 8)
        r.markingType = osuSign ? 20232 : 17672;
    else if (digits && code.size() == 13)
        r.markingType = osuSign ? 20237 : 17677;
    else if (digits && code.size() == 14)
        r.markingType = osuSign ? 20238 : 18702;
    else if (furCode(code))
        r.markingType = 21062;
    else if (code.size() == 68)
        r.markingType = 50452;
    else if (code.size() == 150)
        r.markingType = 50462;
    else if (code.size() == 29) {
        r.markingType = 17485;
        r.markingTypeEx = 2;
        r.markingType2 = 1;
    } else if (code.size() >= 16 && code.startsWith("01") && allDigits(code.mid(2, 14))) {
        r.markingType = 17485;
        const Crypto c = cryptoOf(code);
        if (c.symmetric) {
            r.markingTypeEx = 1;
            r.markingType2 = 5;
        } else if (c.tail && c.tailValue.size() == 88) {
            r.markingTypeEx = 0;
            r.markingType2 = 2;
        } else if (c.tail && c.tailValue.size() == 44) {
            r.markingTypeEx = 3;
            // Checked in the FN only with the id of its key (AI 91).
            r.markingType2 = c.keyId ? 4 : 3;
        } else if (c.tail) {
            r.markingTypeEx = 255;
            r.markingType2 = 0;
            r.localError = 3;
        } else {
            r.markingTypeEx = 255;
        }
        if (r.markingType2 == 2 || r.markingType2 == 4) {
            r.localError = 0;
            r.localResult = 1 | (tailChars(c.tailValue) ? 2 : 0);
        }
    }
    return r;
}

namespace {

// The goods code of the last item in the FFD 1.05 form: the kind (two bytes, high first), then
// the data; a Data Matrix code as its GTIN (six bytes, high first) and its serial.
int sendItemCodeData(Call &c)
{
    const auto doc = c.dev.openDocument();
    if (!doc || doc->items == 0)
        return rc::FnWrongState;
    const int kind = c.getInt(Prop::MarkingType);
    c.note("MarkingType", kind);
    QByteArray data;
    bool fits = false;
    if (kind == 17485) {
        const QByteArray gtin = c.getText(Prop::GTIN).toLatin1();
        const QByteArray serial = c.getText(Prop::SerialNumber).toLatin1();
        fits = gtin.size() == 14 && allDigits(gtin) && !serial.isEmpty() && serial.size() <= 24;
        if (fits) {
            const quint64 number = gtin.toULongLong();
            for (int shift = 40; shift >= 0; shift -= 8)
                data.append(char((number >> shift) & 0xFF));
            data += serial;
        }
    } else {
        data = c.getText(Prop::BarCode).toLatin1();
        switch (kind) {
        case 0: fits = !data.isEmpty() && data.size() <= 30; break;
        case 17672: fits = data.size() == 8 && allDigits(data); break;
        case 17677: fits = data.size() == 13 && allDigits(data); break;
        case 18702: fits = data.size() == 14 && allDigits(data); break;
        case 21062: fits = furCode(data); break;
        case 50452: fits = data.size() == 23; break;
        case 50462: fits = data.size() == 14; break;
        default: break;
        }
    }
    if (!fits)
        return rc::FnBadParams;
    QByteArray value;
    value.append(char((kind >> 8) & 0xFF)).append(char(kind & 0xFF)).append(data);
    const QByteArray t = tlv(TagGoodsCode, value);
    c.putBytes(t);
    c.dev.appendItemTlv(t);
    return rc::Ok;
}

} // namespace

} // namespace kestrel::emu::marking

namespace kestrel::emu {

void registerMarkingCodeOps(Engine &e) { e.add(Op::FNSendItemCodeData, marking::sendItemCodeData); }

} // namespace kestrel::emu

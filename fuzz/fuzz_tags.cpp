// The emulator's tag engine as the driver feeds it: tags in every representation, structured
// tags built from them, and tag lists sent whole. The input is a list of steps.

#include "fuzz/FuzzSupport.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuTlv.h"

#include <cstring>

namespace {

int word(const QByteArray &b, int at)
{
    return int(quint8(b[at])) | (int(quint8(b[at + 1])) << 8);
}

// The tag's value in the representation of one step.
void setValue(TKestrel &drv, fuzz::Input &in)
{
    drv.TagNumber = int(in.word()) - (in.byte() == 0 ? 1 : 0) * 0x10000;
    drv.TagType = int(in.byte() % 13);
    drv.TagValueInt = int(in.dword());
    drv.TagValueStr = in.text();
    drv.TagValueVLN = QString::fromLatin1(in.bytes());
    const quint64 bits = quint64(in.dword()) | (quint64(in.dword()) << 32);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    drv.TagValueFVLND = d;
    drv.TagValueDateTime = TDateTime(double(qint32(in.dword())) / 1000.0);
    drv.TagValueBin = in.bytes();
}

// A whole TLV of one tag: its header names the tag and the length of what follows.
void checkTlv(const QByteArray &t, int tag)
{
    FUZZ_CHECK(t.size() >= 4);
    FUZZ_CHECK(word(t, 0) == tag);
    FUZZ_CHECK(word(t, 2) == t.size() - 4);
}

} // namespace

static void steps(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    TKestrel drv;
    // What the structured tag being built should hold: the tags added since it began. The
    // register keeps it between calls, so every input starts one of its own.
    drv.TagNumber = 1;
    FUZZ_CHECK(drv.FNBeginSTLVTag() == 0);
    int stlvTag = 1;
    QByteArray stlv;
    for (int step = 0; step < 16 && !in.empty(); ++step) {
        switch (in.byte() % 5) {
        case 0: { // one tag as TLV
            setValue(drv, in);
            const int type = drv.TagType;
            if (type == 8)
                break; // the structured tag is read in case 3
            if (drv.GetTagAsTLV() == 0) {
                checkTlv(drv.TLVData, drv.TagNumber);
                FUZZ_CHECK(QString(drv.TLVDataHex) == QString::fromLatin1(QByteArray(drv.TLVData).toHex().toUpper()));
                if (type == 0)
                    FUZZ_CHECK(QByteArray(drv.TLVData).size() == 5);
                if (type == 1)
                    FUZZ_CHECK(QByteArray(drv.TLVData).size() == 6);
                if (type == 2)
                    FUZZ_CHECK(QByteArray(drv.TLVData).size() == 8);
            }
            break;
        }
        case 1: // begin a structured tag
            drv.TagNumber = int(in.word());
            if (drv.FNBeginSTLVTag() == 0) {
                stlvTag = drv.TagNumber;
                stlv.clear();
            }
            break;
        case 2: { // add a tag to it
            setValue(drv, in);
            if (drv.TagType == 8)
                break;
            const QByteArray expected = [&drv] {
                TKestrel probe;
                probe.TagNumber = int(drv.TagNumber);
                probe.TagType = int(drv.TagType);
                probe.TagValueInt = int(drv.TagValueInt);
                probe.TagValueStr = QString(drv.TagValueStr);
                probe.TagValueVLN = QString(drv.TagValueVLN);
                probe.TagValueFVLND = double(drv.TagValueFVLND);
                probe.TagValueDateTime = TDateTime(drv.TagValueDateTime);
                probe.TagValueBin = QByteArray(drv.TagValueBin);
                return probe.GetTagAsTLV() == 0 ? QByteArray(probe.TLVData) : QByteArray();
            }();
            if (drv.FNAddTag() == 0) {
                FUZZ_CHECK(!expected.isEmpty());
                stlv += expected;
            }
            break;
        }
        case 3: // read the structured tag back: the header, then exactly the tags added
            drv.TagNumber = stlvTag;
            drv.TagType = 8;
            if (drv.GetTagAsTLV() == 0) {
                const QByteArray t = drv.TLVData;
                checkTlv(t, stlvTag);
                FUZZ_CHECK(t.mid(4) == stlv);
            }
            break;
        case 4: // a tag list sent whole needs an open document
            drv.TLVData = in.bytes();
            FUZZ_CHECK(drv.FNSendTLV() != 0);
            break;
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz::onEmulator(steps, data, size);
}

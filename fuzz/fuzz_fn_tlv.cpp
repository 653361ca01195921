// The FN documents' TLV: reading a document body's top-level tags, rendering them as the
// register prints them, and the value encodings the documents are built from.

#include "fuzz/FuzzSupport.h"
#include "kestrel/emulator/EmuFnDocuments.h"
#include "kestrel/emulator/EmuTlv.h"

using namespace kestrel::emu;

namespace {

int word(const QByteArray &b, int at)
{
    return int(quint8(b[at])) | (int(quint8(b[at + 1])) << 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));

    // Each tag read is a whole TLV of the body: its header's length is what follows it, and
    // together they never take more than the body holds.
    const QList<QPair<int, QByteArray>> tags = fiscal::topLevelTags(body);
    QByteArray inner;
    for (const auto &[tag, whole] : tags) {
        FUZZ_CHECK(whole.size() >= 4);
        FUZZ_CHECK(word(whole, 0) == tag);
        FUZZ_CHECK(word(whole, 2) == whole.size() - 4);
        inner += whole;
    }
    FUZZ_CHECK(inner.size() + 4 <= qMax<qsizetype>(body.size(), 4));
    // The tags written back as a document read back the same.
    if (body.size() >= 2) {
        const QByteArray rendered = tlv(word(body, 0), inner);
        FUZZ_CHECK(fiscal::topLevelTags(rendered) == tags);
    }

    // Rendered as the register prints a registration document: the title, then a line or more
    // per tag (a structure's tags follow it), and not one control character.
    for (const int type : {1, 11}) {
        fiscal::Document d;
        d.type = type;
        d.tlv = body;
        const QStringList lines = fiscal::registrationDocumentLines(d, type == 11);
        FUZZ_CHECK(lines.size() >= tags.size() + 1);
        for (const QString &line : lines)
            for (const QChar ch : line)
                FUZZ_CHECK(ch.unicode() >= 0x20 && ch.unicode() != 0x7F);
    }

    // The FN's code page: what it reads writes back to the same bytes, except the bytes it has
    // no letter for.
    const QString text = fromCp866(body);
    FUZZ_CHECK(text.size() == body.size());
    FUZZ_CHECK(fromCp866(toCp866(text)) == text);

    // Numbers: a VLN is as short as it can be and reads back; a decimal text taken as a VLN is
    // within what the field holds.
    fuzz::Input in(data, size);
    const quint64 n = quint64(in.dword()) | (quint64(in.dword()) << 32);
    const QByteArray v = vln(n);
    FUZZ_CHECK(v.size() >= 1 && v.size() <= 8);
    FUZZ_CHECK(v.size() == 1 || v.back() != '\0');
    quint64 back = 0;
    for (qsizetype i = v.size() - 1; i >= 0; --i)
        back = (back << 8) | quint8(v[i]);
    FUZZ_CHECK(back == n);
    const QByteArray f = fvln(double(n % 1000000000) / 1000.0);
    FUZZ_CHECK(f.size() >= 2 && quint8(f[0]) <= 6);
    if (const std::optional<quint64> fromText = vlnFromText(QString::fromLatin1(body))) {
        if (QString::fromLatin1(body).contains(QLatin1Char('.')) || QString::fromLatin1(body).contains(QLatin1Char(',')))
            FUZZ_CHECK(*fromText <= quint64(1e17));
    }
    return 0;
}

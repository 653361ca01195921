#include "common/QrMatrix.h"

#include <qrencode.h>

#include <memory>

QrMatrix EncodeQr(const QByteArray &Data, int Version, int Level)
{
    QrMatrix m;
    if (Data.isEmpty() || Version < 0 || Version > 40 || Level < 0 || Level > 3)
        return m;
    static constexpr QRecLevel Levels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
    std::unique_ptr<QRcode, void (*)(QRcode *)> code(
        QRcode_encodeData(int(Data.size()), reinterpret_cast<const unsigned char *>(Data.constData()), Version,
                          Levels[Level]),
        QRcode_free);
    // A fixed version too small for the data gives a larger symbol: that is a refusal too.
    if (!code || (Version > 0 && code->version != Version))
        return m;
    m.size = code->width;
    m.version = code->version;
    m.dark.resize(qsizetype(m.size) * m.size);
    for (qsizetype i = 0; i < m.dark.size(); ++i)
        m.dark[i] = code->data[i] & 1;
    return m;
}

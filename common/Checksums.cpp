/*
 * Computes CRC-16 bit by bit, so the polynomial can vary per call, and CRC-32 through a table for
 * its fixed polynomial.
 */
#include "common/Checksums.h"

#include <array>

quint16 Crc16Msb(const QByteArray &Data, quint16 Poly, quint16 Init)
{
    quint16 crc = Init;
    for (const char byte : Data) {
        // The quint8 cast keeps bytes from 0x80 up from sign-extending into the other bits.
        crc ^= quint16(quint8(byte) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ Poly) : quint16(crc << 1);
    }
    return crc;
}

quint32 Crc32(const QByteArray &Data)
{
    // Built once, at the first call; entry n is the effect of eight shift steps on byte n.
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : Data)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

#pragma once
// Checksums of byte strings shared by the programs and the emulated register.

#include <QByteArray>
#include <QtGlobal>

// CRC-16, most significant bit first, no reflection, no final xor; with 0x1021 and 0xFFFF the
// CCITT-FALSE checksum ("123456789" gives 0x29B1).
quint16 Crc16Msb(const QByteArray &Data, quint16 Poly = 0x1021, quint16 Init = 0xFFFF);
// CRC-32 of zlib and ZIP (reflected 0xEDB88320, initial and final complement).
quint32 Crc32(const QByteArray &Data);

/*
 * Hands bytes, polynomial and start value unchanged to the shared Crc16Msb.
 */
#include "pages/fiscal/core/CRCCITT16.h"

#include "common/Checksums.h"

quint16 CRCCITT16(const QByteArray &Data, quint16 Poly, quint16 Init) { return Crc16Msb(Data, Poly, Init); }

#pragma once
// The registration number of a register: its 10-digit number followed by a 6-digit check part,
// the CRC-16/CCITT-FALSE of number (10), INN (12) and serial number (20), each padded on the
// left with "0" or cut to its width.

#include <QByteArray>

// Arguments and result are single-byte texts (CP1251).
QByteArray GenerateRNM(const QByteArray &Number, const QByteArray &INN, const QByteArray &Serial);

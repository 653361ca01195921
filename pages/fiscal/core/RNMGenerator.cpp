#include "pages/fiscal/core/RNMGenerator.h"

#include "pages/fiscal/core/CRCCITT16.h"
#include "shell/core/untUtil.h"

namespace {

// Latin-1 keeps every byte as one character, so the padding works on the bytes themselves.
QByteArray Pad(const QByteArray &Text, int Width)
{
    return AddLeadingZeros(QString::fromLatin1(Text), Width).toLatin1();
}

} // namespace

QByteArray GenerateRNM(const QByteArray &Number, const QByteArray &INN, const QByteArray &Serial)
{
    const QByteArray number = Pad(Number, 10);
    const quint16 crc = CRCCITT16(number + Pad(INN, 12) + Pad(Serial, 20), 0x1021, 0xFFFF);
    return number + QByteArray::number(crc).rightJustified(6, '0');
}

#include "pages/fiscal/core/FNNotificationArchive.h"

#include "common/Checksums.h"
#include "shell/core/LangUtils.h"
#include "shell/core/UserError.h"

#include <QSaveFile>
#include <QStringEncoder>


namespace {

// Cut or padded with blanks to Width characters, then one byte a character in CP866.
QByteArray OemField(const QString &Text, int Width)
{
    QStringEncoder encoder("IBM866");
    QByteArray r = encoder.encode(Text.left(Width).leftJustified(Width, QLatin1Char(' ')));
    return r.leftJustified(Width, ' ', true);
}

// Written without conversion: the register's numbers are digits.
QByteArray PlainField(const QString &Text, int Width)
{
    return Text.toLatin1().left(Width).leftJustified(Width, ' ');
}

} // namespace

TFNNotificationArchive::TFNNotificationArchive(const QString &AProgName, const QString &ARNM,
                                               const QString &AFNSerial, quint32 AFFDVersion)
    : FProgName(AProgName), FRNM(ARNM), FFNSerial(AFNSerial), FFFDVersion(AFFDVersion)
{
}

void TFNNotificationArchive::Add(qint32 ANumber, const QByteArray &AData)
{
    if (AData.size() > MaxNotificationSize)
        throw UserError(QStringLiteral("Notification %1: longer than %2 bytes (%3)")
                            .arg(ANumber)
                            .arg(MaxNotificationSize)
                            .arg(AData.size()));
    auto *item = new TNotification(&FNotifications, ANumber, AData);
    if (StoredNotificationCRC(AData) != item->GetCRC())
        throw UserError(QStringLiteral("Notification %1: Invalid CRC").arg(ANumber));
}

QByteArray TFNNotificationArchive::ToBytes() const
{
    const int count = FNotifications.GetCount();
    if (count == 0)
        throw UserError(GetRes("Нет ни одного уведомления"));
    QByteArray file;
    file += OemField(QStringLiteral("Отчет о реализации маркированного товара"), 66);
    file += OemField(FProgName, 256);
    file += PlainField(FRNM, 20);
    file += PlainField(FFNSerial, 16);
    file += char(FFFDVersion & 0xFF);
    file += Int2ValueTLV(4, FNotifications.GetItem(0)->Number());
    file += Int2ValueTLV(4, FNotifications.GetItem(count - 1)->Number());
    file += Int2ValueTLV(4, count);
    file += QByteArray(4, '\0');
    for (int i = 0; i < count; ++i)
        file += FNotifications.GetItem(i)->GetData();
    // The reading system sums bytes 0-369, one zero byte, then 375 to the end: the range left out
    // starts one byte before the CRC field, and the files in use rely on it.
    const quint32 crc = Crc32(file.left(370) + QByteArray(1, '\0') + file.mid(HeaderSize));
    file.replace(371, 4, Int2ValueTLV(4, crc));
    return file;
}

void TFNNotificationArchive::SaveToFile(const QString &AFileName) const
{
    const QByteArray bytes = ToBytes();
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw UserError(QStringLiteral("%1: %2").arg(AFileName, file.errorString()));
}

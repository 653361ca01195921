#pragma once
// The notification archive file of sold marked goods ("Отчет о реализации маркированного
// товара"), read by another system: a 375-byte header with a CRC-32, then one record a
// notification. Built in memory and written in one go, so a failed write leaves no file.

#include "pages/fiscal/core/Notifications.h"

#include <QString>

class TFNNotificationArchive
{
public:
    static constexpr int HeaderSize = 375;
    // A record's length field has two bytes.
    static constexpr int MaxNotificationSize = 0xFFFF;

    TFNNotificationArchive(const QString &AProgName, const QString &ARNM, const QString &AFNSerial,
                           quint32 AFFDVersion);

    // Joins the notification to the archive. Raises UserError "Notification <n>: Invalid CRC" when
    // its bytes 2-3 differ from its checksum (the notification stays in the list and the caller
    // abandons the archive), and refuses one too long for its record before it joins.
    void Add(qint32 ANumber, const QByteArray &AData);

    const TNotifications &Notifications() const { return FNotifications; }
    int Count() const { return FNotifications.GetCount(); }

    // The whole file; UserError "Нет ни одного уведомления" for an archive without notifications.
    QByteArray ToBytes() const;
    // Writes ToBytes() atomically: on failure (UserError naming the file) nothing is left behind
    // and an existing file keeps its content.
    void SaveToFile(const QString &AFileName) const;

private:
    QString FProgName;
    QString FRNM;
    QString FFNSerial;
    quint32 FFFDVersion;
    TNotifications FNotifications;
};

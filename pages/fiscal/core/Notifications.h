#pragma once
// The FN's notifications about sold marked goods as the FN gives them out: the record and its
// list, their CRC-16 and the little-endian conversion of the archive file's records.

#include <QByteArray>
#include <QtGlobal>
#include <memory>
#include <vector>

// CRC-16, most significant bit first, no reflection, no final xor; with 0x1021 and 0xFFFF the
// CCITT-FALSE checksum ("123456789" gives 0x29B1).
quint16 CRCCITT16(const QByteArray &Data, quint16 Poly = 0x1021, quint16 Init = 0xFFFF);

// The Len (1..8) low bytes of Value, least significant first; any other Len raises
// std::runtime_error "to large data".
QByteArray Int2ValueTLV(int Len, qint64 Value);

// The checksum of a notification's data: bytes 0-1 and 4 to the end (its stored checksum in
// bytes 2-3 left out).
quint16 NotificationCRC(const QByteArray &Data);
// The checksum the notification carries in bytes 2-3 (0 when it is shorter than 4 bytes).
quint16 StoredNotificationCRC(const QByteArray &Data);

class TNotifications;

// One notification: its number in the FN and its bytes exactly as the FN gave them.
class TNotification
{
public:
    TNotification(TNotifications *AOwner, qint32 ANumber, const QByteArray &AData);
    ~TNotification();
    TNotification(const TNotification &) = delete;
    TNotification &operator=(const TNotification &) = delete;

    TNotifications *Owner() const { return FOwner; }
    // Moves the item to another list (none: it stands alone and its creator owns it).
    void SetOwner(TNotifications *AOwner);

    qint32 Number() const { return FNumber; }
    const QByteArray &Data() const { return FData; }
    quint16 GetCRC() const { return NotificationCRC(FData); }
    // The record of the archive file: tag 201, the two-byte length and the data.
    QByteArray GetData() const;

private:
    friend class TNotifications;
    TNotifications *FOwner = nullptr;
    qint32 FNumber;
    QByteArray FData;
};

// An ordered list that owns its notifications.
class TNotifications
{
public:
    TNotifications() = default;
    ~TNotifications();
    TNotifications(const TNotifications &) = delete;
    TNotifications &operator=(const TNotifications &) = delete;

    int GetCount() const { return int(FList.size()); }
    TNotification *GetItem(int Index) const { return FList.at(size_t(Index)); }
    void Clear();

private:
    friend class TNotification;
    void InsertItem(TNotification *Item);
    void RemoveItem(TNotification *Item);

    std::vector<TNotification *> FList;
};

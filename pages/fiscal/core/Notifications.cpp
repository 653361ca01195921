/*
 * Keeps notifications in an owning list and builds their archive records and checksums. Item and
 * list point at each other, and both links change together in InsertItem and RemoveItem, reached
 * through SetOwner. Constructing an item with an owner adds it to the end of that list, and
 * deleting it takes it out.
 */
#include "pages/fiscal/core/Notifications.h"

#include "common/BinUtils.h"

#include <algorithm>
#include <stdexcept>

QByteArray Int2ValueTLV(int Len, qint64 Value)
{
    if (Len < 1 || Len > 8)
        throw std::runtime_error("to large data");
    return IntToBin(Value, Len);
}

// Data shorter than 4 bytes contributes only its first two, as mid then gives nothing.
quint16 NotificationCRC(const QByteArray &Data) { return CRCCITT16(Data.left(2) + Data.mid(4)); }

quint16 StoredNotificationCRC(const QByteArray &Data)
{
    // The low byte comes first: 34 12 in hex reads as 0x1234.
    return Data.size() < 4 ? 0 : quint16(quint8(Data[2]) | (quint8(Data[3]) << 8));
}

TNotification::TNotification(TNotifications *AOwner, qint32 ANumber, const QByteArray &AData)
    : FNumber(ANumber), FData(AData)
{
    SetOwner(AOwner);
}

TNotification::~TNotification() { SetOwner(nullptr); }

void TNotification::SetOwner(TNotifications *AOwner)
{
    if (AOwner == FOwner)
        return;
    // Leaving the old list comes first, since RemoveItem clears FOwner and would otherwise wipe
    // the new link.
    if (FOwner)
        FOwner->RemoveItem(this);
    if (AOwner)
        AOwner->InsertItem(this);
}

// For 300 data bytes the record starts with C9 00 2C 01 in hex, the tag and then the length.
QByteArray TNotification::GetData() const
{
    // The length is checked when the notification joins an archive; two bytes hold it here.
    return Int2ValueTLV(2, 201) + Int2ValueTLV(2, FData.size()) + FData;
}

TNotifications::~TNotifications() { Clear(); }

void TNotifications::Clear()
{
    // The destructor shortens the list through SetOwner, so the loop rereads the back each time;
    // iterators would not survive it.
    while (!FList.empty())
        delete FList.back(); // the item leaves the list as it goes
}

void TNotifications::InsertItem(TNotification *Item)
{
    FList.push_back(Item);
    Item->FOwner = this;
}

void TNotifications::RemoveItem(TNotification *Item)
{
    FList.erase(std::remove(FList.begin(), FList.end(), Item), FList.end());
    Item->FOwner = nullptr;
}

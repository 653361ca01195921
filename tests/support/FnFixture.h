#pragma once
// The FN state receipt tests start from, and reading the TLV of stored documents.

#include "kestrel/TKestrel.h"
#include "support/EmulatorFixture.h"
#include "kestrel/emulator/EmuFiscal.h"
#include "kestrel/emulator/EmuFnOps.h"
#include "kestrel/emulator/EmuMarking.h"

#include <QList>
#include <QPair>
#include <QVariant>
#include <QtTest>
#include <optional>

// Registers the register (INN 123456789012, serial 12345) with the tax systems and work modes
// (2 autonomous); the result of the registration report.
inline int registerFn(TKestrel &drv, int taxType = 1, int workMode = 0)
{
    EmulatorFixture::setSerial(QStringLiteral("12345"));
    drv.INN = QStringLiteral("123456789012");
    drv.KKTRegistrationNumber = QStringLiteral("0000000001008250");
    drv.TaxType = taxType;
    drv.WorkMode = workMode;
    return drv.FNBuildRegistrationReport();
}

// A registered register (INN 123456789012, serial 12345) with an open shift.
inline void registerAndOpenShift(TKestrel &drv, int taxType = 1)
{
    QCOMPARE(registerFn(drv, taxType), 0);
    QCOMPARE(drv.OpenSession(), 0);
}

// registerAndOpenShift, then a sale receipt with one item of 10.00 at tax 1, left open.
inline void openReceiptWithItem(TKestrel &drv, int taxType = 1)
{
    registerAndOpenShift(drv, taxType);
    drv.CheckType = 0;
    QCOMPARE(drv.OpenCheck(), 0);
    drv.CheckType = 1;
    drv.Price = Currency::fromDouble(10);
    drv.Quantity = 1;
    drv.Tax1 = 1;
    drv.PaymentTypeSign = 4;
    drv.PaymentItemSign = 1;
    drv.StringForPrinting = QStringLiteral("Товар");
    QCOMPARE(drv.FNOperation(), 0);
}

// Sets up one tag for the tag operations: its number, the driver's type and the value in the
// property that type takes (3 VLN text, 6 date and time, 7 text, 9 bytes, 11 FVLN, else integer).
inline void setTag(TKestrel &drv, int tag, int type, const QVariant &value)
{
    drv.TagNumber = tag;
    drv.TagType = type;
    switch (type) {
    case 3: drv.TagValueVLN = value.toString(); break;
    case 6: drv.TagValueDateTime = value.value<TDateTime>(); break;
    case 7: drv.TagValueStr = value.toString(); break;
    case 9: drv.TagValueBin = value.toByteArray(); break;
    case 11: drv.TagValueFVLND = value.toDouble(); break;
    default: drv.TagValueInt = value.toInt(); break;
    }
}

// One tag of a TLV run: tag and length as two little-endian bytes each, then the value. The
// tests' own encoder, so a fault in the product's is not copied into what it is checked against.
inline QByteArray tlv(int tag, const QByteArray &value)
{
    QByteArray out;
    for (int b : {tag & 0xFF, (tag >> 8) & 0xFF, int(value.size()) & 0xFF, (int(value.size()) >> 8) & 0xFF})
        out.append(char(b));
    return out + value;
}

// The tags of a TLV run, each with its value, in order.
inline QList<QPair<int, QByteArray>> tlvTags(const QByteArray &data)
{
    QList<QPair<int, QByteArray>> r;
    for (int pos = 0; pos + 4 <= data.size();) {
        const int tag = quint8(data[pos]) | (quint8(data[pos + 1]) << 8);
        const int len = quint8(data[pos + 2]) | (quint8(data[pos + 3]) << 8);
        r.append({tag, data.mid(pos + 4, len)});
        pos += 4 + len;
    }
    return r;
}

// Every value of the tag among the tags.
inline QList<QByteArray> tlvValues(const QList<QPair<int, QByteArray>> &tags, int tag)
{
    QList<QByteArray> r;
    for (const auto &t : tags)
        if (t.first == tag)
            r.append(t.second);
    return r;
}

// The operation an item of the receipt type carries: OpenCheck's 0 sale, 1 purchase, 2 sale
// return, 3 purchase return; FNOperation's 1 приход, 2 возврат прихода, 3 расход, 4 возврат расхода.
inline int itemOperationOf(int receiptType)
{
    static const int operation[4] = {1, 3, 2, 4};
    return operation[receiptType & 3];
}

// Opens a receipt of the type (OpenCheck's 0 sale, 1 purchase, 2 sale return, 3 purchase
// return) with one item of it at the price (quantity 1, VAT rate 1, full payment, goods); the
// result of the item.
inline int openReceiptOfType(TKestrel &drv, int receiptType, double price)
{
    drv.CheckType = receiptType;
    if (const int code = drv.OpenCheck())
        return code;
    drv.CheckType = itemOperationOf(receiptType);
    drv.Price = Currency::fromDouble(price);
    drv.Quantity = 1;
    drv.Tax1 = 1;
    drv.PaymentTypeSign = 4;
    drv.PaymentItemSign = 1;
    drv.DivisionalQuantity = false;
    drv.StringForPrinting = QStringLiteral("Товар");
    return drv.FNOperation();
}

// One item of the open receipt's operation (CheckType 1..4): the name, price, quantity and VAT
// rate, full payment, goods, no sum or tax of its own; the result of FNOperation.
inline int sellFnItem(TKestrel &drv, const QString &name, double price, double quantity, int rate,
                      int department = 1, int checkType = 1)
{
    drv.CheckType = checkType;
    drv.Price = Currency::fromDouble(price);
    drv.Quantity = quantity;
    drv.Tax1 = rate;
    drv.PaymentTypeSign = 4;
    drv.PaymentItemSign = 1;
    drv.ProductAssignedStatus = 0;
    drv.MeasureUnit = 0;
    drv.Department = department;
    drv.DivisionalQuantity = false;
    drv.Summ1Enabled = false;
    drv.TaxValueEnabled = false;
    drv.StringForPrinting = name;
    return drv.FNOperation();
}

// Closes the open receipt with cash and a card payment (the other payments zero); the result
// of FNCloseCheckEx.
inline int closeFnReceipt(TKestrel &drv, double cash, double card, int taxType = 1, int rounding = 0)
{
    drv.Summ1 = Currency::fromDouble(cash);
    drv.Summ2 = Currency::fromDouble(card);
    for (auto p : {&TKestrel::Summ3, &TKestrel::Summ4, &TKestrel::Summ14, &TKestrel::Summ15, &TKestrel::Summ16})
        drv.*p = Currency();
    drv.RoundingSumm = rounding;
    drv.TaxType = taxType;
    drv.StringForPrinting = QString();
    return drv.FNCloseCheckEx();
}

// Opens a sale receipt and sells one item at the price, as openReceiptOfType.
inline int openSaleWithItem(TKestrel &drv, double price) { return openReceiptOfType(drv, 0, price); }

// The marking server accepts the code; it is checked as a piece item and accepted for the
// next item sold.
inline void acceptMarkingCode(TKestrel &drv, const QString &code)
{
    kestrel::emu::Control::withDevice(kestrel::emu::MainDevice, [](kestrel::emu::Device &dev) {
        kestrel::emu::marking::setOnlineAnswer(dev, {0, 0x0F, {}});
    });
    drv.BarCode = code;
    drv.ItemStatus = 1;
    drv.TLVDataHex = QString();
    QCOMPARE(drv.FNCheckItemBarcode(), 0);
    QCOMPARE(drv.FNAcceptMakringCode(), 0);
}

// The text of an FN document as the driver reads it back ("error <code>" when it cannot).
inline QString fnDocumentText(TKestrel &drv, int number, bool showTags)
{
    drv.RequestDocumentType = 0;
    drv.ShowTagNumber = showTags;
    drv.DocumentNumber = number;
    const int code = drv.FNGetDocumentAsString();
    return code == 0 ? drv.StringForPrinting.value() : QStringLiteral("error %1").arg(code);
}

// A document the main register's FN stored; when there is none, an empty one numbered 0.
inline kestrel::emu::fiscal::Document storedDocument(quint32 number)
{
    std::optional<kestrel::emu::fiscal::Document> doc;
    kestrel::emu::Control::withDevice(kestrel::emu::MainDevice,
                                      [&](kestrel::emu::Device &dev) { doc = kestrel::emu::fiscal::FiscalStore(dev).document(number); });
    return doc.value_or(kestrel::emu::fiscal::Document());
}

// The body of a document the main register's FN stored (empty when there is none).
inline QByteArray storedDocumentTlv(quint32 number) { return storedDocument(number).tlv; }

// The main register's FN archive takes this many more documents and is full then.
inline void leaveArchiveRoom(qint64 documents)
{
    kestrel::emu::Control::withDevice(kestrel::emu::MainDevice, [documents](kestrel::emu::Device &dev) {
        namespace fiscal = kestrel::emu::fiscal;
        fiscal::setArchiveCapacity(dev, dev.value(fiscal::KeyArchivedCount).toLongLong() + documents);
    });
}

// The top-level tags of a stored document's body, inside its outer container (none when there
// is no such document).
inline QList<QPair<int, QByteArray>> storedDocumentTags(quint32 number)
{
    return tlvTags(tlvTags(storedDocumentTlv(number)).value(0).second);
}

#pragma once
// The register's ware base: wares by code (department, price, four tax groups, name) and the
// money registers kept per ware, for the current receipt and the current shift. Receipts that
// sell by ware code add to them here.

#include "kestrel/emulator/EmuDevice.h"

#include <QList>
#include <QPair>

#include <array>
#include <optional>

namespace kestrel::emu::wares {

constexpr int MaxNameLength = 64;
constexpr int Departments = 16;

struct Ware
{
    int department = 1;
    qint64 price = 0; // kopecks
    std::array<int, 4> taxes{};
    QString name;
};
std::optional<Ware> find(Device &dev, int code);

// A new receipt: the per-receipt registers of every ware start from zero.
void beginReceipt(Device &dev);
// Operation 1 sale, 2 sale return, 3 purchase, 4 purchase return; sum in kopecks. False for a
// code the base does not have.
bool addToWare(Device &dev, int code, int operation, qint64 sum);
// The open receipt's sums of the operation by ware code, the wares it sold only.
QList<QPair<int, qint64>> receiptSums(Device &dev, int operation);

} // namespace kestrel::emu::wares

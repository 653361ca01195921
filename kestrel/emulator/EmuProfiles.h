#pragma once
// Model profiles of the emulated register: model parameters, the layout of the device
// tables with their factory values, and the printer's fonts.

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace kestrel::emu {

struct FieldDef
{
    QString name;
    bool text = false;
    int size = 1;           // bytes of a number field, characters of a text field
    quint32 min = 0;        // number fields only, compared as unsigned 32-bit
    quint32 max = 255;
    QVariant value;         // factory value of every row (text or number)
    QHash<int, QVariant> rowValues; // factory values that differ per row
    bool secret = false;    // a password: masked wherever frames are shown
};

struct TableDef
{
    int number = 0;
    QString name;
    int rows = 1;
    QList<FieldDef> fields; // field n is fields[n - 1]

    const FieldDef *field(int n) const { return n >= 1 && n <= fields.size() ? &fields[n - 1] : nullptr; }
    QVariant factoryValue(int row, int field) const;
};

struct FontDef
{
    int number = 1;
    int printWidth = 576; // dots
    int charWidth = 12;
    int charHeight = 24;
};

struct ModelProfile
{
    QString id;
    QString name;              // model name as the register reports it
    QString feature;           // what sets this profile apart from the others (the dialog's list)
    int uModel = 0;            // device-metrics model code
    QString serialNumber;      // factory serial number
    QString softVersion;
    int softBuild = 0;
    QMap<int, QVariant> params; // model parameter number -> Boolean or integer
    QMap<int, TableDef> tables;
    QList<FontDef> fonts;
    int defaultFont = 1;
    QString loaderVersion = QStringLiteral("L.2 12.03.21");
    bool usbLink = false;       // the serial link is a USB virtual COM port
    bool mainBoard = false;     // a main board behind a host board (I2C)
    bool upgradeBoard = true;   // fitted with the upgrade board (FE EB answers its version)
    bool fastEthernet = true;   // firmware that can switch Ethernet to 100 Mbit (FE 0E)
    bool ibmPrinter = false;   // answers the IBM printer mode's status queries
    bool printerDataBar = true; // the printer's barcode generator knows the GS1 DataBar codes

    const TableDef *table(int n) const { const auto it = tables.constFind(n); return it == tables.cend() ? nullptr : &*it; }
    const FontDef *font(int n) const;
};

// The profiles are built on first use; modules may adjust them while they register
// (Engine::adjustProfiles), before any register is reached.
const ModelProfile *findProfile(const QString &id);
const ModelProfile &defaultProfile();
QStringList profileIds();
// The profile as the driver's dialog lists it: the reported name, the id and what sets it
// apart ("ОРВЕЛЛА-Ф (usb): ..."); several profiles report the same name.
QString profileCaption(const ModelProfile &p);

// Builders for module code that adds tables or fields.
FieldDef numberField(const QString &name, int size, quint32 min, quint32 max, qint64 value = 0);
FieldDef textField(const QString &name, int size, const QString &value = QString());

} // namespace kestrel::emu

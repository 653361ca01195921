#pragma once
// Morwen's page tests: the emulated register at factory state, message boxes answered by
// script, the shared driver object, and a register already registered when a test needs one.

#include "support/EmulatorFixture.h"

#include "common/widgets/MessageBoxes.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuProfiles.h"
#include "wizard/core/MorwenErrors.h"
#include "wizard/core/untController.h"
#include "wizard/core/untDriver.h"
#include "wizard/core/untUtils.h"

#include <QMap>
#include <QtTest>
#include <functional>
#include <memory>

class WizardFixture : public EmulatorFixture
{
public:
    // A valid 12-digit taxpayer number.
    static QString inn() { return QStringLiteral("123456789047"); }

    // From init(): factory register of the profile, new boxes, a fresh record and driver.
    void start(const QString &profile = QStringLiteral("standard"))
    {
        reset();
        kestrel::emu::Control::setProfile(profile);
        boxes = std::make_unique<ScriptedMessageBoxes>();
        morwen::Controller().RegParams = morwen::TRegParams();
        morwen::Controller().Yur = false;
        morwen::CreateDriver();
        morwen::Driver().Password = 30;
    }

    // From cleanup().
    void finish()
    {
        morwen::FreeDriver();
        boxes.reset();
    }

    // The registration number the register accepts for the taxpayer.
    static QString rnm(const QString &ATaxpayer = inn())
    {
        return morwen::GenerateRNM(QStringLiteral("1"), ATaxpayer, serialOf(kestrel::emu::MainDevice));
    }

    // Registers the register with these tax systems and work modes; the other entries are
    // a plain FFD 1.05 shop with an automat number and agent bits.
    static void registerDevice(int ATaxSystem, int AWorkMode, int AWorkModeEx, int AAgent,
                               const QString &AAutomatNumber)
    {
        morwen::TRegParams r = shopRecord();
        r.TaxSystem = quint8(ATaxSystem);
        r.WorkMode = quint8(AWorkMode);
        r.WorkModeEx = quint8(AWorkModeEx);
        r.Agent = quint8(AAgent);
        r.AutomatNumber = AAutomatNumber;
        morwen::Fiscalize(r);
        morwen::Driver().Disconnect();
        kestrel::emu::Control::clearCalls();
    }

    // The entries of a first registration of a plain FFD 1.05 shop (general tax system).
    static morwen::TRegParams shopRecord()
    {
        morwen::TRegParams r;
        r.FirstTime = true;
        r.OFDEnabled = true;
        r.FFD = 2;
        r.INN = inn();
        r.RNM = rnm();
        r.User = QStringLiteral("ООО Ромашка");
        r.Cashier = QStringLiteral("Иванов");
        r.Address = QStringLiteral("Москва, ул. Ленина, 1");
        r.PayPlace = QStringLiteral("Магазин");
        r.SenderEmail = QStringLiteral("a@b.ru");
        r.OFDServer = QStringLiteral("ofd.example");
        r.OFDPort = 7777;
        r.TaxSystem = 0x01;
        r.WorkMode = 0;
        r.WorkModeEx = 0;
        r.Agent = 0;
        return r;
    }

    // A Brisk registration-parameters file the register accepts, every flag 0; AReplace puts
    // other values (with the blank after the colon, if any) for attributes it names.
    static QStringList briskParams(const QMap<QString, QString> &AReplace = {})
    {
        QStringList lines = {QStringLiteral("наименование пользователя: ООО Лютик"),
                             QStringLiteral("Адрес: Тверь, ул. Мира, 2"),
                             QStringLiteral("ИНН пользователя: ") + inn(),
                             QStringLiteral("рег. номер ККТ: ") + rnm(),
                             QStringLiteral("системы налогообложения: 1")};
        for (const char *flag : {"Признак банковского агента", "Признак банковского субагента", "признак платежного агента",
                                 "Признак платежного субагента", "автономный режим", "признак АС БСО",
                                 "признак шифрования", "автоматический режим", "признак услуги",
                                 "признак расчетов в интернете", "признак лотереи", "признак развозной торговли",
                                 "признак продажи подакцизных товаров", "признак проведения игр",
                                 "признак платежный терминал", "признак установки принтера в автомате"})
            lines << QString::fromUtf8(flag) + QStringLiteral(": 0");
        lines << QStringLiteral("место расчетов: Киоск") << QStringLiteral("наименование ОФД: ОФД Первый")
              << QStringLiteral("ИНН ОФД: 7707083893") << QStringLiteral("Сервер ОФД: ofd.example")
              << QStringLiteral("Порт: 7777");
        for (QString &line : lines) {
            const QString name = line.section(QLatin1Char(':'), 0, 0);
            if (AReplace.contains(name))
                line = name + QLatin1Char(':') + AReplace.value(name);
        }
        return lines;
    }

    // The characters the register says its text field takes (logical table number, as the
    // pages address it); -1 when the register has no such field.
    static int fieldSize(int ATable, int AField)
    {
        TKestrel &drv = morwen::Driver();
        drv.TableNumber = morwen::CorrectTableNumber(ATable);
        drv.RowNumber = 1;
        drv.FieldNumber = AField;
        const int code = drv.GetFieldStruct();
        drv.Disconnect();
        return code == 0 ? int(drv.FieldSize) : -1;
    }

    // Every field of every device table of the register, "table/row/field" to its value.
    static QMap<QString, QVariant> tableFields(const QString &id = kestrel::emu::MainDevice)
    {
        QMap<QString, QVariant> all;
        kestrel::emu::Control::withDevice(id, [&all](kestrel::emu::Device &d) {
            for (const kestrel::emu::TableDef &t : d.profile().tables)
                for (int row = 1; row <= t.rows; ++row)
                    for (int field = 1; field <= int(t.fields.size()); ++field)
                        all.insert(QStringLiteral("%1/%2/%3").arg(t.number).arg(row).arg(field),
                                   d.tableValue(t.number, row, field));
        });
        return all;
    }
    // The fields whose value differs from ABefore, as "table/row/field: before -> now".
    static QStringList changedFields(const QMap<QString, QVariant> &ABefore,
                                     const QString &id = kestrel::emu::MainDevice)
    {
        QStringList changed;
        const QMap<QString, QVariant> now = tableFields(id);
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            if (ABefore.value(it.key()) != it.value())
                changed << QStringLiteral("%1: %2 -> %3")
                               .arg(it.key(), ABefore.value(it.key()).toString(), it.value().toString());
        return changed;
    }

    // What a page step raised: the message of a refusal, "<abort>" for the silent abort,
    // empty when it went through.
    static QString refusal(const std::function<void()> &AStep)
    {
        try {
            AStep();
        } catch (const morwen::EAbort &) {
            return QStringLiteral("<abort>");
        } catch (const morwen::EWizardError &e) {
            return e.message();
        }
        return QString();
    }

    std::unique_ptr<ScriptedMessageBoxes> boxes;
};

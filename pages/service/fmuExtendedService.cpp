/*
 * Turns each button into a fixed write to the register's tables or a raw command sent through the
 * driver. Table writes go through SetTableValue or, where the service password is needed,
 * SetServiceTableValue; raw commands are hex strings turned into bytes by Command. Nearly all
 * handlers pass results to Check, so a failure ends the handler at that step. The two print
 * presets are lists of table writes carried out one after another. The firmware version and OSU
 * queries clear their field first and fill it only from a successful answer.
 */
#include "pages/service/fmuExtendedService.h"

#include "pages/fiscal/core/ServiceSettings.h"
#include "pages/service/ServicePageParts.h"
#include "pages/service/core/ServiceTools.h"

#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/untRequest.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <vector>

namespace {

// The print-layout presets: (table, field) := value, written in this order.
struct PresetWrite
{
    int table;
    int field;
    int value;
};

// Both presets write the same 28 fields: two in table 1, two in table 17 and fields 1 to 24 of
// table 8. That is what lets either one fully replace the other, so a field added to one list
// needs a value in the other too.
std::vector<PresetWrite> Preset(bool Compact)
{
    std::vector<PresetWrite> r;
    if (!Compact) {
        r = {{1, 16, 1}, {1, 29, 4}, {17, 18, 0}, {17, 56, 0}};
        // In table 8 the classic form gives 1 to every field except 18, which gets 2, and 24,
        // which gets 5.
        for (int f = 1; f <= 17; ++f)
            r.push_back({8, f, 1});
        r.push_back({8, 18, 2});
        for (int f = 19; f <= 23; ++f)
            r.push_back({8, f, 1});
        r.push_back({8, 24, 5});
    } else {
        // In table 8 the compact form keeps field 1 at 1, gives field 18 the value 4 and all the
        // others 5.
        r = {{1, 16, 3}, {1, 29, 2}, {17, 18, 6}, {17, 56, 6}, {8, 1, 1}};
        for (int f = 2; f <= 17; ++f)
            r.push_back({8, f, 5});
        r.push_back({8, 18, 4});
        for (int f = 19; f <= 24; ++f)
            r.push_back({8, f, 5});
    }
    return r;
}

// Two hex digits make one byte, so "FE0400000000" becomes the six bytes FE 04 00 00 00 00.
QByteArray Command(const char *Hex) { return QByteArray::fromHex(Hex); }

} // namespace

TfmExtendedService::TfmExtendedService(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmExtendedService"));
    setWindowTitle(N_("Расширенное"));

    auto *grid = new QGridLayout(this);
    int row = 0;
    int column = 0;
    // The plain buttons fill two columns top to bottom; the three with a result field or list
    // come below them, the field to the right.
    auto add = [&](const char *name, const char *caption, void (TfmExtendedService::*handler)()) {
        QPushButton *btn = NewRequestButton(this, name, caption, "", handler);
        grid->addWidget(btn, row, column);
        // The row moves on after each button. The eighth one fills row 7 of the first column, and
        // the ninth starts at row 0 of the second. The second column does not wrap: the 15 buttons
        // now here end at its row 6.
        if (++row == 8 && column == 0) {
            row = 0;
            column = 1;
        }
        return btn;
    };
    auto addWith = [&](const char *name, const char *caption, void (TfmExtendedService::*handler)(), QWidget *widget) {
        QPushButton *btn = NewRequestButton(this, name, caption, "", handler);
        // rowCount is read once before anything is added, because the first addWidget raises it.
        // With eight rows of plain buttons the three pairs land in rows 8, 9 and 10. They must
        // come after all the plain buttons, or later plain ones could fall into the same cells.
        const int at = grid->rowCount();
        grid->addWidget(btn, at, 0);
        grid->addWidget(widget, at, 1);
        return btn;
    };
    add("btnDFUMode", N_NOOP("Перейти в режим DFU"), &TfmExtendedService::btnDFUModeClick);
    add("btnFormatSD", N_NOOP("Отформатировать карту SD"), &TfmExtendedService::btnFormatSDClick);
    add("btnSetLastFDDate", N_NOOP("Установить дату последнего ФД"), &TfmExtendedService::btnSetLastFDDateClick)
        ->setToolTip(N_("Требуется прошивка 23.04.21 и новее"));
    add("btnFNBugOn", N_NOOP("Включить обход бага ФН 996044050x"), &TfmExtendedService::btnFNBugOnClick)
        ->setToolTip(N_("При возникновении плавающей ошибки \n(48) \"ФН не отвечает\" на ФН с номерами 996044050x. \n"
                        "Для ФН 7х опция не нужна - достаточно обновить прошивку.\nТребуется прошивка 15.06.22 \n"
                        "или новее и подписка на 3 квартал 2022 года"));
    add("btnFNBugOff", N_NOOP("Выключить обход бага ФН"), &TfmExtendedService::btnFNBugOffClick);
    add("btn100MbitOn", N_NOOP("Включить 100 Мбит"), &TfmExtendedService::btn100MbitOnClick)
        ->setToolTip(N_("Требуется прошивка 04.10.22 и новее"));
    add("btn100MbitOff", N_NOOP("Выключить 100 Мбит"), &TfmExtendedService::btn100MbitOffClick);
    add("btnNarrowTape", N_NOOP("Включить узкую ленту"), &TfmExtendedService::btnNarrowTapeClick);
    add("btnWideTape", N_NOOP("Включить широкую ленту"), &TfmExtendedService::btnWideTapeClick);
    add("btnFNTimeout2", N_NOOP("Установить таймаут ФН 2 сек"), &TfmExtendedService::btnFNTimeout2Click)
        ->setToolTip(N_("Для быстрой работы аппарата без ФН"));
    add("btnFNTimeout30", N_NOOP("Установить таймаут ФН 30 сек"), &TfmExtendedService::btnFNTimeout30Click);
    add("btnLowerSensor", N_NOOP("Понизить чувств. датчика чековой ленты"), &TfmExtendedService::btnLowerSensorClick);
    add("btnNormalSensor", N_NOOP("Вернуть значение чувств. датчика чеков. ленты"), &TfmExtendedService::btnNormalSensorClick);
    add("btnClassicPrint", N_NOOP("Включить классическую форму печати"), &TfmExtendedService::btnClassicPrintClick);
    add("btnCompactPrint", N_NOOP("Включить компактную форму печати"), &TfmExtendedService::btnCompactPrintClick);

    cbLogSettings = new QComboBox(this);
    cbLogSettings->setObjectName(QStringLiteral("cbLogSettings"));
    cbLogSettings->setAccessibleName(N_("Настройка логирования"));
    // The position of an item is the value written to the register, so the order must stay in step
    // with the numbers in the captions.
    cbLogSettings->addItems({N_("0 - Выключено "), N_("1 - COM порт "), N_("2 - По сети "), N_("3 - На SD")});
    cbLogSettings->setCurrentIndex(0);
    addWith("btnWriteLogSettings", N_NOOP("Записать настроойку логирования"), &TfmExtendedService::btnWriteLogSettingsClick,
            cbLogSettings);
    edtFwVersion = new QLineEdit(this);
    edtFwVersion->setObjectName(QStringLiteral("edtFwVersion"));
    edtFwVersion->setAccessibleName(N_("Версия прошивки платы"));
    edtFwVersion->setReadOnly(true);
    addWith("btnFwVersion", N_NOOP("Запрос версии прошивки платы"), &TfmExtendedService::btnFwVersionClick, edtFwVersion)
        ->setToolTip(N_("Команда только для ККТ с установленной платой модернизации"));
    edtOSUSupport = new QLineEdit(this);
    edtOSUSupport->setObjectName(QStringLiteral("edtOSUSupport"));
    edtOSUSupport->setAccessibleName(N_("Поддержка ФН-ом ОСУ"));
    edtOSUSupport->setReadOnly(true);
    addWith("btnOSUSupport", N_NOOP("Поддержка ФН-ом ОСУ:"), &TfmExtendedService::btnOSUSupportClick, edtOSUSupport);
    grid->setColumnStretch(1, 1);
    // Gives the spare height to an empty row past the last one, which keeps the buttons packed at
    // the top.
    grid->setRowStretch(grid->rowCount(), 1);
}

// The lock covers the loading of the properties and both calls, since the calls take their
// arguments from the shared driver object. When GetFieldStruct fails, Check ends the method and
// nothing is written.
void TfmExtendedService::SetTableValue(int Table, int Field, int Value)
{
    TDriver &drv = Driver();
    auto lock = drv.Lock();
    drv.TableNumber = Table;
    drv.RowNumber = 1;
    drv.FieldNumber = Field;
    drv.ValueOfFieldInteger = Value;
    Check(drv.GetFieldStruct());
    Check(drv.WriteTable());
}

void TfmExtendedService::SetServiceTableValue(int Table, int Field, int Value)
{
    TDriver &drv = Driver();
    auto lock = drv.Lock();
    // The guard is armed before the password changes, so an exception from either Check restores
    // it. It is declared after the lock and so destroyed before it: the old password is back
    // before another thread can get in.
    const int saved = drv.Password;
    const auto restore = qScopeGuard([&drv, saved] { drv.Password = saved; });
    drv.TableNumber = Table;
    drv.RowNumber = 1;
    drv.FieldNumber = Field;
    drv.ValueOfFieldInteger = Value;
    // Still runs with the password that was set before; only the write below uses the service
    // password.
    Check(drv.GetFieldStruct());
    drv.Password = ServiceTablePassword();
    Check(drv.WriteTable());
}

// For commands whose answer is of no interest; btnFwVersionClick uses the overload that returns
// the answer bytes.
void TfmExtendedService::SendServiceCommand(const QByteArray &Bytes) { Check(Driver().SendCommand(Bytes)); }

// Disruptive as they are, these two ask nothing: the engineer pressed the button to do it.
void TfmExtendedService::btnDFUModeClick() { SendServiceCommand(Command("FEED00000000")); }
void TfmExtendedService::btnFormatSDClick() { SendServiceCommand(Command("FE0400000000")); }
// The only command here with computed arguments: they are appended to the two command bytes.
void TfmExtendedService::btnSetLastFDDateClick() { SendServiceCommand(Command("FEE2") + OkpKeyUpdateArgs()); }
// On and off are the values 1 and 0 of the same field, table 10 field 14.
void TfmExtendedService::btnFNBugOnClick() { SetServiceTableValue(10, 14, 1); }
void TfmExtendedService::btnFNBugOffClick() { SetServiceTableValue(10, 14, 0); }
// The on and off commands differ in the fourth byte alone: 01 here, 00 below.
void TfmExtendedService::btn100MbitOnClick() { SendServiceCommand(Command("FE0E01010000")); }
void TfmExtendedService::btn100MbitOffClick() { SendServiceCommand(Command("FE0E01000000")); }
// Narrow tape is 1 and wide tape 0 in field 7 of table 10.
void TfmExtendedService::btnNarrowTapeClick() { SetServiceTableValue(10, 7, 1); }
void TfmExtendedService::btnWideTapeClick() { SetServiceTableValue(10, 7, 0); }
// The value is the timeout in seconds as the caption gives it, 2 here and 30 below.
void TfmExtendedService::btnFNTimeout2Click() { SetServiceTableValue(10, 10, 2); }
void TfmExtendedService::btnFNTimeout30Click() { SetServiceTableValue(10, 10, 30); }
// The combo index is written as it stands, so "2 - По сети" writes 2.
void TfmExtendedService::btnWriteLogSettingsClick() { SetServiceTableValue(10, 15, cbLogSettings->currentIndex()); }
// The lowered setting is 50 and the normal one 130, both in field 11 of table 10.
void TfmExtendedService::btnLowerSensorClick() { SetServiceTableValue(10, 11, 50); }
void TfmExtendedService::btnNormalSensorClick() { SetServiceTableValue(10, 11, 130); }

// A preset stops at its first failing write; the writes before it stay in the register.
void TfmExtendedService::btnClassicPrintClick()
{
    // Each write takes and releases the lock by itself, so the preset as a whole is not one locked
    // sequence. Pressing the button again after a failure repeats the list from its first write.
    for (const PresetWrite &w : Preset(false))
        SetTableValue(w.table, w.field, w.value);
}

void TfmExtendedService::btnCompactPrintClick()
{
    for (const PresetWrite &w : Preset(true))
        SetTableValue(w.table, w.field, w.value);
}

void TfmExtendedService::btnFwVersionClick()
{
    // Cleared before the command, so a failure leaves an empty field and not the version from an
    // earlier request.
    edtFwVersion->clear();
    QByteArray answer;
    Check(Driver().SendCommand(Command("FEEB00000000"), answer));
    edtFwVersion->setText(BoardVersionText(answer));
}

void TfmExtendedService::btnOSUSupportClick()
{
    // The field is filled only if both the call's return value and the driver's ResultCode are 0.
    edtOSUSupport->clear();
    TDriver &drv = Driver();
    // Not Checked: the status panel shows a failure, the field stays empty.
    if (drv.FNGetOSUSupportStatus() == 0 && int(drv.ResultCode) == 0)
        edtOSUSupport->setText(OsuSupportValueToString(drv.FNOSUSupportStatus));
}

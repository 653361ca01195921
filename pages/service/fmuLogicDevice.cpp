/*
 * Edits the driver's logical devices and runs its commands on them. The command handlers share one
 * pattern: copy the needed inputs into driver properties, make the call, then let ReadFields show
 * what the properties hold. WriteFields sends the link parameters only; the number and the index
 * are set by the handlers that use them. Setting parameters is the one command that does not read
 * the fields back.
 */
#include "pages/service/fmuLogicDevice.h"

#include "pages/service/ServicePageParts.h"

#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/CompName.h"
#include "shell/forms/SpinBoxes.h"
#include "shell/forms/untRequest.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Longest text accepted by the device name and computer name fields.
constexpr int MaxTextLength = 4096;

bool AskComputerName(QWidget *Parent, QString &Name)
{
    return BrowseComputer(Parent, Name, GetRes("Укажите имя компьютера"), 0);
}

} // namespace

TfmLogicDevice::TfmLogicDevice(QWidget *AOwner) : TPage(AOwner), ComputerDialog(AskComputerName)
{
    setObjectName(QStringLiteral("fmLogicDevice"));
    setWindowTitle(N_("ЛУ"));

    auto *grid = new QGridLayout;
    int row = 0;
    // Places a caption and its input on the current row, then moves row on for the next call.
    auto addRow = [&](const char *caption, QWidget *input) {
        auto *label = new QLabel(N_(caption), this);
        label->setBuddy(input);
        grid->addWidget(label, row, 0);
        grid->addWidget(input, row, 1);
        ++row;
    };
    edtLDName = new QLineEdit(this);
    edtLDName->setObjectName(QStringLiteral("edtLDName"));
    edtLDName->setMaxLength(MaxTextLength);
    addRow(N_NOOP("Название:"), edtLDName);
    cbComNumber = new QComboBox(this);
    cbComNumber->setObjectName(QStringLiteral("cbComNumber"));
    addRow(N_NOOP("СOM порт:"), cbComNumber);
    cbBaudRate = new QComboBox(this);
    cbBaudRate->setObjectName(QStringLiteral("cbBaudRate"));
    FillBaudRates(cbBaudRate);
    addRow(N_NOOP("Скорость:"), cbBaudRate);
    edtComputerName = new QLineEdit(this);
    edtComputerName->setObjectName(QStringLiteral("edtComputerName"));
    edtComputerName->setMaxLength(MaxTextLength);
    btnBrowse = new QPushButton(QStringLiteral("..."), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setToolTip(N_("Обзор"));
    btnBrowse->setAccessibleName(GetRes("Обзор"));
    // No driver call: a plain handler.
    connectHandler(btnBrowse, &QPushButton::clicked, this, &TfmLogicDevice::btnBrowseClick);
    // Goes in before addRow, which advances row; placed after it, the button would sit one line
    // below its field.
    grid->addWidget(btnBrowse, row, 2);
    addRow(N_NOOP("Компьютер:"), edtComputerName);
    seTimeout = NewSpin(this, "seTimeout", 1);
    addRow(N_NOOP("Таймаут:"), seTimeout);
    seLDNumber = NewSpin(this, "seLDNumber", 1);
    addRow(N_NOOP("Номер:"), seLDNumber);
    seLDIndex = NewSpin(this, "seLDIndex", 0);
    addRow(N_NOOP("Индекс:"), seLDIndex);
    edtLDCount = new QLineEdit(this);
    edtLDCount->setObjectName(QStringLiteral("edtLDCount"));
    edtLDCount->setReadOnly(true);
    addRow(N_NOOP("Количество:"), edtLDCount);
    grid->setColumnStretch(1, 1);
    // Eight rows, 0 to 7, are filled by now, so row is 8, an empty one that takes the spare
    // height.
    grid->setRowStretch(row, 1);

    auto *buttons = new QVBoxLayout;
    // The button pointer is taken by reference, so the call both creates the button and stores it
    // in the member passed.
    auto add = [&](QPushButton *&btn, const char *name, const char *caption, const char *hint,
                   void (TfmLogicDevice::*handler)()) {
        btn = NewRequestButton(this, name, caption, hint, handler);
        buttons->addWidget(btn);
    };
    add(btnAddLD, "btnAddLD", N_NOOP("Добавить ЛУ"), "AddLD", &TfmLogicDevice::btnAddLDClick);
    add(btnDeleteLD, "btnDeleteLD", N_NOOP("Удалить ЛУ"), "DeleteLD", &TfmLogicDevice::btnDeleteLDClick);
    add(btnSetParamLD, "btnSetParamLD", N_NOOP("Установить параметры ЛУ"), "SetParamLD", &TfmLogicDevice::btnSetParamLDClick);
    add(btnGetParamLD, "btnGetParamLD", N_NOOP("Получить параметры ЛУ"), "GetParamLD", &TfmLogicDevice::btnGetParamLDClick);
    add(btnSetActiveLD, "btnSetActiveLD", N_NOOP("Установить активное ЛУ"), "SetActiveLD", &TfmLogicDevice::btnSetActiveLDClick);
    add(btnGetActiveLD, "btnGetActiveLD", N_NOOP("Получить активное ЛУ"), "GetActiveLD", &TfmLogicDevice::btnGetActiveLDClick);
    add(btnGetCountLD, "btnGetCountLD", N_NOOP("Количество ЛУ"), "GetCountLD", &TfmLogicDevice::btnGetCountLDClick);
    add(btnEnumLD, "btnEnumLD", N_NOOP("Перечислить ЛУ"), "EnumLD", &TfmLogicDevice::btnEnumLDClick);
    buttons->addStretch(1);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
}

// The port list is empty until this runs; its current index is then -1, which WriteFields would
// send as port 0.
void TfmLogicDevice::Initialize()
{
    FillComNumbers(cbComNumber);
}

// Leaves LDNumber and LDIndex alone, so a caller that addresses an existing device must set the
// number itself.
void TfmLogicDevice::WriteFields()
{
    TDriver &drv = Driver();
    drv.LDName = edtLDName->text();
    // The list position itself is the driver's value, so this relies on the order in which
    // FillBaudRates adds the rates.
    drv.LDBaudrate = cbBaudRate->currentIndex();
    // Ports count from 1 and positions from 0: the third entry, position 2, is sent as 3.
    drv.LDComNumber = cbComNumber->currentIndex() + 1;
    drv.LDComputerName = edtComputerName->text();
    drv.LDTimeout = seTimeout->value();
}

// Overwrites every input except the browse button's dialog state with the driver's properties, so
// typed text that was not sent is replaced.
void TfmLogicDevice::ReadFields()
{
    TDriver &drv = Driver();
    edtLDName->setText(drv.LDName);
    seLDNumber->setValue(drv.LDNumber);
    // The reverse of WriteFields: port 3 selects position 2, while 0 gives -1 and clears the
    // selection.
    cbComNumber->setCurrentIndex(int(drv.LDComNumber) - 1);
    cbBaudRate->setCurrentIndex(drv.LDBaudrate);
    edtLDCount->setText(QString::number(int(drv.LDCount)));
    seLDIndex->setValue(drv.LDIndex);
    edtComputerName->setText(drv.LDComputerName);
    seTimeout->setValue(drv.LDTimeout);
}

void TfmLogicDevice::btnBrowseClick()
{
    // The dialog starts from an empty name, not from the field's text; the field changes only when
    // the dialog returns true.
    QString name;
    if (ComputerDialog && ComputerDialog(this, name))
        edtComputerName->setText(name);
}

// The fields are read back whatever the result: the status panel shows it.
void TfmLogicDevice::btnAddLDClick()
{
    // No number is sent; ReadFields then shows the one LDNumber holds after the call.
    WriteFields();
    Driver().AddLD();
    ReadFields();
}

void TfmLogicDevice::btnDeleteLDClick()
{
    Driver().LDNumber = seLDNumber->value();
    Driver().DeleteLD();
    ReadFields();
}

void TfmLogicDevice::btnSetParamLDClick()
{
    // Needs both halves of the input: the number says which device, WriteFields gives its new
    // parameters.
    Driver().LDNumber = seLDNumber->value();
    WriteFields();
    Driver().SetParamLD();
}

void TfmLogicDevice::btnGetParamLDClick()
{
    Driver().LDNumber = seLDNumber->value();
    Driver().GetParamLD();
    ReadFields();
}

void TfmLogicDevice::btnSetActiveLDClick()
{
    // Only the number is sent; edits to the other fields are not stored and are replaced by
    // ReadFields.
    Driver().LDNumber = seLDNumber->value();
    Driver().SetActiveLD();
    ReadFields();
}

void TfmLogicDevice::btnGetActiveLDClick()
{
    Driver().GetActiveLD();
    ReadFields();
}

void TfmLogicDevice::btnGetCountLDClick()
{
    Driver().GetCountLD();
    ReadFields();
}

void TfmLogicDevice::btnEnumLDClick()
{
    // Selects by index, not by number. ReadFields then puts the driver's LDNumber in the form,
    // where the handlers that work by number will take it from.
    Driver().LDIndex = seLDIndex->value();
    Driver().EnumLD();
    ReadFields();
}

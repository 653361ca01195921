/*
 * Offers three independent write requests: serial number, decimal point and service password. Each
 * group box holds its inputs and its button, and each handler moves only its own group's inputs
 * into driver properties before calling one driver method. Nothing is read back, so the page shows
 * what was typed or chosen, not what the device holds.
 */
#include "pages/service/fmuWriteSerial.h"

#include "pages/service/ServicePageParts.h"

#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/FieldValues.h"
#include "shell/forms/untRequest.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfmWriteSerial::TfmWriteSerial(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmWriteSerial"));
    setWindowTitle(N_("Программирование"));

    auto addRow = [](QGroupBox *box, QGridLayout *grid, int row, const char *caption, QWidget *input) {
        auto *label = new QLabel(N_(caption), box);
        // The buddy link lets a shortcut in the caption move the focus to its input.
        label->setBuddy(input);
        grid->addWidget(label, row, 0);
        grid->addWidget(input, row, 1);
    };
    // Creates the button and stores it in the member passed by reference, but does not place it;
    // the caller puts it in column 2, beside the inputs.
    auto addButton = [this](QPushButton *&btn, const char *name, const char *caption, const char *hint,
                            void (TfmWriteSerial::*handler)(), QWidget *parent) {
        btn = NewRequestButton(this, parent, name, caption, QString::fromLatin1(hint), handler);
    };
    // The grid is installed on the box here, so widgets added to it later are laid out inside that
    // box. Column 1, which holds the inputs, takes the spare width.
    auto group = [this](const char *name, const char *caption) {
        auto *box = new QGroupBox(N_(caption), this);
        box->setObjectName(QString::fromLatin1(name));
        auto *grid = new QGridLayout(box);
        grid->setColumnStretch(1, 1);
        return std::pair{box, grid};
    };

    auto [gbSerial, serialGrid] = group("gbSerialNumber", N_NOOP("Заводской номер"));
    edtSerialNumber = new QLineEdit(QStringLiteral("0"), gbSerial);
    edtSerialNumber->setObjectName(QStringLiteral("edtSerialNumber"));
    edtSerialNumber->setMaxLength(16);
    edtSerialNumber->setToolTip(QStringLiteral("SerialNumber"));
    addRow(gbSerial, serialGrid, 0, N_NOOP("Зав. номер:"), edtSerialNumber);
    addButton(btnSetSerialNumber, "btnSetSerialNumber", N_NOOP("Записать"), "SetSerialNumber",
              &TfmWriteSerial::btnSetSerialNumberClick, gbSerial);
    serialGrid->addWidget(btnSetSerialNumber, 0, 2);

    auto [gbPoint, pointGrid] = group("gbPointPosition", N_NOOP("Десятичная точка"));
    cbPointPosition = new QComboBox(gbPoint);
    cbPointPosition->setObjectName(QStringLiteral("cbPointPosition"));
    // The items show a number of decimal places, but only their position is used later, so the
    // order matters.
    cbPointPosition->addItems({QStringLiteral("0"), QStringLiteral("2")});
    cbPointPosition->setCurrentIndex(0);
    cbPointPosition->setToolTip(QStringLiteral("PointPosition"));
    addRow(gbPoint, pointGrid, 0, N_NOOP("Количество знаков:"), cbPointPosition);
    addButton(btnSetPointPosition, "btnSetPointPosition", N_NOOP("Установить положение точки"), "SetPointPosition",
              &TfmWriteSerial::btnSetPointPositionClick, gbPoint);
    pointGrid->addWidget(btnSetPointPosition, 0, 2);

    auto [gbPassword, passwordGrid] = group("gbSCPassword", N_NOOP("Пароль ЦТО"));
    // Both password edits are made here so that they get the same masked echo and the same
    // TagNotStored tag; one created separately would have neither.
    auto passwordEdit = [&](QLineEdit *&edit, const char *name, const char *hint) {
        edit = new QLineEdit(QStringLiteral("0"), gbPassword);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setEchoMode(QLineEdit::Password);
        edit->setToolTip(QString::fromLatin1(hint));
        SetTag(edit, TagNotStored);
    };
    passwordEdit(edtSCPassword, "edtSCPassword", "SCPassword");
    passwordEdit(edtNewSCPassword, "edtNewSCPassword", "NewSCPassword");
    addRow(gbPassword, passwordGrid, 0, N_NOOP("Пароль ЦТО:"), edtSCPassword);
    addRow(gbPassword, passwordGrid, 1, N_NOOP("Новый пароль ЦТО:"), edtNewSCPassword);
    auto *note = new QLabel(N_("Установка нового пароля ЦТО длиной до 8 символов"), gbPassword);
    note->setObjectName(QStringLiteral("lblSCPasswordNote"));
    note->setWordWrap(true);
    // The note spans the caption and input columns under both edits, leaving column 2 to the
    // button.
    passwordGrid->addWidget(note, 2, 0, 1, 2);
    addButton(btnSetSCPassword, "btnSetSCPassword", N_NOOP("Установить пароль ЦТО"), "SetSCPassword",
              &TfmWriteSerial::btnSetSCPasswordClick, gbPassword);
    passwordGrid->addWidget(btnSetSCPassword, 1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbSerial);
    layout->addWidget(gbPoint);
    layout->addWidget(gbPassword);
    // The stretch takes the spare height, so the groups stay together at the top.
    layout->addStretch(1);
}

void TfmWriteSerial::btnSetSerialNumberClick()
{
    TDriver &drv = Driver();
    // The text is passed on without conversion to a number here, so the leading zeros of "0012"
    // are still in it.
    drv.SerialNumber = edtSerialNumber->text();
    drv.SetSerialNumber();
}

void TfmWriteSerial::btnSetPointPositionClick()
{
    TDriver &drv = Driver();
    // The property is a flag, not a count: choosing "2" gives index 1 and so true, choosing "0"
    // gives index 0 and so false. A further item would also give true.
    drv.PointPosition = cbPointPosition->currentIndex() > 0;
    drv.SetPointPosition();
}

void TfmWriteSerial::btnSetSCPasswordClick()
{
    // Both are read before the driver is touched: a text that is no integer calls nothing.
    const int password = IntOf(edtSCPassword);
    // Passwords travel as integers; the largest one of eight digits, 99999999, fits an int.
    const int newPassword = IntOf(edtNewSCPassword);
    TDriver &drv = Driver();
    drv.SCPassword = password;
    drv.NewSCPassword = newPassword;
    drv.SetSCPassword();
}

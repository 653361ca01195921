#include "kestrel/dialogs/PropertiesDialog.h"

#include "kestrel/DriverSettings.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/ReceiptDb.h"
#include "kestrel/TKestrel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kestrel {

namespace {

// Position in the list is the driver's baud-rate code.
const char *const kBaudRates[] = {"2400", "4800", "9600", "19200", "38400",
                                  "57600", "115200", "230400", "460800", "921600"};

QComboBox *comboOfComPorts(QWidget *parent, const QString &name)
{
    auto *cb = new QComboBox(parent);
    cb->setObjectName(name);
    for (int i = 1; i <= 256; ++i)
        cb->addItem(QStringLiteral("COM%1").arg(i), i);
    return cb;
}

QComboBox *comboOfBaudRates(QWidget *parent, const QString &name)
{
    auto *cb = new QComboBox(parent);
    cb->setObjectName(name);
    for (const char *rate : kBaudRates)
        cb->addItem(QString::fromLatin1(rate));
    return cb;
}

QSpinBox *spin(QWidget *parent, const QString &name, int min, int max)
{
    auto *se = new QSpinBox(parent);
    se->setObjectName(name);
    se->setRange(min, max);
    return se;
}

QLineEdit *edit(QWidget *parent, const QString &name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    return e;
}

void addRow(QFormLayout *form, const QString &caption, QWidget *field)
{
    auto *label = new QLabel(caption, field->parentWidget());
    label->setBuddy(field);
    form->addRow(label, field);
}

void selectData(QComboBox *cb, const QVariant &data)
{
    const int i = cb->findData(data);
    cb->setCurrentIndex(i >= 0 ? i : 0);
}

void selectIndex(QComboBox *cb, int index)
{
    cb->setCurrentIndex(index >= 0 && index < cb->count() ? index : 0);
}

} // namespace

TKestrelPropertiesDialog::TKestrelPropertiesDialog(TKestrel &driver, QWidget *parent)
    : QDialog(parent), m_driver(driver)
{
    setObjectName(QStringLiteral("TKestrelPropertiesDialog"));
    setWindowTitle(QStringLiteral("Свойства драйвера"));

    auto *layout = new QVBoxLayout(this);
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->setAccessibleName(QStringLiteral("Параметры драйвера"));
    auto *tsConnection = new QWidget(tabs);
    tsConnection->setObjectName(QStringLiteral("tsConnection"));
    auto *connectionLayout = new QVBoxLayout(tsConnection);
    auto *gbConnection = new QGroupBox(QStringLiteral("Подключение"), tsConnection);
    gbConnection->setObjectName(QStringLiteral("gbConnection"));
    buildConnection(gbConnection);
    connectionLayout->addWidget(gbConnection);

    gbEmulator = new QGroupBox(QStringLiteral("Эмулятор ККТ"), tsConnection);
    gbEmulator->setObjectName(QStringLiteral("gbEmulator"));
    buildEmulator(gbEmulator);
    connectionLayout->addWidget(gbEmulator);
    tabs->addTab(tsConnection, QStringLiteral("Подключение"));
    tabs->addTab(buildAdditional(), QStringLiteral("Доп. параметры"));
    layout->addWidget(tabs);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TKestrelPropertiesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TKestrelPropertiesDialog::reject);
    layout->addWidget(buttons);

    loadFromDriver();
    loadEmulator();
    updateControls();

    connect(cbConnectionType, &QComboBox::currentIndexChanged, this, &TKestrelPropertiesDialog::updateControls);
    connect(edtIPAddress, &QLineEdit::textChanged, this, &TKestrelPropertiesDialog::updateControls);
    connect(edtComputerName, &QLineEdit::textChanged, this, &TKestrelPropertiesDialog::updateControls);
    connect(chbEmuReset, &QCheckBox::toggled, this, &TKestrelPropertiesDialog::updateControls);
    connect(edtEmuSerial, &QLineEdit::textChanged, this, &TKestrelPropertiesDialog::updateControls);
    connect(edtPassword, &QLineEdit::textChanged, this, &TKestrelPropertiesDialog::updateControls);
    connect(edtDBPath, &QLineEdit::textChanged, this, &TKestrelPropertiesDialog::updateControls);
}

QWidget *TKestrelPropertiesDialog::buildAdditional()
{
    auto *page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("tsAdditional"));
    auto *layout = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    edtDBPath = edit(page, QStringLiteral("edtDBPath"), 4096);
    edtDBPath->setPlaceholderText(receiptdb::defaultFolder());
    btnDBPath = new QPushButton(QStringLiteral("..."), page);
    btnDBPath->setObjectName(QStringLiteral("btnDBPath"));
    btnDBPath->setMaximumWidth(btnDBPath->fontMetrics().horizontalAdvance(btnDBPath->text()) + 24);
    btnDBPath->setAccessibleName(QStringLiteral("Выбрать папку БД чеков"));
    connect(btnDBPath, &QPushButton::clicked, this, &TKestrelPropertiesDialog::chooseDBPath);
    auto *row = new QHBoxLayout;
    row->addWidget(edtDBPath, 1);
    row->addWidget(btnDBPath);
    auto *label = new QLabel(QStringLiteral("БД чеков:"), page);
    label->setBuddy(edtDBPath);
    form->addRow(label, row);
    layout->addLayout(form);
    auto *note = new QLabel(QStringLiteral("Папка, в которой драйвер хранит закрытые фискальные документы: "
                                           "один файл на каждый ФН. Пустое поле - папка по умолчанию."), page);
    note->setWordWrap(true);
    layout->addWidget(note);
    lblDBPathState = new QLabel(QStringLiteral("Папка не найдена"), page);
    lblDBPathState->setObjectName(QStringLiteral("lblDBPathState"));
    lblDBPathState->setVisible(false);
    layout->addWidget(lblDBPathState);
    layout->addStretch(1);

    const QString folder = receiptdb::folderSetting();
    edtDBPath->setText(folder == receiptdb::defaultFolder() ? QString() : folder);
    return page;
}

void TKestrelPropertiesDialog::chooseDBPath()
{
    const QString start = edtDBPath->text().trimmed().isEmpty() ? receiptdb::defaultFolder() : edtDBPath->text().trimmed();
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("БД чеков"), start);
    if (!folder.isEmpty())
        edtDBPath->setText(QDir::toNativeSeparators(folder));
}

void TKestrelPropertiesDialog::buildConnection(QGroupBox *box)
{
    auto *form = new QFormLayout(box);

    cbConnectionType = new QComboBox(box);
    cbConnectionType->setObjectName(QStringLiteral("cbConnectionType"));
    cbConnectionType->addItem(QStringLiteral("COM-порт"), ctSerial);
    cbConnectionType->addItem(QStringLiteral("TCP-сокет"), ctTCP);
    addRow(form, QStringLiteral("Тип подключения:"), cbConnectionType);

    cbComNumber = comboOfComPorts(box, QStringLiteral("cbComNumber"));
    addRow(form, QStringLiteral("COM-порт:"), cbComNumber);
    cbBaudRate = comboOfBaudRates(box, QStringLiteral("cbBaudRate"));
    addRow(form, QStringLiteral("Скорость:"), cbBaudRate);

    edtIPAddress = edit(box, QStringLiteral("edtIPAddress"), 255);
    addRow(form, QStringLiteral("IP адрес:"), edtIPAddress);
    edtComputerName = edit(box, QStringLiteral("edtComputerName"), 255);
    addRow(form, QStringLiteral("Имя компьютера:"), edtComputerName);
    seTCPPort = spin(box, QStringLiteral("seTCPPort"), 1, 65535);
    addRow(form, QStringLiteral("TCP порт:"), seTCPPort);

    seTimeout = spin(box, QStringLiteral("seTimeout"), 1, 600000);
    seTimeout->setSuffix(QStringLiteral(" мс"));
    addRow(form, QStringLiteral("Таймаут:"), seTimeout);

    edtPassword = edit(box, QStringLiteral("edtPassword"), 9);
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{1,9}")), edtPassword));
    addRow(form, QStringLiteral("Пароль оператора:"), edtPassword);
}

void TKestrelPropertiesDialog::buildEmulator(QGroupBox *box)
{
    auto *form = new QFormLayout(box);
    cbEmuModel = new QComboBox(box);
    cbEmuModel->setObjectName(QStringLiteral("cbEmuModel"));
    // Filled before the layout first measures it, so the field fits the widest entry.
    for (const QString &id : emu::profileIds())
        cbEmuModel->addItem(emu::profileCaption(*emu::findProfile(id)), id);
    addRow(form, QStringLiteral("Модель:"), cbEmuModel);
    edtEmuSerial = edit(box, QStringLiteral("edtEmuSerial"), 20);
    edtEmuSerial->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{1,20}")), edtEmuSerial));
    addRow(form, QStringLiteral("Заводской номер:"), edtEmuSerial);
    cbEmuComNumber = comboOfComPorts(box, QStringLiteral("cbEmuComNumber"));
    addRow(form, QStringLiteral("Отвечает на порту:"), cbEmuComNumber);
    cbEmuBaudRate = comboOfBaudRates(box, QStringLiteral("cbEmuBaudRate"));
    addRow(form, QStringLiteral("Скорость порта:"), cbEmuBaudRate);
    edtEmuHost = edit(box, QStringLiteral("edtEmuHost"), 255);
    addRow(form, QStringLiteral("Адрес в сети:"), edtEmuHost);
    seEmuTCPPort = spin(box, QStringLiteral("seEmuTCPPort"), 1, 65535);
    addRow(form, QStringLiteral("TCP порт в сети:"), seEmuTCPPort);
    chbEmuReset = new QCheckBox(QStringLiteral("Сбросить к заводскому состоянию"), box);
    chbEmuReset->setObjectName(QStringLiteral("chbEmuReset"));
    form->addRow(chbEmuReset);
    btnEmuPowerCycle = new QPushButton(QStringLiteral("Выключить и включить ККТ"), box);
    btnEmuPowerCycle->setObjectName(QStringLiteral("btnEmuPowerCycle"));
    connect(btnEmuPowerCycle, &QPushButton::clicked, this, [this] {
        try {
            emu::Control::powerCycle(emu::MainDevice);
        } catch (const emu::StoreError &e) {
            showEmulatorError(e);
        }
    });
    form->addRow(btnEmuPowerCycle);
    // Why the register's state cannot be used, when it cannot; the reset recreates the file.
    lblEmuState = new QLabel(box);
    lblEmuState->setObjectName(QStringLiteral("lblEmuState"));
    lblEmuState->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblEmuState->setVisible(false);
    form->addRow(lblEmuState);
}

void TKestrelPropertiesDialog::loadFromDriver()
{
    // One reading of the settings, not one a worker's call could fall in between.
    const TKestrel::SequenceLock lock(m_driver);
    const int type = m_driver.ConnectionType;
    if (cbConnectionType->findData(type) < 0) // keep a type the dialog has no name for
        cbConnectionType->addItem(QStringLiteral("Другой (%1)").arg(type), type);
    selectData(cbConnectionType, type);
    selectData(cbComNumber, m_driver.ComNumber.value());
    selectIndex(cbBaudRate, m_driver.BaudRate);
    edtIPAddress->setText(m_driver.IPAddress);
    edtComputerName->setText(m_driver.ComputerName);
    seTCPPort->setValue(m_driver.TCPPort);
    seTimeout->setValue(m_driver.Timeout);
    edtPassword->setText(QString::number(m_driver.Password.value()));
}

void TKestrelPropertiesDialog::updateControls()
{
    const int type = cbConnectionType->currentData().toInt();
    const bool tcp = type == ctTCP;
    cbComNumber->setEnabled(!tcp);
    cbBaudRate->setEnabled(!tcp);
    edtIPAddress->setEnabled(tcp);
    seTCPPort->setEnabled(tcp);

    // A factory reset brings the factory model and serial number back.
    const bool reset = chbEmuReset->isChecked();
    cbEmuModel->setEnabled(!reset && !m_emuUnreadable);
    edtEmuSerial->setEnabled(!reset && !m_emuUnreadable);

    const bool hostOk = !tcp || !edtIPAddress->text().trimmed().isEmpty();
    const bool passwordOk = edtPassword->hasAcceptableInput();
    const bool serialOk = reset || m_emuUnreadable || edtEmuSerial->hasAcceptableInput();
    // A folder the user names must exist: the driver never makes one it was not given.
    const QString dbPath = edtDBPath->text().trimmed();
    const bool dbPathOk = dbPath.isEmpty() || QFileInfo(dbPath).isDir();
    lblDBPathState->setVisible(!dbPathOk);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(hostOk && passwordOk && serialOk && dbPathOk);
}

void TKestrelPropertiesDialog::applyToDriver()
{
    m_driver.ConnectionType = cbConnectionType->currentData().toInt();
    m_driver.ComNumber = cbComNumber->currentData().toInt();
    m_driver.BaudRate = cbBaudRate->currentIndex();
    m_driver.IPAddress = edtIPAddress->text().trimmed();
    m_driver.ComputerName = edtComputerName->text().trimmed();
    m_driver.TCPPort = seTCPPort->value();
    m_driver.Timeout = seTimeout->value();
    m_driver.Password = edtPassword->text().toInt();
}

void TKestrelPropertiesDialog::loadEmulator()
{
    QString profile;
    QString serial;
    try {
        emu::Control::withDevice(emu::MainDevice, [&](emu::Device &d) {
            profile = d.profile().id;
            serial = d.serialNumber();
        });
    } catch (const emu::StoreError &e) {
        // The dialog is the way out of a broken state file, so it opens all the same.
        m_emuUnreadable = true;
        showEmulatorError(e);
    }
    selectData(cbEmuModel, profile);
    edtEmuSerial->setText(serial);

    const EmulatorBinding b = loadEmulatorBinding();
    selectData(cbEmuComNumber, b.comNumber);
    selectIndex(cbEmuBaudRate, b.baudRate);
    edtEmuHost->setText(b.host);
    seEmuTCPPort->setValue(b.tcpPort);
}

bool TKestrelPropertiesDialog::applyEmulator()
{
    try {
        // The reset ends with the file opened again: the dialog closes only on a register that
        // works. What the file held is kept beside it: copied, or the file itself when it
        // cannot be reset in place.
        if (chbEmuReset->isChecked()) {
            emu::Control::reset(emu::MainDevice, emu::Device::KeepCopy::IfNotEmpty);
            return true;
        }
        if (m_emuUnreadable)
            return true;
        const QString profile = cbEmuModel->currentData().toString();
        const QString serial = edtEmuSerial->text();
        // One transaction: the model and the serial number change together or not at all.
        emu::Control::withDevice(emu::MainDevice, [&](emu::Device &d) {
            // Another model brings its own tables and serial number, so the model goes first.
            if (d.profile().id != profile)
                d.setProfile(profile);
            if (d.serialNumber() != serial)
                d.setValue(QStringLiteral("serial"), serial);
        });
    } catch (const emu::StoreError &e) {
        showEmulatorError(e);
        return false;
    }
    return true;
}

void TKestrelPropertiesDialog::showEmulatorError(const emu::StoreError &error)
{
    const QString path = emu::Control::device(emu::MainDevice)->databasePath();
    // A newer program's file is never changed: the reset keeps it under another name.
    const QString way = error.newer()
                            ? QStringLiteral("Сброс к заводскому состоянию сохранит его рядом под другим именем "
                                             "и создаст новый.")
                            : QStringLiteral("Сброс к заводскому состоянию создаст его заново; прежний файл "
                                             "будет сохранён рядом.");
    // One line each, unwrapped: a path has no spaces to wrap at, and the dialog widens to show it.
    lblEmuState->setText(QStringLiteral("Файл состояния эмулятора недоступен:\n%1\n%2")
                             .arg(emu::storeFailureText(path, error), way));
    lblEmuState->setVisible(true);
    adjustSize();
}

void TKestrelPropertiesDialog::showSettingsError(const QString &reason)
{
    lblEmuState->setText(QStringLiteral("Настройки не сохранены: %1").arg(reason));
    lblEmuState->setVisible(true);
    tabs->setCurrentIndex(0); // OK may have been pressed on the other tab
    adjustSize();
}

// Where the emulated register answers is a setting of the driver, kept beside its connection.
EmulatorBinding loadEmulatorBinding()
{
    EmulatorBinding b;
    const auto s = settingsStore();
    if (!s)
        return b;
    s->beginGroup(QStringLiteral("Emulator"));
    b.comNumber = s->value(QStringLiteral("ComNumber"), b.comNumber).toInt();
    b.baudRate = s->value(QStringLiteral("BaudRate"), b.baudRate).toInt();
    b.host = s->value(QStringLiteral("Host"), b.host).toString();
    b.tcpPort = s->value(QStringLiteral("TCPPort"), b.tcpPort).toInt();
    return b;
}

QString saveEmulatorBinding(const EmulatorBinding &b)
{
    return writeSettings([&](QSettings &s) {
        s.beginGroup(QStringLiteral("Emulator"));
        s.setValue(QStringLiteral("ComNumber"), b.comNumber);
        s.setValue(QStringLiteral("BaudRate"), b.baudRate);
        s.setValue(QStringLiteral("Host"), b.host);
        s.setValue(QStringLiteral("TCPPort"), b.tcpPort);
        s.endGroup();
    });
}

void applyEmulatorBinding(const EmulatorBinding &b)
{
    emu::Control::unbindAll(emu::MainDevice);
    emu::Control::bindSerial(emu::MainDevice, b.comNumber, b.baudRate);
    const QString host = b.host.trimmed().toLower();
    if (host.isEmpty())
        return;
    emu::Control::bindTcp(emu::MainDevice, host, b.tcpPort);
    // The loopback address answers under both of its names.
    if (host == QLatin1String("127.0.0.1"))
        emu::Control::bindTcp(emu::MainDevice, QStringLiteral("localhost"), b.tcpPort);
    else if (host == QLatin1String("localhost"))
        emu::Control::bindTcp(emu::MainDevice, QStringLiteral("127.0.0.1"), b.tcpPort);
}

void restoreEmulatorBinding()
{
    if (storedSetting(QStringLiteral("Emulator/ComNumber")).isValid())
        applyEmulatorBinding(loadEmulatorBinding());
}

void TKestrelPropertiesDialog::accept()
{
    updateControls();
    if (!buttons->button(QDialogButtonBox::Ok)->isEnabled())
        return;
    {
        // The change is one step under the driver's lock: a worker's call comes before it, on
        // the old link and model, or after it, on the new ones, never half-way.
        const TKestrel::SequenceLock lock(m_driver);
        // All or nothing: the register's change is the one step that can fail, and it fails as
        // a whole, so it goes first. The dialog then stays open with the reason shown, and
        // nothing else was written, so Cancel still leaves everything as it was.
        if (!applyEmulator())
            return;
        EmulatorBinding b;
        b.comNumber = cbEmuComNumber->currentData().toInt();
        b.baudRate = cbEmuBaudRate->currentIndex();
        b.host = edtEmuHost->text().trimmed();
        b.tcpPort = seEmuTCPPort->value();
        // A settings file that cannot be written keeps the dialog open with the reason, the
        // driver object and where the register answers as they were: OK must not tell the user
        // that what the next start reads was stored.
        const DriverSettings before = settingsOf(m_driver);
        QString failed = saveEmulatorBinding(b);
        if (failed.isEmpty()) {
            applyToDriver();
            failed = saveSettings(m_driver);
        }
        if (failed.isEmpty())
            failed = receiptdb::setFolderSetting(edtDBPath->text().trimmed());
        if (!failed.isEmpty()) {
            applySettings(m_driver, before);
            showSettingsError(failed);
            return;
        }
        applyEmulatorBinding(b);
    }
    QDialog::accept();
}

} // namespace kestrel

#pragma once
// The driver's own settings dialog (ShowProperties): how the driver reaches the register and,
// for the emulated register, what it is and where it answers; on "Доп. параметры" the folder of
// the receipt database. OK writes everything into the
// driver object and its stored settings; Cancel leaves both untouched.

#include "kestrel/emulator/EmuControl.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TKestrel;

namespace kestrel {

// Where the emulated register answers: one serial port at one baud-rate code, one host and
// TCP port. Kept in the driver's settings and applied again at program start.
struct EmulatorBinding
{
    int comNumber = emu::MainComNumber;
    int baudRate = emu::MainBaudRate;
    QString host = QStringLiteral("127.0.0.1");
    int tcpPort = emu::MainTcpPort;
};

EmulatorBinding loadEmulatorBinding();
// Why the binding was not stored (the settings file refused, a failed write); empty when it was.
QString saveEmulatorBinding(const EmulatorBinding &b);
void applyEmulatorBinding(const EmulatorBinding &b);
// Applies the stored binding, if the user ever stored one (program start).
void restoreEmulatorBinding();

class TKestrelPropertiesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TKestrelPropertiesDialog(TKestrel &driver, QWidget *parent = nullptr);

    void accept() override;

    // Connection types the dialog offers by name; any other stored type is kept as it is.
    static constexpr int ctSerial = 0;
    static constexpr int ctTCP = 6;

private:
    void buildConnection(QGroupBox *box);
    void buildEmulator(QGroupBox *box);
    QWidget *buildAdditional();
    void chooseDBPath();
    void loadFromDriver();
    void loadEmulator();
    void applyToDriver();
    bool applyEmulator();
    void showEmulatorError(const emu::StoreError &error);
    void showSettingsError(const QString &reason);
    void updateControls();

    TKestrel &m_driver;

    QComboBox *cbConnectionType = nullptr;
    QComboBox *cbComNumber = nullptr;
    QComboBox *cbBaudRate = nullptr;
    QLineEdit *edtIPAddress = nullptr;
    QLineEdit *edtComputerName = nullptr;
    QSpinBox *seTCPPort = nullptr;
    QSpinBox *seTimeout = nullptr;
    QLineEdit *edtPassword = nullptr;

    QGroupBox *gbEmulator = nullptr;
    QComboBox *cbEmuModel = nullptr;
    QLineEdit *edtEmuSerial = nullptr;
    QComboBox *cbEmuComNumber = nullptr;
    QComboBox *cbEmuBaudRate = nullptr;
    QLineEdit *edtEmuHost = nullptr;
    QSpinBox *seEmuTCPPort = nullptr;
    QCheckBox *chbEmuReset = nullptr;
    QPushButton *btnEmuPowerCycle = nullptr; // switches the register off and on (leaves DFU mode)
    QLabel *lblEmuState = nullptr;
    bool m_emuUnreadable = false; // the state file could not be read: only a reset is offered

    // "Доп. параметры": the folder of the driver's receipt database (empty: the default one).
    QTabWidget *tabs = nullptr;
    QLineEdit *edtDBPath = nullptr;
    QPushButton *btnDBPath = nullptr;
    QLabel *lblDBPathState = nullptr;

    QDialogButtonBox *buttons = nullptr;
};

} // namespace kestrel

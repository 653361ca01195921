/*
 * Starts a firmware update through the driver and follows its progress. The update handler first
 * checks the file, then questions the register and the FN and asks the user to confirm each
 * condition that makes the update doubtful. Only after that does it pass the method and file name
 * to the driver and start the timer. The timer polls the driver's update status into a read-only
 * field and stops itself once the update is no longer running. Cancelling only tells the driver;
 * the timer then picks up the resulting state.
 */
#include "pages/service/fmuFirmwareUpdate.h"

#include "pages/service/ServicePageParts.h"

#include "common/widgets/FileDialogs.h"
#include "common/widgets/MessageBoxes.h"
#include "kestrel/FileLimits.h"
#include "shell/core/FileUtils.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {

// The first two are values of the driver's PortNumber, the third of ECRMode and the last of
// UpdateFirmwareStatus.
constexpr int PortRS232 = 0;
constexpr int PortMainBoard = 3;
constexpr int ModeShiftClosed = 4;
constexpr int StatusRunning = 1;

QString AskFirmwareFile(QWidget *Parent, const QString &Current)
{
    return AskOpenFileName(Parent, {QStringLiteral("*.bin"), QStringLiteral("*.*")}, Current);
}

} // namespace

TfmFirmwareUpdate::TfmFirmwareUpdate(QWidget *AOwner) : TPage(AOwner), OpenDialog(AskFirmwareFile)
{
    setObjectName(QStringLiteral("fmFirmwareUpdate"));
    setWindowTitle(N_("Прошивка"));

    auto *grid = new QGridLayout(this);
    auto addLabel = [&](const char *caption, QWidget *buddy, int row) {
        auto *label = new QLabel(N_(caption), this);
        label->setBuddy(buddy);
        grid->addWidget(label, row, 0);
    };
    edtFileName = new QLineEdit(this);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    edtFileName->setMaxLength(100);
    addLabel(N_NOOP("Файл прошивки:"), edtFileName, 0);
    grid->addWidget(edtFileName, 0, 1);
    btnOpenFile = new QPushButton(QStringLiteral("..."), this);
    btnOpenFile->setObjectName(QStringLiteral("btnOpenFile"));
    btnOpenFile->setAccessibleName(N_("Выбрать файл прошивки"));
    connectHandler(btnOpenFile, &QPushButton::clicked, this, &TfmFirmwareUpdate::btnOpenFileClick);
    grid->addWidget(btnOpenFile, 0, 2);

    cbUpdateMethod = new QComboBox(this);
    cbUpdateMethod->setObjectName(QStringLiteral("cbUpdateMethod"));
    // The item's index goes to the driver as UpdateFirmwareMethod, so DFU must stay 0 and XMODEM
    // 1.
    cbUpdateMethod->addItems({N_("DFU (подключение по USB)"), N_("XMODEM (подключение по RS-232)")});
    cbUpdateMethod->setCurrentIndex(0);
    addLabel(N_NOOP("Метод обновления прошивки:"), cbUpdateMethod, 1);
    grid->addWidget(cbUpdateMethod, 1, 1);

    btnUpdateFirmware = NewRequestButton(this, "btnUpdateFirmware", N_NOOP("Начать обновление прошивки"), "UpdateFirmware",
                                         &TfmFirmwareUpdate::btnUpdateFirmwareClick);
    grid->addWidget(btnUpdateFirmware, 2, 1, Qt::AlignLeft);
    btnCancelFirmwareUpdate = NewRequestButton(this, "btnCancelFirmwareUpdate", N_NOOP("Прервать обновление прошивки"),
                                               "CancelFirmwareUpdate", &TfmFirmwareUpdate::btnCancelFirmwareUpdateClick);
    grid->addWidget(btnCancelFirmwareUpdate, 3, 1, Qt::AlignLeft);

    edtFWUpdateStatus = new QLineEdit(this);
    edtFWUpdateStatus->setObjectName(QStringLiteral("edtFWUpdateStatus"));
    edtFWUpdateStatus->setReadOnly(true);
    addLabel(N_NOOP("Состояние обновления:"), edtFWUpdateStatus, 4);
    grid->addWidget(edtFWUpdateStatus, 4, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    // Only set up here; polling begins when an update is started.
    Timer->setInterval(300);
    connectHandler(Timer, &QTimer::timeout, this, &TfmFirmwareUpdate::TimerTimer);
}

void TfmFirmwareUpdate::btnOpenFileClick()
{
    // The current text is passed along as the dialog's starting file. A cancelled or unset dialog
    // leaves the field unchanged.
    const QString name = OpenDialog ? OpenDialog(this, edtFileName->text()) : QString();
    if (!name.isEmpty())
        edtFileName->setText(name);
}

// Lines are untranslated source strings: each is translated on its own and then joined, so each
// must exist as a separate entry in the translations. Cancel is the default button, so a stray
// Enter does not continue the update.
bool TfmFirmwareUpdate::Confirm(const QStringList &Lines)
{
    QStringList text;
    for (const QString &line : Lines)
        text << Translate(line);
    return ShowMessage(this, GetRes("Внимание!"), text.join(QLatin1Char('\n')), QMessageBox::Warning,
                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Ok;
}

void TfmFirmwareUpdate::btnUpdateFirmwareClick()
{
    // A missing, empty or unreadable file is refused before any warning is answered for it.
    CheckFileData(edtFileName->text(), kestrel::MaxFirmwareFileSize, UserFileEmpty::Refused);
    TDriver &drv = Driver();
    // A negative result ends the handler; a positive one skips the check it stands for.
    auto query = [this](int Code) {
        // For example, 0 gives true and the check runs, 5 gives false and the check is skipped,
        // and -1 makes Check end the handler before anything is started.
        if (Code < 0)
            Check(Code);
        return Code == 0;
    };
    if (query(drv.GetECRStatus())) {
        const int port = drv.PortNumber;
        if (port == PortRS232) {
            if (!Confirm({N_NOOP("Данный тип подключения не поддерживает прошивку по dfu."),
                          N_NOOP("Выберите xmodem или подключите аппарат по USB."), N_NOOP("Все равно продолжить?")}))
                return;
        } else if (port == PortMainBoard) {
            // The driver takes the cell to read from these properties, so they must be set before
            // ReadTable. The value read decides which of the two warnings is shown.
            drv.TableNumber = 14;
            drv.RowNumber = 1;
            drv.FieldNumber = 1;
            const int code = drv.ReadTable();
            if (code < 0)
                Check(code);
            // A positive read error is treated like a nonzero value: both lead to the warning that
            // also suggests installing a memory card. The value is looked at only when the read
            // gave 0, and a value of 0 leads to the text that goes straight to the SD card menu.
            if (code > 0 || int(drv.ValueOfFieldInteger) != 0) {
                if (!Confirm({N_NOOP("Данный тип подключения не поддерживает прошивку по dfu."),
                              N_NOOP("Следует подключиться к Тирвал напрямую по MicroUSB"),
                              N_NOOP("или установите карту памяти"),
                              N_NOOP("и прошейте через меню \"10. Сервис - SD-Карта\"."), N_NOOP("Все равно продолжить?")}))
                    return;
            } else if (!Confirm({N_NOOP("Данный тип подключения не поддерживает прошивку по dfu."),
                                 N_NOOP("Прошейте через меню \"10. Сервис - SD-Карта"),
                                 N_NOOP("или подключите напрямую к Тирвал кабель MicroUSB"),
                                 N_NOOP("Все равно продолжить?")})) {
                return;
            }
        }
    }
    if (query(drv.FNGetVersion())) {
        const QString version = drv.FNSoftVersion;
        // Either spelling anywhere in the version string is enough to pass without a question. The
        // match is case-sensitive, so a version containing "FN 1.2" would still bring up the
        // warning.
        if (!version.contains(QLatin1String("fn 1.2")) && !version.contains(QLatin1String("fn_v_1_2")) &&
            !Confirm({N_NOOP("Установленная в ККТ версия ФН скорее всего"), N_NOOP("несовместима c прошивкой для ФФД 1.2."),
                      N_NOOP("Если вы пытаетесь установить прошивку "), N_NOOP("для ФФД 1.2, то это может привести к "),
                      N_NOOP("блокировке ККТ."), N_NOOP("Вы уверены, что хотите продолжить?")}))
            return;
    }
    // The status is asked for again because the dialogs above may have stood open for a while; the
    // shift mode tested is then the present one.
    if (query(drv.GetECRStatus()) && int(drv.ECRMode) != ModeShiftClosed &&
        !Confirm({N_NOOP("Смена не закрыта. Продолжить?")}))
        return;
    // UpdateFirmware takes the method and the file from these properties, so both are set before
    // the call.
    drv.UpdateFirmwareMethod = cbUpdateMethod->currentIndex();
    drv.FileName = edtFileName->text();
    // Not Checked: the status panel shows a failed start, the timer its state.
    drv.UpdateFirmware();
    // The first status appears after one interval of 300 ms. Starting a timer that already runs
    // just begins its interval anew.
    Timer->start();
}

// Leaves the timer running, so the field goes on showing the driver's status until it is no longer
// 1.
void TfmFirmwareUpdate::btnCancelFirmwareUpdateClick() { Driver().CancelFirmwareUpdate(); }

void TfmFirmwareUpdate::TimerTimer()
{
    TDriver &drv = Driver();
    // Keeps the status number and its message together, so that they describe the same moment.
    auto lock = drv.Lock();
    const int status = drv.UpdateFirmwareStatus;
    edtFWUpdateStatus->setText(QString::number(status) + QStringLiteral(", ") + QString(drv.UpdateFirmwareStatusMessage));
    // Tested after the text is set, so the final status stays in the field. Any value other than 1
    // ends the polling, whether the update succeeded, failed or never started.
    if (status != StatusRunning)
        Timer->stop();
}

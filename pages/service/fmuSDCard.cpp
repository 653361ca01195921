/*
 * Formats the register's SD card with a raw command, or uploads a file to it in numbered blocks.
 * Both upload buttons pick a file and go through WriteFile, where the file type decides the least
 * size and whether an end block follows. The upload holds the GUI thread but processes messages
 * between blocks, so the stop button's handler can run inside it and set FStopFlag. Failures and
 * stops leave WriteFile early, and a scope guard then shows the driver's error if there is one.
 */
#include "pages/service/fmuSDCard.h"

#include "pages/service/ServicePageParts.h"

#include "common/widgets/MessageBoxes.h"
#include "kestrel/FileLimits.h"
#include "shell/core/FileUtils.h"
#include "shell/core/LangUtils.h"
#include "shell/core/LongLoop.h"
#include "shell/core/untDriver.h"
#include "shell/core/UserError.h"
#include "shell/forms/untRequest.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// Bytes per LoadBlockOnSDCard call; the last block of a file may be shorter.
constexpr int BlockSize = 128;
// Both limits are whole numbers of blocks: 0x7000 is 28672 bytes or 224 blocks, and 0x78000 is
// 491520 bytes or 3840 blocks.
constexpr qsizetype MinLoaderSize = 0x7000;
constexpr qsizetype MinFirmwareSize = 0x78000;

QString AskBinFileName(QWidget *Parent)
{
    QFileDialog dialog(Parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters({QStringLiteral("*.bin"), QStringLiteral("*.*")});
    dialog.setDefaultSuffix(QStringLiteral("bin"));
    return ExecModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                  : QString();
}

} // namespace

TfmSDCard::TfmSDCard(QWidget *AOwner) : TPage(AOwner), OpenDialog(AskBinFileName)
{
    setObjectName(QStringLiteral("fmSDCard"));
    setWindowTitle(N_("SD-карта"));

    auto *layout = new QVBoxLayout(this);
    auto add = [&](QPushButton *&btn, const char *name, const char *caption, const char *hint,
                   void (TfmSDCard::*handler)()) {
        btn = NewRequestButton(this, name, caption, hint, handler);
        layout->addWidget(btn, 0, Qt::AlignLeft);
    };
    add(btnFormatSDCard, "btnFormatSDCard", N_NOOP("Отформатировать SD-карту"), "SendCommand", &TfmSDCard::btnFormatSDCardClick);
    add(btnWriteLoader, "btnWriteLoader", N_NOOP("Загрузить файл загрузчика на SD-карту..."), "LoadBlockOnSDCard",
        &TfmSDCard::btnWriteLoaderClick);
    add(btnWriteFirmware, "btnWriteFirmware", N_NOOP("Загрузить файл прошивки на SD-карту..."), "LoadBlockOnSDCard",
        &TfmSDCard::btnWriteFirmwareClick);

    lblLoading = new QLabel(GetRes("Загрузка: ") + QStringLiteral("0%"), this);
    lblLoading->setObjectName(QStringLiteral("lblLoading"));
    layout->addWidget(lblLoading);
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setAccessibleName(GetRes("Загрузка"));
    Progress->setRange(0, 100);
    Progress->setValue(0);
    Progress->setTextVisible(false);
    layout->addWidget(Progress);

    btnStop = new QPushButton(N_("Прервать"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    AddStopButton(btnStop);
    // Pressed while the upload processes messages: a plain handler, no request.
    connectHandler(btnStop, &QPushButton::clicked, this, &TfmSDCard::btnStopClick);
    layout->addWidget(btnStop, 0, Qt::AlignLeft);

    lblSuccess = new QLabel(N_("Запись прошла успешно"), this);
    lblSuccess->setObjectName(QStringLiteral("lblSuccess"));
    lblSuccess->setWordWrap(true);
    lblSuccess->hide();
    layout->addWidget(lblSuccess);
    layout->addStretch(1);
}

void TfmSDCard::btnFormatSDCardClick()
{
    // The twelve hex digits become six raw bytes, sent as one command.
    Check(Driver().SendCommand(QByteArray::fromHex("FE0400000000")));
}

void TfmSDCard::btnWriteLoaderClick()
{
    const QString name = OpenDialog ? OpenDialog(this) : QString();
    if (!name.isEmpty())
        WriteFile(name, 0);
}

void TfmSDCard::btnWriteFirmwareClick()
{
    const QString name = OpenDialog ? OpenDialog(this) : QString();
    if (!name.isEmpty())
        WriteFile(name, 1);
}

// A plain bool is enough: this handler runs on the GUI thread, from within the upload's own
// message processing.
void TfmSDCard::btnStopClick() { FStopFlag = true; }

void TfmSDCard::WriteFile(const QString &FileName, int FileType)
{
    // Closing the program stops the upload as "Прервать" does, after the current block.
    FStopFlag = false;
    // Holds the address of the flag, so a closing program and the stop button end the upload
    // through the same test.
    const TLongLoop loop(&FStopFlag);
    TDriver &drv = Driver();
    // Also after a failure, a refusal or a stop.
    const auto finalStep = qScopeGuard([this, &drv] {
        // Looks at the driver's last result, not at the exception. A refused file size or a stop
        // normally comes while that result is 0, and then the label is left alone.
        if (int(drv.ResultCode) != 0) {
            lblSuccess->setText(GetRes("Ошибка: ") + QString(drv.ResultCodeDescription));
            lblSuccess->show();
        }
    });

    // Refreshes the firmware version used below and, when the register does not answer, ends the
    // upload before the file is read.
    Check(drv.GetECRStatus());
    // Kept in a local because other pages may use the driver during the upload. A version such as
    // "D.3.1" matches by its first three characters.
    const bool d3Firmware = QString(drv.ECRSoftVersion).left(3) == QStringLiteral("D.3");
    lblLoading->setText(GetRes("Загрузка: ") + QStringLiteral("0%"));
    Progress->setValue(0);
    lblSuccess->hide();
    // Lets the reset label and bar be painted before the file is read.
    TLongLoop::ProcessMessages();

    // The card takes each file up to the largest firmware image.
    const QByteArray data = ReadFileData(FileName, kestrel::MaxFirmwareFileSize);
    const qsizetype size = data.size();
    // The limit itself is allowed: a boot loader of 28671 bytes is refused, one of 28672 is taken.
    const qsizetype minSize = FileType == 0 ? MinLoaderSize : MinFirmwareSize;
    if (size < minSize)
        throw UserError(GetRes("Invalid file size"));

    Progress->setRange(0, 100);
    Progress->setValue(1);
    const TStopButtonOn stopOn(btnStop);
    // A stop asked while the first messages were processed still holds.
    FStopFlag = loop.Stopped();
    int blockNumber = 0;
    int count = 0;
    // A boot loader of 28700 bytes goes out as 224 full blocks and a last one of 28 bytes, since
    // mid() stops at the end of the data.
    for (qsizetype pos = 0; pos < size; pos += BlockSize) {
        // Other pages may call the driver while messages are processed: every input again.
        drv.FileType = FileType;
        drv.BlockNumber = blockNumber;
        drv.BlockData = data.mid(pos, BlockSize);
        Check(drv.LoadBlockOnSDCard());
        // The next number follows from what the driver holds after the call, not from the local
        // counter, so a number changed by the driver is carried on.
        blockNumber = drv.BlockNumber + 1;
        drv.BlockNumber = blockNumber;
        // Integer division rounds down: for 28672 bytes the first block gives 12900 / 28672 = 0
        // and the last 2867300 / 28672 = 100.
        const int percent = int(qMin<qint64>(100, (pos + BlockSize + 1) * 100 / size));
        Progress->setValue(percent);
        lblLoading->setText(GetRes("Загрузка: ") + QString::number(percent) + QLatin1Char('%'));
        Q_EMIT blockSent(++count);
        // Tested after a block has been sent, so a press handled by ProcessMessages below takes
        // effect once the next block is out.
        if (FStopFlag)
            throw UserError(GetRes("Операция отменена"));
        TLongLoop::ProcessMessages();
    }
    // A file of exactly the least size has no end block, nor has a boot loader on D.3 firmware.
    if ((FileType == 0 && !d3Firmware && size > MinLoaderSize) || (FileType == 1 && size > MinFirmwareSize)) {
        // The end block is an empty one with the number after the last data block: 225 after
        // blocks 0 to 224, if the driver left the numbers as given.
        drv.FileType = FileType;
        drv.BlockNumber = blockNumber;
        drv.BlockData = QByteArray();
        Check(drv.LoadBlockOnSDCard());
    }
    // Set again because the guard of an earlier failed upload may have put an error text in this
    // label.
    lblSuccess->setText(GetRes("Запись прошла успешно"));
    lblSuccess->show();
}

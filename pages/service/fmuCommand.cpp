/*
 * Exchanges raw hex commands with the device, scans the one-byte command codes for unsupported
 * ones, and pings an address through the device. All three work through properties of the shared
 * driver: inputs are set, a method is called, and outputs are read back. The driver lock is held
 * across such a sequence so that no other user of the driver changes the properties in between.
 */
#include "pages/service/fmuCommand.h"

#include "pages/service/core/CommandScan.h"
#include "shell/core/LangUtils.h"
#include "shell/core/LongLoop.h"
#include "shell/core/untDriver.h"
#include "shell/forms/untRequest.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <limits>

namespace {

// A short status query (10h) with the system administrator's password 30.
const char *const SampleCommand = "10 1E 00 00 00";

} // namespace

TfmCommand::TfmCommand(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmCommand"));
    setWindowTitle(N_("Команда"));

    auto *grid = new QGridLayout(this);
    // The edit is passed as a reference to the pointer, so the lambda fills in the page's own
    // member.
    auto addEdit = [&](QLineEdit *&edit, const char *name, const char *caption, int row, bool readOnly) {
        auto *label = new QLabel(N_(caption), this);
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(readOnly);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
    };
    auto addButton = [&](QPushButton *&btn, const char *name, const char *caption, const char *hint,
                         void (TfmCommand::*handler)(), int row) {
        btn = new QPushButton(N_(caption), this);
        btn->setObjectName(QString::fromLatin1(name));
        btn->setToolTip(QString::fromLatin1(hint));
        connectRequest(btn, this, handler);
        grid->addWidget(btn, row, 2);
    };

    addEdit(edtTxData, "edtTxData", "Команда, HEX:", 0, false);
    edtTxData->setText(QString::fromLatin1(SampleCommand));
    addButton(btnSend, "btnSend", "Передать", "ExchangeBytes", &TfmCommand::btnSendClick, 0);
    addEdit(edtRxData, "edtRxData", "Ответ, HEX:", 1, false);
    // A line edit cuts a paste at 32767 characters without a word; a command or an answer is
    // taken whole, and the register judges its length.
    edtTxData->setMaxLength(std::numeric_limits<int>::max());
    edtRxData->setMaxLength(std::numeric_limits<int>::max());

    memOut = new QPlainTextEdit(this);
    memOut->setObjectName(QStringLiteral("memOut"));
    memOut->setAccessibleName(GetRes("Неподдерживаемые команды"));
    memOut->setReadOnly(true);
    memOut->setLineWrapMode(QPlainTextEdit::NoWrap);
    grid->addWidget(memOut, 2, 0, 1, 2);
    addButton(btnUnsupportedCommands, "btnUnsupportedCommands", "Список неподдерживаемых команд", "ExchangeBytes",
              &TfmCommand::btnUnsupportedCommandsClick, 2);
    grid->setAlignment(btnUnsupportedCommands, Qt::AlignTop);

    addEdit(edtURL, "edtURL", "URL:", 3, false);
    addButton(btnPing, "btnPing", "Пинг", "Ping", &TfmCommand::btnPingClick, 3);
    addEdit(edtPingResult, "edtPingResult", "Результат пинга:", 4, true);
    addEdit(edtPingTime, "edtPingTime", "Время пинга, мс:", 5, true);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);

    setTabOrder(edtTxData, btnSend);
    setTabOrder(btnSend, edtRxData);
    setTabOrder(edtRxData, memOut);
    setTabOrder(memOut, btnUnsupportedCommands);
    setTabOrder(btnUnsupportedCommands, edtURL);
    setTabOrder(edtURL, btnPing);
    setTabOrder(btnPing, edtPingResult);
    setTabOrder(edtPingResult, edtPingTime);
}

void TfmCommand::btnSendClick()
{
    TDriver &drv = Driver();
    // TransferBytes carries the command in and the answer out, so the lock has to last until the
    // answer has been copied to the page.
    const auto lock = drv.Lock();
    drv.BinaryConversion = 1;
    drv.TransferBytes = edtTxData->text();
    // The result is not checked: the answer, or its absence, is what the page shows.
    drv.ExchangeBytes();
    edtRxData->setText(drv.TransferBytes);
}

// Tries each code from FirstCommand to LastCommand except SkippedCommand, and lets
// rawcmd::ScanLine turn each result into a line, or an empty string when there is nothing to
// report.
void TfmCommand::btnUnsupportedCommandsClick()
{
    // Lives until the method returns, so the whole scan counts as one long loop, however it ends.
    const TLongLoop loop;
    memOut->clear();
    memOut->appendPlainText(GetRes("Неподдерживаемые команды"));
    for (int code = rawcmd::FirstCommand; code <= rawcmd::LastCommand; ++code) {
        if (code == rawcmd::SkippedCommand)
            continue;
        // Declared outside the inner block so that the result outlives the lock.
        int result = 0;
        {
            // Other pages may call the driver while messages are processed: set every input
            // again and hold the lock for this one call only.
            TDriver &drv = Driver();
            const auto lock = drv.Lock();
            drv.BinaryConversion = 1;
            drv.TransferBytes = rawcmd::HexText(code);
            result = drv.ExchangeBytes();
        }
        bool stop = false;
        // ScanLine can also end the scan through stop. The line is appended before stop is looked
        // at, so the reason for ending still shows.
        const QString line = rawcmd::ScanLine(code, result, stop);
        if (!line.isEmpty())
            memOut->appendPlainText(line);
        if (stop)
            break;
        // Runs after the lock is released, so handlers called from here can use the driver, and
        // the memo is repainted while the scan goes on.
        TLongLoop::ProcessMessages();
    }
}

void TfmCommand::btnPingClick()
{
    TDriver &drv = Driver();
    const auto lock = drv.Lock();
    drv.URL = edtURL->text();
    // Check comes before the outputs are shown: if it throws, the fields keep their previous
    // contents.
    Check(drv.Ping());
    edtPingResult->setText(QString::number(int(drv.PingResult)));
    // The time is shown as an unsigned 32-bit number; a property value of -1 would appear as
    // 4294967295.
    edtPingTime->setText(QString::number(quint32(int(drv.PingTime))));
}

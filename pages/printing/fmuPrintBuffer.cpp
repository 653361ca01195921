/*
 * Reads the register's print buffer into a memo and clears the buffer on request. Single requests
 * set their inputs, run one command and show the result under one driver lock. Reading the whole
 * buffer first asks for the line count and then fetches line by line, letting window messages run
 * between lines. That is how a click on the stop button gets through: it sets FStopFlag, which the
 * loop tests before each line.
 */
#include "pages/printing/fmuPrintBuffer.h"

#include "shell/core/LangUtils.h"
#include "shell/core/LongLoop.h"
#include "shell/core/untDriver.h"
#include "shell/forms/ReportMemo.h"
#include "shell/forms/SpinBoxes.h"
#include "shell/forms/untRequest.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QVBoxLayout>

TfmPrintBuffer::TfmPrintBuffer(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmPrintBuffer"));
    setWindowTitle(N_("Буфер"));

    Memo = CreateReportMemo(this);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *lblLine = new QLabel(N_("Номер строки:"), this);
    seLineNumber = NewSpinBox(this, "seLineNumber", 0, 65535, 0);
    lblLine->setBuddy(seLineNumber);
    auto *lblFormat = new QLabel(N_("Формат строки:"), this);
    cbPrintBufferFormat = new QComboBox(this);
    cbPrintBufferFormat->setObjectName(QStringLiteral("cbPrintBufferFormat"));
    // The index is sent as PrintBufferFormat, 0 to 2, so the order of the entries matters.
    cbPrintBufferFormat->addItems({N_("Без изменений"), N_("Только текст"), N_("Все символы")});
    lblFormat->setBuddy(cbPrintBufferFormat);

    auto make = [this](QPushButton *&btn, const char *name, const char *caption, const char *hint) {
        btn = new QPushButton(N_(caption), this);
        btn->setObjectName(QString::fromLatin1(name));
        // The clear and stop buttons pass null, as they send no driver command that a hint could
        // name.
        if (hint)
            btn->setToolTip(QString::fromLatin1(hint));
    };
    make(btnReadPrintBufferLineNumber, "btnReadPrintBufferLineNumber", "Получить количество строк",
         "ReadPrintBufferLineNumber");
    make(btnReadPrintBufferLine, "btnReadPrintBufferLine", "Получить строку по номеру", "ReadPrintBufferLine");
    make(btnReadPrintBuffer, "btnReadPrintBuffer", "Получить весь буфер", "ReadPrintBufferLine");
    make(btnClearPrintBuffer, "btnClearPrintBuffer", "Очистить буфер печати", "ClearPrintBuffer");
    make(btnClear, "btnClear", "Очистить", nullptr);
    make(btnStop, "btnStop", "Прервать", nullptr);
    AddStopButton(btnStop);

    connectRequest(btnReadPrintBufferLineNumber, this, &TfmPrintBuffer::btnReadPrintBufferLineNumberClick);
    connectRequest(btnReadPrintBufferLine, this, &TfmPrintBuffer::btnReadPrintBufferLineClick);
    connectRequest(btnReadPrintBuffer, this, &TfmPrintBuffer::btnReadPrintBufferClick);
    connectRequest(btnClearPrintBuffer, this, &TfmPrintBuffer::btnClearPrintBufferClick);
    // Empties the memo only; the register's buffer is cleared by btnClearPrintBuffer.
    connect(btnClear, &QPushButton::clicked, Memo, &QPlainTextEdit::clear);
    connect(btnStop, &QPushButton::clicked, this, [this] { FStopFlag = true; });

    auto *controls = new QGridLayout;
    controls->setVerticalSpacing(4);
    controls->addWidget(lblLine, 0, 0);
    controls->addWidget(seLineNumber, 0, 1);
    controls->addWidget(lblFormat, 1, 0);
    controls->addWidget(cbPrintBufferFormat, 1, 1);
    controls->addWidget(btnReadPrintBufferLineNumber, 0, 2);
    controls->addWidget(btnReadPrintBufferLine, 1, 2);
    controls->addWidget(btnReadPrintBuffer, 2, 2);
    controls->addWidget(btnClearPrintBuffer, 3, 2);
    controls->addWidget(btnClear, 2, 0);
    controls->addWidget(btnStop, 3, 0);
    controls->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo, 1);
    layout->addLayout(controls);
}

void TfmPrintBuffer::btnReadPrintBufferLineNumberClick()
{
    Memo->clear();
    TDriver &drv = Driver();
    const auto lock = drv.Lock();
    Check(drv.ReadPrintBufferLineNumber());
    // One command fills two properties: PrintBufferLineNumber with the lines in the buffer,
    // LineNumber with the lines printed. In the line requests LineNumber is an input instead.
    Memo->appendPlainText(QStringLiteral("%1 : %2").arg(GetRes("Количество строк в буфере печати")).arg(drv.PrintBufferLineNumber.value()));
    Memo->appendPlainText(QStringLiteral("%1 : %2").arg(GetRes("Количество напечатаных строк")).arg(drv.LineNumber.value()));
}

void TfmPrintBuffer::btnReadPrintBufferLineClick()
{
    Memo->clear();
    TDriver &drv = Driver();
    const auto lock = drv.Lock();
    drv.LineNumber = seLineNumber->value();
    drv.PrintBufferFormat = cbPrintBufferFormat->currentIndex();
    Check(drv.ReadPrintBufferLine());
    Memo->appendPlainText(drv.StringForPrinting);
}

void TfmPrintBuffer::btnReadPrintBufferClick()
{
    // Reset at the start, or a stop from an earlier run would end this one before its first line.
    FStopFlag = false;
    const TStopButtonOn stopOn(btnStop);
    Memo->clear();
    // The buffer is read from its first line on, also when stopped or failed part-way.
    const auto atStart = qScopeGuard([this] { ShowMemoStart(Memo); });
    // Read once, so that changing the selection during the run does not mix formats in one
    // listing.
    const int format = cbPrintBufferFormat->currentIndex();
    // Declared outside the block below, whose only purpose is to release the lock once the count
    // is known; the loop then locks anew for each line.
    int count = 0;
    {
        TDriver &drv = Driver();
        const auto lock = drv.Lock();
        drv.PrintBufferFormat = format;
        Check(drv.ReadPrintBufferLineNumber());
        count = drv.PrintBufferLineNumber;
    }
    // Gets the address of the flag, so the flag must outlive this object; as a member of the page
    // it does.
    const TLongLoop loop(&FStopFlag);
    for (int i = 0; i < count && !FStopFlag; ++i) {
        {
            // Looked up again each line, every input set again: other pages and workers call
            // the driver while the messages below run.
            TDriver &drv = Driver();
            const auto lock = drv.Lock();
            drv.PrintBufferFormat = format;
            drv.LineNumber = i;
            Check(drv.ReadPrintBufferLine());
            Memo->appendPlainText(QStringLiteral("%1: %2").arg(i, 3, 10, QLatin1Char('0')).arg(drv.StringForPrinting.value()));
        }
        // Runs after the inner block has released the lock, so handlers started by these messages
        // do not run inside it. A stop click handled here ends the loop before the next line is
        // read.
        TLongLoop::ProcessMessages();
    }
}

void TfmPrintBuffer::btnClearPrintBufferClick() { Check(Driver().ClearPrintBuffer()); }

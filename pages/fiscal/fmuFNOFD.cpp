/*
 * Queries the FN about its exchange with the OFD and turns the answers into text in one memo,
 * which can then be printed or saved. A handler clears the memo, runs a driver command, copies the
 * driver's properties and formats them with the report functions. The extended status goes on to
 * read the register's settings tables and gathers its lines in a TMemoBatch, so they reach the
 * memo even when a step fails midway. Driver properties are shared by the commands, so they are
 * read right after the command that fills them.
 */
#include "pages/fiscal/fmuFNOFD.h"

#include "pages/fiscal/ButtonGrid.h"
#include "pages/fiscal/core/FNOFDReports.h"
#include "pages/fiscal/core/FNReports.h"
#include "shell/core/LangUtils.h"
#include "shell/core/LongLoop.h"
#include "shell/core/ServiceManager.h"
#include "shell/core/untDriver.h"
#include "shell/core/untUtil.h"
#include "shell/forms/FieldValues.h"
#include "shell/forms/ReportMemo.h"
#include "shell/forms/untRequest.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace fnreport;

const char *const OfdLinkService = "Ravelin";

namespace {

// The running state is asked for only when the service is installed; for an absent one the
// short-circuit passes false.
QString LinkServiceState()
{
    const QString name = QString::fromLatin1(OfdLinkService);
    const bool installed = ServiceInstalled(name);
    return ServiceStateText(installed, installed && ServiceRunning(name));
}

// Takes a snapshot of the driver's properties, so it belongs directly after a successful
// FNGetInfoExchangeStatus. DocumentNumber, Date and Time are also used by the ticket command and
// would otherwise hold its values.
InfoExchangeStatus ReadInfoExchangeStatus(TDriver &drv)
{
    InfoExchangeStatus s;
    s.status = drv.InfoExchangeStatus;
    s.messageState = drv.MessageState;
    s.messageCount = drv.MessageCount;
    s.documentNumber = drv.DocumentNumber;
    s.when = drv.Date.value() + drv.Time.value();
    return s;
}

// While alive: the memo does not repaint; at the end, on every path, the lines gathered so far
// go into it and it repaints again.
class TMemoBatch
{
public:
    explicit TMemoBatch(QPlainTextEdit *Memo) : FMemo(Memo), FLock(Memo) {}
    ~TMemoBatch() { ShowReport(FMemo, Lines); } // the lock ends after it
    TReportLines Lines;

private:
    QPlainTextEdit *FMemo;
    TMemoUpdateLock FLock;
};

// Reads the given fields of row 1 in the order listed and joins them with dots, so the order of
// Fields is the order of the parts in the address shown.
QString JoinBytes(TDriver &Drv, int Table, std::initializer_list<int> Fields)
{
    QStringList parts;
    for (int field : Fields)
        parts << QString::number(Drv.ReadTableInt(Table, 1, field));
    return parts.join(QLatin1Char('.'));
}

} // namespace

// Both functions get their working defaults here, before any button can call them.
TfmFNOFD::TfmFNOFD(QWidget *AOwner) : TPage(AOwner), SaveDialog(AskMemoFileName), ServiceState(LinkServiceState)
{
    setObjectName(QStringLiteral("fmFNOFD"));
    setWindowTitle(N_("ОФД"));

    constexpr int Rows = 3;
    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    const TButtonDef<TfmFNOFD> buttons[] = {
        {"btnFNGetInfoExchangeStatus", N_NOOP("Получить статус инф. обмена"), "FNGetInfoExchangeStatus",
         &TfmFNOFD::btnFNGetInfoExchangeStatusClick},
        {"btnGetInfoExchangeStatusEx", N_NOOP("Получить статус инф. обмена (расш.)"), "FNGetInfoExchangeStatus",
         &TfmFNOFD::btnGetInfoExchangeStatusExClick},
        {"btnFNGetUnconfirmedDocCount", N_NOOP("Запрос кол-ва неподтвержденных ФД"), "FNGetUnconfirmedDocCount",
         &TfmFNOFD::btnFNGetUnconfirmedDocCountClick},
        {"btnFNGetOFDTicketByDocNumber", N_NOOP("Получить квитанцию ОФД по номеру ФД"), "FNGetOFDTicketByDocNumber",
         &TfmFNOFD::btnFNGetOFDTicketByDocNumberClick},
        {"btnFNGetKMServerExchangeStatus", N_NOOP("Получить сост. передачи уведомлений"), "FNGetKMServerExchangeStatus",
         &TfmFNOFD::btnFNGetKMServerExchangeStatusClick},
        {"btnFNPrintOperatorConfirm", N_NOOP("Распечатать подтв. оператора по номеру ФД"), "FNPrintOperatorConfirm",
         &TfmFNOFD::btnFNPrintOperatorConfirmClick},
    };
    AddButtonGrid(this, grid, Rows, buttons);

    auto *inputs = new QHBoxLayout;
    edtDocumentNumber = new QLineEdit(QStringLiteral("0"), this);
    edtDocumentNumber->setObjectName(QStringLiteral("edtDocumentNumber"));
    auto *label = new QLabel(N_("№ФД:"), this);
    label->setBuddy(edtDocumentNumber);
    inputs->addWidget(label);
    inputs->addWidget(edtDocumentNumber, 1);
    auto *btnPrint = new QPushButton(N_("Печать"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    connectRequest(btnPrint, this, &TfmFNOFD::btnPrintClick);
    inputs->addWidget(btnPrint);
    auto *btnSave = new QPushButton(N_("Сохранить..."), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    // Saving does not use the driver, so this button goes through RunHandler instead of
    // connectRequest.
    connect(btnSave, &QPushButton::clicked, this, [this] { RunHandler(this, [this] { btnSaveClick(); }); });
    inputs->addWidget(btnSave);

    Memo = CreateReportMemo(this);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(grid);
    layout->addLayout(inputs);
    layout->addWidget(Memo, 1);
}

void TfmFNOFD::btnFNGetInfoExchangeStatusClick()
{
    Memo->clear();
    TDriver &drv = Driver();
    Check(drv.FNGetInfoExchangeStatus());
    TReportLines r;
    AddInfoExchangeStatus(r, ReadInfoExchangeStatus(drv));
    ShowReport(Memo, r);
}

void TfmFNOFD::btnGetInfoExchangeStatusExClick()
{
    Memo->clear();
    // Pending events are handled between the clearing and the batch, so the emptied memo can be
    // painted before its repaints are held back during the table reads.
    TLongLoop::ProcessMessages();
    TMemoBatch batch(Memo);
    TReportLines &r = batch.Lines;
    TDriver &drv = Driver();
    // If this fails, the batch still ends and shows the lines gathered so far, which here are
    // none.
    Check(drv.FNGetInfoExchangeStatus());
    AddInfoExchangeStatus(r, ReadInfoExchangeStatus(drv));
    // With this capability the report ends after the exchange status and the tables below are not
    // read. The plain return is enough, because the batch's destructor shows the lines.
    if (drv.CapKelvory())
        return;

    r.AddSeparator();
    r.AddRaw(Translate(" Лог обмена с ОФД"));
    r.AddSeparator();
    const int errorFlag = drv.ReadTableInt(20, 1, 6);
    const int errorCode = drv.ReadTableInt(20, 1, 7);
    r.AddRaw(Translate(" Код ответа ОФД: ") + OFDErrorToStr(errorFlag, errorCode));
    // Fields 8 to 17 hold up to ten lines of the log; empty ones are skipped so they leave no
    // gaps.
    for (int field = 8; field <= 17; ++field) {
        const QString line = drv.ReadTableStr(20, 1, field);
        if (!line.isEmpty())
            r.AddMemoLine(line);
    }

    r.AddSeparator();
    r.AddRaw(Translate(" Параметры обмена с ОФД"));
    r.AddSeparator();
    r.AddRaw(Translate(" ИНН ОФД    : ") + drv.ReadTableStr(18, 1, 12));
    r.AddRaw(Translate(" Сервер ОФД : ") + drv.ReadTableStr(19, 1, 1));
    r.AddRaw(Translate(" Порт ОФД   : ") + QString::number(drv.ReadTableInt(19, 1, 2)));
    r.AddRaw(QString());

    // The first two labels are written with the Latin letters KKT, the third with Cyrillic ones.
    r.AddRaw(drv.ReadTableInt(16, 1, 1) != 0 ? Translate(" IP KKT     : Статический") : Translate(" IP KKT     : Динамический"));
    r.AddRaw(Translate(" IP ККТ     : ") + JoinBytes(drv, 16, {3, 4, 5, 6}));
    r.AddRaw(QString());
    r.AddRaw(drv.ReadTableInt(16, 1, 19) != 0 ? Translate(" Socks5 клиент: Включен") : Translate(" Socks5 клиент: Выключен"));
    r.AddRaw(Translate(" IP Socks5  : ") + JoinBytes(drv, 16, {20, 21, 22, 23}));
    r.AddRaw(Translate(" Порт Socks5: ") + QString::number(drv.ReadTableInt(16, 1, 24)));
    r.AddRaw(QString());
    r.AddRaw(QStringLiteral(" Ravelin    : ") + ServiceState());
}

void TfmFNOFD::btnFNGetUnconfirmedDocCountClick()
{
    Memo->clear();
    TDriver &drv = Driver();
    Check(drv.FNGetUnconfirmedDocCount());
    TReportLines r;
    r.AddField("Кол-во неподтвержденных документов", QString::number(drv.DocumentCount));
    ShowReport(Memo, r);
}

void TfmFNOFD::btnFNGetOFDTicketByDocNumberClick()
{
    Memo->clear();
    // The number is parsed before the driver is touched, so a bad text leaves DocumentNumber as it
    // was.
    const int number = IntOf(edtDocumentNumber);
    TDriver &drv = Driver();
    drv.DocumentNumber = number;
    Check(drv.FNGetOFDTicketByDocNumber());
    TReportLines r;
    r.AddSeparator();
    r.AddRaw(Translate("Квитанция"));
    r.AddSeparator();
    r.AddField("Дата и время", DateTimeText(drv.Date.value() + drv.Time.value()));
    r.AddField("Фискальный признак ОФД", StrToHex(drv.FiscalSignOFD, true).trimmed());
    // Read back from the driver after the command, not taken from the edit, and shown as unsigned.
    r.AddField("Номер ФД", UnsignedText(drv.DocumentNumber));
    ShowReport(Memo, r);
}

void TfmFNOFD::btnFNGetKMServerExchangeStatusClick()
{
    Memo->clear();
    TDriver &drv = Driver();
    Check(drv.FNGetKMServerExchangeStatus());
    KMServerExchangeStatus s;
    s.messageState = drv.MessageState;
    s.messageCount = drv.MessageCount;
    s.messageNumber = drv.MessageNumber;
    s.when = drv.Date.value() + drv.Time.value();
    s.freeMemorySize = drv.FreeMemorySize;
    TReportLines r;
    for (const QString &line : KMServerExchangeLines(s))
        r.AddRaw(line);
    ShowReport(Memo, r);
}

void TfmFNOFD::btnFNPrintOperatorConfirmClick()
{
    const int number = IntOf(edtDocumentNumber);
    TDriver &drv = Driver();
    drv.DocumentNumber = number;
    // The result code is the status panel's to show.
    drv.FNPrintOperatorConfirm();
}

void TfmFNOFD::btnPrintClick()
{
    TDriver &drv = Driver();
    // The memo's text is printed as it stands, including anything typed into it, and
    // FinishDocument then completes the document.
    drv.PrintText(Memo->toPlainText(), 5);
    Check(drv.FinishDocument());
}

void TfmFNOFD::btnSaveClick()
{
    // Calling an empty std::function would throw, so a missing dialog is treated like a cancelled
    // one: the name is empty and no file is written.
    const QString name = SaveDialog ? SaveDialog(this) : QString();
    if (!name.isEmpty())
        SaveMemoFile(Memo, name);
}

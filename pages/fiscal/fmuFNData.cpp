/*
 * Lists the documents of the fiscal storage beside an editable memo, and reads, prints, sends or
 * saves the data of a chosen one. Updating the list reads the status, asks for a range and starts
 * a worker thread that fills FDocuments and reports progress through queued signals. When the
 * thread has finished, the window builds the rows and selects the first, which in turn loads that
 * document into the memo. FDocuments has no lock of its own: the window touches it only before the
 * worker starts and after it ends. FStopFlag is how the window asks the worker to stop.
 */
#include "pages/fiscal/fmuFNData.h"

#include "common/BinUtils.h"
#include "common/NotifyThread.h"
#include "common/widgets/FileDialogs.h"
#include "pages/fiscal/fmuSelectFNDocumentRange.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/core/UserError.h"
#include "shell/forms/FieldValues.h"
#include "shell/forms/ReportMemo.h"
#include "shell/forms/untRequest.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSaveFile>
#include <QSplitter>
#include <QStringEncoder>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The memo works with bare line feeds, so "a\r\nb" is shown as "a\nb"; btnSaveClick puts the
// carriage returns back.
QString DisplayText(const QString &Text)
{
    QString t = Text;
    return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

TfmFNData::TfmFNData(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmFNData"));
    setWindowTitle(N_("Данные"));

    // A side of the splitter: its caption and button in a row above the view that takes the rest.
    auto layOutSide = [](QWidget *Side, QLabel *Caption, QPushButton *Button, QWidget *View) {
        auto *l = new QVBoxLayout(Side);
        l->setContentsMargins(0, 0, 0, 0);
        auto *top = new QHBoxLayout;
        top->addWidget(Caption, 1);
        top->addWidget(Button);
        l->addLayout(top);
        l->addWidget(View, 1);
    };

    // Left: the document list
    auto *left = new QWidget(this);
    lblDocs = new QLabel(N_("Документы ФН:"), left);
    lblDocs->setObjectName(QStringLiteral("lblDocs"));
    btnUpdateDocuments = new QPushButton(N_("Обновить список"), left);
    btnUpdateDocuments->setObjectName(QStringLiteral("btnUpdateDocuments"));
    btnUpdateDocuments->setToolTip(QStringLiteral("FNGetStatus, FNFindDocument"));
    lvDocuments = new QTreeWidget(left);
    lvDocuments->setObjectName(QStringLiteral("lvDocuments"));
    lvDocuments->setAccessibleName(N_("Документы ФН"));
    lvDocuments->setRootIsDecorated(false);
    lvDocuments->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvDocuments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvDocuments->setHeaderLabels({QStringLiteral("№"), GetRes("Дата"), GetRes("Тип"),
                                  GetRes("Сумма"), GetRes("ФП")});
    // Number, date, sum and sign take what their values need; the type, shown last, gets the
    // rest and is cut when it must be, so no column ends outside the list. (A stretched last
    // section would keep its default width when the others leave it less.)
    lvDocuments->header()->setStretchLastSection(false);
    lvDocuments->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lvDocuments->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    // Only the displayed order changes, to number, date, sum, sign, type. The logical indexes stay
    // as they were, so UpdateDocumentsView still writes the type to column 2 and the sign to
    // column 4.
    lvDocuments->header()->moveSection(2, 4);
    lblDocs->setBuddy(lvDocuments);
    layOutSide(left, lblDocs, btnUpdateDocuments, lvDocuments);

    // Right: the TLV and text memo
    auto *right = new QWidget(this);
    auto *memoLabel = new QLabel(N_("Данные TLV (HEX):"), right);
    // Wrapped when the list beside it needs the width.
    memoLabel->setWordWrap(true);
    auto *btnSave = new QPushButton(N_("Сохранить в файл..."), right);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    Memo = CreateReportMemo(right);
    // Editable because the memo is also an input: the two TLV send handlers take their hex data
    // from it.
    Memo->setReadOnly(false);
    Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo->setAccessibleName(N_("Данные TLV (HEX)"));
    memoLabel->setBuddy(Memo);
    layOutSide(right, memoLabel, btnSave, Memo);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(right);
    // The list's columns need more than the wrapped memo.
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 1);

    // Bottom: the number, the tag switch and the buttons
    edtDocumentNumber = new QLineEdit(QStringLiteral("0"), this);
    edtDocumentNumber->setObjectName(QStringLiteral("edtDocumentNumber"));
    edtDocumentNumber->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this));
    auto *numberLabel = new QLabel(N_("№Док."), this);
    numberLabel->setBuddy(edtDocumentNumber);
    chbShowTag = new QCheckBox(N_("Показ. номера тегов"), this);
    chbShowTag->setObjectName(QStringLiteral("chbShowTag"));
    chbShowTag->setChecked(true);

    auto *number = new QHBoxLayout;
    number->addWidget(numberLabel);
    number->addWidget(edtDocumentNumber);
    number->addWidget(chbShowTag);
    number->addStretch(1);
    auto *buttons = new QGridLayout;
    int at = 0;
    // Fills a grid two columns wide from the running counter: the fourth button has at = 3 and
    // lands in row 1, column 1. The order of the calls is therefore the layout. The hint names the
    // driver methods behind the button.
    auto add = [&](const char *Name, const char *Caption, const char *Hint, void (TfmFNData::*Handler)()) {
        auto *b = new QPushButton(QString::fromUtf8(Caption), this);
        b->setObjectName(QString::fromLatin1(Name));
        b->setToolTip(QString::fromLatin1(Hint));
        connectRequest(b, this, Handler);
        buttons->addWidget(b, at / 2, at % 2);
        ++at;
    };
    add("btnFNSendTLV", N_NOOP("Передать данные TLV"), "FNSendTLV", &TfmFNData::btnFNSendTLVClick);
    add("btnFNSendTLVOperation", N_NOOP("ПередатьTLV прив. к операции"), "FNSendTLVOperation",
        &TfmFNData::btnFNSendTLVOperationClick);
    add("btnFNRequestFiscalDocumentTLV", N_NOOP("Запросить фиск. документ в TLV "), "FNRequestFiscalDocumentTLV",
        &TfmFNData::btnFNRequestFiscalDocumentTLVClick);
    add("btnReadFiscalDocumentTLV", N_NOOP("Прочитать весь фиск. док. в TLV"), "FNReadFiscalDocumentTLV",
        &TfmFNData::btnReadFiscalDocumentTLVClick);
    add("btnReadTLVDoc", N_NOOP("Прочитать фиск. документ"), "FNGetDocumentAsString", &TfmFNData::btnReadTLVDocClick);
    add("btnPrintText", N_NOOP("Прочитать и распечатать ФД"), "FNPrintDocument", &TfmFNData::btnPrintTextClick);
    add("btnReadLastDocument", N_NOOP("Прочитать последний документ"), "FNGetStatus, FNGetDocumentAsString",
        &TfmFNData::btnReadLastDocumentClick);
    add("btnReadAndPrintLastDocument", N_NOOP("Распечатать последний документ"), "FNGetStatus, FNPrintDocument",
        &TfmFNData::btnReadAndPrintLastDocumentClick);
    buttons->setColumnStretch(0, 1);
    buttons->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter, 1);
    layout->addLayout(number);
    layout->addLayout(buttons);

    // The handlers reach both dialogs through these members and not directly, so either can be
    // replaced without changing a handler.
    SelectRange = &QuerySelectFNDocumentRange;
    SaveDialog = [](QWidget *Parent, const QString &DefaultName) {
        return AskSaveFileName(Parent, {QStringLiteral("Hex files (*.hex)"), GetRes("Все файлы (*.*)")},
                               QStringLiteral("hex"), DefaultName);
    };
    // Goes through RunHandler where the grid buttons use connectRequest: this handler opens its
    // own request for the status read, and the reading itself goes on after it has returned.
    connect(btnUpdateDocuments, &QPushButton::clicked, this,
            [this] { RunHandler(this, [this] { btnUpdateDocumentsClick(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { RunHandler(this, [this] { btnSaveClick(); }); });
    // ReadEvent is emitted on the worker thread. The queued connection makes OnReadEvent run in
    // the window's thread, the only one that may touch the label and button.
    connect(this, &TfmFNData::ReadEvent, this, &TfmFNData::OnReadEvent, Qt::QueuedConnection);
    // Fires for mouse and keyboard moves and also for the selection made at the end of a run. The
    // item is null when the list is emptied.
    connect(lvDocuments, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *Current) { DocumentSelected(Current); });
}

TfmFNData::~TfmFNData()
{
    // Raised before the wait, so the worker leaves at its next check and does not read the rest of
    // the range first.
    FStopFlag = true;
    FThread.Free(); // waits for the worker's end
}

// While reading, the label shows progress as "Чтение 12/340", and the update button offers to
// interrupt. Otherwise AMsg is ignored. FInReadingState decides between the two, so set it before
// calling.
void TfmFNData::UpdateReadingState(const QString &AMsg)
{
    if (FInReadingState) {
        btnUpdateDocuments->setText(GetRes("Прервать"));
        lblDocs->setText(GetRes("Чтение ") + AMsg + QLatin1Char('/') + QString::number(FLastDocumentNumber));
    } else {
        btnUpdateDocuments->setText(GetRes("Обновить список"));
        lblDocs->setText(GetRes("Документы ФН:"));
    }
}

void TfmFNData::OnReadEvent(const QString &AMsg) { UpdateReadingState(AMsg); }

void TfmFNData::btnUpdateDocumentsClick()
{
    // During a run the same button means stop. Only the flag is raised here; the worker sees it
    // before its next document, and FinishReadingDocumentsProc restores the page.
    if (FInReadingState) {
        FStopFlag = true;
        return;
    }
    // The status read is a request of its own, so the status panel shows how it went.
    bool read = false;
    // The local read becomes true only if the lambda gets to its end, which is how the code after
    // it knows that the status was obtained.
    RunRequest(this, [this, &read] {
        TDriver &drv = Driver();
        Check(drv.FNGetStatus());
        FLastDocumentNumber = drv.DocumentNumber;
        read = true;
    });
    if (!read)
        return;
    // Asked before anything is cleared, so declining leaves the previous list in place.
    if (!SelectRange(this, FFirstDocumentNumber, FLastDocumentNumber))
        return;

    lvDocuments->clear();
    // Must be emptied before the thread starts, since the worker appends to it without a lock.
    FDocuments.clear();
    EnableButtons(false);
    FInReadingState = true;
    FStopFlag = false;
    UpdateReadingState(QString());
    // Releases the previous run's thread first. With the next line alone, the new thread would be
    // created while the old one still existed.
    FThread.reset();
    FThread.reset(TDriverThread::CreateThread([this](TNotifyThread *Sender) { ThreadReadingDocumentsProc(Sender); }));
    // Queued: every ReadEvent posted before it is handled first.
    connect(FThread.get(), &QThread::finished, this, &TfmFNData::FinishReadingDocumentsProc, Qt::QueuedConnection);
    // Started only after finished is connected, so even a very short run cannot end unnoticed.
    FThread->start();
    // This button has to stay usable while the others are disabled, because it now interrupts the
    // run.
    btnUpdateDocuments->setEnabled(true);
}

void TfmFNData::ThreadReadingDocumentsProc(TNotifyThread *Sender)
{
    // The range includes both ends: 5 to 7 reads three documents, and a first number above the
    // last reads none. The 64-bit counter can step past a large last number without wrapping.
    for (qint64 n = FFirstDocumentNumber; n <= FLastDocumentNumber; ++n) {
        if (FStopFlag || Sender->Terminated())
            return;
        TDocumentRec rec;
        {
            // One document's call and outputs under the lock: no other page's call lands between.
            TDriver &drv = Driver();
            const auto lock = drv.Lock();
            drv.DocumentNumber = int(n);
            drv.Check(drv.FNFindDocument());
            rec.DocNumber = quint32(n);
            rec.DocDate = drv.Date.value() + drv.Time.value();
            rec.DocType = drv.DocumentType;
            rec.CheckType = drv.OperationType;
            // Types without a sum keep a default Currency; UpdateDocumentsView applies the same
            // test and shows "-" for them.
            rec.DocSum = DocumentHasSum(rec.DocType) ? drv.Summ1.value() : Currency();
            rec.SessionNumber = drv.SessionNumber;
            rec.DocFS = drv.FiscalSignAsString;
            rec.HasOFDTicket = drv.OFDTicketReceived;
        }
        // Outside the inner block, so the driver lock is already released. The record is stored
        // before its number is announced.
        FDocuments.append(rec);
        Q_EMIT ReadEvent(QString::number(n));
    }
}

// Follows the thread's finished signal, so it also runs after a stop; the documents read up to
// then are still listed. The reading flag is lowered first because UpdateReadingState chooses its
// captions by it.
void TfmFNData::FinishReadingDocumentsProc()
{
    FInReadingState = false;
    FStopFlag = false;
    UpdateReadingState(QString());
    UpdateDocumentsView();
    // The run's request ends here; selecting the first row starts its own.
    EnableButtons(true);
    if (lvDocuments->topLevelItemCount() > 0)
        lvDocuments->setCurrentItem(lvDocuments->topLevelItem(0));
}

void TfmFNData::UpdateDocumentsView()
{
    // Clearing and refilling would otherwise raise currentItemChanged and start reading a
    // document; the selection is made later, by the caller.
    const QSignalBlocker block(lvDocuments);
    lvDocuments->clear();
    QList<QTreeWidgetItem *> rows;
    for (const TDocumentRec &rec : std::as_const(FDocuments)) {
        auto *row = new QTreeWidgetItem;
        // Kept as a number beside the visible text, so that DocumentSelected need not parse the
        // cell.
        row->setData(0, Qt::UserRole, rec.DocNumber);
        row->setText(0, QString::number(rec.DocNumber));
        row->setText(1, rec.DocDate.toQDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        row->setText(2, FNDocumentTypeToStr(rec));
        // Two decimals with a point whatever the locale: 1250.5 is shown as "1250.50".
        row->setText(3, DocumentHasSum(rec.DocType) ? QString::number(rec.DocSum.toDouble(), 'f', 2) : QStringLiteral("-"));
        row->setText(4, rec.DocFS);
        rows.append(row);
    }
    lvDocuments->addTopLevelItems(rows);
}

void TfmFNData::DocumentSelected(QTreeWidgetItem *Item)
{
    if (!Item)
        return;
    // Must come before the request: ReadTLVDoc takes its number from this field, not from the row.
    edtDocumentNumber->setText(QString::number(Item->data(0, Qt::UserRole).toUInt()));
    RunRequest(this, [this] { ReadTLVDoc(); });
}

// Sets the inputs shared by reading as text and printing. The number is passed by value, so a
// caller may hand over the driver's own DocumentNumber, as btnReadAndPrintLastDocumentClick does.
void TfmFNData::SetDocumentRequest(int Number)
{
    TDriver &drv = Driver();
    drv.RequestDocumentType = 0;
    drv.ShowTagNumber = chbShowTag->isChecked();
    drv.DocumentNumber = Number;
}

void TfmFNData::ReadTLVDoc()
{
    // Cleared before the number is converted, so neither a bad number nor a failed read leaves
    // another document's text on show.
    Memo->clear();
    const int number = IntOf(edtDocumentNumber);
    SetDocumentRequest(number);
    TDriver &drv = Driver();
    // Only this call's text: after a failure StringForPrinting holds another call's.
    if (drv.FNGetDocumentAsString() == 0)
        Memo->setPlainText(DisplayText(drv.StringForPrinting));
}

void TfmFNData::btnReadTLVDocClick() { ReadTLVDoc(); }

// Sends whatever the memo holds at the time, typed by hand or left by
// btnReadFiscalDocumentTLVClick, after turning the hex into bytes.
void TfmFNData::btnFNSendTLVClick()
{
    TDriver &drv = Driver();
    drv.TLVData = HexToStr(Memo->toPlainText());
    Check(drv.FNSendTLV());
}

void TfmFNData::btnFNSendTLVOperationClick()
{
    TDriver &drv = Driver();
    drv.TLVData = HexToStr(Memo->toPlainText());
    Check(drv.FNSendTLVOperation());
}

// Shows only the document's type and length; the data blocks are read by
// btnReadFiscalDocumentTLVClick.
void TfmFNData::btnFNRequestFiscalDocumentTLVClick()
{
    Memo->clear();
    const int number = IntOf(edtDocumentNumber);
    TDriver &drv = Driver();
    drv.DocumentNumber = number;
    Check(drv.FNRequestFiscalDocumentTLV());
    Memo->appendPlainText(QStringLiteral("%1: %2").arg(GetRes("Тип документа")).arg(drv.DocumentType.value()));
    Memo->appendPlainText(QStringLiteral("%1: %2").arg(GetRes("Длина док-та")).arg(drv.DataLength.value()));
}

void TfmFNData::btnReadFiscalDocumentTLVClick()
{
    Memo->clear();
    const int number = IntOf(edtDocumentNumber);
    TDriver &drv = Driver();
    drv.DocumentNumber = number;
    QString text;
    qint64 total = 0;
    // Gathers blocks until code 8, an empty block or one of the two limits. The limits are tested
    // before each read, so the total can pass MaxDocumentBytes by the last block at most.
    for (int blocks = 0;; ++blocks) {
        // A register that keeps answering would otherwise hold the window for ever.
        if (total > MaxDocumentBytes || blocks >= MaxDocumentBlocks) {
            // What was read up to the limit is kept, with the notice below it.
            Memo->setPlainText(text);
            Memo->appendPlainText(GetRes("Чтение прервано: документ больше, чем может хранить ФН"));
            return;
        }
        const int code = drv.FNReadFiscalDocumentTLV();
        // Taken as the end of the data, so it is tested before Check could treat it as an error.
        if (code == 8)
            break;
        Check(code);
        const QByteArray data = drv.TLVData;
        if (data.isEmpty())
            break;
        // Counts the bytes received, not the hex characters, which take more room; three blocks of
        // 100 bytes give 300.
        total += data.size();
        text += StrToHex(data) + QLatin1Char(' ');
    }
    Memo->setPlainText(text);
}

void TfmFNData::btnPrintTextClick()
{
    Memo->clear();
    SetDocumentRequest(IntOf(edtDocumentNumber));
    TDriver &drv = Driver();
    if (drv.FNPrintDocument() == 0)
        Memo->setPlainText(DisplayText(drv.StringForPrinting));
}

void TfmFNData::btnReadLastDocumentClick()
{
    TDriver &drv = Driver();
    Check(drv.FNGetStatus());
    // ReadTLVDoc reads the field again, so the number from the status has to be put there first;
    // the field then also names the document on show.
    edtDocumentNumber->setText(QString::number(drv.DocumentNumber.value()));
    ReadTLVDoc();
}

// Unlike btnReadLastDocumentClick, hands the number straight to the request, so the number field
// keeps what it had.
void TfmFNData::btnReadAndPrintLastDocumentClick()
{
    Memo->clear();
    TDriver &drv = Driver();
    Check(drv.FNGetStatus());
    SetDocumentRequest(drv.DocumentNumber);
    if (drv.FNPrintDocument() == 0)
        Memo->setPlainText(DisplayText(drv.StringForPrinting));
}

void TfmFNData::btnSaveClick()
{
    // For document 15 the proposed name is "Doc15.hex". An empty result means that no file was
    // chosen, and nothing is written.
    const QString fileName = SaveDialog(this, QStringLiteral("Doc") + edtDocumentNumber->text() + QStringLiteral(".hex"));
    if (fileName.isEmpty())
        return;
    QStringEncoder ansi("windows-1251");
    // Each line ends in a carriage return and line feed, the last one too: "a\nb" is written as
    // "a\r\nb\r\n", and an empty memo as a single line end.
    const QByteArray bytes = ansi.encode(Memo->toPlainText().split(QLatin1Char('\n')).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile file(fileName);
    // The steps run left to right and stop at the first failure, so commit is reached only after a
    // full write.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw UserError(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
}

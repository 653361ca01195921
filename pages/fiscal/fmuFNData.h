#pragma once
// "Данные": the documents of the FN over a chosen range, read on a worker and listed; one
// document's text, print-out and TLV; TLV typed in hex sent to the FN.

#include "common/NotifyThread.h"
#include "pages/fiscal/core/FNArchiveUtils.h"
#include "shell/forms/untPages.h"

#include <QList>
#include <atomic>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

class TfmFNData : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNData(QWidget *AOwner = nullptr);
    ~TfmFNData() override;

    QLabel *lblDocs;
    QPushButton *btnUpdateDocuments;
    QTreeWidget *lvDocuments;
    QPlainTextEdit *Memo;
    QLineEdit *edtDocumentNumber;
    QCheckBox *chbShowTag;

    // The range dialog and the save dialog (tests answer them).
    std::function<bool(QWidget *, int &First, int &Last)> SelectRange;
    std::function<QString(QWidget *, const QString &DefaultName)> SaveDialog;

    // The largest whole-document read: an FN document's TLV has a two-byte length.
    static constexpr int MaxDocumentBytes = 0xFFFF + 4;
    static constexpr int MaxDocumentBlocks = 10000;

    bool InReadingState() const { return FInReadingState; }
    const QList<TDocumentRec> &Documents() const { return FDocuments; }

    void btnUpdateDocumentsClick();
    void btnFNSendTLVClick();
    void btnFNSendTLVOperationClick();
    void btnFNRequestFiscalDocumentTLVClick();
    void btnReadFiscalDocumentTLVClick();
    void btnReadTLVDocClick();
    void btnPrintTextClick();
    void btnReadLastDocumentClick();
    void btnReadAndPrintLastDocumentClick();
    void btnSaveClick();

Q_SIGNALS:
    // One document read by the worker: its number as decimal text. Queued to the GUI thread,
    // every one delivered before the worker's end.
    void ReadEvent(const QString &AMsg);

private:
    void ReadTLVDoc();
    void OnReadEvent(const QString &AMsg);
    void UpdateReadingState(const QString &AMsg);
    void ThreadReadingDocumentsProc(TNotifyThread *Sender);
    void FinishReadingDocumentsProc();
    void UpdateDocumentsView();
    void DocumentSelected(QTreeWidgetItem *Item);
    // ShowTagNumber, RequestDocumentType 0 and DocumentNumber for a document's text or print.
    void SetDocumentRequest(int Number);

    TDriverThreadPtr FThread;
    bool FInReadingState = false;
    QList<TDocumentRec> FDocuments;
    int FFirstDocumentNumber = 0;
    int FLastDocumentNumber = 0;
    std::atomic<bool> FStopFlag{false};
};

#pragma once
// The FN's marking work status and the step-by-step reading of its notifications of sold
// marked goods, as buttons of a marking-code page: the unit builds the buttons, the number and
// checksum edits and the note on where the export lives, and writes into the page's memo.
//
//     auto *n = new TMarkingNotifications(this, memResult);   // in the page's constructor
//     someLayout->addWidget(n->Panel());

#include <QObject>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TPage;

class TMarkingNotifications : public QObject
{
    Q_OBJECT
public:
    TMarkingNotifications(TPage *Page, QPlainTextEdit *Memo);

    // The buttons, the two edits and the label, laid out; owned by the page.
    QWidget *Panel() const { return FPanel; }

    QLineEdit *edtNotificationNumber;
    QLineEdit *edtCheckSum;

    void btnFNGetMarkingCodeWorkStatusClick();
    void btnFNGetKMServerExchangeStatusClick();
    void btnFNBeginReadNotificationsClick();
    void btnFNReadNotificationBlockClick();
    void btnReadNotificationClick();
    void btnFNConfirmNotificationReadClick();

private:
    void Line(const char *Label, const QString &Value);

    TPage *FPage;
    QPlainTextEdit *FMemo;
    QWidget *FPanel;
};

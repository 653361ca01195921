/*
 * Puts a panel of buttons on a page, each running one request about the FN's marking notifications
 * and writing its answer as labelled lines into the page's memo. A click goes through RunRequest,
 * which clears the memo before the handler runs, so the memo holds the latest request alone. The
 * handlers share the one driver object, whose properties carry both the inputs and the outputs of
 * a call; FPage->Check stands between a call and the reading of its outputs. Reading a whole
 * notification also fills the number and checksum edits, and the confirmation sends whatever
 * stands in them.
 */
#include "pages/fiscal/MarkingNotifications.h"

#include "common/BinUtils.h"
#include "pages/fiscal/core/MarkingStatusTexts.h"
#include "pages/fiscal/core/NotificationReader.h"
#include "pages/fiscal/core/Notifications.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/forms/FieldValues.h"
#include "shell/forms/ReportMemo.h"
#include "shell/forms/untPages.h"
#include "shell/forms/untRequest.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>

// The page is the Qt parent of both this object and the panel, so it destroys them; the memo is
// borrowed and must still exist at every click.
TMarkingNotifications::TMarkingNotifications(TPage *Page, QPlainTextEdit *Memo)
    : QObject(Page), FPage(Page), FMemo(Memo), FPanel(new QWidget(Page))
{
    // Close rows: the panel stays in view above the page's result.
    auto *grid = new QGridLayout(FPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    int row = 0;
    // The helper lambdas capture the constructor's locals by reference and serve only while it
    // runs. The click lambda inside outlives it, so it takes copies of this and Handler.
    auto add = [&](const char *Name, const char *Caption, const char *Hint, void (TMarkingNotifications::*Handler)()) {
        auto *b = new QPushButton(QString::fromUtf8(Caption), FPanel);
        b->setObjectName(QString::fromLatin1(Name));
        if (Hint)
            b->setToolTip(QString::fromLatin1(Hint));
        // With this as the context object, Qt drops the connection when this object is destroyed,
        // so no click can reach a dead handler.
        connect(b, &QPushButton::clicked, this, [this, Handler] {
            RunRequest(FPage, [this, Handler] {
                FMemo->clear();
                // The output opens at its first line, also when a call failed part-way.
                const auto atStart = qScopeGuard([this] { ShowMemoStart(FMemo); });
                (this->*Handler)();
            });
        });
        return b;
    };
    // The row counter moves on after use: each button added this way takes one row and spans both
    // columns.
    auto addRow = [&](QPushButton *Button) { grid->addWidget(Button, row++, 0, 1, 2); };
    // Gives back the label and its edit as a pair, since neither is placed yet: both go into the
    // shared row further down. The edit starts at "1", so it is not blank before a notification
    // has been read.
    auto edit = [&](const char *Name, const char *Hint, const char *Label) {
        auto *e = new QLineEdit(QStringLiteral("1"), FPanel);
        e->setObjectName(QString::fromLatin1(Name));
        e->setToolTip(QString::fromLatin1(Hint));
        e->setMaxLength(25);
        auto *l = new QLabel(QString::fromUtf8(Label), FPanel);
        l->setBuddy(e);
        return std::pair{l, e};
    };
    addRow(add("btnFNGetMarkingCodeWorkStatus", N_NOOP("Запрос статуса по работе с КМ"), "FNGetMarkingCodeWorkStatus",
               &TMarkingNotifications::btnFNGetMarkingCodeWorkStatusClick));
    addRow(add("btnFNGetKMServerExchangeStatus", N_NOOP("Получить сост. передачи увед."), "FNGetKMServerExchangeStatus",
               &TMarkingNotifications::btnFNGetKMServerExchangeStatusClick));
    addRow(add("btnFNBeginReadNotifications", N_NOOP("Начать чтение уведомлений"), "FNBeginReadNotifications",
               &TMarkingNotifications::btnFNBeginReadNotificationsClick));
    // The two ways of reading a notification, a block or the whole of it, share a row: the
    // panel keeps to the height a tab has beside the page's result.
    grid->addWidget(add("btnFNReadNotificationBlock", N_NOOP("Прочитать блок уведомления"), "FNReadNotificationBlock",
                        &TMarkingNotifications::btnFNReadNotificationBlockClick),
                    row, 0);
    // Only the second button of the pair advances the row, which keeps both in one; the equal
    // column stretches share out the spare width between them.
    grid->addWidget(add("btnReadNotification", N_NOOP("Прочитать уведомление"), nullptr,
                        &TMarkingNotifications::btnReadNotificationClick),
                    row++, 1);
    // Created here but not placed: it joins the row of the two edits below, where the values it
    // sends are entered.
    QPushButton *confirm = add("btnFNConfirmNotificationRead", N_NOOP("Подтвердить выгрузку"), "FNConfirmNotificationRead",
                               &TMarkingNotifications::btnFNConfirmNotificationReadClick);

    const auto [numberLabel, number] = edit("edtNotificationNumber", "NotificationNumber", "№");
    const auto [crcLabel, crc] = edit("edtCheckSum", "CheckSum", "CRC");
    // The header gives these pointers no initial value. They are set before the constructor
    // returns, and so before a click can start a handler that uses them.
    edtNotificationNumber = number;
    edtCheckSum = crc;
    // A notification's number is 32-bit, its checksum a 16-bit CRC, both shown in decimal.
    FitValue(edtNotificationNumber, QStringLiteral("4294967295"));
    FitValue(edtCheckSum, QStringLiteral("65535"));
    // The confirmation beside the number and checksum it sends, after them in the tab order.
    auto *edits = new QHBoxLayout;
    // A nested layout has a spacing of its own; taking the grid's keeps the gaps in this row equal
    // to those between the buttons above.
    edits->setSpacing(grid->horizontalSpacing());
    edits->addWidget(numberLabel);
    edits->addWidget(edtNotificationNumber, 1);
    edits->addWidget(crcLabel);
    edits->addWidget(edtCheckSum, 1);
    edits->addWidget(confirm);
    // Qt's default tab order follows creation, and the confirm button was created before both
    // edits, so without this call Tab would reach it first.
    QWidget::setTabOrder(edtCheckSum, confirm);
    grid->addLayout(edits, row++, 0, 1, 2);
    auto *lbl6 = new QLabel(N_("Выгрузка уведомлений на закладке \"Архив ФН\""), FPanel);
    lbl6->setObjectName(QStringLiteral("lbl6"));
    lbl6->setWordWrap(true);
    grid->addWidget(lbl6, row, 0, 1, 2);
}

// Labels arrive marked with N_NOOP and go through GetRes only here, so the blanks that line up the
// colons belong to the text looked up: changing them in the source changes the lookup key.
void TMarkingNotifications::Line(const char *Label, const QString &Value) { FMemo->appendPlainText(GetRes(Label) + Value); }

void TMarkingNotifications::btnFNGetMarkingCodeWorkStatusClick()
{
    TDriver &drv = Driver();
    FPage->Check(drv.FNGetMarkingCodeWorkStatus());
    // Copied into plain ints because each is used twice, as the number shown and as the argument
    // of the function that gives its text.
    const int check = drv.MCCheckStatus, notification = drv.MCNotificationStatus, storage = drv.MCStorageSize;
    Line(N_NOOP("Состояние проверки КМ               : "), QStringLiteral("%1, %2").arg(check).arg(MCCheckStatusToStr(check)));
    Line(N_NOOP("Сост. по форм. уведомления          : "),
         QStringLiteral("%1, %2").arg(notification).arg(MCNotificationStatusToStr(notification)));
    Line(N_NOOP("Флаги разрешения команд работы с КМ : "), QString::number(drv.MCCommandFlags));
    Line(N_NOOP("Кол-во сохр. результатов проверки КМ: "), QString::number(drv.MCCheckResultSavedCount));
    Line(N_NOOP("Кол-во КМ, вкл. в уведомление о реализации: "), QString::number(drv.MCRealizationCount));
    Line(N_NOOP("Заполнение области хранения уведомлений   : "),
         QStringLiteral("%1, %2").arg(storage).arg(MCStorageSizeToStr(storage)));
    Line(N_NOOP("Количество уведомлений в очереди: "), QString::number(drv.MessageCount));
}

void TMarkingNotifications::btnFNGetKMServerExchangeStatusClick()
{
    TDriver &drv = Driver();
    FPage->Check(drv.FNGetKMServerExchangeStatus());
    const int state = drv.MessageState;
    Line(N_NOOP("Состояние передачи уведомлений   : "), QStringLiteral("%1, %2").arg(state).arg(MessageStateToStr(state)));
    Line(N_NOOP("Количество уведомлений в очереди : "), QString::number(drv.MessageCount));
    Line(N_NOOP("Номер текущего уведомления       : "), QString::number(drv.MessageNumber));
    // The driver gives day and time apart; their sum is zero only when neither is set, and that
    // case is reported as every notification having its ticket instead of as a date.
    const TDateTime when = drv.Date.value() + drv.Time.value();
    if (!when.isZero())
        Line(N_NOOP("Дата и время текущего уведомления: "), QLocale().toString(when.toQDateTime(), QLocale::ShortFormat));
    else
        Line(N_NOOP("Дата и время текущего уведомления: "), GetRes("на все уведомления получена квитанция"));
    Line(N_NOOP("Заполн. обл. хранения уведомлений  : "), QString::number(drv.FreeMemorySize) + QLatin1Char('%'));
}

// Shows the count and the first notification's number and size. The edits keep their contents
// here; only btnReadNotificationClick fills them.
void TMarkingNotifications::btnFNBeginReadNotificationsClick()
{
    TDriver &drv = Driver();
    FPage->Check(drv.FNBeginReadNotifications());
    Line(N_NOOP("Количество уведомлений    : "), QString::number(drv.NotificationCount));
    Line(N_NOOP("Номер первого уведомления : "), QString::number(drv.NotificationNumber));
    Line(N_NOOP("Размер первого уведомления: "), QString::number(drv.NotificationSize));
}

// One click makes one block call; number, offset and size tell which part of which notification
// the hex dump below them shows. No checksum is worked out, as a block may be only a part of the
// notification.
void TMarkingNotifications::btnFNReadNotificationBlockClick()
{
    TDriver &drv = Driver();
    FPage->Check(drv.FNReadNotificationBlock());
    Line(N_NOOP("Номер текущего уведомления   : "), QString::number(drv.NotificationNumber));
    Line(N_NOOP("Смещение текущего уведомления: "), QString::number(drv.DataOffset));
    Line(N_NOOP("Размер текущего уведомления  : "), QString::number(drv.NotificationSize));
    Line(N_NOOP("Блок данных                  : "), QString());
    FMemo->appendPlainText(StrToHex(drv.DataBlock));
}

// ReadNotification fills number and data by reference; they start as 0 and empty, so the lines
// below have defined values to print whatever the outcome.
void TMarkingNotifications::btnReadNotificationClick()
{
    qint32 number = 0;
    QByteArray data;
    const TNotificationRead read = ReadNotification(Driver(), number, data);
    // The checksum is computed over the complete notification only. After any other outcome it is
    // 0, and that 0 is also what goes into the checksum edit, replacing the value of an earlier
    // reading.
    const quint16 crc = read == TNotificationRead::Complete ? NotificationCRC(data) : 0;
    Line(N_NOOP("Уведомление: "), QString::number(number));
    Line("CRC: ", QString::number(crc));
    Line(N_NOOP("Данные:"), QString());
    FMemo->appendPlainText(StrToHex(data));
    // Number and checksum are set together so that the confirmation can send a matching pair
    // without retyping.
    edtNotificationNumber->setText(QString::number(number));
    edtCheckSum->setText(QString::number(crc));
}

void TMarkingNotifications::btnFNConfirmNotificationReadClick()
{
    // Both edits are converted before the driver is touched, so the two inputs are set one right
    // after the other with nothing between that could stop half-way.
    const int number = IntOf(edtNotificationNumber);
    const int crc = IntOf(edtCheckSum);
    TDriver &drv = Driver();
    // The begin and block calls use this same property as an output, so it has to be set anew
    // here; otherwise the confirmation would go out with the number they left.
    drv.NotificationNumber = number;
    drv.CheckSum = crc;
    FPage->Check(drv.FNConfirmNotificationRead());
}

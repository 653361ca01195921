/*
 * Runs payments through the shared driver and shows the outcome in a log, two ID fields and a QR
 * picture. A payment handler makes its call through CheckService and reads the results only after
 * that returns, because a failure leaves the handler there. DrawQr keeps the text behind the
 * picture in FQRCode, and the print handler sends that text to the register. The cash-register
 * link lives in the driver; UpdatePage and UpdateObject carry it between there and its field.
 */
#include "pages/fiscal/fmuTolvar.h"

#include "kestrel/ResultCodes.h"
#include "pages/printing/core/QrPicture.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untDriver.h"
#include "shell/core/untUtil.h"
#include "shell/forms/BaseForm.h"
#include "shell/forms/ReportMemo.h"
#include "shell/forms/untRequest.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

TQrPaintBox::TQrPaintBox(QWidget *Parent) : QWidget(Parent)
{
    // The size does not follow the picture, so a longer link never shifts the rest of the page.
    setFixedSize(240, 240);
}

void TQrPaintBox::SetPicture(const QImage &Picture)
{
    // QImage shares its pixels, so the assignment is cheap. update() only schedules a repaint; the
    // drawing itself happens later in paintEvent.
    FPicture = Picture;
    update();
}

QRect TQrPaintBox::TargetRect() const { return QrTargetRect(FPicture.size(), size()); }

void TQrPaintBox::paintEvent(QPaintEvent *)
{
    QPainter Painter(this);
    // White goes first because scanners need a light margin around the code; with a null picture
    // the box is simply blank.
    Painter.fillRect(rect(), Qt::white);
    if (!FPicture.isNull())
        Painter.drawImage(TargetRect(), FPicture); // one pixel a module, no smoothing
}

QString StatusCodeToStr(int Code)
{
    // The table holds source texts and GetRes looks them up on each call, so the static array does
    // not freeze one language.
    static const char *const Texts[] = {
        N_NOOP("новый"),
        N_NOOP("создан в процессинге"),
        N_NOOP("в процессе выполнения в процессинге"),
        N_NOOP("успешно выполнен"),
        N_NOOP("ошибка"),
        N_NOOP("отменен"),
        N_NOOP("частично возвращен"),
        N_NOOP("возвращен полностью"),
        N_NOOP("в процессе возврата"),
    };
    // Codes start at 1 and the table at 0: code 4 reads Texts[3], "успешно выполнен", while 0 and
    // 10 fall through. A further status needs both a new entry at the end and a wider upper bound.
    if (Code >= 1 && Code <= 9)
        return GetRes(Texts[Code - 1]);
    return GetRes("Неизвестный");
}

QString GetCenterAlignedString(const QString &Text, int Width)
{
    if (Text.size() > Width)
        return Text;
    // An odd remainder leaves the extra place on the right: 3 characters in a width of 10 get 3
    // blanks before them and 4 free places after. No trailing blanks are added.
    return QString((Width - Text.size()) / 2, QLatin1Char(' ')) + Text;
}

TfmTolvar::TfmTolvar(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmTolvar"));
    setWindowTitle(QStringLiteral("Tolvar"));

    auto *grid = new QGridLayout;
    // The pointer is taken by reference so that the helper fills the page's own member; the same
    // holds for the button helper below.
    auto edit = [this, grid](QLineEdit *&Edit, const char *Name, const char *Caption, int Row) {
        Edit = new QLineEdit(this);
        Edit->setObjectName(QString::fromLatin1(Name));
        auto *Label = new QLabel(N_(Caption), this);
        Label->setBuddy(Edit);
        Edit->setAccessibleName(Label->text());
        grid->addWidget(Label, Row, 0);
        grid->addWidget(Edit, Row, 1);
    };
    edit(edtSum, "edtSum", N_NOOP("Сумма, руб:"), 0);
    edtSum->setText(QStringLiteral("10.50"));
    edit(edtServerPaymentID, "edtServerPaymentID", N_NOOP("ID платежа на сервере:"), 1);
    edit(edtClientPaymentID, "edtClientPaymentID", N_NOOP("ID платежа Клиента:"), 2);
    edit(edtCashRegisterCode, "edtCashRegisterCode", N_NOOP("Кассовая ссылка:"), 3);
    SetTag(edtCashRegisterCode, TagNotStored); // it follows the driver's value
    grid->setColumnStretch(1, 1);

    auto button = [this](QPushButton *&Btn, const char *Name, const QString &Caption, const char *Hint) {
        Btn = new QPushButton(Caption, this);
        Btn->setObjectName(QString::fromLatin1(Name));
        // The hints are names of driver methods and so are not translated; an empty hint shows no
        // tooltip.
        Btn->setToolTip(QString::fromLatin1(Hint));
    };
    button(btnCreatePayData, "btnCreatePayData", N_("Создать оплату"), "TolvarCreatePayData");
    button(btnCreatePayDataByLink, "btnCreatePayDataByLink", N_("Создать оплату по ссылке"), "TolvarCreatePayDataByCode");
    button(btnCheckStatus, "btnCheckStatus", N_("Проверить статус"), "TolvarGetPayStatus");
    button(btnCancel, "btnCancel", N_("Отмена операции"), "TolvarCancel");
    button(btnRefund, "btnRefund", N_("Возврат"), "TolvarRefund");
    button(btnCreateCashRegisterCode, "btnCreateCashRegisterCode", N_("Создать кассовую ссылку"),
           "TolvarCreateCashRegisterCode");
    button(btnShowLink, "btnShowLink", N_("Показать кассовую ссылку"), "");
    button(btnPrintQR, "btnPrintQR", N_("Распечатать QR на ККТ"), "LoadAndPrint2DBarcode");
    connectRequest(btnCreatePayData, this, &TfmTolvar::btnCreatePayDataClick);
    connectRequest(btnCreatePayDataByLink, this, &TfmTolvar::btnCreatePayDataByLinkClick);
    connectRequest(btnCheckStatus, this, &TfmTolvar::btnCheckStatusClick);
    connectRequest(btnCancel, this, &TfmTolvar::btnCancelClick);
    connectRequest(btnRefund, this, &TfmTolvar::btnRefundClick);
    connectRequest(btnCreateCashRegisterCode, this, &TfmTolvar::btnCreateCashRegisterCodeClick);
    // Drawing the link from the field makes no driver call, so this is connected as a plain
    // handler and not as a request.
    connectHandler(btnShowLink, &QPushButton::clicked, this, &TfmTolvar::btnShowLinkClick);
    // Framed inside: with nothing drawn the handler does nothing at all.
    connectHandler(btnPrintQR, &QPushButton::clicked, this, &TfmTolvar::btnPrintQRClick);

    auto *buttons = new QGridLayout;
    const QList<QPushButton *> order{btnCreatePayData, btnCreatePayDataByLink, btnCheckStatus, btnCancel,
                                     btnRefund,        btnCreateCashRegisterCode, btnShowLink, btnPrintQR};
    // Two buttons a row: index 5, btnCreateCashRegisterCode, lands in row 2, column 1.
    for (int i = 0; i < order.size(); ++i)
        buttons->addWidget(order[i], i / 2, i % 2);

    pbQr = new TQrPaintBox(this);
    pbQr->setObjectName(QStringLiteral("pbQr"));
    pbQr->setAccessibleName(N_("QR-код"));

    memResult = CreateReportMemo(this);
    memResult->setObjectName(QStringLiteral("memResult"));
    memResult->setAccessibleName(N_("Результат Tolvar"));

    auto *left = new QVBoxLayout;
    left->addLayout(grid);
    left->addLayout(buttons);
    left->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(pbQr, 0, Qt::AlignTop);
    // Only this layout is installed on the page. The nested ones are created without a parent and
    // get their owner when they are added.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(memResult, 1);
}

void TfmTolvar::UpdatePage()
{
    // Showing a page never creates the driver.
    if (DriverExists())
        edtCashRegisterCode->setText(Driver().TolvarCashRegisterCode);
}

void TfmTolvar::UpdateObject() { Driver().TolvarCashRegisterCode = edtCashRegisterCode->text(); }

void TfmTolvar::Log(const QString &Text) { AppendMemoLines(memResult, {Text}); }

void TfmTolvar::DrawQr(const QString &Text, TQrPaintBox *PaintBox)
{
    if (Text.isEmpty())
        return;
    // The text is kept beside the picture because the register is given the text, not the image,
    // when the code is printed.
    FQRCode = Text;
    PaintBox->SetPicture(QrPicture(Text));
}

int TfmTolvar::GetPrintWidth()
{
    TDriver &drv = Driver();
    // FontType is the input of GetFontMetrics, which fills CharWidth and PrintWidth: 384 and 12
    // give 32 characters. The result is compared here and not passed to Check, so a failed query
    // does not stop the printing of the sum.
    drv.FontType = 1;
    if (drv.GetFontMetrics() != 0)
        return 40;
    const int CharWidth = drv.CharWidth;
    return CharWidth == 0 ? 40 : drv.PrintWidth / CharWidth;
}

void TfmTolvar::LogPayStatus()
{
    const int Status = Driver().TolvarPayStatus;
    // The number is logged beside its text, so a code outside the table can still be told: 12
    // gives "Pay status:12 [Неизвестный]".
    Log(QStringLiteral("Pay status:%1 [%2]").arg(Status).arg(StatusCodeToStr(Status)));
}

void TfmTolvar::LogResponse(const char *Prefix)
{
    Log(QString::fromLatin1(Prefix) + Driver().TolvarProcessingResponse.value());
}

void TfmTolvar::CheckService(int ResultCode, const char *Prefix)
{
    // Only the service's own refusals: after a link or password failure the response is stale.
    if (kestrel::rc::isPaymentService(ResultCode))
        LogResponse(Prefix);
    // Check comes last because it does not return after a failure, and the reason would then never
    // be logged. A success logs nothing here; the handlers log that response themselves, so it
    // appears once.
    Check(ResultCode);
}

void TfmTolvar::ShowPaymentIDs()
{
    TDriver &drv = Driver();
    edtServerPaymentID->setText(drv.TolvarServerPaymentID);
    edtClientPaymentID->setText(drv.TolvarClientPaymentID);
}

void TfmTolvar::btnCreatePayDataClick()
{
    TDriver &drv = Driver();
    Log(QStringLiteral("CREATE PAY DATA"));
    // The IDs are emptied before the call, so a failure does not leave those of an earlier payment
    // beside the new attempt.
    edtServerPaymentID->clear();
    edtClientPaymentID->clear();
    drv.Summ1 = GetSumm(edtSum->text(), QStringLiteral("Summ1"));
    CheckService(drv.TolvarCreatePayData());
    ShowPaymentIDs();
    // The driver hands over the payment link in BarCode, so it can be drawn only once the call has
    // succeeded.
    DrawQr(drv.BarCode, pbQr);
    LogResponse("Processing response: ");
}

void TfmTolvar::btnCreatePayDataByLinkClick()
{
    TDriver &drv = Driver();
    Log(QStringLiteral("CREATE PAY DATA BY CODE"));
    edtServerPaymentID->clear();
    edtClientPaymentID->clear();
    // The field's text is sent, so a link edited by hand is the one that takes effect. It is known
    // before the call, which is why it is drawn at once here and stays on screen even if the
    // payment is refused.
    drv.TolvarCashRegisterCode = edtCashRegisterCode->text();
    DrawQr(edtCashRegisterCode->text(), pbQr);
    drv.Summ1 = GetSumm(edtSum->text(), QStringLiteral("Summ1"));
    CheckService(drv.TolvarCreatePayDataByCode());
    ShowPaymentIDs();
    LogResponse("Processing response: ");
}

void TfmTolvar::btnCheckStatusClick()
{
    TDriver &drv = Driver();
    Log(QStringLiteral("STATUS"));
    CheckService(drv.TolvarGetPayStatus());
    LogPayStatus();
    Log(QStringLiteral("Is status final: ") + (drv.TolvarIsStatusFinal ? QStringLiteral("True") : QStringLiteral("False")));
    LogResponse("Processing response: ");
}

void TfmTolvar::btnCancelClick()
{
    Log(QStringLiteral("CANCEL"));
    CheckService(Driver().TolvarCancel(), "Processing respnose: ");
    LogPayStatus();
    LogResponse("Processing respnose: ");
}

void TfmTolvar::btnRefundClick()
{
    TDriver &drv = Driver();
    Log(QStringLiteral("REFUND"));
    // The ID comes from the field, so a payment other than the latest can be refunded by entering
    // its ID; the sum field gives the amount to return.
    drv.TolvarServerPaymentID = edtServerPaymentID->text();
    drv.Summ1 = GetSumm(edtSum->text(), QStringLiteral("Summ1"));
    CheckService(drv.TolvarRefund());
    LogPayStatus();
    LogResponse("Processing response: ");
}

void TfmTolvar::btnCreateCashRegisterCodeClick()
{
    TDriver &drv = Driver();
    // The field is refilled only after a success, so a failure leaves it empty and not showing the
    // old link. SaveParams is likewise reached only when a link was created.
    edtCashRegisterCode->clear();
    CheckService(drv.TolvarCreateCashRegisterCode());
    DrawQr(drv.TolvarCashRegisterCode, pbQr);
    edtCashRegisterCode->setText(drv.TolvarCashRegisterCode);
    drv.SaveParams(); // the driver keeps the new link
    LogResponse("Processing response: ");
}

// This also makes the field's link the text that btnPrintQRClick prints.
void TfmTolvar::btnShowLinkClick() { DrawQr(edtCashRegisterCode->text(), pbQr); }

void TfmTolvar::btnPrintQRClick()
{
    if (FQRCode.isEmpty())
        return;
    RunRequest(this, [this] {
        TDriver &drv = Driver();
        const QString Kept = drv.BarCode;
        // The guard puts BarCode back on every way out, including a failed Check in the middle.
        // Kept is declared before the guard and so outlives it. The other properties set below are
        // not restored.
        const auto Restore = qScopeGuard([&drv, &Kept] { drv.BarCode = Kept; });
        drv.BarCode = FQRCode;
        drv.BarcodeType = 3;
        drv.BarcodeStartBlockNumber = 0;
        drv.BarcodeParameter1 = 0;
        drv.BarcodeParameter2 = 0;
        drv.BarcodeParameter3 = 7;
        drv.BarcodeParameter4 = 0;
        drv.BarcodeParameter5 = 1;
        drv.BarcodeAlignment = 0;
        Check(drv.LoadAndPrint2DBarcode());
        // Each print is waited for before the next command, so no text is sent while the code is
        // still being printed.
        Check(drv.WaitForPrinting());
        // A single blank prints as an empty line and separates the code from the sum.
        drv.StringForPrinting = QStringLiteral(" ");
        Check(drv.PrintString());
        Check(drv.WaitForPrinting());
        // GetPrintWidth makes a driver call of its own and changes FontType. With the initial
        // 10.50 the text has 25 characters, so a line of 40 gets 7 blanks before it.
        drv.StringForPrinting =
            GetCenterAlignedString(QStringLiteral("Сумма к оплате: ") + edtSum->text() + QStringLiteral("руб."), GetPrintWidth());
        Check(drv.PrintString());
        Check(drv.WaitForPrinting());
        drv.StringQuantity = 14;
        Check(drv.FeedDocument());
    });
}

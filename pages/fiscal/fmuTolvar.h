#pragma once
// "Tolvar": the driver's payment service, which takes payments by QR link. Each button sets
// driver properties, calls one operation and logs what came back; the payment or
// cash-register link is drawn as a QR code and can be printed on the register with the sum.

#include "shell/forms/untPages.h"

#include <QImage>

class QLineEdit;
class QPlainTextEdit;

// The paint box of the QR code: paints its picture scaled into its own rectangle, nothing more.
class TQrPaintBox : public QWidget
{
    Q_OBJECT
public:
    explicit TQrPaintBox(QWidget *Parent = nullptr);
    void SetPicture(const QImage &Picture);
    const QImage &Picture() const { return FPicture; }
    // Where the picture goes in the box.
    QRect TargetRect() const;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    QImage FPicture;
};

// The text of a payment status; "Неизвестный" for any other number.
QString StatusCodeToStr(int Code);
// The text preceded by (Width - length) div 2 blanks when it fits; otherwise unchanged.
QString GetCenterAlignedString(const QString &Text, int Width);

class TfmTolvar : public TPage
{
    Q_OBJECT
public:
    explicit TfmTolvar(QWidget *AOwner = nullptr);

    void UpdatePage() override;
    void UpdateObject() override;

    QLineEdit *edtSum;
    QLineEdit *edtServerPaymentID;
    QLineEdit *edtClientPaymentID;
    QLineEdit *edtCashRegisterCode;
    TQrPaintBox *pbQr;
    QPlainTextEdit *memResult;
    QPushButton *btnCreatePayData;
    QPushButton *btnCreatePayDataByLink;
    QPushButton *btnCheckStatus;
    QPushButton *btnCancel;
    QPushButton *btnRefund;
    QPushButton *btnCreateCashRegisterCode;
    QPushButton *btnShowLink;
    QPushButton *btnPrintQR;

    void Log(const QString &Text);
    // Draws the text as a QR code; an empty text leaves the picture and FQRCode as they are.
    void DrawQr(const QString &Text, TQrPaintBox *PaintBox);
    // Characters a printed line holds in font 1; 40 when the query fails or the width is 0.
    int GetPrintWidth();
    const QString &QRCode() const { return FQRCode; }

    void btnCreatePayDataClick();
    void btnCreatePayDataByLinkClick();
    void btnCheckStatusClick();
    void btnCancelClick();
    void btnRefundClick();
    void btnCreateCashRegisterCodeClick();
    void btnShowLinkClick();
    void btnPrintQRClick();

private:
    void LogPayStatus();
    void LogResponse(const char *Prefix);
    // Check of a payment call: a refusal of the service logs the service's reason first.
    void CheckService(int ResultCode, const char *Prefix = "Processing response: ");
    void ShowPaymentIDs();

    QString FQRCode;
};

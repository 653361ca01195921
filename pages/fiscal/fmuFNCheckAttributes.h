#pragma once
// "Атрибуты чека": requisites of the receipt being formed (FFD 1.05 and 1.2): the customer's
// and the sender's e-mail, the user requisite, the correction attributes and the structured
// requisites customer data (1256), operation (1270), industry (1261, or 1260 bound to the
// item) and cashless payment data (1235).

#include "shell/forms/untPages.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QScrollArea;
class QTimeEdit;

class TfmFNCheckAttributes : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNCheckAttributes(QWidget *AOwner = nullptr);

    QScrollArea *ScrollBox;
    QLineEdit *edtCustomerEmail;
    QLineEdit *edtSenderEmail;
    QLineEdit *edtUserAttributeName;
    QLineEdit *edtUserAttributeValue;
    // Correction attributes.
    QComboBox *cbCorrectionType;
    QLineEdit *edtDocNumber;
    QDateEdit *dtpDate;
    // Customer data (1256).
    QLineEdit *edtCustomer;
    QCheckBox *chkCustomer;
    QLineEdit *edtCustomerINN;
    QCheckBox *chkCustomerINN;
    QDateEdit *dtCustomerBirthday;
    QCheckBox *chkCustomerBirthday;
    QLineEdit *edtCustomerOrigin;
    QCheckBox *chkCustomerOrigin;
    QComboBox *cbCustomerDocumentType;
    QCheckBox *chkCustomerDocumentType;
    QLineEdit *edtCustomerDocumentData;
    QCheckBox *chkCustomerDocumentData;
    QLineEdit *edtCustomerAddress;
    QCheckBox *chkCustomerAddress;
    // Operation requisite (1270).
    QLineEdit *edtOperationID;
    QCheckBox *chkOperationID;
    QLineEdit *edtOperationData;
    QCheckBox *chkOperationData;
    QDateEdit *dtOperationDate;
    QTimeEdit *dtOperationTime;
    QCheckBox *chkOperationDateTime;
    // Industry requisite (1261 / 1260).
    QLineEdit *edtFOIV;
    QCheckBox *chkFOIV;
    QDateEdit *dtIndustryDocDate;
    QCheckBox *chkIndustryDocDate;
    QLineEdit *edtIndustryDocNumber;
    QCheckBox *chkIndustryDocNumber;
    QLineEdit *edtIndustryReqValue;
    QCheckBox *chkIndustryReqValue;
    // Cashless payment data (1235).
    QLineEdit *edtCashlessSumm;
    QLineEdit *edtCashlessPaymentSign;
    QLineEdit *edtCashlessID;
    QLineEdit *edtCashlessDet;
    QCheckBox *chCashlessDet;

    // edtDocNumber is used by correction type 1 only.
    void UpdateCorrectionControls();

    void btnFnSendCustomerEmailClick();
    void btnSendSenderEmailClick();
    void btnSendUserAttributeClick();
    void btnSendCorrectionDataClick();
    void btnSendCustomerDataClick();
    void btnSendOperationRequisiteClick();
    void btnSendIndustryRequisiteClick();
    void btnSendIndustryRequisiteOperationClick();
    void btnSendCashlessPaymentInfoClick();

private:
    // The ticked sub-tags 1262 to 1265 as (tag, text).
    QList<QPair<int, QString>> IndustryTags() const;
};

// The text of a one-byte tag value (operation identifier, payment sign): a number from 0 to
// 255, else the integer conversion error; never cut to a byte.
quint8 ByteTagValue(const QLineEdit *Edit);

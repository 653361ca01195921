#pragma once
// "Агент": the agent sign, agent data, supplier taxpayer number and supplier data of a
// receipt, bound to the last item (structured tags) or sent at document level. The FN receipt
// page calls the four item-bound operations after adding an item.

#include "shell/forms/untPages.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TPageControl;

class TfmFNAgent : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNAgent(QWidget *AOwner = nullptr);

    void UpdatePage() override;

    // Each reads the page's controls and ends the request silently (Check) on a failure.
    void SendAgentSignPosition();
    void SendAgentDataPosition();
    void SendSupplierINN();
    void SendSupplierDataPosition();
    void SendAgentSignDocument();
    void SendAgentDataDocument();
    void SendSupplierDataDocument();

    int GetAgentSign() const;
    void UpdateView();

    QLineEdit *edt1075, *edt1044, *edt1073, *edt1074, *edt1026, *edt1005, *edt1016, *edt1171, *edt1225, *edtSupplierINN;
    QCheckBox *chkUse1075, *chkUse1044, *chkUse1073, *chkUse1074, *chkUse1026, *chkUse1005, *chkUse1016, *chkUse1171,
        *chkUse1225, *chkUse1226;
    TPageControl *Groups;
    QCheckBox *chkAgent[7];
    QRadioButton *rbTagsPosition;
    QRadioButton *rbTagsDocument;
    QPushButton *btnSendSupplierINN;

    void btnFNSendAgentSignClick();
    void btnSendAgentDataClick();
    void btnSendSupplierINNClick();
    void btnSendSupplierDataClick();

private:
    struct Field
    {
        int Tag;
        QLineEdit *Edit;
        QCheckBox *Use;
        bool Multi;
    };
    QList<Field> AgentFields() const;
    void SendStrTag(int Tag, const QString &Text, bool Add);
    void SendStrMultiTag(int Tag, const QString &Text, bool Add);
    void SendField(const Field &F, bool Add);
};

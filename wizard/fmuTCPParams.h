#pragma once
// A register on the network: its address and port, typed or picked from the registers that
// announce themselves, and a test of the link.

#include "wizard/ParamPage.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace morwen {

class TProgressPicture;
class TTCPDeviceSearch;
class TTCPSearchItem;

class TfmTCPParams : public TParamPage
{
    Q_OBJECT

public:
    explicit TfmTCPParams(QWidget *parent = nullptr);
    ~TfmTCPParams() override;

    void FormShow() override;
    void Next() override;
    void Prev() override;
    void FormHide() override;

    void btnCheckConnectionClick();
    void ListViewClick();

    TTCPDeviceSearch *Search() const { return FSearch; }

    QLabel *lbl1 = nullptr;
    QLineEdit *edtIP = nullptr;
    QLabel *lblPort = nullptr;
    QLineEdit *edtTCPPort = nullptr;
    QPushButton *btnCheckConnection = nullptr;
    QLabel *lblInfo = nullptr;
    QLabel *lbl2 = nullptr;
    QTreeWidget *ListView = nullptr;
    TProgressPicture *gifProgress = nullptr;

private:
    void SearchFound(TTCPSearchItem *AItem);
    void SearchChanged(TTCPSearchItem *AItem);
    void CheckConnection();
    QTreeWidgetItem *RowOf(const TTCPSearchItem *AItem) const;

    TTCPDeviceSearch *FSearch = nullptr;
};

} // namespace morwen

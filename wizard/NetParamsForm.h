#pragma once
// What the three link pages (Ethernet, Wi-Fi, RNDIS) share: the DHCP box, the four address
// edits with their labels, the register's TCP port, and the box asking for a restart.

#include "common/widgets/IPAddressEdit.h"
#include "wizard/core/NetSettings.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace morwen {

struct TNetParamsControls
{
    QCheckBox *chkDHCP = nullptr; // none on the RNDIS page
    QLabel *lbl1 = nullptr;
    TIPAddressEdit *ipStatic = nullptr;
    QLabel *lbl2 = nullptr;
    TIPAddressEdit *ipMask = nullptr;
    QLabel *lbl3 = nullptr;
    TIPAddressEdit *ipGateway = nullptr;
    QLabel *lbl4 = nullptr;
    TIPAddressEdit *ipDNS = nullptr;
    QLabel *lblTCPPort = nullptr;
    QLineEdit *edtTCPPort = nullptr;

    // Adds the controls to AGrid from ARow on (the DHCP box first when AWithDHCP).
    void Build(QWidget *AOwner, QGridLayout *AGrid, int ARow, bool AWithDHCP);
    // The address edits and their labels are enabled exactly when DHCP is not ticked.
    void ApplyDHCPRule();
    bool DHCP() const;
    // Table 16's addresses (Ethernet and RNDIS) and 21/1/4 into the edits.
    void ReadTables();
    // The inputs, checked before the first table write.
    struct TValues
    {
        int Port = 0;
        TIPBytes IP{}, Mask{}, Gateway{}, DNS{};
    };
    // Addresses are checked only when AWithAddresses.
    TValues Validate(bool AWithAddresses) const;
};

// Table 16 static: the flag, then address, gateway, mask and DNS, each first byte first.
void WriteStaticAddresses(const TNetParamsControls::TValues &AValues);

// The page's layout: the grid the controls go into, then the hint below it (word-wrapped).
QGridLayout *NewNetPageGrid(QWidget *APage);
QLabel *AddNetPageHint(QWidget *APage, const char *AName, const QString &AText);

// The information box after the tables were written; once the operator has pressed OK the
// register is restarted so its new settings take effect.
void ConfirmRestart(QWidget *AParent, const QString &AText);

} // namespace morwen

#pragma once
// Tax systems, work modes, extended modes and agent kinds, the automat number, the reason for
// a re-registration with its extended reasons, and the register's time zone.

#include "wizard/ParamPage.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace morwen {

class TfmWorkMode : public TParamPage
{
    Q_OBJECT

public:
    explicit TfmWorkMode(QWidget *parent = nullptr);

    void FormShow() override;
    void Next() override;

    void UpdateAutomatControls();
    void cbTimeZoneChange();
    void btnSelectReasonCodesClick();

    // The value of the extended-reasons edit; anything but a number that fits 32 bits is
    // refused with the field's message.
    quint32 ReasonCodesValue() const;

    // The hint of a time-zone entry.
    static QString TimeZoneHint(int AIndex);

    QLabel *lblTax = nullptr;
    QCheckBox *chkTax0 = nullptr;
    QCheckBox *chkTax1 = nullptr;
    QCheckBox *chkTax2 = nullptr;
    QCheckBox *chkTax4 = nullptr;
    QCheckBox *chkTax5 = nullptr;
    QLabel *lblWorkMode = nullptr;
    QCheckBox *chkWorkMode0 = nullptr;
    QCheckBox *chkWorkMode1 = nullptr;
    QCheckBox *chkWorkMode2 = nullptr;
    QCheckBox *chkWorkMode3 = nullptr;
    QCheckBox *chkWorkMode4 = nullptr;
    QCheckBox *chkWorkMode5 = nullptr;
    QCheckBox *chkWorkMode6 = nullptr;
    QCheckBox *chkWorkMode7 = nullptr;
    QCheckBox *chkWorkModeEx0 = nullptr;
    QCheckBox *chkWorkModeEx1 = nullptr;
    QCheckBox *chkWorkModeEx2 = nullptr;
    QCheckBox *chkWorkModeEx3 = nullptr;
    QCheckBox *chkWorkModeEx4 = nullptr;
    QCheckBox *chkWorkModeEx5 = nullptr;
    QCheckBox *chkWorkModeEx6 = nullptr;
    QCheckBox *chkWorkModeEx7 = nullptr;
    QLabel *lblAgent = nullptr;
    QCheckBox *chkAgent0 = nullptr;
    QCheckBox *chkAgent1 = nullptr;
    QCheckBox *chkAgent2 = nullptr;
    QCheckBox *chkAgent3 = nullptr;
    QCheckBox *chkAgent4 = nullptr;
    QCheckBox *chkAgent5 = nullptr;
    QCheckBox *chkAgent6 = nullptr;
    QLineEdit *edtAutomatNumber = nullptr;
    QLabel *lblReasonCode = nullptr;
    QComboBox *cbReasonCode = nullptr;
    QLabel *lblReasonCodexEx = nullptr;
    QLineEdit *edtReasonCodes = nullptr;
    QPushButton *btnSelectReasonCodes = nullptr;
    QComboBox *cbTimeZone = nullptr;
    QLabel *lblHint = nullptr;

    // The boxes by bit number (none where a bit has no box).
    QList<QCheckBox *> TaxBoxes() const { return FTax; }
    QList<QCheckBox *> WorkModeBoxes() const { return FWorkMode; }
    QList<QCheckBox *> WorkModeExBoxes() const { return FWorkModeEx; }
    QList<QCheckBox *> AgentBoxes() const { return FAgent; }

private:
    void SetExtendedBoxes(int AValue);
    void CheckOSU(bool AOSUModes);

    QList<QCheckBox *> FTax;
    QList<QCheckBox *> FWorkMode;
    QList<QCheckBox *> FWorkModeEx;
    QList<QCheckBox *> FAgent;
};

} // namespace morwen

#pragma once
// "Теги ОФД": any tag by number and type with the value field that fits the type, sent to the
// document or bound to the last item, and the FN's description of a tag.

#include "shell/forms/untPages.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QTimeEdit;

class TfmFNTag : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNTag(QWidget *AOwner = nullptr);

    void UpdatePage() override;

    QLineEdit *edtTagNumber;
    QComboBox *cbTagType;
    QLineEdit *edtTagValueInt;
    QLineEdit *edtTagValueStr;
    QDateEdit *dtPickerDate;
    QTimeEdit *dtPickerTime;
    QLineEdit *edtTagVAlueFVLN;
    QLineEdit *edtTagValueBin;
    QLineEdit *edtTagValueLength;
    QLineEdit *edtTagDescription;

    // Code of the chosen type, -1 without one.
    int GetTagType() const;
    // Chooses the item of that code; a code the list does not hold leaves no item chosen.
    void SetTagType(int Code);
    // Enables the value controls the chosen type uses.
    void UpdateControls();
    // Driver properties from the number, the type and the enabled value controls.
    void UpdateDrvObject();

    void btnFNSendTagClick();
    void btnSendTagOperationClick();
    void btnFNGetTagDescriptionClick();
    void btnSetCurrentClick();
};

#pragma once
// "Изображение из файла": the driver loads an image file into the graphics memory itself; the
// page prints the lines it reports.

#include "pages/printing/PrintFlagBoxes.h"
#include "shell/forms/untPages.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class TfmPrintImage2 : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintImage2(QWidget *AOwner = nullptr);

    QLabel *Image;
    QLineEdit *edtFileName;
    QCheckBox *chbCenterImage;
    QCheckBox *chbShowProgress;
    QSpinBox *seFirstLineNumber;
    QSpinBox *seLastLineNumber;
    TPrintFlagBoxes Flags;
    QPushButton *btnOpen;
    QPushButton *btnLoadFromFile;
    QPushButton *btnDraw;
    QPushButton *btnDrawEx;

    // Shows the picture of the file and takes its path; "Открыть" after its dialog.
    void OpenPicture(const QString &FileName);

    void btnOpenClick();
    void btnLoadFromFileClick();
    void btnDrawClick();
    void btnDrawExClick();
};

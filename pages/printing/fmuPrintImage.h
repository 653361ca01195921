#pragma once
// "Изображение": a bitmap turned into raster lines on the computer, made black and white,
// loaded into the register's graphics memories in one of four ways and printed from there.

#include "pages/printing/PrintFlagBoxes.h"
#include "shell/forms/untPages.h"

#include <QImage>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QScrollArea;
class QSpinBox;
struct TLoadHooks;

class TfmPrintImage : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintImage(QWidget *AOwner = nullptr);

    QScrollArea *pnlImage;
    QLabel *Image;
    QLabel *lblImageSize;
    QProgressBar *ProgressBar;
    QComboBox *cbGraphBufferType;
    QSpinBox *seFirstLineNumber;
    QSpinBox *seLastLineNumber;
    QLineEdit *edtVertScale;
    QLineEdit *edtHorizScale;
    TPrintFlagBoxes Flags;

    QPushButton *btnOpenFile;
    QPushButton *btnMonochrome;
    QPushButton *btnMonochrome2;
    QPushButton *btnLoadImage;
    QPushButton *btnLoadImageEx;
    QPushButton *btnWideLoad;
    QPushButton *btnLoadGraphics512;
    QPushButton *btnDraw;
    QPushButton *btnDrawEx;
    QPushButton *btnDrawScale;
    QPushButton *btnPrintGraphics512;

    // The picture as it is now (null before a file is opened).
    const QImage &Picture() const { return FPicture; }
    // Shows the picture of the file and presets the line numbers from the register's first
    // graphics line; the "Открыть файл" handler after its dialog.
    void OpenPicture(const QString &FileName);
    // Asks whether to go on after a failed load call; Yes returns true.
    bool ContinueExecution();

    void btnOpenFileClick();
    void btnMonochromeClick();
    void btnMonochrome2Click();
    void btnLoadImageClick();
    void btnLoadImageExClick();
    void btnWideLoadClick();
    void btnLoadGraphics512Click();
    void btnDrawClick();
    void btnDrawExClick();
    void btnDrawScaleClick();
    void btnPrintGraphics512Click();

private:
    TLoadHooks Hooks();
    void ShowPicture();
    void SetProgress(int Position, int Maximum);
    void SetPrintFlags();
    void SetScales();

    QImage FPicture;
};

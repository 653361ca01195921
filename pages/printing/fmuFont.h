#pragma once
// "Шрифты": metrics of one font or of all, a font's character table printed, and the user
// font (number 9) loaded from a file, its hash read, and reset to the factory font.

#include "shell/forms/untPages.h"

#include <functional>

class QPlainTextEdit;
class QSpinBox;

class TfmFont : public TPage
{
    Q_OBJECT
public:
    explicit TfmFont(QWidget *AOwner = nullptr);

    QSpinBox *seFontType;
    QPlainTextEdit *Memo;
    QPushButton *btnGetFontMetrics;
    QPushButton *btnGetAllFonts;
    QPushButton *btnPrintFont;
    QPushButton *btnLoadFont;
    QPushButton *btnLoadSmallFont;
    QPushButton *btnReadFontHash;
    QPushButton *btnResetFont;

    // The open dialog for font files: the chosen file, empty when cancelled. Tests replace it.
    std::function<QString(QWidget *)> OpenDialog;

    // The sample small font: "../Fonts/font_9.spf" from the program's folder.
    static QString GetSmallFontFileName();

    void btnGetFontMetricsClick();
    void btnGetAllFontsClick();
    void btnPrintFontClick();
    void btnLoadFontClick();
    void btnLoadSmallFontClick();
    void btnReadFontHashClick();
    void btnResetFontClick();
    void LoadFont(const QString &FileName);
};

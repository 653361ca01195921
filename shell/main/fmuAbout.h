#pragma once
// The about box: the driver's name, a picture, both versions and the web link.

#include "shell/forms/BaseForm.h"

class QLabel;

class TfmAbout : public TBaseForm
{
    Q_OBJECT
public:
    explicit TfmAbout(QWidget *AOwner = nullptr);

    QLabel *lblName;
    QLabel *imgLogo;
    QLabel *lblDriverVersion;
    QLabel *lblTestVersion;
    QLabel *lblWebSite;
    QLabel *lblURL;
    QPushButton *btnOK;
};

// The web address the about box links to.
inline constexpr char AboutWebAddress[] = "https://kestrel.example.org/";

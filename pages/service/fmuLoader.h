#pragma once
// "Загрузчик": the version of the register's boot loader.

#include "shell/forms/untPages.h"

class QLineEdit;

class TfmLoader : public TPage
{
    Q_OBJECT
public:
    explicit TfmLoader(QWidget *AOwner = nullptr);

    QLineEdit *edtLoaderVersion;

    void btnReadLoaderVersionClick();
};

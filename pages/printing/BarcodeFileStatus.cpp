/*
 * Keeps a page's status field in step with the bytes it holds.
 */
#include "pages/printing/BarcodeFileStatus.h"

#include "pages/printing/core/BarcodeData.h"
#include "shell/core/LangUtils.h"
#include "shell/core/untUtil.h"

#include <QLineEdit>

QLineEdit *NewBarcodeFileStatus(QWidget *Parent)
{
    auto *status = new QLineEdit(GetRes("Файл не открыт"), Parent);
    status->setObjectName(QStringLiteral("edtStatus"));
    status->setReadOnly(true);
    status->setAccessibleName(GetRes("Файл не открыт"));
    return status;
}

void OpenBarcodeFile(const QString &FileName, QByteArray &Data, QLineEdit *Status)
{
    // The assignment follows the read, so a raise leaves the old bytes in place; the status is set
    // last and never describes data that was not read.
    Data = ReadBarcodeFile(FileName);
    Status->setText(FillFormat(GetRes("Файл открыт, длина %d байт"), {Data.size()}));
}

#include "shell/widgets/FileDialogs.h"

#include <QFileDialog>

QString AskSaveFileName(QWidget *Parent, const QStringList &Filters, const QString &DefaultSuffix,
                        const QString &DefaultName)
{
    QFileDialog dlg(Parent);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(DefaultSuffix);
    dlg.setNameFilters(Filters);
    if (!DefaultName.isEmpty())
        dlg.selectFile(DefaultName);
    return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first() : QString();
}

QString AskOpenFileName(QWidget *Parent, const QStringList &Filters)
{
    QFileDialog dlg(Parent);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilters(Filters);
    return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first() : QString();
}

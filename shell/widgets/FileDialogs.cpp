/*
 * Runs a modal file dialog and gives back the one path picked, or a null QString when the user
 * cancels, so a caller has to test the result before using it.
 */
#include "shell/widgets/FileDialogs.h"

#include <QFileDialog>

QString AskSaveFileName(QWidget *Parent, const QStringList &Filters, const QString &DefaultSuffix,
                        const QString &DefaultName)
{
    QFileDialog dlg(Parent);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // Qt appends this only to a name typed without a suffix.
    dlg.setDefaultSuffix(DefaultSuffix);
    dlg.setNameFilters(Filters);
    if (!DefaultName.isEmpty())
        dlg.selectFile(DefaultName);
    return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first() : QString();
}

QString AskOpenFileName(QWidget *Parent, const QStringList &Filters, const QString &Title, const QString &FileName)
{
    QFileDialog dlg(Parent);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // Limits the choice to one existing file, so first() below is the whole answer.
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilters(Filters);
    if (!Title.isEmpty())
        dlg.setWindowTitle(Title);
    if (!FileName.isEmpty())
        dlg.selectFile(FileName);
    return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first() : QString();
}

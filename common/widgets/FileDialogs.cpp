/*
 * Each function sets up a QFileDialog on the stack, runs it through ExecModal and returns the
 * first chosen path; no file is opened or written here. ExecModal, unlike a direct exec(), lets go
 * of the thread's pausable driver locks while the user chooses.
 */
#include "common/widgets/FileDialogs.h"

#include "common/widgets/MessageBoxes.h"

#include <QFileDialog>
#include <QFileInfo>

QString AskSaveFileName(QWidget *Parent, const QStringList &Filters, const QString &DefaultSuffix,
                        const QString &DefaultName)
{
    QFileDialog dlg(Parent);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(DefaultSuffix);
    dlg.setNameFilters(Filters);
    if (!DefaultName.isEmpty())
        dlg.selectFile(DefaultName);
    return ExecModal(dlg) == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first() : QString();
}

QString AskSaveFileNameFilter(QWidget *Parent, const QStringList &Filters, const QString &DefaultName,
                              int &FilterIndex)
{
    QFileDialog dlg(Parent);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilters(Filters);
    if (!DefaultName.isEmpty())
        dlg.selectFile(DefaultName);
    // Set before the dialog runs, so the early return leaves -1 whatever the caller passed in.
    FilterIndex = -1;
    if (ExecModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    // Matches the whole filter text, so of two equal filters the first index is returned.
    FilterIndex = int(Filters.indexOf(dlg.selectedNameFilter()));
    return dlg.selectedFiles().first();
}

QString AskOpenFileName(QWidget *Parent, const QStringList &Filters, const QString &Start, const QString &Title)
{
    QFileDialog dlg(Parent);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilters(Filters);
    // A Start that does not exist is not a folder either, so it is offered as a file name.
    if (QFileInfo(Start).isDir())
        dlg.setDirectory(Start);
    else if (!Start.isEmpty())
        dlg.selectFile(Start);
    if (!Title.isEmpty())
        dlg.setWindowTitle(Title);
    return ExecModal(dlg) == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first() : QString();
}

#pragma once
// The dump viewer "Дамп": a dump as a hex table (offset and 16 bytes a row), saved as it is
// or compared byte for byte with a reference file.

#include "shell/forms/BaseForm.h"

#include <functional>

class QTableView;
class QWidget;
class TDumpModel;

class TfmDump : public TBaseForm
{
    Q_OBJECT
public:
    explicit TfmDump(QWidget *AOwner = nullptr);

    QWidget *pnlTop;
    QPushButton *btnSave;
    QPushButton *btnCompare;
    QTableView *Grid;
    TDumpModel *Model;

    // The file dialogs: the chosen file, empty when cancelled. Tests replace them.
    std::function<QString(QWidget *)> SaveDialog;
    std::function<QString(QWidget *)> OpenDialog;

    void SetDump(const QByteArray &Dump);
    // Fills the grid from the dump.
    void UpdatePage();
    void btnSaveClick();
    void btnCompareClick();

private:
    QByteArray FDump;
};

// Shows the dump in a modal viewer owned by Owner, centred on it, and frees it when it closes.
void ShowDumpDlg(QWidget *Owner, const QByteArray &Dump);

// The save dialog of a dump (all files): the chosen file, empty when cancelled.
QString AskSaveDump(QWidget *Parent);
// Writes Dump to FileName as it is; a failed write is the user's error naming the file.
void WriteDumpFile(const QString &FileName, const QByteArray &Dump);

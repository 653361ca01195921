#pragma once
// "Таблицы": the register's settings tables: the structure of a table and of a field, reading
// and writing one field, initialising all tables, the driver's table editor, and exporting and
// importing all tables to and from a file.

#include "shell/forms/untPages.h"

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

class TfmTable : public TPage
{
    Q_OBJECT
public:
    explicit TfmTable(QWidget *AOwner = nullptr);

    QSpinBox *seTableNumber;
    QSpinBox *seRowNumber;
    QSpinBox *seFieldNumber;
    QLineEdit *edtValue;
    QPlainTextEdit *Memo;
    QLineEdit *edtFileName;
    QPushButton *btnOpenFile;
    QPushButton *btnGetTableStruct;
    QPushButton *btnGetFieldStruct;
    QPushButton *btnReadTable;
    QPushButton *btnWriteTable;
    QPushButton *btnInitTable;
    QPushButton *btnShowTablesDlg;
    QPushButton *btnExportTables;
    QPushButton *btnImportTables;
    // The file dialog of "..." (tests replace it): the chosen name, empty when cancelled.
    std::function<QString(QWidget *)> SaveDialog;

    void btnGetTableStructClick();
    void btnGetFieldStructClick();
    void btnReadTableClick();
    void btnWriteTableClick();
    void btnInitTableClick();
    void btnShowTablesDlgClick();
    void btnExportTablesClick();
    void btnImportTablesClick();
    void btnOpenFileClick();

private:
    void AddFieldLines(bool AfterWrite);
    void ShowValue();
};

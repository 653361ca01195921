/*
 * Reads and writes single fields of the register's tables, shows their structure, and starts the
 * jobs on whole tables: initialising, the editing dialog, export and import. A field handler
 * copies the inputs into driver properties, makes one driver call and, on success, renders the
 * properties that call filled. AddFieldLines and ShowValue therefore read the driver and not the
 * inputs, and belong directly after a successful call. Export and import share one file name
 * field.
 */
#include "pages/service/fmuTable.h"

#include "common/widgets/FileDialogs.h"
#include "common/widgets/MessageBoxes.h"
#include "pages/service/ServicePageParts.h"
#include "shell/core/untDriver.h"
#include "shell/forms/FieldValues.h"
#include "shell/forms/ReportMemo.h"
#include "shell/forms/SpinBoxes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Picks the name for both directions, so the import also gets its file through a save dialog; a
// name without an extension gets csv.
QString AskTableFileName(QWidget *Parent)
{
    return AskSaveFileName(Parent, {QStringLiteral("CSV (*.csv)"), QStringLiteral("ALL (*.*)")}, QStringLiteral("csv"));
}

// The driver keeps unsigned 32-bit values in an int; the cast brings back the upper half, so -1
// prints as 4294967295.
QString Unsigned(int Value) { return QString::number(quint32(Value)); }

} // namespace

TfmTable::TfmTable(QWidget *AOwner) : TPage(AOwner), SaveDialog(AskTableFileName)
{
    setObjectName(QStringLiteral("fmTable"));
    setWindowTitle(N_("Таблицы"));

    auto *grid = new QGridLayout;
    int row = 0;
    auto addRow = [&](const char *caption, QWidget *input, QWidget *extra = nullptr) {
        AddGridRow(this, grid, row, caption, input, extra);
    };
    // Fills the member passed by reference and adds its row, so the order of the calls below is
    // the order on the page.
    auto spin = [&](QSpinBox *&edit, const char *name, const char *caption, const char *hint) {
        edit = NewSpin(this, name, hint, 1);
        addRow(caption, edit);
    };
    spin(seTableNumber, "seTableNumber", N_NOOP("Номер таблицы:"), "TableNumber");
    spin(seRowNumber, "seRowNumber", N_NOOP("Номер ряда:"), "RowNumber");
    spin(seFieldNumber, "seFieldNumber", N_NOOP("Номер поля:"), "FieldNumber");
    edtValue = new QLineEdit(this);
    // An initial text of forty digits. It stays until the operator edits it or ShowValue replaces
    // it after a successful read or write.
    ShowFieldText(edtValue, QStringLiteral("0123456789012345678901234567890123456789"));
    edtValue->setObjectName(QStringLiteral("edtValue"));
    edtValue->setToolTip(QStringLiteral("ValueOfFieldString"));
    addRow(N_NOOP("Значение:"), edtValue);
    edtFileName = new QLineEdit(this);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    edtFileName->setToolTip(QStringLiteral("FileName"));
    btnOpenFile = new QPushButton(QStringLiteral("..."), this);
    btnOpenFile->setObjectName(QStringLiteral("btnOpenFile"));
    btnOpenFile->setAccessibleName(N_("Выбрать файл"));
    connectHandler(btnOpenFile, &QPushButton::clicked, this, &TfmTable::btnOpenFileClick);
    addRow(N_NOOP("Имя файла:"), edtFileName, btnOpenFile);
    grid->setColumnStretch(1, 1);

    Memo = CreateReportMemo(this);
    // A permanent scroll bar keeps the text width the same whether the output is short or long.
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    btnGetTableStruct = NewRequestButton(this, "btnGetTableStruct", "Получить структуру таблицы", "GetTableStruct",
                                         &TfmTable::btnGetTableStructClick);
    btnGetFieldStruct = NewRequestButton(this, "btnGetFieldStruct", "Получить структуру поля", "GetFieldStruct",
                                         &TfmTable::btnGetFieldStructClick);
    btnReadTable = NewRequestButton(this, "btnReadTable", "Прочитать таблицу", "ReadTable", &TfmTable::btnReadTableClick);
    btnWriteTable = NewRequestButton(this, "btnWriteTable", "Записать таблицу", "WriteTable", &TfmTable::btnWriteTableClick);
    btnInitTable = NewRequestButton(this, "btnInitTable", "Инициализировать таблицы", "InitTable", &TfmTable::btnInitTableClick);
    btnShowTablesDlg = NewRequestButton(this, "btnShowTablesDlg", "Редактирование таблиц...", "ShowTablesDlg",
                                        &TfmTable::btnShowTablesDlgClick);
    btnExportTables = NewRequestButton(this, "btnExportTables", "Сохранить таблицы в файл", "ExportTables",
                                       &TfmTable::btnExportTablesClick);
    btnImportTables = NewRequestButton(this, "btnImportTables", "Загрузить таблицы из файла", "ImportTables",
                                       &TfmTable::btnImportTablesClick);
    auto *buttons = new QVBoxLayout;
    // The list copies the pointers, so all eight buttons must have been created above; its order
    // is their order in the column.
    for (QPushButton *btn : {btnGetTableStruct, btnGetFieldStruct, btnReadTable, btnWriteTable, btnInitTable,
                             btnShowTablesDlg, btnExportTables, btnImportTables})
        buttons->addWidget(btn);
    buttons->addStretch(1);

    auto *left = new QVBoxLayout;
    left->addLayout(grid);
    left->addWidget(Memo, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
}

// Describes the field the driver last reported on. It appends only, so the caller clears the memo
// first.
void TfmTable::AddFieldLines(bool AfterWrite)
{
    TDriver &drv = Driver();
    // True means a text field, false a number; the type line and the limits below depend on it.
    const bool text = drv.FieldType;
    // After a write the name and size lines are indented under a heading.
    const QString indent = AfterWrite ? QStringLiteral("    ") : QString();
    if (AfterWrite)
        Memo->appendPlainText(GetRes("Структура поля") + QLatin1Char(':'));
    // The two-argument arg() fills both places in one pass, so a "%1" inside a field name is not
    // expanded.
    Memo->appendPlainText(indent + QStringLiteral("%1: %2").arg(GetRes("Название поля"), drv.FieldName.value()));
    Memo->appendPlainText(text ? GetRes("Тип поля: строка") : GetRes("Тип поля: число"));
    Memo->appendPlainText(indent + QStringLiteral("%1: %2").arg(GetRes("Размер поля")).arg(drv.FieldSize.value()));
    // The limits are printed for number fields only, and as unsigned: a stored maximum of -1
    // appears as 4294967295.
    if (!text) {
        Memo->appendPlainText(QStringLiteral("%1: %2").arg(GetRes("Мин. значение"), Unsigned(drv.MINValueOfField)));
        Memo->appendPlainText(QStringLiteral("%1: %2").arg(GetRes("Макс. значение"), Unsigned(drv.MAXValueOfField)));
    }
}

void TfmTable::ShowValue()
{
    TDriver &drv = Driver();
    // The driver keeps text and number values in separate properties, and FieldType tells which
    // one is valid for this field.
    ShowFieldText(edtValue, drv.FieldType ? drv.ValueOfFieldString.value() : Unsigned(drv.ValueOfFieldInteger));
}

void TfmTable::btnGetTableStructClick()
{
    // Cleared before the call, so after a failure the memo is empty instead of describing another
    // table.
    Memo->clear();
    TDriver &drv = Driver();
    drv.TableNumber = seTableNumber->value();
    if (drv.GetTableStruct() != 0)
        return;
    Memo->appendPlainText(QStringLiteral("%1: %2").arg(GetRes("Название таблицы"), drv.TableName.value()));
    // After GetTableStruct RowNumber and FieldNumber hold counts, not positions. That is why the
    // other handlers set them from the spin boxes again before each call.
    Memo->appendPlainText(QStringLiteral("%1: %2").arg(GetRes("Количество рядов")).arg(drv.RowNumber.value()));
    Memo->appendPlainText(QStringLiteral("%1: %2").arg(GetRes("Количество полей")).arg(drv.FieldNumber.value()));
}

void TfmTable::btnGetFieldStructClick()
{
    Memo->clear();
    TDriver &drv = Driver();
    drv.TableNumber = seTableNumber->value();
    drv.FieldNumber = seFieldNumber->value();
    // Only the table and the field are given; RowNumber keeps whatever the driver had.
    if (drv.GetFieldStruct() == 0)
        AddFieldLines(false);
}

void TfmTable::btnReadTableClick()
{
    Memo->clear();
    TDriver &drv = Driver();
    drv.TableNumber = seTableNumber->value();
    drv.FieldNumber = seFieldNumber->value();
    drv.RowNumber = seRowNumber->value();
    // A failed read leaves the old text in the value field, while the memo is already empty.
    if (drv.ReadTable() != 0)
        return;
    // The read also supplies the field's type, name and size, so no separate GetFieldStruct call
    // is made.
    AddFieldLines(false);
    ShowValue();
}

void TfmTable::btnWriteTableClick()
{
    Memo->clear();
    TDriver &drv = Driver();
    drv.TableNumber = seTableNumber->value();
    drv.FieldNumber = seFieldNumber->value();
    drv.RowNumber = seRowNumber->value();
    // Number fields take the text too: the register reads it as an unsigned decimal.
    drv.ValueOfFieldString = edtValue->text();
    if (drv.WriteTable() != 0)
        return;
    AddFieldLines(true);
    // The typed text gives way to the driver's value, which for a number field comes from
    // ValueOfFieldInteger and not from the string that was sent.
    ShowValue();
}

void TfmTable::btnInitTableClick()
{
    // "No" is the default button, and any answer but "Yes" leaves without touching the register,
    // so a stray Enter does not start the initialisation.
    if (ShowMessage(this, GetRes("Инициализировать таблицы"), GetRes("Вы уверены?"), QMessageBox::Warning,
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    Driver().InitTable();
}

void TfmTable::btnShowTablesDlgClick()
{
    // internalWinId() returns 0 when there is no native window yet, whereas winId() would create
    // one.
    TDriver &drv = Driver();
    // The native id of the page's window, when it has one; the dialog falls back to the active window.
    drv.ParentWnd = int(window()->internalWinId());
    drv.ShowTablesDlg();
}

void TfmTable::btnExportTablesClick()
{
    TDriver &drv = Driver();
    // The name is passed as it stands in the field, even when it is empty, and so it is for the
    // import.
    drv.FileName = edtFileName->text();
    drv.ExportTables();
}

void TfmTable::btnImportTablesClick()
{
    TDriver &drv = Driver();
    drv.FileName = edtFileName->text();
    drv.ImportTables();
}

void TfmTable::btnOpenFileClick()
{
    // Only fills in the name; no file is read or written until export or import is pressed. A
    // cancelled dialog keeps the name already there.
    const QString name = SaveDialog ? SaveDialog(this) : QString();
    if (!name.isEmpty())
        edtFileName->setText(name);
}

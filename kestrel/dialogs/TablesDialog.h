#pragma once
// The driver's own device-tables dialog (ShowTablesDlg): the list of the register's tables,
// and for the chosen one every row and field with its name, type, size and limits; a value
// is edited in place and written to the register at once, then read back.
//
// The dialog talks to the register through a driver object of its own, linked like the caller's,
// so the caller's properties (TableNumber, RowNumber, result code...) stay as they were.

#include <QDialog>
#include <memory>

class QLabel;
class QListWidget;
class QTableWidget;
class QTableWidgetItem;
class TKestrel;

namespace kestrel {

class TKestrelTablesDialog : public QDialog
{
    Q_OBJECT
public:
    // Columns of the grid.
    enum Column { colRow, colField, colName, colType, colSize, colMin, colMax, colValue, colCount };

    explicit TKestrelTablesDialog(TKestrel &driver, QWidget *parent = nullptr);
    ~TKestrelTablesDialog() override;

    // Table numbers in the order of the list.
    QList<int> tableNumbers() const { return m_numbers; }
    // Selects the table in the list and shows it; false when the list has no such table.
    bool selectTable(int number);
    int currentTable() const { return m_table; }
    // The grid line of a row and field, -1 when not shown.
    int gridLine(int row, int field) const;
    // Writes the text into the field as if it were typed into its cell; the result code.
    int editValue(int row, int field, const QString &text);

    QListWidget *lbTables = nullptr;
    QTableWidget *grid = nullptr;
    QLabel *lblStatus = nullptr;

private:
    void loadTables();
    void showTable(int number);
    void cellChanged(QTableWidgetItem *item);
    int write(int line, const QString &text);
    QString readValue(int row, int field, int &code);
    // The code with the description of the last call, or with the one given.
    void showError(int code);
    void showError(int code, const QString &text);

    std::unique_ptr<TKestrel> m_link;
    QList<int> m_numbers;
    int m_table = 0;
    bool m_filling = false;
};

} // namespace kestrel

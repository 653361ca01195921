/*
 * Shows the register's tables in a list and the chosen table in a grid where the value column can
 * be edited. The constructor copies the caller's link settings into m_link, and all later traffic
 * goes through that object. Choosing a list row leads to showTable, which reads every field and
 * row; an edited cell goes through cellChanged to write, which stores the value and reads it back.
 * Setting cells from code also raises itemChanged, so m_filling must be true around such changes,
 * or they would be written to the register.
 */
#include "kestrel/dialogs/TablesDialog.h"

#include "kestrel/TKestrel.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kestrel {

namespace {

// More tables than any register has: the walk ends on the first missing one anyway.
constexpr int kMaxTables = 255;

// Clears only the editable flag, so these cells can still be selected but not typed into.
QTableWidgetItem *fixedItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

TKestrelTablesDialog::TKestrelTablesDialog(TKestrel &driver, QWidget *parent)
    : QDialog(parent), m_link(std::make_unique<TKestrel>())
{
    setObjectName(QStringLiteral("KestrelTablesDialog"));
    setWindowTitle(QStringLiteral("Таблицы устройства"));
    // The caller's link as one reading; the dialog then works on its own object alone.
    const Prop linkProps[] = {Prop::ConnectionType, Prop::ComNumber, Prop::BaudRate, Prop::IPAddress,
                              Prop::TCPPort, Prop::ComputerName, Prop::Timeout, Prop::Password};
    QVariant link[std::size(linkProps)];
    {
        // The lock covers just the reading of the caller's properties; it is released before they
        // are set on m_link.
        const TKestrel::SequenceLock lock(driver);
        for (std::size_t i = 0; i < std::size(linkProps); ++i)
            link[i] = driver.property(linkProps[i]);
    }
    for (std::size_t i = 0; i < std::size(linkProps); ++i)
        m_link->setProperty(linkProps[i], link[i]);

    lbTables = new QListWidget(this);
    lbTables->setObjectName(QStringLiteral("lbTables"));
    grid = new QTableWidget(0, colCount, this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setHorizontalHeaderLabels({QStringLiteral("Ряд"), QStringLiteral("Поле"), QStringLiteral("Наименование"),
                                     QStringLiteral("Тип"), QStringLiteral("Размер"), QStringLiteral("Мин."),
                                     QStringLiteral("Макс."), QStringLiteral("Значение")});
    grid->verticalHeader()->setVisible(false);
    // Numbers, limits and the value take what they need; the field name gets the rest and is
    // cut when it must be (whole in its tooltip), so the value stays in view.
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setSectionResizeMode(colName, QHeaderView::Stretch);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(lbTables);
    splitter->addWidget(grid);
    splitter->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(lblStatus);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The row is -1 when nothing is selected, so the index is checked before it is used in
    // m_numbers.
    connect(lbTables, &QListWidget::currentRowChanged, this, [this](int index) {
        if (index >= 0 && index < m_numbers.size())
            showTable(m_numbers.at(index));
    });
    // This signal comes for changes made by code as well as by the user; cellChanged tells them
    // apart by m_filling.
    connect(grid, &QTableWidget::itemChanged, this, &TKestrelTablesDialog::cellChanged);

    loadTables();
    // The list as wide as its longest table name.
    lbTables->setMinimumWidth(lbTables->sizeHintForColumn(0) + 2 * lbTables->frameWidth()
                              + lbTables->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
    resize(900, 500);
    // Selecting the first row emits currentRowChanged, which loads that table, so this must stay
    // after the connections and after loadTables.
    if (!m_numbers.isEmpty())
        lbTables->setCurrentRow(0);
}

// Defined here because the header only forward-declares TKestrel, and unique_ptr needs the
// complete type to delete it.
TKestrelTablesDialog::~TKestrelTablesDialog() = default;

// Probes table numbers from 1 upwards. Any non-zero code ends the walk, but it is shown only when
// not even table 1 could be read; later it just marks the end of the list.
void TKestrelTablesDialog::loadTables()
{
    for (int number = 1; number <= kMaxTables; ++number) {
        m_link->TableNumber = number;
        const int code = m_link->GetTableStruct();
        if (code != 0) {
            // The walk ends on the first table the register does not have.
            if (m_numbers.isEmpty())
                showError(code);
            break;
        }
        // m_numbers and the list grow together, so a list row is also the index of its table
        // number.
        m_numbers << number;
        const QString name = m_link->TableName;
        lbTables->addItem(QStringLiteral("%1. %2").arg(number).arg(name));
    }
}

bool TKestrelTablesDialog::selectTable(int number)
{
    const int index = m_numbers.indexOf(number);
    if (index < 0)
        return false;
    // setCurrentRow emits nothing when the row does not change, so a table that is already
    // selected is reloaded directly.
    if (lbTables->currentRow() == index)
        showTable(number);
    else
        lbTables->setCurrentRow(index);
    return true;
}

void TKestrelTablesDialog::showTable(int number)
{
    m_filling = true;
    m_table = number;
    grid->setRowCount(0);
    lblStatus->clear();
    m_link->TableNumber = number;
    int code = m_link->GetTableStruct();
    if (code == 0) {
        // Both counts are copied before the loops because the same properties serve as inputs
        // below: readValue overwrites RowNumber and FieldNumber.
        const int rows = m_link->RowNumber;
        const int fields = m_link->FieldNumber;
        for (int field = 1; field <= fields && code == 0; ++field) {
            m_link->TableNumber = number;
            m_link->FieldNumber = field;
            code = m_link->GetFieldStruct();
            if (code != 0)
                break;
            const QString name = m_link->FieldName;
            const bool text = m_link->FieldType;
            const int size = m_link->FieldSize;
            // Limits are shown as unsigned 32-bit numbers, so one held as -1 appears as
            // 4294967295.
            const quint32 min = quint32(m_link->MINValueOfField.value());
            const quint32 max = quint32(m_link->MAXValueOfField.value());
            for (int row = 1; row <= rows; ++row) {
                const QString value = readValue(row, field, code);
                if (code != 0)
                    break;
                const int line = grid->rowCount();
                grid->insertRow(line);
                grid->setItem(line, colRow, fixedItem(QString::number(row)));
                grid->setItem(line, colField, fixedItem(QString::number(field)));
                grid->setItem(line, colName, fixedItem(name));
                grid->item(line, colName)->setToolTip(name);
                grid->setItem(line, colType, fixedItem(text ? QStringLiteral("строка") : QStringLiteral("число")));
                grid->setItem(line, colSize, fixedItem(QString::number(size)));
                grid->setItem(line, colMin, fixedItem(text ? QString() : QString::number(min)));
                grid->setItem(line, colMax, fixedItem(text ? QString() : QString::number(max)));
                // The one item made without fixedItem, which leaves it editable.
                grid->setItem(line, colValue, new QTableWidgetItem(value));
            }
        }
    }
    // Both loops stop right at the failing call, so the description showError takes from m_link
    // still belongs to this code.
    if (code != 0)
        showError(code);
    m_filling = false;
}

// Reads from the table in m_table, so that must be set first. The result code comes back in code,
// and the empty string returned on failure must not be taken for a stored value.
QString TKestrelTablesDialog::readValue(int row, int field, int &code)
{
    m_link->TableNumber = m_table;
    m_link->RowNumber = row;
    m_link->FieldNumber = field;
    code = m_link->ReadTable();
    if (code != 0)
        return QString();
    return m_link->ValueOfFieldString;
}

int TKestrelTablesDialog::gridLine(int row, int field) const
{
    for (int line = 0; line < grid->rowCount(); ++line)
        if (grid->item(line, colRow)->text().toInt() == row && grid->item(line, colField)->text().toInt() == field)
            return line;
    return -1;
}

// Returns -1 without contacting the register when the field is not in the grid. The text is set
// under m_filling so that cellChanged does not write it a second time, and the explicit write
// supplies the result code.
int TKestrelTablesDialog::editValue(int row, int field, const QString &text)
{
    const int line = gridLine(row, field);
    if (line < 0)
        return -1;
    m_filling = true;
    grid->item(line, colValue)->setText(text);
    m_filling = false;
    return write(line, text);
}

void TKestrelTablesDialog::cellChanged(QTableWidgetItem *item)
{
    if (m_filling || !item || item->column() != colValue)
        return;
    write(item->row(), item->text());
}

// Takes the row and field numbers from the fixed cells of the line, since a grid line number says
// nothing about them by itself.
int TKestrelTablesDialog::write(int line, const QString &text)
{
    const int row = grid->item(line, colRow)->text().toInt();
    const int field = grid->item(line, colField)->text().toInt();
    m_link->TableNumber = m_table;
    m_link->RowNumber = row;
    m_link->FieldNumber = field;
    m_link->ValueOfFieldString = text;
    const int code = m_link->WriteTable();
    // Saved now because the read-back below is another call on m_link, and the description goes
    // with the last call.
    const QString failure = m_link->ResultCodeDescription;
    // The cell shows what the register holds now, whether the write took or not.
    int readCode = 0;
    const QString stored = readValue(row, field, readCode);
    m_filling = true;
    // If the read-back fails, the cell keeps the text that was entered.
    if (readCode == 0)
        grid->item(line, colValue)->setText(stored);
    m_filling = false;
    // A failed write is reported ahead of a failed read-back, and its code is returned; a
    // read-back error appears only in the status line.
    if (code != 0)
        showError(code, failure);
    else if (readCode != 0)
        showError(readCode);
    else
        lblStatus->setText(QStringLiteral("Значение записано"));
    return code;
}

// Must be called before any further call on m_link, or the description would no longer match the
// code.
void TKestrelTablesDialog::showError(int code) { showError(code, m_link->ResultCodeDescription); }

void TKestrelTablesDialog::showError(int code, const QString &text)
{
    lblStatus->setText(QStringLiteral("Ошибка %1: %2").arg(code).arg(text));
}

} // namespace kestrel

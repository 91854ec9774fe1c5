#include "GridModel.h"

#include "ZelvanTable.h"

#include <cmath>

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_columns; }

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const bool header = index.row() == 0 || index.column() == 0;
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::FontRole:
        return header ? QVariant(m_headerFont) : QVariant();
    case Qt::BackgroundRole:
        return header ? QVariant(m_headerBackground) : QVariant();
    default:
        return QVariant();
    }
}

// A cell that holds no number (a result an analysis could not compute) reads "n/a".
QString GridModel::valueText(float value)
{
    return std::isnan(value) ? QStringLiteral("n/a") : QString::number(double(value), 'g', 7);
}

QString GridModel::tableText(int row, int column) const
{
    const ZelvanTable* table = m_table.data();
    // The table is read as it is now; rows or columns it has lost since show empty.
    if (!table || !table->isInitialized() || row - 1 >= table->Rows() || column - 1 >= table->Columns())
        return QString();
    return valueText(table->cell(column - 1, row - 1));
}

QString GridModel::text(int row, int column) const
{
    if (!inside(row, column))
        return QString();
    if (row == 0)
        return m_headerRow.value(column);
    if (column == 0)
        return m_headerColumn.value(row);
    const auto own = m_texts.constFind(key(row, column));
    return own != m_texts.cend() ? *own : tableText(row, column);
}

void GridModel::setText(int row, int column, const QString& value)
{
    if (!inside(row, column))
        return;
    if (row == 0)
        m_headerRow[column] = value;
    else if (column == 0) {
        if (row >= m_headerColumn.size())
            m_headerColumn.resize(row + 1);
        m_headerColumn[row] = value;
    }
    else
        m_texts.insert(key(row, column), value);
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

void GridModel::setSize(int rows, int columns)
{
    rows = std::max(0, rows);
    columns = std::max(0, columns);
    if (rows == m_rows && columns == m_columns)
        return;
    beginResetModel();
    m_rows = rows;
    m_columns = columns;
    m_headerRow.resize(columns);
    if (m_headerColumn.size() > rows)
        m_headerColumn.resize(rows);
    for (auto it = m_texts.begin(); it != m_texts.end();) {
        if (int(it.key() >> 32) >= rows || int(it.key() & 0xFFFFFFFFu) >= columns)
            it = m_texts.erase(it);
        else
            ++it;
    }
    endResetModel();
}

void GridModel::showTable(ZelvanTable* table)
{
    // Sizes first: a failure there leaves the grid without the table.
    const int rows = table->Rows() + 1;
    const int columns = table->Columns() + 1;
    beginResetModel();
    m_table = table;
    m_texts.clear();
    endResetModel();
    setSize(rows, columns);
}

void GridModel::clearTexts()
{
    beginResetModel();
    m_table = nullptr;
    m_texts.clear();
    m_headerRow.fill(QString());
    m_headerColumn.fill(QString());
    endResetModel();
}

void GridModel::copyFrom(const GridModel& other)
{
    beginResetModel();
    m_rows = other.m_rows;
    m_columns = other.m_columns;
    m_headerRow = other.m_headerRow;
    m_headerColumn = other.m_headerColumn;
    m_texts = other.m_texts;
    m_table = other.m_table;
    endResetModel();
}

void GridModel::setHeaderLook(const QFont& font, const QBrush& background)
{
    m_headerFont = font;
    m_headerBackground = background;
    if (m_rows > 0 && m_columns > 0) {
        emit dataChanged(index(0, 0), index(0, m_columns - 1), {Qt::FontRole, Qt::BackgroundRole});
        emit dataChanged(index(0, 0), index(m_rows - 1, 0), {Qt::FontRole, Qt::BackgroundRole});
    }
}

#pragma once
#include "TableModel.h"
#include "TableRowParser.h"
#include "TableStore.h"

#include <QString>
#include <algorithm>
#include <limits>
#include <new>

// The members that the float table and the variant table carry out alike on their storage; each table
// passes its own failure source, so the messages name the right class.
namespace TableMembers {

inline int columnIndex(const TableModel::ErrorSource& errors, const std::vector<TableModel::Column>& columns,
                       const char* member, const QVariant& column)
{
    const char* reason = nullptr;
    const int index = TableModel::resolveColumn(columns, column, &reason);
    if (index < 0)
        errors.raise(member, QString::fromLatin1(reason));
    return index;
}

// Init: builds the columns and empties the table with room for `capacity` rows.
template <typename Cell>
void init(const TableModel::ErrorSource& errors, TableStore<Cell>& store, int cellBytes, int capacity, int count,
          const QVariant& tags, const QVariant& prompts, const QVariant& units)
{
    const QString failure = QString::fromLatin1(TableModel::Text::InitFailed);
    if (count < 0 || count > std::numeric_limits<qint32>::max() / cellBytes)
        errors.raise("Init", failure);
    try {
        if (store.reset(TableModel::buildColumns(count, TableModel::textList(tags), TableModel::textList(prompts),
                                                 TableModel::textList(units), cellBytes),
                        cellBytes, capacity))
            return;
    } catch (const std::bad_alloc&) {
    }
    store.reset({}, cellBytes, 0);
    errors.raise("Init", failure);
}

// AddColumn: a new column at `position` (after the last one when the position is outside the columns).
template <typename Cell>
void addColumn(const TableModel::ErrorSource& errors, TableStore<Cell>& store, int cellBytes,
               TableModel::Column column, int position, const Cell* values, qsizetype count)
{
    if (count != store.rows)
        errors.raise("AddColumn", QString::fromLatin1(TableModel::Text::RowCountMismatch));
    const int columns = store.columnCount();
    const int at = (position < 0 || position >= columns) ? columns : position;
    try {
        auto newColumns = store.columns;
        newColumns.insert(newColumns.begin() + at, std::move(column));
        store.rebuild(std::move(newColumns), cellBytes, values,
                      [at](int c) { return c == at ? -1 : c < at ? c : c - 1; });
    } catch (const std::bad_alloc&) {
        errors.raise("AddColumn", QString::fromLatin1(TableModel::Text::ArrayMemory));
    }
}

template <typename Cell>
void removeColumn(const TableModel::ErrorSource& errors, TableStore<Cell>& store, int cellBytes,
                  const QVariant& column)
{
    if (store.columnCount() < 2)
        errors.raise("RemoveColumn", QString::fromLatin1(TableModel::Text::OneColumnLeft));
    const int removed = columnIndex(errors, store.columns, "RemoveColumn", column);
    try {
        auto newColumns = store.columns;
        newColumns.erase(newColumns.begin() + removed);
        store.rebuild(std::move(newColumns), cellBytes, static_cast<const Cell*>(nullptr),
                      [removed](int c) { return c < removed ? c : c + 1; });
    } catch (const std::bad_alloc&) {
        errors.raise("RemoveColumn", QString::fromLatin1(TableModel::Text::ArrayMemory));
    }
}

// The cells of some rows, row after row, in column order (for copies).
template <typename Cell>
std::vector<Cell> rowBlock(const TableModel::ErrorSource& errors, const TableStore<Cell>& store,
                           const char* member, const std::vector<int>& rows)
{
    const size_t columns = size_t(store.columnCount());
    std::vector<Cell> block;
    try {
        block.resize(rows.size() * columns);
    } catch (const std::bad_alloc&) {
        errors.raise(member, QString::fromLatin1(TableModel::Text::ArrayMemory));
    }
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t c = 0; c < columns; ++c)
            block[i * columns + c] = store.at(int(c), rows[i]);
    return block;
}

// Appends rows given row after row in column order; `failure` when the rows do not fit.
template <typename Cell>
void appendRows(const TableModel::ErrorSource& errors, TableStore<Cell>& store, const char* member,
                const char* failure, int rows, const Cell* values)
{
    if (!store.reserveRows(rows))
        errors.raise(member, QString::fromLatin1(failure));
    const int first = store.appendRows(rows);
    const size_t columns = size_t(store.columnCount());
    for (int r = 0; r < rows; ++r)
        for (size_t c = 0; c < columns; ++c)
            store.at(int(c), first + r) = values[size_t(r) * columns + c];
}

// Parse: the Tab-led rows of a table in a data file from byte offset iPos, each field through `convert`.
// With `reserveCeiling` the storage for all the rows the file can still hold, up to the row ceiling, is
// taken in one step before reading (when that much is reasonable to ask for), so that no row line moves the
// cells; every row is enabled, and the storage is trimmed afterwards.
template <typename Cell, typename Convert>
int parse(const TableModel::ErrorSource& errors, TableStore<Cell>& store, const QString& fileName, int iPos,
          bool reserveCeiling, Convert convert)
{
    constexpr qint64 MaxReservationBytes = qint64(512) << 20;
    TableRowParser parser(store.columnCount(), TableModel::findTag(store.columns, QStringLiteral("Over")));
    if (!parser.open(fileName))
        errors.raise("Parse", QStringLiteral("Unable to open stream."));
    if (!parser.seek(iPos))
        errors.raise("Parse", QStringLiteral("Unable to move within stream."));
    if (reserveCeiling) {
        const qint64 rows = std::min<qint64>(TableModel::MaxRows, store.rows + parser.maxRowsLeft());
        if (rows * store.columnCount() * qint64(sizeof(Cell)) <= MaxReservationBytes)
            store.reserveStorage(int(rows));
        store.enableAll();
    }
    bool refused = false;
    while (parser.nextRow()) {
        if (!store.reserveRows(1)) {
            refused = true;
            break;
        }
        const int r = store.appendRows(1);
        const double* values = parser.values();
        for (int k = 0; k < parser.fieldCount(); ++k)
            store.at(k, r) = convert(values[k]);
    }
    if (reserveCeiling)
        store.trim();
    if (parser.outcome() == TableRowParser::Outcome::ReadFailed)
        errors.raise("Parse", QStringLiteral("Unable to read line from stream."));
    if (refused)
        errors.raise("Parse", QString::fromLatin1(TableModel::Text::NewRowFailed));
    return qint32(quint32(quint64(parser.endPosition()) & 0xFFFFFFFFu));
}

} // namespace TableMembers

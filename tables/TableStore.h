#pragma once
#include "TableModel.h"

#include <algorithm>
#include <new>
#include <vector>

// The storage of a table: its columns and one contiguous block of cells, row after row, with a per-row
// enabled flag. A row has one cell per column; column c's cell lies at the slot its byte offset names.
// `capacity` is the number of rows for which storage exists: it grows by exactly the rows missing and
// never passes TableModel::MaxRows.
template <typename Cell>
class TableStore
{
public:
    std::vector<TableModel::Column> columns;
    int rows = 0;
    int capacity = 0;

    // Replaces the columns and empties the table, with room for `rowCapacity` rows; false when the
    // storage cannot be had.
    bool reset(std::vector<TableModel::Column> newColumns, int cellBytes, int rowCapacity)
    {
        columns = std::move(newColumns);
        m_slots.resize(columns.size());
        for (size_t c = 0; c < columns.size(); ++c)
            m_slots[c] = size_t(columns[c].offset / cellBytes);
        m_cells.clear();
        m_flags.clear();
        rows = 0;
        capacity = 0;
        return setCapacity(rowCapacity);
    }

    // Takes the rows read from a stream: `cells` holds rowCount rows of one cell per column in the slots
    // the columns' offsets name, `flags` one flag per row.
    void adopt(std::vector<TableModel::Column> newColumns, int cellBytes, int rowCount, std::vector<Cell> cells,
               std::vector<qint32> flags)
    {
        reset(std::move(newColumns), cellBytes, 0);
        m_cells = std::move(cells);
        m_flags = std::move(flags);
        m_flags.resize(size_t(rowCount), 1);
        rows = capacity = rowCount;
    }

    int columnCount() const { return int(columns.size()); }
    // Do the columns lie in the row in their own order, so that a row is the columns' cells in order?
    bool slotsInOrder() const
    {
        for (size_t c = 0; c < m_slots.size(); ++c)
            if (m_slots[c] != c)
                return false;
        return true;
    }
    size_t stride() const { return columns.size(); }

    Cell& at(int column, int row) { return m_cells[size_t(row) * stride() + m_slots[size_t(column)]]; }
    const Cell& at(int column, int row) const { return m_cells[size_t(row) * stride() + m_slots[size_t(column)]]; }
    Cell* rowData(int row) { return m_cells.data() + size_t(row) * stride(); }
    const Cell* rowData(int row) const { return m_cells.data() + size_t(row) * stride(); }

    qint32& flag(int row) { return m_flags[size_t(row)]; }
    qint32 flag(int row) const { return m_flags[size_t(row)]; }
    bool enabled(int row) const { return (m_flags[size_t(row)] & 0xFF) != 0; }
    void enableAll() { std::fill(m_flags.begin(), m_flags.end(), 1); }

    // Is there room for n more rows, growing if needed? Nothing changes when there is not.
    bool canAdd(int n) const { return n >= 0 && qint64(rows) + n <= TableModel::MaxRows; }
    bool reserveRows(int n)
    {
        if (!canAdd(n))
            return false;
        return rows + n <= capacity || setCapacity(rows + n);
    }

    // Room for one more row, the storage growing by up to `chunk` rows at a time (never past MaxRows), so
    // that a reader appending row by row does not grow it for each row; the capacity may then exceed the
    // rows in use until the reader sets it. False when there is no room.
    bool reserveRowAhead(int chunk)
    {
        if (rows < capacity)
            return true;
        if (!canAdd(1))
            return false;
        return setCapacity(std::min(TableModel::MaxRows, rows + std::max(1, chunk))) || setCapacity(rows + 1);
    }

    // Appends one enabled row (room reserved) whose cells the caller sets, every one of them; returns it.
    int appendRowToFill()
    {
        m_flags[size_t(rows)] = 1;
        return rows++;
    }

    // Appends n rows (room reserved), every cell empty and every row enabled; returns the first new row.
    int appendRows(int n)
    {
        const int first = rows;
        std::fill(m_cells.begin() + ptrdiff_t(size_t(first) * stride()),
                  m_cells.begin() + ptrdiff_t(size_t(first + n) * stride()), Cell());
        std::fill(m_flags.begin() + first, m_flags.begin() + first + n, 1);
        rows += n;
        return first;
    }

    // Sets the capacity (never below the rows in use); false when the storage cannot be had.
    bool setCapacity(int rowCapacity)
    {
        if (rowCapacity < rows || rowCapacity > TableModel::MaxRows)
            return false;
        try {
            m_cells.resize(size_t(rowCapacity) * stride(), Cell());
            m_flags.resize(size_t(rowCapacity), 1);
        } catch (const std::bad_alloc&) {
            m_cells.resize(size_t(capacity) * stride());
            m_flags.resize(size_t(capacity));
            return false;
        }
        capacity = rowCapacity;
        return true;
    }

    // Takes storage for `rowCapacity` rows at once, so that adding rows up to it moves no cells; the
    // capacity itself still grows row by row. False when the storage cannot be had.
    bool reserveStorage(int rowCapacity)
    {
        try {
            m_cells.reserve(size_t(rowCapacity) * stride());
            m_flags.reserve(size_t(rowCapacity));
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    // Trims the storage to the rows in use.
    void trim()
    {
        setCapacity(rows);
        m_cells.shrink_to_fit();
        m_flags.shrink_to_fit();
    }

    // Builds the storage again for new columns (byte offsets by index, types 0) and refills it: the cell of
    // new column c comes from old column source(c), or from values[row] where source(c) is -1. Every row
    // ends up enabled. Throws std::bad_alloc and then leaves the table as it was.
    template <typename Source>
    void rebuild(std::vector<TableModel::Column> newColumns, int cellBytes, const Cell* values, Source source)
    {
        const size_t width = newColumns.size();
        std::vector<Cell> cells(size_t(std::max(rows, TableModel::InitialCapacity)) * width);
        std::vector<qint32> flags(size_t(std::max(rows, TableModel::InitialCapacity)), 1);
        std::vector<size_t> newSlots(width);
        for (size_t c = 0; c < width; ++c) {
            newColumns[c].offset = cellBytes * int(c);
            newColumns[c].type = 0;
            newSlots[c] = c;
        }
        for (int r = 0; r < rows; ++r)
            for (size_t c = 0; c < width; ++c) {
                const int old = source(int(c));
                cells[size_t(r) * width + c] = old < 0 ? values[r] : at(old, r);
            }
        columns = std::move(newColumns);
        m_slots = std::move(newSlots);
        m_cells = std::move(cells);
        m_flags = std::move(flags);
        capacity = int(m_flags.size());
    }

    // Direct access for the stream form: the cells of the rows in use, and their flags.
    std::vector<Cell>& cellBlock() { return m_cells; }
    const std::vector<Cell>& cellBlock() const { return m_cells; }
    std::vector<qint32>& flagBlock() { return m_flags; }
    const std::vector<qint32>& flagBlock() const { return m_flags; }

private:
    std::vector<size_t> m_slots;
    std::vector<Cell> m_cells;
    std::vector<qint32> m_flags;
};

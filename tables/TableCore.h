#pragma once
#include "ByteStream.h"
#include "TableModel.h"
#include "TableRowParser.h"
#include "TableStore.h"
#include "TableStreamForm.h"

#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QString>
#include <algorithm>
#include <limits>
#include <memory>
#include <new>

// What the float table and the variant table carry out alike: the columns and their texts, the tag,
// prompt and parent, the init test, adding rows and columns, Row, Parse, copies and the property block of
// the stream form. Each table passes its own failure source (so the messages name the right class), the
// bytes of one cell in the stream form's row width, and the rows Init makes room for.
template <typename Derived, typename Cell>
class TableCore
{
protected:
    TableCore(const TableModel::ErrorSource& errors, int cellBytes, int initialCapacity)
        : m_errors(errors), m_cellBytes(cellBytes), m_initialCapacity(initialCapacity)
    {
    }

    // What a table does when cells come in, when its cells are replaced as a whole, and with a cell it hands
    // out; the variant table keeps the objects in its cells alive (Derived hides these).
    void cellsAdded(const Cell*, size_t) {}
    void cellsReplaced() {}
    const Cell& cellOut(const Cell& cell) const { return cell; }

    [[noreturn]] void raise(const char* member, const QString& reason, qint32 number = HResult::Fail) const
    {
        m_errors.raise(member, reason, number);
    }
    [[noreturn]] void raise(const char* member, const char* reason, qint32 number = HResult::Fail) const
    {
        m_errors.raise(member, QString::fromLatin1(reason), number);
    }

    void requireInit(const char* member) const
    {
        if (!m_initialised)
            raise(member, TableModel::Text::NotInitialized);
    }

    int columnCount() const
    {
        requireInit("get_Columns");
        return m_store.columnCount();
    }

    int rowCount() const
    {
        requireInit("get_Rows");
        return m_store.rows;
    }

    // Init: builds the columns and empties the table. A failure leaves the table not initialised.
    void initColumns(const QString& tag, const QString& prompt, int count, const QVariant& tags,
                     const QVariant& prompts, const QVariant& units)
    {
        QMutexLocker lock(&m_lock);
        m_initialised = false;
        if (count < 0 || count > std::numeric_limits<qint32>::max() / m_cellBytes)
            raise("Init", TableModel::Text::InitFailed);
        bool built = false;
        try {
            built = m_store.reset(TableModel::buildColumns(count, TableModel::textList(tags),
                                                           TableModel::textList(prompts),
                                                           TableModel::textList(units), m_cellBytes),
                                  m_cellBytes, m_initialCapacity);
        } catch (const std::bad_alloc&) {
        }
        if (!built) {
            m_store.reset({}, m_cellBytes, 0);
            derived().cellsReplaced();
            raise("Init", TableModel::Text::InitFailed);
        }
        derived().cellsReplaced();
        m_tag = tag;
        m_prompt = prompt;
        m_initialised = true;
    }

    int columnIndex(const char* member, const QVariant& column) const
    {
        const char* reason = nullptr;
        const int index = TableModel::resolveColumn(m_store.columns, column, &reason);
        if (index < 0)
            raise(member, reason);
        return index;
    }

    QStringList columnTexts(const char* member, TableModel::TextKind kind) const
    {
        requireInit(member);
        QMutexLocker lock(&m_lock);
        return TableModel::texts(m_store.columns, kind);
    }

    // Row: the cells of one row, the row given as any value that converts to a row number.
    QList<Cell> rowCells(const QVariant& row) const
    {
        requireInit("Row");
        int r = 0;
        if (!TableModel::toRowNumber(row, r))
            raise("Row", TableModel::Text::RowNumberUnusable);
        QMutexLocker lock(&m_lock);
        if (r < 0 || r >= m_store.rows)
            raise("Row", TableModel::Text::RowOutOfBounds);
        QList<Cell> values;
        values.reserve(m_store.columnCount());
        for (int c = 0; c < m_store.columnCount(); ++c)
            values.append(derived().cellOut(m_store.at(c, r)));
        return values;
    }

    // Appends rows given row after row in column order; `failure` when they do not fit.
    void appendRows(const char* member, const char* failure, int rows, const Cell* values)
    {
        QMutexLocker lock(&m_lock);
        if (!m_store.reserveRows(rows))
            raise(member, failure);
        const int first = m_store.appendRows(rows);
        const size_t columns = size_t(m_store.columnCount());
        if (m_store.slotsInOrder()) {
            std::copy(values, values + size_t(rows) * columns, m_store.rowData(first));
        } else {
            for (int r = 0; r < rows; ++r)
                for (size_t c = 0; c < columns; ++c)
                    m_store.at(int(c), first + r) = values[size_t(r) * columns + c];
        }
        derived().cellsAdded(values, size_t(rows) * columns);
    }

    // AddArray of an array the caller gives up: an empty table whose columns lie in their own order takes
    // its cells as they are, without a copy.
    void addArray(Array2D<Cell>&& data)
    {
        {
            QMutexLocker lock(&m_lock);
            if (m_initialised && m_store.rows == 0 && data.rows > 0 && data.rows <= TableModel::MaxRows
                && data.columns == m_store.columnCount()
                && data.values.size() == size_t(data.columns) * size_t(data.rows) && m_store.slotsInOrder()) {
                m_store.adopt(m_store.columns, m_cellBytes, data.rows, std::move(data.values), {});
                derived().cellsAdded(m_store.rowData(0), m_store.cellBlock().size());
                return;
            }
        }
        addArray(static_cast<const Array2D<Cell>&>(data));
    }

    void addArray(const Array2D<Cell>& data)
    {
        requireInit("AddArray");
        if (data.columns < 0 || data.rows < 0 || data.values.size() != size_t(data.columns) * size_t(data.rows))
            raise("AddArray", TableModel::Text::SafeArrayUnusable);
        if (data.columns != m_store.columnCount())
            raise("AddArray", TableModel::Text::ColumnsIncorrect);
        appendRows("AddArray", TableModel::Text::NewRowsFailed, data.rows, data.values.data());
    }

    // AddColumn: a new column at `position` (after the last one when the position is outside the columns).
    void addColumn(const QString& tag, const QString& prompt, const QString& units, int position,
                   const Cell* values, qsizetype count)
    {
        requireInit("AddColumn");
        QMutexLocker lock(&m_lock);
        if (count != m_store.rows)
            raise("AddColumn", TableModel::Text::RowCountMismatch);
        const int columns = m_store.columnCount();
        const int at = (position < 0 || position >= columns) ? columns : position;
        try {
            auto newColumns = m_store.columns;
            newColumns.insert(newColumns.begin() + at, TableModel::Column{tag, prompt, units, 0, 0});
            m_store.rebuild(std::move(newColumns), m_cellBytes, values,
                            [at](int c) { return c == at ? -1 : c < at ? c : c - 1; });
        } catch (const std::bad_alloc&) {
            raise("AddColumn", TableModel::Text::ArrayMemory);
        }
        derived().cellsAdded(values, size_t(count));
    }

    void removeColumn(const QVariant& column)
    {
        requireInit("RemoveColumn");
        QMutexLocker lock(&m_lock);
        if (m_store.columnCount() < 2)
            raise("RemoveColumn", TableModel::Text::OneColumnLeft);
        const int removed = columnIndex("RemoveColumn", column);
        try {
            auto newColumns = m_store.columns;
            newColumns.erase(newColumns.begin() + removed);
            m_store.rebuild(std::move(newColumns), m_cellBytes, static_cast<const Cell*>(nullptr),
                            [removed](int c) { return c < removed ? c : c + 1; });
        } catch (const std::bad_alloc&) {
            raise("RemoveColumn", TableModel::Text::ArrayMemory);
        }
        derived().cellsReplaced();
    }

    // A new table of the same class with this table's columns, prompt and the given rows, all enabled.
    Derived* copyOf(const char* member, const QString& newTag, const std::vector<int>& rows) const
    {
        QMutexLocker lock(&m_lock);
        const size_t columns = size_t(m_store.columnCount());
        std::vector<Cell> block;
        try {
            block.resize(rows.size() * columns);
        } catch (const std::bad_alloc&) {
            raise(member, TableModel::Text::ArrayMemory);
        }
        for (size_t i = 0; i < rows.size(); ++i)
            for (size_t c = 0; c < columns; ++c)
                block[i * columns + c] = derived().cellOut(m_store.at(int(c), rows[i]));
        auto copy = std::make_unique<Derived>();
        copy->initColumns(newTag, m_prompt, int(columns), TableModel::texts(m_store.columns, TableModel::TextKind::Tag),
                          TableModel::texts(m_store.columns, TableModel::TextKind::Prompt),
                          TableModel::texts(m_store.columns, TableModel::TextKind::Units));
        copy->appendRows(member, TableModel::Text::ArrayMemory, int(rows.size()), block.data());
        return copy.release();
    }

    // CopyRows: every (rowsToSkip + 1)-th row from startRow; a negative start or a skip that would not
    // advance is refused.
    Derived* copyEveryNthRow(const QString& newTag, int startRow, int rowsToSkip) const
    {
        requireInit("CopyRows");
        if (startRow < 0)
            raise("CopyRows", TableModel::Text::RowOutOfBounds);
        if (rowsToSkip < 0)
            raise("CopyRows", TableModel::Text::SkipDoesNotAdvance);
        return copyOf("CopyRows", newTag, TableModel::everyNthRow(startRow, rowsToSkip, m_store.rows));
    }

    // Parse: the Tab-led rows of a table in a data file from byte offset iPos, each field through
    // `convert`. With `reserve`, storage for all the rows the rest of the file can hold (up to the row
    // ceiling) is taken in one step, so that no row line moves the cells; every row is then enabled and the
    // storage is trimmed afterwards.
    template <typename Convert>
    int parseFile(const QString& fileName, int iPos, bool reserve, Convert convert)
    {
        requireInit("Parse");
        TableRowParser parser(m_store.columnCount(), TableModel::findTag(m_store.columns, QStringLiteral("Over")));
        if (!parser.open(fileName))
            raise("Parse", "Unable to open stream.");
        if (!parser.seek(iPos))
            raise("Parse", "Unable to move within stream.");
        parseRows(parser, reserve ? Growth::Reserved : Growth::Chunks, convert);
        return qint32(quint32(quint64(parser.endPosition()) & 0xFFFFFFFFu));
    }

    // Parse on a line reader the caller holds (a reader of the whole data file), from where it stands: the
    // rows are read from its buffer and the reader is left after the line that ended them. Returns where the
    // line after the rows begins (the end of the file when they ran to it), for the caller to go on there.
    template <typename Convert>
    qint64 parseFromReader(LineReader& reader, Convert convert)
    {
        requireInit("Parse");
        TableRowParser parser(m_store.columnCount(), TableModel::findTag(m_store.columns, QStringLiteral("Over")));
        parser.attach(reader);
        parseRows(parser, Growth::Doubling, convert);
        return parser.resumePosition();
    }

    // How the storage grows while rows are parsed: Reserved takes room for all the rows the rest of the file
    // can hold at once and trims afterwards; Chunks grows by 4096 rows and keeps the capacity it reached;
    // Doubling (a reader of a file of many small tables) grows from a few rows by doubling and trims afterwards,
    // so that a small table holds little memory.
    enum class Growth { Reserved, Chunks, Doubling };

    // The rows of an open parser appended to the table; see parseFile.
    template <typename Convert>
    void parseRows(TableRowParser& parser, Growth growth, Convert convert)
    {
        const bool reserve = growth == Growth::Reserved;
        constexpr qint64 MaxReservationBytes = qint64(512) << 20;
        QMutexLocker lock(&m_lock);
        if (reserve) {
            const qint64 rows = std::min<qint64>(TableModel::MaxRows, m_store.rows + parser.maxRowsLeft());
            if (rows * m_store.columnCount() * qint64(sizeof(Cell)) <= MaxReservationBytes)
                m_store.reserveStorage(int(rows));
            m_store.enableAll();
        }
        constexpr int GrowthRows = 4096;
        const int capacityBefore = m_store.capacity;
        const int columns = m_store.columnCount();
        const bool inOrder = m_store.slotsInOrder();
        bool refused = false;
        while (parser.nextRow()) {
            if (!m_store.reserveRowAhead(growth == Growth::Doubling ? std::max(16, m_store.rows) : GrowthRows)) {
                refused = true;
                break;
            }
            const int r = m_store.appendRowToFill();
            const double* values = parser.values();
            const int fields = parser.fieldCount();
            if (inOrder) { // the row's cells are the columns' cells in order
                Cell* cells = m_store.rowData(r);
                const int given = std::min(fields, columns);
                for (int k = 0; k < given; ++k)
                    cells[k] = convert(values[k]);
                std::fill(cells + given, cells + columns, Cell());
                continue;
            }
            for (int k = 0; k < columns; ++k)
                m_store.at(k, r) = k < fields ? convert(values[k]) : Cell();
        }
        if (growth != Growth::Chunks)
            m_store.trim();
        else
            m_store.setCapacity(std::max(capacityBefore, m_store.rows)); // the capacity grows by the rows added
        if (parser.outcome() == TableRowParser::Outcome::ReadFailed)
            raise("Parse", "Unable to read line from stream.");
        if (refused)
            raise("Parse", TableModel::Text::NewRowsFailed);
    }

    // The property block that follows the body: "Prompt" and "Parent".
    void writeProperties(ByteStream& out) const
    {
        if (!TableStreamForm::writeProperties(out, m_prompt, m_parent))
            raise("Save", TableStreamForm::Text::WriteProperties, HResult::CantSave);
    }

    void readProperties(ByteStream& in)
    {
        QString prompt, parent;
        if (!TableStreamForm::readProperties(in, prompt, parent))
            raise("Load", TableStreamForm::Text::ReadProperties);
        m_prompt = prompt;
        m_parent = parent;
    }

    // The tag and column records of a stream; a failure names its field.
    void readTagAndColumns(ByteStream& in, const TableStreamForm::Counts& counts, QString& tag,
                           std::vector<TableModel::Column>& columns) const
    {
        if (const char* failure = TableStreamForm::readTagAndColumns(in, counts.columns, m_cellBytes,
                                                                     counts.rowWidth, tag, columns))
            raise("ReadTableDataFromStream", failure);
    }

    TableStreamForm::Counts readCounts(ByteStream& in) const
    {
        TableStreamForm::Counts counts;
        if (const char* failure = TableStreamForm::readCounts(in, m_cellBytes, counts))
            raise("ReadTableDataFromStream", failure);
        return counts;
    }

    Derived& derived() { return static_cast<Derived&>(*this); }
    const Derived& derived() const { return static_cast<const Derived&>(*this); }

    const TableModel::ErrorSource& m_errors;
    const int m_cellBytes;
    const int m_initialCapacity;
    TableStore<Cell> m_store;
    bool m_initialised = false;
    QString m_tag;
    QString m_prompt;
    QString m_parent;
    mutable QRecursiveMutex m_lock;
};

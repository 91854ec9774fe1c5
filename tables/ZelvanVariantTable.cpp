/*
 * Holds the members of the variant table, most of which check initialisation and pass on to
 * TableCore, with each cell a QVariant 16 bytes wide. Every cell handed out goes through cellOut,
 * so cell objects are mapped by m_cellObjects. Each change that replaces the cell block ends with
 * cellsReplaced so that the tracker follows the new block. A stream holds counts, then the cells
 * row by row, then tag and columns, then properties. Loading reads into a local vector and only
 * adopts it under the lock at the end, so a failure while reading cells, tag or columns leaves the
 * table unchanged.
 */
#include "ZelvanVariantTable.h"

#include "ArrayConversions.h"
#include "ByteStream.h"

#include <QMutexLocker>
#include <cmath>
#include <limits>

using namespace TableModel;

// ProgId, PlainProgId and ClassId are defined in AnalysisObjects.cpp, before the library registers them.

namespace {

// Cell width passed to TableCore and written as the row width in the stream counts; for example, 3
// columns give 48 bytes.
constexpr int CellBytes = 16;
// Objects in cells may hold variant tables themselves; a stream nesting them deeper than this is refused.
constexpr int MaxNesting = 32;
// Per thread, so loads nested on one thread add up while other threads keep their own depth.
thread_local int loadDepth = 0;

const ErrorSource& errors()
{
    // Built once, on the first call.
    static const ErrorSource source{QStringLiteral("ZelvanVariantTable"), ZelvanVariantTable::ProgId};
    return source;
}

// Float and double cells become their fabs, raised to the smallest normal float: -2.5 gives 2.5,
// and 0 or 1e-40 gives about 1.18e-38. A NaN fails the comparison and stays NaN.
QVariant absoluteCell(const QVariant& cell)
{
    switch (cell.metaType().id()) {
    case QMetaType::Float: {
        const float a = std::fabs(cell.toFloat());
        return a < std::numeric_limits<float>::min() ? std::numeric_limits<float>::min() : a;
    }
    case QMetaType::Double: {
        // The double branch also uses the float minimum, so a double of 1e-300 is raised to it
        // too.
        constexpr double Smallest = double(std::numeric_limits<float>::min()); // 1.1754943508222875e-38
        const double a = std::fabs(cell.toDouble());
        return a < Smallest ? Smallest : a;
    }
    default: return cell;
    }
}

// Frees the objects in cells that were read but not adopted, because nothing else owns them yet.
void deleteObjects(std::vector<QVariant>& cells)
{
    for (QVariant& v : cells)
        if (AutomationTypes::isObject(v))
            delete v.value<QObject*>();
}

} // namespace

ZelvanVariantTable::ZelvanVariantTable(QObject* parent) : QObject(parent), TableCore(errors(), CellBytes, 0) {}
ZelvanVariantTable::~ZelvanVariantTable() = default;

int ZelvanVariantTable::Columns() const { return columnCount(); }
int ZelvanVariantTable::Rows() const { return rowCount(); }

void ZelvanVariantTable::Clear()
{
    requireInit("Clear");
    QMutexLocker lock(&m_lock);
    m_store.rows = 0;
    m_store.setCapacity(0);
    m_store.trim();
    cellsReplaced();
}

void ZelvanVariantTable::cellsReplaced()
{
    // The tracker is given every cell from the start of the block, rows times stride.
    m_cellObjects.replace(m_store.cellBlock().data(), size_t(m_store.rows) * m_store.stride());
}

void ZelvanVariantTable::Init(const QString& tag, const QString& prompt, int nCols, const QVariant& tags,
                              const QVariant& prompts, const QVariant& units)
{
    initColumns(tag, prompt, nCols, tags, prompts, units);
}

void ZelvanVariantTable::AddRow(const QVariantList& data)
{
    requireInit("AddRow");
    // One value is needed for each column, no more and no fewer.
    if (data.size() != m_store.columnCount())
        raise("AddRow", "The number of arguments do not match the number of columns.");
    appendRows("AddRow", Text::NewRowFailed, 1, data.constData());
}

QVariantList ZelvanVariantTable::Row(const QVariant& row) const { return rowCells(row); }

// Shared by Column and AbsColumn; the member name only labels failures. Each cell goes through
// cellOut before absoluteCell.
QVariantList ZelvanVariantTable::columnValues(const char* member, const QVariant& column, bool absolute) const
{
    requireInit(member);
    const int c = columnIndex(member, column);
    QVariantList values;
    values.reserve(m_store.rows);
    for (int r = 0; r < m_store.rows; ++r)
        values.append(absolute ? absoluteCell(cellOut(m_store.at(c, r))) : cellOut(m_store.at(c, r)));
    return values;
}

QVariantList ZelvanVariantTable::Column(const QVariant& column) const
{
    return columnValues("Column", column, false);
}

QVariantList ZelvanVariantTable::AbsColumn(const QVariant& column) const
{
    return columnValues("AbsColumn", column, true);
}

VariantArray2D ZelvanVariantTable::allCells(const char* member) const
{
    requireInit(member);
    // Sized (columns, rows) and filled row by row through cellOut.
    VariantArray2D array(m_store.columnCount(), m_store.rows);
    for (int r = 0; r < array.rows; ++r)
        for (int c = 0; c < array.columns; ++c)
            array.at(c, r) = cellOut(m_store.at(c, r));
    return array;
}

VariantArray2D ZelvanVariantTable::Array() const { return allCells("Array"); }
VariantArray2D ZelvanVariantTable::Grid() const { return allCells("Grid"); }

QStringList ZelvanVariantTable::ColumnTags() const { return columnTexts("ColumnTags", TextKind::Tag); }
QStringList ZelvanVariantTable::ColumnPrompts() const { return columnTexts("ColumnPrompts", TextKind::Prompt); }
QStringList ZelvanVariantTable::ColumnUnits() const { return columnTexts("ColumnUnits", TextKind::Units); }

void ZelvanVariantTable::AddColumn(const QString& tag, const QString& prompt, const QString& units, int position,
                                   const QVariantList& data)
{
    addColumn(tag, prompt, units, position, data.constData(), data.size());
}

void ZelvanVariantTable::RemoveColumn(const QVariant& column) { removeColumn(column); }

void ZelvanVariantTable::AddArray(const VariantArray2D& data) { addArray(data); }

void ZelvanVariantTable::AddArray(const QVariant& data)
{
    requireInit("AddArray");
    VariantArray2D array;
    if (!ArrayConversions::toArray(data, array))
        raise("AddArray", Text::SafeArrayUnusable);
    addArray(array);
}

const QVariant& ZelvanVariantTable::cell(int column, int row) const
{
    // Unchecked in release builds; the caller must keep both indices in range.
    Q_ASSERT(m_initialised && column >= 0 && column < m_store.columnCount() && row >= 0 && row < m_store.rows);
    return m_store.at(column, row);
}

ZelvanVariantTable* ZelvanVariantTable::Copy() const { return CopyAs(m_tag); }

ZelvanVariantTable* ZelvanVariantTable::CopyAs(const QString& newTag) const
{
    requireInit("Copy");
    // Failures are named "Copy" even when CopyAs is called with a new tag.
    return copyOf("Copy", newTag, everyNthRow(0, 0, m_store.rows));
}

ZelvanVariantTable* ZelvanVariantTable::CopyRows(const QString& newTag, int startRow, int rowsToSkip) const
{
    return copyEveryNthRow(newTag, startRow, rowsToSkip);
}

int ZelvanVariantTable::Parse(const QString& fileName, int iPos, int hWndPB)
{
    // The progress handle is ignored, and each parsed number is stored as a double QVariant.
    Q_UNUSED(hWndPB)
    return parseFile(fileName, iPos, false, [](double v) { return QVariant(v); });
}

void ZelvanVariantTable::writeBody(ByteStream& out) const
{
    constexpr const char* Member = "WriteTableDataToStream";
    const int columns = m_store.columnCount();
    // writeCounts returns a failure text, or null on success.
    if (const char* failure = TableStreamForm::writeCounts(out, columns, m_store.rows, CellBytes * columns))
        raise(Member, failure, HResult::CantSave);
    for (int r = 0; r < m_store.rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (!out.writeValue(cellOut(m_store.at(c, r))))
                raise(Member, TableStreamForm::Text::WriteArray, HResult::CantSave);
    if (const char* failure = TableStreamForm::writeTagAndColumns(out, m_tag, m_store.columns)) {
        // Offset and type write failures report CantSave; any other failure text reports Fail.
        const bool text = failure != TableStreamForm::Text::WriteOffset && failure != TableStreamForm::Text::WriteType;
        raise(Member, failure, text ? HResult::Fail : HResult::CantSave);
    }
}

void ZelvanVariantTable::readBody(ByteStream& in)
{
    const TableStreamForm::Counts counts = readCounts(in);
    // The cells grow as they are read; objects read into them belong to this table.
    std::vector<QVariant> cells;
    // The product is taken in 64 bits so that rows times columns cannot overflow int.
    const qint64 total = qint64(counts.rows) * counts.columns;
    for (qint64 i = 0; i < total; ++i) {
        QVariant value;
        if (!in.readValue(value)) {
            deleteObjects(cells);
            raise("ReadTableDataFromStream", TableStreamForm::Text::ReadData);
        }
        cells.push_back(std::move(value));
    }
    QString tag;
    std::vector<TableModel::Column> columns;
    try {
        readTagAndColumns(in, counts, tag, columns);
    } catch (const AutomationError&) {
        deleteObjects(cells);
        throw;
    }
    // Objects are reparented only after tag and columns are read, so a failed load never leaves
    // them owned by the table.
    for (QVariant& v : cells)
        if (QObject* object = AutomationTypes::isObject(v) ? v.value<QObject*>() : nullptr)
            object->setParent(this);
    // The lock is held only while the read cells, columns and tag are swapped in.
    QMutexLocker lock(&m_lock);
    m_store.adopt(std::move(columns), CellBytes, counts.rows, std::move(cells), {});
    cellsReplaced();
    m_tag = tag;
    m_initialised = true;
}

void ZelvanVariantTable::save(ByteStream& out, bool clearDirty)
{
    writeBody(out);
    writeProperties(out);
    if (clearDirty)
        setDirty(false);
}

void ZelvanVariantTable::load(ByteStream& in)
{
    // The depth is checked before it is raised. Leave lowers it again even when readBody or
    // readProperties throws.
    if (loadDepth >= MaxNesting)
        raise("ReadTableDataFromStream", TableStreamForm::Text::ReadData);
    ++loadDepth;
    struct Leave
    {
        ~Leave() { --loadDepth; }
    } leave;
    readBody(in);
    readProperties(in);
    // A freshly loaded table counts as unchanged.
    setDirty(false);
}

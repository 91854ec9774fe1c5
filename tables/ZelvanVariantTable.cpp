#include "ZelvanVariantTable.h"

#include "ArrayConversions.h"
#include "ByteStream.h"
#include "TableMembers.h"
#include "TableStreamForm.h"

#include <QMutexLocker>
#include <cmath>
#include <limits>
#include <memory>

using namespace TableModel;

// ProgId, PlainProgId and ClassId are defined in AnalysisObjects.cpp, before the library registers them.

namespace {

constexpr int CellBytes = 16;
// Objects in cells may hold variant tables themselves; a stream nesting them deeper than this is refused.
constexpr int MaxNesting = 32;
thread_local int loadDepth = 0;

const ErrorSource& errors()
{
    static const ErrorSource source{QStringLiteral("ZelvanVariantTable"), ZelvanVariantTable::ProgId};
    return source;
}

[[noreturn]] void raise(const char* member, const QString& reason, qint32 number = HResult::Fail)
{
    errors().raise(member, reason, number);
}

QVariant absoluteCell(const QVariant& cell)
{
    switch (cell.metaType().id()) {
    case QMetaType::Float: {
        const float a = std::fabs(cell.toFloat());
        return a < std::numeric_limits<float>::min() ? std::numeric_limits<float>::min() : a;
    }
    case QMetaType::Double: {
        constexpr double Smallest = double(std::numeric_limits<float>::min()); // 1.1754943508222875e-38
        const double a = std::fabs(cell.toDouble());
        return a < Smallest ? Smallest : a;
    }
    default: return cell;
    }
}

} // namespace

ZelvanVariantTable::ZelvanVariantTable(QObject* parent) : QObject(parent) {}
ZelvanVariantTable::~ZelvanVariantTable() = default;

void ZelvanVariantTable::requireInit(const char* member) const
{
    if (!m_initialised)
        raise(member, Text::NotInitialized);
}

int ZelvanVariantTable::Columns() const
{
    requireInit("get_Columns");
    return m_store.columnCount();
}

int ZelvanVariantTable::Rows() const
{
    requireInit("get_Rows");
    return m_store.rows;
}

void ZelvanVariantTable::Clear()
{
    requireInit("Clear");
    QMutexLocker lock(&m_clearLock);
    m_store.rows = 0;
    m_store.setCapacity(0);
    m_store.trim();
}

void ZelvanVariantTable::Init(const QString& tag, const QString& prompt, int nCols, const QVariant& tags,
                              const QVariant& prompts, const QVariant& units)
{
    m_initialised = false;
    TableMembers::init(errors(), m_store, CellBytes, 0, nCols, tags, prompts, units);
    m_tag = tag;
    m_prompt = prompt;
    m_initialised = true;
}

void ZelvanVariantTable::AddRow(const QVariantList& data)
{
    requireInit("AddRow");
    if (data.size() != m_store.columnCount())
        raise("AddRow", QStringLiteral("The number of arguments do not match the number of columns."));
    appendRows("AddRow", Text::NewRowFailed, 1, data.constData());
}

void ZelvanVariantTable::appendRows(const char* member, const char* failure, int rows, const QVariant* values)
{
    TableMembers::appendRows(errors(), m_store, member, failure, rows, values);
}

QVariantList ZelvanVariantTable::Row(const QVariant& row) const
{
    requireInit("Row");
    int r = 0;
    if (!toRowNumber(row, r))
        raise("Row", Text::RowNumberUnusable);
    if (r < 0 || r >= m_store.rows)
        raise("Row", Text::RowOutOfBounds);
    QVariantList values;
    values.reserve(m_store.columnCount());
    for (int c = 0; c < m_store.columnCount(); ++c)
        values.append(m_store.at(c, r));
    return values;
}

int ZelvanVariantTable::columnIndex(const char* member, const QVariant& column) const
{
    return TableMembers::columnIndex(errors(), m_store.columns, member, column);
}

QVariantList ZelvanVariantTable::columnValues(const char* member, const QVariant& column, bool absolute) const
{
    requireInit(member);
    const int c = columnIndex(member, column);
    QVariantList values;
    values.reserve(m_store.rows);
    for (int r = 0; r < m_store.rows; ++r)
        values.append(absolute ? absoluteCell(m_store.at(c, r)) : m_store.at(c, r));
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
    VariantArray2D array(m_store.columnCount(), m_store.rows);
    for (int r = 0; r < array.rows; ++r)
        for (int c = 0; c < array.columns; ++c)
            array.at(c, r) = m_store.at(c, r);
    return array;
}

VariantArray2D ZelvanVariantTable::Array() const { return allCells("Array"); }
VariantArray2D ZelvanVariantTable::Grid() const { return allCells("Grid"); }

QStringList ZelvanVariantTable::columnTexts(const char* member, TextKind kind) const
{
    requireInit(member);
    return texts(m_store.columns, kind);
}

QStringList ZelvanVariantTable::ColumnTags() const { return columnTexts("ColumnTags", TextKind::Tag); }
QStringList ZelvanVariantTable::ColumnPrompts() const { return columnTexts("ColumnPrompts", TextKind::Prompt); }
QStringList ZelvanVariantTable::ColumnUnits() const { return columnTexts("ColumnUnits", TextKind::Units); }

void ZelvanVariantTable::AddColumn(const QString& tag, const QString& prompt, const QString& units, int position,
                                   const QVariantList& data)
{
    requireInit("AddColumn");
    TableMembers::addColumn(errors(), m_store, CellBytes, TableModel::Column{tag, prompt, units, 0, 0}, position,
                            data.constData(), data.size());
}

void ZelvanVariantTable::RemoveColumn(const QVariant& column)
{
    requireInit("RemoveColumn");
    TableMembers::removeColumn(errors(), m_store, CellBytes, column);
}

void ZelvanVariantTable::AddArray(const VariantArray2D& data)
{
    requireInit("AddArray");
    if (data.columns < 0 || data.rows < 0 || data.values.size() != size_t(data.columns) * size_t(data.rows))
        raise("AddArray", Text::SafeArrayUnusable);
    if (data.columns != m_store.columnCount())
        raise("AddArray", Text::ColumnsIncorrect);
    appendRows("AddArray", Text::NewRowsFailed, data.rows, data.values.data());
}

void ZelvanVariantTable::AddArray(const QVariant& data)
{
    requireInit("AddArray");
    VariantArray2D array;
    if (!ArrayConversions::toArray(data, array))
        raise("AddArray", Text::SafeArrayUnusable);
    AddArray(array);
}

const QVariant& ZelvanVariantTable::cell(int column, int row) const
{
    Q_ASSERT(m_initialised && column >= 0 && column < m_store.columnCount() && row >= 0 && row < m_store.rows);
    return m_store.at(column, row);
}

ZelvanVariantTable* ZelvanVariantTable::copyRows(const char* member, const QString& newTag,
                                                 const std::vector<int>& rows) const
{
    const std::vector<QVariant> block = TableMembers::rowBlock(errors(), m_store, member, rows);
    auto copy = std::make_unique<ZelvanVariantTable>();
    copy->Init(newTag, m_prompt, m_store.columnCount(), ColumnTags(), ColumnPrompts(), ColumnUnits());
    copy->appendRows(member, Text::ArrayMemory, int(rows.size()), block.data());
    return copy.release();
}

ZelvanVariantTable* ZelvanVariantTable::Copy() const { return CopyAs(m_tag); }

ZelvanVariantTable* ZelvanVariantTable::CopyAs(const QString& newTag) const
{
    requireInit("Copy");
    return copyRows("Copy", newTag, everyNthRow(0, 0, m_store.rows));
}

ZelvanVariantTable* ZelvanVariantTable::CopyRows(const QString& newTag, int startRow, int rowsToSkip) const
{
    requireInit("CopyRows");
    if (startRow < 0)
        raise("CopyRows", Text::RowOutOfBounds);
    if (rowsToSkip < 0)
        raise("CopyRows", Text::SkipDoesNotAdvance);
    return copyRows("CopyRows", newTag, everyNthRow(startRow, rowsToSkip, m_store.rows));
}

int ZelvanVariantTable::Parse(const QString& fileName, int iPos, int hWndPB)
{
    Q_UNUSED(hWndPB)
    requireInit("Parse");
    return TableMembers::parse(errors(), m_store, fileName, iPos, false, [](double v) { return QVariant(v); });
}

void ZelvanVariantTable::writeBody(ByteStream& out) const
{
    constexpr const char* Member = "WriteTableDataToStream";
    const int columns = m_store.columnCount();
    if (const char* failure = TableStreamForm::writeCounts(out, columns, m_store.rows, CellBytes * columns))
        raise(Member, failure, HResult::CantSave);
    for (int r = 0; r < m_store.rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (!out.writeValue(m_store.at(c, r)))
                raise(Member, TableStreamForm::Text::WriteArray, HResult::CantSave);
    if (const char* failure = TableStreamForm::writeTagAndColumns(out, m_tag, m_store.columns)) {
        const bool text = failure != TableStreamForm::Text::WriteOffset && failure != TableStreamForm::Text::WriteType;
        raise(Member, failure, text ? HResult::Fail : HResult::CantSave);
    }
}

void ZelvanVariantTable::readBody(ByteStream& in)
{
    constexpr const char* Member = "ReadTableDataFromStream";
    TableStreamForm::Counts counts;
    if (const char* failure = TableStreamForm::readCounts(in, CellBytes, counts))
        raise(Member, failure);

    // The cells grow as they are read; objects read into them belong to this table.
    std::vector<QVariant> cells;
    auto dropObjects = [&cells] {
        for (QVariant& v : cells)
            if (AutomationTypes::isObject(v))
                delete v.value<QObject*>();
    };
    const qint64 total = qint64(counts.rows) * counts.columns;
    for (qint64 i = 0; i < total; ++i) {
        QVariant value;
        if (!in.readValue(value)) {
            dropObjects();
            raise(Member, TableStreamForm::Text::ReadData);
        }
        cells.push_back(std::move(value));
    }
    QString tag;
    std::vector<TableModel::Column> columns;
    if (const char* failure =
            TableStreamForm::readTagAndColumns(in, counts.columns, CellBytes, counts.rowWidth, tag, columns)) {
        dropObjects();
        raise(Member, failure);
    }
    for (QVariant& v : cells)
        if (QObject* object = AutomationTypes::isObject(v) ? v.value<QObject*>() : nullptr)
            object->setParent(this);
    m_store.adopt(std::move(columns), CellBytes, counts.rows, std::move(cells), {});
    m_tag = tag;
    m_initialised = true;
}

void ZelvanVariantTable::save(ByteStream& out, bool clearDirty)
{
    writeBody(out);
    if (!TableStreamForm::writeProperties(out, m_prompt, m_parent))
        raise("Save", TableStreamForm::Text::WriteProperties, HResult::CantSave);
    if (clearDirty)
        setDirty(false);
}

void ZelvanVariantTable::load(ByteStream& in)
{
    if (loadDepth >= MaxNesting)
        raise("ReadTableDataFromStream", TableStreamForm::Text::ReadData);
    ++loadDepth;
    struct Leave
    {
        ~Leave() { --loadDepth; }
    } leave;
    readBody(in);
    QString prompt, parent;
    if (!TableStreamForm::readProperties(in, prompt, parent))
        raise("Load", TableStreamForm::Text::ReadProperties);
    m_prompt = prompt;
    m_parent = parent;
    setDirty(false);
}

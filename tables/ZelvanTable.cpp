#include "ZelvanTable.h"

#include "ArrayConversions.h"
#include "ByteStream.h"
#include "NumberText.h"
#include "TableMembers.h"
#include "TableStreamForm.h"

#include <QMutexLocker>
#include <QtEndian>
#include <cmath>
#include <limits>
#include <memory>

using namespace TableModel;

// ProgId, PlainProgId and ClassId are defined in AnalysisObjects.cpp, before the library registers them.

namespace {

constexpr int CellBytes = 4;

const ErrorSource& errors()
{
    static const ErrorSource source{QStringLiteral("ZelvanTable"), ZelvanTable::ProgId};
    return source;
}

[[noreturn]] void raise(const char* member, const QString& reason, qint32 number = HResult::Fail)
{
    errors().raise(member, reason, number);
}

// A block of 32-bit little-endian words read in pieces, so that a stream shorter than its counts claim
// never costs more memory than it holds.
template <typename T>
bool readWords(ByteStream& in, std::vector<T>& out, qint64 count)
{
    static_assert(sizeof(T) == 4);
    const qint64 left = in.remaining();
    if (left >= 0 && count * qint64(sizeof(T)) > left)
        return false;
    constexpr qint64 Piece = qint64(1) << 20;
    out.clear();
    while (qint64(out.size()) < count) {
        const size_t done = out.size();
        const qint64 n = std::min(Piece, count - qint64(done));
        out.resize(done + size_t(n));
        if (!in.readBytes(reinterpret_cast<char*>(out.data() + done), n * qint64(sizeof(T))))
            return false;
    }
    qFromLittleEndian<quint32>(out.data(), qsizetype(out.size()), out.data());
    return true;
}

template <typename T>
bool writeWords(ByteStream& out, const T* data, qint64 count)
{
    static_assert(sizeof(T) == 4);
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        return out.writeBytes(reinterpret_cast<const char*>(data), count * qint64(sizeof(T)));
    } else {
        std::vector<quint32> words(static_cast<size_t>(count));
        qToLittleEndian<quint32>(data, qsizetype(count), words.data());
        return out.writeBytes(reinterpret_cast<const char*>(words.data()), count * qint64(sizeof(T)));
    }
}

float absoluteCell(float v)
{
    constexpr float Smallest = std::numeric_limits<float>::min(); // 1.1754944e-38
    const float a = std::fabs(v);
    return a < Smallest ? Smallest : a;
}

} // namespace

ZelvanTable::ZelvanTable(QObject* parent) : QObject(parent) {}
ZelvanTable::~ZelvanTable() = default;

void ZelvanTable::requireInit(const char* member) const
{
    if (!m_initialised)
        raise(member, Text::NotInitialized);
}

int ZelvanTable::Columns() const
{
    requireInit("get_Columns");
    return m_store.columnCount();
}

int ZelvanTable::Rows() const
{
    requireInit("get_Rows");
    return m_store.rows;
}

void ZelvanTable::Clear()
{
    requireInit("Clear");
    QMutexLocker lock(&m_lock);
    m_store.rows = 0;
    m_store.setCapacity(InitialCapacity);
    m_store.enableAll();
}

void ZelvanTable::Init(const QString& tag, const QString& prompt, int nCols, const QVariant& tags,
                       const QVariant& prompts, const QVariant& units)
{
    QMutexLocker lock(&m_lock);
    m_initialised = false;
    TableMembers::init(errors(), m_store, CellBytes, InitialCapacity, nCols, tags, prompts, units);
    m_tag = tag;
    m_prompt = prompt;
    m_initialised = true;
}

void ZelvanTable::Init(const QString& tag, const QString& prompt, const QStringList& tags,
                       const QStringList& prompts, const QStringList& units)
{
    Init(tag, prompt, int(tags.size()), tags, prompts, units);
}

void ZelvanTable::AddRow(const QVariantList& data)
{
    requireInit("AddRow");
    QMutexLocker lock(&m_lock);
    const int columns = m_store.columnCount();
    if (data.size() != columns)
        raise("AddRow", QStringLiteral("The array size does not match the number of columns."));
    if (!m_store.canAdd(1))
        raise("AddRow", Text::NewRowFailed);
    // Every element is converted before the row is added, so a failing element changes nothing.
    std::vector<float> values(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c)
        if (!toFloatCell(data.at(c), values[size_t(c)]))
            raise("AddRow", QStringLiteral("Unable to coerce data type."));
    appendRows("AddRow", Text::NewRowFailed, 1, values.data());
}

void ZelvanTable::appendRows(const char* member, const char* failure, int rows, const float* values)
{
    QMutexLocker lock(&m_lock);
    TableMembers::appendRows(errors(), m_store, member, failure, rows, values);
}

QList<float> ZelvanTable::Row(const QVariant& row) const
{
    requireInit("Row");
    int r = 0;
    if (!toRowNumber(row, r))
        raise("Row", Text::RowNumberUnusable);
    QMutexLocker lock(&m_lock);
    if (r < 0 || r >= m_store.rows)
        raise("Row", Text::RowOutOfBounds);
    QList<float> values(m_store.columnCount());
    for (int c = 0; c < m_store.columnCount(); ++c)
        values[c] = m_store.at(c, r);
    return values;
}

int ZelvanTable::columnIndex(const char* member, const QVariant& column) const
{
    return TableMembers::columnIndex(errors(), m_store.columns, member, column);
}

std::vector<int> ZelvanTable::keptRows() const
{
    std::vector<int> rows;
    rows.reserve(size_t(m_store.rows));
    const bool enabledOnly = m_enabledOnly == -1;
    for (int r = 0; r < m_store.rows; ++r)
        if (!enabledOnly || m_store.enabled(r))
            rows.push_back(r);
    return rows;
}

QList<float> ZelvanTable::columnValues(const char* member, const QVariant& column, bool absolute) const
{
    requireInit(member);
    QMutexLocker lock(&m_lock);
    const int c = columnIndex(member, column);
    const std::vector<int> rows = keptRows();
    QList<float> values;
    values.reserve(qsizetype(rows.size()));
    for (int r : rows)
        values.append(absolute ? absoluteCell(m_store.at(c, r)) : m_store.at(c, r));
    return values;
}

QList<float> ZelvanTable::Column(const QVariant& column) const { return columnValues("Column", column, false); }
QList<float> ZelvanTable::AbsColumn(const QVariant& column) const { return columnValues("AbsColumn", column, true); }

FloatArray2D ZelvanTable::Array() const
{
    requireInit("Array");
    QMutexLocker lock(&m_lock);
    const std::vector<int> rows = keptRows();
    FloatArray2D array(m_store.columnCount(), int(rows.size()));
    for (int i = 0; i < array.rows; ++i)
        for (int c = 0; c < array.columns; ++c)
            array.at(c, i) = m_store.at(c, rows[size_t(i)]);
    return array;
}

VariantArray2D ZelvanTable::Grid() const
{
    requireInit("Grid");
    QMutexLocker lock(&m_lock);
    VariantArray2D grid(m_store.columnCount(), m_store.rows);
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.columns; ++c)
            grid.at(c, r) = QVariant(m_store.at(c, r));
    return grid;
}

QStringList ZelvanTable::columnTexts(const char* member, TextKind kind) const
{
    requireInit(member);
    QMutexLocker lock(&m_lock);
    return texts(m_store.columns, kind);
}

QStringList ZelvanTable::ColumnTags() const { return columnTexts("ColumnTags", TextKind::Tag); }
QStringList ZelvanTable::ColumnPrompts() const { return columnTexts("ColumnPrompts", TextKind::Prompt); }
QStringList ZelvanTable::ColumnUnits() const { return columnTexts("ColumnUnits", TextKind::Units); }

void ZelvanTable::AddColumn(const QString& tag, const QString& prompt, const QString& units, int position,
                            const QVariant& data)
{
    requireInit("AddColumn");
    QVariantList list;
    if (!toList(data, list))
        raise("AddColumn", Text::SafeArrayUnusable);
    QList<float> values(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        if (!toFloatCell(list.at(i), values[i]))
            raise("AddColumn", Text::SafeArrayUnusable);
    AddColumn(tag, prompt, units, position, values);
}

void ZelvanTable::AddColumn(const QString& tag, const QString& prompt, const QString& units, int position,
                            const QList<float>& data)
{
    requireInit("AddColumn");
    QMutexLocker lock(&m_lock);
    TableMembers::addColumn(errors(), m_store, CellBytes, TableModel::Column{tag, prompt, units, 0, 0}, position,
                            data.constData(), data.size());
}

void ZelvanTable::RemoveColumn(const QVariant& column)
{
    requireInit("RemoveColumn");
    QMutexLocker lock(&m_lock);
    TableMembers::removeColumn(errors(), m_store, CellBytes, column);
}

void ZelvanTable::AddArray(const FloatArray2D& data)
{
    requireInit("AddArray");
    if (data.columns < 0 || data.rows < 0 || data.values.size() != size_t(data.columns) * size_t(data.rows))
        raise("AddArray", Text::SafeArrayUnusable);
    if (data.columns != Columns())
        raise("AddArray", Text::ColumnsIncorrect);
    appendRows("AddArray", Text::NewRowsFailed, data.rows, data.values.data());
}

void ZelvanTable::AddArray(const QVariant& data)
{
    requireInit("AddArray");
    FloatArray2D array;
    if (!ArrayConversions::toArray(data, array))
        raise("AddArray", Text::SafeArrayUnusable);
    AddArray(array);
}

bool ZelvanTable::Enabled(int row) const
{
    requireInit("get_Enabled");
    if (row < 0 || row >= m_store.rows)
        raise("get_Enabled", QStringLiteral("Row value is invalid."));
    return m_store.enabled(row);
}

void ZelvanTable::Enabled(int row, const QVariant& value)
{
    requireInit("put_Enabled");
    if (row < 0 || row >= m_store.rows)
        raise("put_Enabled", QStringLiteral("Row value is invalid."));
    QMutexLocker lock(&m_lock);
    m_store.flag(row) = toVariantBool(value) == -1 ? 1 : 0;
}

void ZelvanTable::setEnabled(int row, bool enabled) { Enabled(row, QVariant(enabled)); }

void ZelvanTable::setEnabledOnlyValue(const QVariant& value) { m_enabledOnly = toVariantBool(value); }

QList<bool> ZelvanTable::EnabledColumn() const
{
    requireInit("EnabledColumn");
    QMutexLocker lock(&m_lock);
    QList<bool> flags(m_store.rows);
    for (int r = 0; r < m_store.rows; ++r)
        flags[r] = m_store.enabled(r);
    return flags;
}

float ZelvanTable::cell(int column, int row) const
{
    Q_ASSERT(m_initialised && column >= 0 && column < m_store.columnCount() && row >= 0 && row < m_store.rows);
    return m_store.at(column, row);
}

ZelvanTable* ZelvanTable::copyRows(const char* member, const QString& newTag, const std::vector<int>& rows) const
{
    const std::vector<float> block = TableMembers::rowBlock(errors(), m_store, member, rows);
    auto copy = std::make_unique<ZelvanTable>();
    copy->Init(newTag, m_prompt, m_store.columnCount(), ColumnTags(), ColumnPrompts(), ColumnUnits());
    copy->appendRows(member, Text::ArrayMemory, int(rows.size()), block.data());
    return copy.release();
}

ZelvanTable* ZelvanTable::Copy() const { return CopyAs(m_tag); }

ZelvanTable* ZelvanTable::CopyAs(const QString& newTag) const
{
    // Both report under the name Copy.
    requireInit("Copy");
    QMutexLocker lock(&m_lock);
    return copyRows("Copy", newTag, keptRows());
}

ZelvanTable* ZelvanTable::CopyRows(const QString& newTag, int startRow, int rowsToSkip) const
{
    requireInit("CopyRows");
    if (startRow < 0)
        raise("CopyRows", Text::RowOutOfBounds);
    if (rowsToSkip < 0)
        raise("CopyRows", Text::SkipDoesNotAdvance);
    QMutexLocker lock(&m_lock);
    return copyRows("CopyRows", newTag, everyNthRow(startRow, rowsToSkip, m_store.rows));
}

int ZelvanTable::Parse(const QString& fileName, int iPos, int hWndPB)
{
    Q_UNUSED(hWndPB) // the progress bar of the caller's window is not driven from here
    requireInit("Parse");
    QMutexLocker lock(&m_lock);
    return TableMembers::parse(errors(), m_store, fileName, iPos, true, &NumberText::toFloat);
}

void ZelvanTable::writeBody(ByteStream& out) const
{
    QMutexLocker lock(&m_lock);
    const int columns = m_store.columnCount();
    const int rows = m_store.rows;
    const char* failure = TableStreamForm::writeCounts(out, columns, rows, CellBytes * columns);
    if (!failure && !writeWords(out, m_store.cellBlock().data(), qint64(rows) * columns))
        failure = TableStreamForm::Text::WriteArray;
    if (!failure && !writeWords(out, m_store.flagBlock().data(), rows))
        failure = TableStreamForm::Text::WriteEnabled;
    if (!failure)
        failure = TableStreamForm::writeTagAndColumns(out, m_tag, m_store.columns);
    if (failure)
        raise("WriteTableDataToStream", failure, HResult::CantSave);
}

void ZelvanTable::readBody(ByteStream& in)
{
    constexpr const char* Member = "ReadTableDataFromStream";
    TableStreamForm::Counts counts;
    if (const char* failure = TableStreamForm::readCounts(in, CellBytes, counts))
        raise(Member, failure);
    std::vector<float> cells;
    if (!readWords(in, cells, qint64(counts.rows) * counts.columns))
        raise(Member, TableStreamForm::Text::ReadData);
    std::vector<qint32> flags;
    if (!readWords(in, flags, counts.rows))
        raise(Member, TableStreamForm::Text::ReadEnabled);
    QString tag;
    std::vector<TableModel::Column> columns;
    if (const char* failure =
            TableStreamForm::readTagAndColumns(in, counts.columns, CellBytes, counts.rowWidth, tag, columns))
        raise(Member, failure);

    // Only a complete body replaces what the table held.
    QMutexLocker lock(&m_lock);
    m_store.adopt(std::move(columns), CellBytes, counts.rows, std::move(cells), std::move(flags));
    m_tag = tag;
    m_initialised = true;
}

void ZelvanTable::save(ByteStream& out, bool clearDirty)
{
    writeBody(out);
    if (!TableStreamForm::writeProperties(out, m_prompt, m_parent))
        raise("Save", TableStreamForm::Text::WriteProperties, HResult::CantSave);
    if (clearDirty)
        setDirty(false);
}

void ZelvanTable::load(ByteStream& in)
{
    readBody(in);
    QString prompt, parent;
    if (!TableStreamForm::readProperties(in, prompt, parent))
        raise("Load", TableStreamForm::Text::ReadProperties);
    m_prompt = prompt;
    m_parent = parent;
    setDirty(false);
}

/*
 * Implements the float table on top of TableCore, with 4-byte cells held in m_store and guarded by
 * m_lock. TableCore supplies column lookup, appends, copies and parsing. Script-facing members
 * check initialisation, take the lock, then read or change the store. Column, AbsColumn, Array,
 * MovingCourse and Copy choose rows through keptRows, which leaves out disabled rows only when
 * m_enabledOnly is -1. Saving writes the counts, the cell block, the flag block and the column
 * records as little-endian words, then the property block. Loading reads the body into locals and
 * swaps it into the store only after all of it has been read.
 */
#include "ZelvanTable.h"

#include "ArrayConversions.h"
#include "ColumnCourse.h"
#include "LoneRows.h"
#include "ByteStream.h"
#include "NumberText.h"

#include <QMutexLocker>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace TableModel;

// ProgId, PlainProgId and ClassId are defined in AnalysisObjects.cpp, before the library registers them.

namespace {

// Bytes per float cell. It is also the multiple that every column offset and the row width must
// follow in the stream form.
constexpr int CellBytes = 4;

// Built on the first call and shared by every table as the error source that TableCore reports
// under.
const ErrorSource& errors()
{
    static const ErrorSource source{QStringLiteral("ZelvanTable"), ZelvanTable::ProgId};
    return source;
}

// A block of 32-bit little-endian words. A stream that knows its length is checked against it and read in
// one piece; one that does not is read in pieces, so that a stream shorter than its counts claim never costs
// more memory than it holds.
template <typename T>
bool readWords(ByteStream& in, std::vector<T>& out, qint64 count)
{
    static_assert(sizeof(T) == 4);
    const qint64 left = in.remaining();
    // When the length is known, a count that claims more bytes than remain fails before anything
    // is allocated. A negative remaining() is taken to mean the length is unknown.
    if (left >= 0 && count * qint64(sizeof(T)) > left)
        return false;
    // With a known length, the whole count is read as one piece (kept at least 1). With an unknown
    // length, pieces of 1,048,576 words are used: 3 million words grow through 3 resizes, and a
    // stream that ends early fails after at most one extra piece.
    const qint64 piece = left >= 0 ? std::max<qint64>(count, 1) : qint64(1) << 20;
    out.clear();
    while (qint64(out.size()) < count) {
        const size_t done = out.size();
        const qint64 n = std::min(piece, count - qint64(done));
        out.resize(done + size_t(n));
        if (!in.readBytes(reinterpret_cast<char*>(out.data() + done), n * qint64(sizeof(T))))
            return false;
    }
    // Converts every word in place from little-endian to host order; on a little-endian host the
    // bytes stay as they are.
    qFromLittleEndian<quint32>(out.data(), qsizetype(out.size()), out.data());
    return true;
}

template <typename T>
bool writeWords(ByteStream& out, const T* data, qint64 count)
{
    static_assert(sizeof(T) == 4);
    // On a little-endian host the cells already have the stream's byte order and are written
    // straight from the store; otherwise a byte-swapped copy is made first.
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
    // Zero and values below the smallest normal float are raised to it, so -0.0 and 1e-40 both
    // come back as 1.1754944e-38. NaN fails the comparison and is returned as NaN.
    return a < Smallest ? Smallest : a;
}

} // namespace

ZelvanTable::ZelvanTable(QObject* parent) : QObject(parent), TableCore(errors(), CellBytes, InitialCapacity) {}
ZelvanTable::~ZelvanTable() = default;

int ZelvanTable::Columns() const { return columnCount(); }
int ZelvanTable::Rows() const { return rowCount(); }

// Drops every row but keeps the columns, shrinks the store back to InitialCapacity and resets the
// flags through enableAll.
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
    initColumns(tag, prompt, nCols, tags, prompts, units);
}

void ZelvanTable::Init(const QString& tag, const QString& prompt, const QStringList& tags,
                       const QStringList& prompts, const QStringList& units)
{
    initColumns(tag, prompt, int(tags.size()), tags, prompts, units);
}

void ZelvanTable::AddRow(const QVariantList& data)
{
    requireInit("AddRow");
    QMutexLocker lock(&m_lock);
    const int columns = m_store.columnCount();
    if (data.size() != columns)
        raise("AddRow", "The array size does not match the number of columns.");
    // Capacity is checked before any conversion, so a full table fails as NewRowFailed even when
    // an element would not convert.
    if (!m_store.canAdd(1))
        raise("AddRow", Text::NewRowFailed);
    // Every element is converted before the row is added, so a failing element changes nothing.
    std::vector<float> values(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c)
        if (!toFloatCell(data.at(c), values[size_t(c)]))
            raise("AddRow", "Unable to coerce data type.");
    appendRows("AddRow", Text::NewRowFailed, 1, values.data());
}

QList<float> ZelvanTable::Row(const QVariant& row) const { return rowCells(row); }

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

std::vector<int> ZelvanTable::keptRows(bool atEnd, int count) const
{
    std::vector<int> rows;
    const bool enabledOnly = m_enabledOnly == -1;
    const int step = atEnd ? -1 : 1;
    // When atEnd, the walk runs from the last row down and stops after count kept rows. Example:
    // 10 rows, row 8 disabled, filtering on and count 2 picks 9 then 7, which the reverse turns
    // into 7, 9 so the rows stay in table order.
    for (int r = atEnd ? m_store.rows - 1 : 0; r >= 0 && r < m_store.rows && int(rows.size()) < count; r += step)
        if (!enabledOnly || m_store.enabled(r))
            rows.push_back(r);
    if (atEnd)
        std::reverse(rows.begin(), rows.end());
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

int ZelvanTable::timeColumn(const char* member, const QVariant& time) const
{
    // A missing time gives -1 and a text names a column by tag; any other value is tried as a
    // number first.
    if (!time.isValid() || time.typeId() == QMetaType::QString)
        return time.isValid() ? columnIndex(member, time) : -1;
    bool number = false;
    const double t = time.toDouble(&number);
    if (number && std::isnan(t)) // not "none" (a negative number) nor a column
        raise(member, "The time column is not a number.");
    // A negative number such as -1 means no time column. Zero, a positive number, or a value that
    // is not a number at all goes to columnIndex.
    return number && t < 0 ? -1 : columnIndex(member, time);
}

QVariantMap ZelvanTable::Course(const QVariant& column, const QVariant& time, double after, double until) const
{
    requireInit("Course");
    QMutexLocker lock(&m_lock);
    const int c = columnIndex("Course", column);
    const int tc = timeColumn("Course", time);
    const bool timed = tc >= 0;
    if (std::isnan(after) || std::isnan(until)) // no time would lie between them: an empty course, silently
        raise("Course", std::isnan(after) ? "after is not a number." : "until is not a number.");
    std::vector<double> values, times;
    values.reserve(size_t(m_store.rows));
    if (timed)
        times.reserve(size_t(m_store.rows));
    // Unlike Column, this scans every row whether enabled or not. A row is skipped when its value
    // is not finite, or, with a time column, when its time is not finite or lies outside (after,
    // until].
    for (int r = 0; r < m_store.rows; ++r) {
        const double v = m_store.at(c, r);
        if (!std::isfinite(v))
            continue;
        if (timed) {
            const double t = m_store.at(tc, r);
            if (!std::isfinite(t) || !(t > after) || !(t <= until))
                continue;
            times.push_back(t);
        }
        values.push_back(v);
    }
    return ColumnCourse::of(values, times).toMap();
}

QVariantMap ZelvanTable::MovingCourse(const QVariant& column, const QVariant& time) const
{
    requireInit("MovingCourse");
    QMutexLocker lock(&m_lock);
    const int c = columnIndex("MovingCourse", column);
    const int tc = timeColumn("MovingCourse", time);
    const bool timed = tc >= 0;
    const std::vector<int> rows = keptRows();
    std::vector<double> values, times;
    float before = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
        const float v = m_store.at(c, rows[k]);
        const bool moves = k == 0 || v != before; // a value that is not a number moves (and is left out below)
        // before is updated even for a held row, so only changes against the previous kept row
        // count as moves.
        before = v;
        if (!moves)
            continue;
        // the row number as a table's cell holds it
        const double t = timed ? double(m_store.at(tc, rows[k])) : double(float(k));
        if (!std::isfinite(double(v)) || !std::isfinite(t))
            continue;
        values.push_back(v);
        times.push_back(t);
    }
    return ColumnCourse::of(values, times).toMap();
}

void ZelvanTable::appendSeries(Series& into, int xc, int yc, bool atEnd, int count) const
{
    // Takes its own lock, so a neighbour is locked only while its rows are copied. A table that is
    // not initialised, or that lacks column xc or yc, adds nothing.
    QMutexLocker lock(&m_lock);
    if (!isInitialized() || xc >= m_store.columnCount() || yc >= m_store.columnCount())
        return;
    // When count is at least the row count, every kept row is wanted, so the full walk is used.
    const std::vector<int> rows = count < m_store.rows ? keptRows(atEnd, count) : keptRows();
    for (const int row : rows) {
        into.x.push_back(m_store.at(xc, row));
        into.y.push_back(m_store.at(yc, row));
        into.enabled.push_back(m_store.enabled(row));
    }
}

QVariantMap ZelvanTable::LoneCandidates(const QVariant& x, const QVariant& y, double steps, double noise, double ratio,
                                        double ratioSteps, const QVariant& before, const QVariant& after) const
{
    requireInit("LoneCandidates");
    const int xc = columnIndex("LoneCandidates", x), yc = columnIndex("LoneCandidates", y);
    // thresholds that are not a number judge no row; negative or infinite ones every row or none
    if (!(steps >= 0 && std::isfinite(steps)))
        raise("LoneCandidates", "steps must be finite and not negative.");
    if (!(noise >= 0 && std::isfinite(noise)))
        raise("LoneCandidates", "noise must be finite and not negative.");
    // 0 is the only value at or below 1 that ratio may take.
    if (!(ratio == 0 || (ratio > 1 && std::isfinite(ratio))))
        raise("LoneCandidates", "ratio must be 0 or a finite number above 1.");
    if (!(ratioSteps >= 0 && std::isfinite(ratioSteps)))
        raise("LoneCandidates", "ratioSteps must be finite and not negative.");
    // the neighbouring tables' rows about this one's, each table locked on its own (never two at once)
    const auto neighbour = [this](const QVariant& object) {
        const auto* table = qobject_cast<const ZelvanTable*>(object.value<QObject*>());
        // A table passed as its own neighbour is ignored, so its rows are not appended twice.
        return table != this ? table : nullptr;
    };
    Series all;
    const size_t most = size_t(m_store.rows) + 2 * LoneEdgeRows; // one block each, whatever the neighbours add
    all.x.reserve(most);
    all.y.reserve(most);
    all.enabled.reserve(most);
    if (const ZelvanTable* table = neighbour(before))
        table->appendSeries(all, xc, yc, true, LoneEdgeRows);
    // lead counts the leading neighbour's rows. LoneRows reports indices into the joined series,
    // so with 6 leading rows a hit at index 9 becomes this table's row 3, and hits outside [lead,
    // lead + n) are dropped.
    const size_t lead = all.x.size();
    appendSeries(all, xc, yc, false, std::numeric_limits<int>::max());
    const size_t n = all.x.size() - lead;
    if (const ZelvanTable* table = neighbour(after))
        table->appendSeries(all, xc, yc, false, LoneEdgeRows);
    const LoneRows found = LoneRows::of(all.x, all.y, all.enabled, {steps, noise, ratio, ratioSteps});
    QVariantList list, expected;
    for (size_t j = 0; j < found.rows.size(); ++j) {
        const size_t row = size_t(found.rows[j]);
        if (row < lead || row >= lead + n)
            continue;
        list.append(int(row - lead));
        expected.append(found.expected[j]);
    }
    return {{QStringLiteral("rows"), list}, {QStringLiteral("expected"), expected}};
}

QList<float> ZelvanTable::AbsColumn(const QVariant& column) const { return columnValues("AbsColumn", column, true); }

FloatArray2D ZelvanTable::Array() const
{
    requireInit("Array");
    QMutexLocker lock(&m_lock);
    // This single-block copy is taken only when disabled rows are not being filtered out; with
    // filtering, the kept rows are gathered cell by cell below.
    if (m_enabledOnly != -1 && m_store.slotsInOrder()) { // every row, cells in column order: one block
        FloatArray2D array;
        array.columns = m_store.columnCount();
        array.rows = m_store.rows;
        array.values.assign(m_store.rowData(0), m_store.rowData(0) + size_t(array.columns) * size_t(array.rows));
        return array;
    }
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
    // Unlike Array, Grid includes every row, whatever EnabledOnly holds.
    VariantArray2D grid(m_store.columnCount(), m_store.rows);
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.columns; ++c)
            grid.at(c, r) = QVariant(m_store.at(c, r));
    return grid;
}

QStringList ZelvanTable::ColumnTags() const { return columnTexts("ColumnTags", TextKind::Tag); }
QStringList ZelvanTable::ColumnPrompts() const { return columnTexts("ColumnPrompts", TextKind::Prompt); }
QStringList ZelvanTable::ColumnUnits() const { return columnTexts("ColumnUnits", TextKind::Units); }

void ZelvanTable::AddColumn(const QString& tag, const QString& prompt, const QString& units, int position,
                            const QVariant& data)
{
    requireInit("AddColumn");
    QVariantList list;
    // The whole list is converted before the column is added, so one element that will not convert
    // fails the call and changes nothing.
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
    addColumn(tag, prompt, units, position, data.constData(), data.size());
}

void ZelvanTable::RemoveColumn(const QVariant& column) { removeColumn(column); }

void ZelvanTable::AddArray(const FloatArray2D& data) { addArray(data); }
void ZelvanTable::AddArray(FloatArray2D&& data) { addArray(std::move(data)); }

void ZelvanTable::AddArray(const QVariant& data)
{
    requireInit("AddArray");
    FloatArray2D array;
    if (!ArrayConversions::toArray(data, array))
        raise("AddArray", Text::SafeArrayUnusable);
    addArray(array);
}

bool ZelvanTable::Enabled(int row) const
{
    requireInit("get_Enabled");
    // The row must lie in 0 .. Rows-1.
    if (row < 0 || row >= m_store.rows)
        raise("get_Enabled", "Row value is invalid.");
    return m_store.enabled(row);
}

void ZelvanTable::Enabled(int row, const QVariant& value)
{
    requireInit("put_Enabled");
    if (row < 0 || row >= m_store.rows)
        raise("put_Enabled", "Row value is invalid.");
    QMutexLocker lock(&m_lock);
    // Only -1 enables a row: a script true becomes -1, while the number 1 stays 1 and disables the
    // row.
    m_store.flag(row) = toVariantBool(value) == -1 ? 1 : 0;
}

// Wraps the C++ bool in a QVariant so it follows the same Boolean path as a script's value.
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
    // Checked only in debug builds; the caller must pass an initialised table and indices in
    // range.
    Q_ASSERT(m_initialised && column >= 0 && column < m_store.columnCount() && row >= 0 && row < m_store.rows);
    return m_store.at(column, row);
}

ZelvanTable* ZelvanTable::Copy() const { return CopyAs(m_tag); }

ZelvanTable* ZelvanTable::CopyAs(const QString& newTag) const
{
    requireInit("Copy"); // both report under the name Copy
    QMutexLocker lock(&m_lock);
    // The copy follows EnabledOnly: when it is -1, only enabled rows are copied.
    return copyOf("Copy", newTag, keptRows());
}

ZelvanTable* ZelvanTable::CopyRows(const QString& newTag, int startRow, int rowsToSkip) const
{
    return copyEveryNthRow(newTag, startRow, rowsToSkip);
}

int ZelvanTable::Parse(const QString& fileName, int iPos, int hWndPB)
{
    Q_UNUSED(hWndPB) // the progress bar of the caller's window is not driven from here
    return parseFile(fileName, iPos, true, [](double v) { return NumberText::toFloat(v); });
}

qint64 ZelvanTable::parseLines(LineReader& reader)
{
    return parseFromReader(reader, [](double v) { return NumberText::toFloat(v); });
}

void ZelvanTable::writeBody(ByteStream& out) const
{
    QMutexLocker lock(&m_lock);
    const int columns = m_store.columnCount();
    const int rows = m_store.rows;
    // The width written is CellBytes × columns, the same value that the stream form's readCounts
    // requires when the table is read back.
    const char* failure = TableStreamForm::writeCounts(out, columns, rows, CellBytes * columns);
    // Cells are written before flags, the order readBody reads them in. rows × columns is formed
    // in 64 bits: 262,144 rows × 10,000 columns would overflow an int.
    if (!failure && !writeWords(out, m_store.cellBlock().data(), qint64(rows) * columns))
        failure = TableStreamForm::Text::WriteArray;
    if (!failure && !writeWords(out, m_store.flagBlock().data(), rows))
        failure = TableStreamForm::Text::WriteEnabled;
    if (!failure)
        failure = TableStreamForm::writeTagAndColumns(out, m_tag, m_store.columns);
    // The first part that fails decides the text raised, with HResult::CantSave.
    if (failure)
        raise("WriteTableDataToStream", failure, HResult::CantSave);
}

void ZelvanTable::readBody(ByteStream& in)
{
    constexpr const char* Member = "ReadTableDataFromStream";
    const TableStreamForm::Counts counts = readCounts(in);
    std::vector<float> cells;
    // The cell count is formed in 64 bits before readWords checks it against the stream.
    if (!readWords(in, cells, qint64(counts.rows) * counts.columns))
        raise(Member, TableStreamForm::Text::ReadData);
    std::vector<qint32> flags;
    if (!readWords(in, flags, counts.rows))
        raise(Member, TableStreamForm::Text::ReadEnabled);
    QString tag;
    std::vector<TableModel::Column> columns;
    readTagAndColumns(in, counts, tag, columns);

    // Only a complete body replaces what the table held.
    QMutexLocker lock(&m_lock);
    // The lock is held only for this swap, not during the stream reads above. The vectors are
    // moved into the store.
    m_store.adopt(std::move(columns), CellBytes, counts.rows, std::move(cells), std::move(flags));
    m_tag = tag;
    m_initialised = true;
}

void ZelvanTable::save(ByteStream& out, bool clearDirty)
{
    // The body comes before the property block, the same order load reads them in. A write that
    // fails throws before the dirty state is cleared.
    writeBody(out);
    writeProperties(out);
    if (clearDirty)
        setDirty(false);
}

void ZelvanTable::load(ByteStream& in)
{
    readBody(in);
    readProperties(in);
    // A loaded table starts out clean, whatever it held before.
    setDirty(false);
}

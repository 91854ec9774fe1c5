/*
 * Writes and reads the parts of the table stream form that are shared, through a ByteStream: the
 * column, row and width counts, then the table tag and one record per column, and a versioned
 * property block of two texts. Each counts or columns function stops at the first field that fails
 * and returns that field's failure text, or nullptr once all fields succeed. The property
 * functions return a bool instead. readCounts has to run before readTagAndColumns, because the
 * column count and row width it checks are the limits used on the offsets.
 */
#include "TableStreamForm.h"

#include "AutomationTypes.h"
#include "ByteStream.h"

#include <limits>

namespace TableStreamForm {

const char* writeCounts(ByteStream& out, int columns, int rows, int rowWidth)
{
    if (!out.writeI32(columns))
        return Text::WriteColumnCount;
    if (!out.writeI32(rows))
        return Text::WriteRowCount;
    if (!out.writeI32(rowWidth))
        return Text::WriteWidth;
    return nullptr;
}

const char* writeTagAndColumns(ByteStream& out, const QString& tag, const std::vector<TableModel::Column>& columns)
{
    if (!out.writeText(tag))
        return Text::WriteTag;
    for (const TableModel::Column& c : columns) {
        if (!out.writeText(c.prompt))
            return Text::WritePrompt;
        if (!out.writeText(c.units))
            return Text::WriteUnits;
        if (!out.writeText(c.tag))
            return Text::WriteColumnTag;
        if (!out.writeI32(c.offset))
            return Text::WriteOffset;
        if (!out.writeI16(c.type))
            return Text::WriteType;
    }
    return nullptr;
}

const char* readCounts(ByteStream& in, int cellBytes, Counts& counts)
{
    if (!in.readI32(counts.columns))
        return Text::ReadColumnCount;
    if (!in.readI32(counts.rows))
        return Text::ReadRowCount;
    // The column count is bounded by division before the next line multiplies it by cellBytes, so
    // the product stays within qint32. With cellBytes 4 the largest column count allowed is
    // 536,870,911.
    if (counts.columns < 0 || counts.columns > std::numeric_limits<qint32>::max() / cellBytes)
        return Text::AllocateColumns;
    // The width is derived, not free: for 3 columns of 4-byte cells it must be exactly 12, and any
    // other value fails as ReadWidth.
    if (!in.readI32(counts.rowWidth) || counts.rowWidth != cellBytes * counts.columns)
        return Text::ReadWidth;
    if (counts.rows < 0 || counts.rows > TableModel::MaxRows)
        return Text::AllocateRows;
    return nullptr;
}

const char* readTagAndColumns(ByteStream& in, int count, int cellBytes, int rowWidth, QString& tag,
                              std::vector<TableModel::Column>& columns)
{
    if (!in.readText(tag))
        return Text::ReadTag;
    // On failure, only the records read so far in this call remain.
    columns.clear();
    for (int i = 0; i < count; ++i) {
        TableModel::Column c;
        if (!in.readText(c.prompt))
            return Text::ReadPrompt;
        if (!in.readText(c.units))
            return Text::ReadUnits;
        if (!in.readText(c.tag))
            return Text::ReadColumnTag;
        // An offset must name a whole cell inside the row. With cellBytes 4 and rowWidth 12, only
        // 0, 4 and 8 pass; 12 would start past the last cell.
        if (!in.readI32(c.offset) || c.offset < 0 || c.offset % cellBytes != 0 || c.offset > rowWidth - cellBytes)
            return Text::ReadOffset;
        if (!in.readI16(c.type))
            return Text::ReadType;
        columns.push_back(std::move(c));
    }
    return nullptr;
}

bool writeProperties(ByteStream& out, const QString& prompt, const QString& parent)
{
    return out.writeU32(PropertyBlockVersion) && out.writeValueAs(prompt, VarType::BStr)
        && out.writeValueAs(parent, VarType::BStr);
}

bool readProperties(ByteStream& in, QString& prompt, QString& parent)
{
    quint32 version = 0;
    // Lower versions are accepted; only a version above PropertyBlockVersion is refused.
    if (!in.readU32(version) || version > PropertyBlockVersion)
        return false;
    QVariant promptValue, parentValue;
    if (!in.readValue(promptValue, VarType::BStr) || !in.readValue(parentValue, VarType::BStr))
        return false;
    prompt = promptValue.toString();
    parent = parentValue.toString();
    return true;
}

} // namespace TableStreamForm

#pragma once
#include "TableModel.h"

class ByteStream;

// The parts of the stream form that both tables write alike: the three counts, the table tag with the
// column records, and the property block ("Prompt" and "Parent") that follows the body.
namespace TableStreamForm {

constexpr quint32 PropertyBlockVersion = 0x900;

// Each returns nullptr on success, else the failure text of the field that failed.
const char* writeCounts(ByteStream& out, int columns, int rows, int rowWidth);
const char* writeTagAndColumns(ByteStream& out, const QString& tag, const std::vector<TableModel::Column>& columns);

struct Counts
{
    qint32 columns = 0;
    qint32 rows = 0;
    qint32 rowWidth = 0;
};
// Reads and checks the counts: the column count must leave the row width within 32 bits, the row width
// must be cellBytes × columns, the rows must lie within 0 and MaxRows.
const char* readCounts(ByteStream& in, int cellBytes, Counts& counts);
// Reads the tag and `count` column records; every byte offset must be a multiple of cellBytes inside the
// row width. The records grow as they are read, so a short stream never costs more memory than it holds.
const char* readTagAndColumns(ByteStream& in, int count, int cellBytes, int rowWidth, QString& tag,
                              std::vector<TableModel::Column>& columns);

bool writeProperties(ByteStream& out, const QString& prompt, const QString& parent);
// Refuses a version above PropertyBlockVersion and a value of any type but a text.
bool readProperties(ByteStream& in, QString& prompt, QString& parent);

// Failure texts of the stream form.
namespace Text {
constexpr const char* WriteColumnCount = "Unable to write number of columns in table.";
constexpr const char* WriteRowCount = "Unable to write number of rows in table.";
constexpr const char* WriteWidth = "Unable to write table width.";
constexpr const char* WriteArray = "Unable to write table array.";
constexpr const char* WriteEnabled = "Unable to write enabled array.";
constexpr const char* WriteTag = "Unable to write table tag.";
constexpr const char* WritePrompt = "Unable to write column prompt.";
constexpr const char* WriteUnits = "Unable to write column units.";
constexpr const char* WriteColumnTag = "Unable to write column tag.";
constexpr const char* WriteOffset = "Unable to write column offset.";
constexpr const char* WriteType = "Unable to write column type.";
constexpr const char* ReadColumnCount = "Unable to read in number of columns.";
constexpr const char* ReadRowCount = "Unable to read in number of rows.";
constexpr const char* AllocateColumns = "Unable to allocate table columns.";
constexpr const char* ReadWidth = "Unable to read in table width.";
constexpr const char* AllocateRows = "Unable to allocate new rows.";
constexpr const char* ReadData = "Unable to read in table data.";
constexpr const char* ReadEnabled = "Unable to read in enabled array.";
constexpr const char* ReadTag = "Unable to read in table tag.";
constexpr const char* ReadPrompt = "Unable to read in column prompt.";
constexpr const char* ReadUnits = "Unable to read in column units.";
constexpr const char* ReadColumnTag = "Unable to read in column tag.";
constexpr const char* ReadOffset = "Unable to read in column offset.";
constexpr const char* ReadType = "Unable to read in column type.";
constexpr const char* WriteProperties = "Unable to write table properties.";
constexpr const char* ReadProperties = "Unable to read in table properties.";
} // namespace Text

} // namespace TableStreamForm

#pragma once
#include "AutomationError.h"
#include "VariantBool.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// What the float table and the variant table share: the column records, the column specifier, the
// failure texts and the conversions of values that scripts pass in.
namespace TableModel {

// The most rows a table holds.
constexpr int MaxRows = 0x40000;
// The rows for which Init and Clear make room.
constexpr int InitialCapacity = 10;

struct Column
{
    QString tag;
    QString prompt;
    QString units;
    qint32 offset = 0; // byte offset of the column's cell within a row
    qint16 type = 0;   // kept through the stream form, never used
};

// The records Init builds: column i takes element i of each list, "N/A" where a list is shorter.
std::vector<Column> buildColumns(int count, const QStringList& tags, const QStringList& prompts,
                                 const QStringList& units, int cellBytes);

// A list a script passes: a QVariantList, a QStringList, a script's array or any other sequence; a text is
// not a list. False for anything else.
bool toList(const QVariant& value, QVariantList& list);

// The texts of a list that a script passes (QStringList or QVariantList); anything else has no texts.
QStringList textList(const QVariant& list);

enum class TextKind { Tag, Prompt, Units };
QStringList texts(const std::vector<Column>& columns, TextKind kind);

// The first column, from column 0, whose tag equals `tag` exactly; -1 when none.
int findTag(const std::vector<Column>& columns, const QString& tag);

// A column specifier: an I2 or I4 index, or a tag text. Returns the column or sets the failure reason.
int resolveColumn(const std::vector<Column>& columns, const QVariant& specifier, const char** reason);

// A row number as the automation conversion gives it (user's locale for texts, "." also accepted,
// half-way values rounded to even). False when the value does not convert to a 32-bit integer.
bool toRowNumber(const QVariant& value, int& row);

// A value converted to a 32-bit float as the automation conversion does (texts in the user's locale,
// "." also accepted, True as -1). False for values that do not convert or lie beyond a float's range.
bool toFloatCell(const QVariant& value, float& cell);

// A script's Boolean as the stored 16-bit value (the automation types' one rule).
using VariantBool::toVariantBool;

// Rows startRow, startRow + step, ... below rowCount; an empty list when startRow is not below it.
std::vector<int> everyNthRow(int startRow, int rowsToSkip, int rowCount);

// Failure texts shared by both tables.
namespace Text {
constexpr const char* NotInitialized = "Table not yet initialized.";
constexpr const char* InitFailed = "Table could not be initialized.";
constexpr const char* InvalidSpecifier = "Invalid column specifier.";
constexpr const char* ColumnOutOfBounds = "Column out of bounds.";
constexpr const char* TagNotFound = "Column Tag not found.";
constexpr const char* RowNumberUnusable = "Unable to convert to row number to long.";
constexpr const char* RowOutOfBounds = "Row out of bounds.";
constexpr const char* NewRowFailed = "Failure allocating new row.";
constexpr const char* NewRowsFailed = "Failure allocating new rows.";
constexpr const char* ArrayMemory = "Unable to allocate memory for array data.";
constexpr const char* ColumnsIncorrect = "The number of Columns is incorrect.";
constexpr const char* SafeArrayUnusable = "Unable to access safearray.";
constexpr const char* RowCountMismatch = "The number of rows in the column do not match the number of rows in the table.";
constexpr const char* OneColumnLeft = "Table must have at least one column.";
constexpr const char* CreateOutputFailed = "Unable to create output table.";
constexpr const char* SkipDoesNotAdvance = "Invalid number of rows to skip.";
} // namespace Text

// Raises the failures of one table class: "C<class>:<member> - <reason>" with its ProgID as source.
struct ErrorSource
{
    QString className; // e.g. "ZelvanTable"
    QString progId;

    [[noreturn]] void raise(const char* member, const QString& reason, qint32 number = HResult::Fail) const;
    // A description given whole (for the texts that do not follow the usual form).
    [[noreturn]] void raiseText(const QString& description, qint32 number = HResult::Fail) const;
};

} // namespace TableModel

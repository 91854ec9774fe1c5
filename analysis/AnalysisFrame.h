#pragma once
// What every analysis class of ZelvanAnalysisUtilities shares: its ProgIDs and class-registry entry, the
// error form its members throw, and the making of the result tables it hands to its caller.
#include "AutomationError.h"
#include "AutomationTypes.h"
#include "ClassRegistry.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <optional>
#include <vector>

class ZelvanTable;

namespace AnalysisFrame {

// "ZelvanAnalysisUtilities.<class>.1" and "ZelvanAnalysisUtilities.<class>".
QString versionedProgId(const QString& className);
QString plainProgId(const QString& className);

// The registry entry of an analysis class: both ProgIDs, the class id and a factory making a new T.
template <typename T>
ClassInfo classInfo(const QString& className, const char* classId)
{
    return ClassInfo{versionedProgId(className), plainProgId(className), QUuid::fromString(QLatin1String(classId)),
                     [] { return static_cast<QObject*>(new T); }};
}

// Throws "C<class>:<member> - <reason>" (the reason with its final ".") with the class's versioned ProgID
// as source.
[[noreturn]] void fail(const QString& className, const QString& member, const QString& reason);

// Throws a description given whole (for the texts that depart from the usual form), same source.
[[noreturn]] void failWith(const QString& className, const QString& description);

// The errors of one class: errors("Fit", "Invalid LowerLimit.") throws "C<class>:Fit - Invalid LowerLimit.".
struct ClassErrors
{
    QString className;
    [[noreturn]] void operator()(const QString& member, const QString& reason) const { fail(className, member, reason); }
    [[noreturn]] void whole(const QString& description) const { failWith(className, description); }
};

// Array arguments: a QList<float>, QList<double>, QVector, QVariantList or JavaScript array of numbers.
// nullopt when the value is not such an array or an element is not a number.
std::optional<std::vector<float>> floatsOf(const QVariant& value);

// Flags as scripts pass them: VB's True is -1; JavaScript's true counts as True.
bool isVbTrue(const QVariant& value);     // exactly True
bool isNonZero(const QVariant& value);    // any true or non-zero value

// Table arguments: the table behind an object argument, or nullptr.
ZelvanTable* tableOf(QObject* object);

// The table's column count; 0 for a table that is not initialised.
int columnCountOf(const ZelvanTable& table);

// A column by index as floats (only the enabled rows when the table says so); nullopt when the table
// refuses it.
std::optional<std::vector<float>> columnOf(const ZelvanTable& table, int column);

// The description of a result table: tag, prompt and per-column tags, prompts and units.
struct TableLayout
{
    QString tag;
    QString prompt;
    QStringList columnTags;
    QStringList columnPrompts;
    QStringList columnUnits;
};

// A new table (owned by the caller) initialised with the layout and filled with the values, element
// (column,row). When the table cannot be made or filled, the member fails with its
// "Unable to create output table." message. The table takes the values' storage as it is.
ZelvanTable* resultTable(const QString& className, const QString& member, const TableLayout& layout,
                         FloatArray2D values);

// As above, failing with a whole description of the caller's choice.
ZelvanTable* resultTableOr(const QString& className, const QString& failureDescription, const TableLayout& layout,
                           FloatArray2D values);

// The layout of an existing table (tag, prompt, column descriptions), for results that copy their input.
TableLayout layoutOf(const ZelvanTable& table);

} // namespace AnalysisFrame

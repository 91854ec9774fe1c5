#pragma once
#include <QString>
#include <QStringList>

// The fixed column layouts of auxiliary-channel charts. A chart in this style lists the same quantity names
// for every trace, chosen by the document's analysis tag, and turns a choice into a column number per trace
// by fixed arithmetic: on an auxiliary-channel table (its Tag contains "AECURVE") the first `leading` columns
// are common and the quantities lie eight columns apart; on any other table a fixed table per tag applies.
// Free of widgets: the curve selector's panel fills its lists and moves the traces' columns with these.
namespace AuxChannelLayout {

enum class Axis { X, Y, Y2 };

// Columns between two consecutive quantities of an auxiliary-channel table.
constexpr int QuantityStride = 8;

// The X and Y list of an analysis tag (empty for a tag without a layout), and the Y2 list ("None" first).
QStringList axisEntries(const QString& analysisTag);
QStringList y2Entries(const QString& analysisTag);

// True for a table tag that marks an auxiliary-channel table.
bool isAuxChannelTable(const QString& tableTag);

// The list index that shows a trace's column; `leading` is the number of common leading columns.
int columnToListIndex(Axis axis, int column, int leading);

// The column of a trace on a main table for a list index. For Y2 the index counts the leading "None"; for
// indexes up to `leading` the caller subtracts 1 from the result.
int listIndexToColumn(const QString& analysisTag, int index, Axis axis, int leading);

} // namespace AuxChannelLayout

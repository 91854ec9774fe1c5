#pragma once
#include <QString>

class AutomationError;
class ZelvanTable;

// Why the rows of a data file's table could not be read, as the user is told it. The table's own description
// ("CZelvanTable:Parse - Failure allocating new rows.") stays what scripts see; a table that stopped at its row
// limit says that limit instead, since nothing failed to allocate.
namespace TableReadFailure {

// The reason for a failed Parse of this table: the row limit when the table is full, else the failure's own
// description (a line that could not be read, storage that could not be had).
QString reason(const ZelvanTable& table, const AutomationError& failure);

} // namespace TableReadFailure

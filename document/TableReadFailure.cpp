#include "TableReadFailure.h"

#include "AutomationError.h"
#include "TableModel.h"
#include "ZelvanTable.h"

#include <QLocale>

namespace TableReadFailure {

QString reason(const ZelvanTable& table, const AutomationError& failure)
{
    // Parse keeps the rows it read: a table that holds as many as it can was refused its next row.
    const QString description = failure.description();
    if (table.Rows() < TableModel::MaxRows || !description.endsWith(QLatin1String(TableModel::Text::NewRowsFailed)))
        return description;
    return QStringLiteral("it has more rows than the %1 a table holds.")
        .arg(QLocale(QLocale::English).toString(TableModel::MaxRows));
}

} // namespace TableReadFailure

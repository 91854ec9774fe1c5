#include "SmoothedTable.h"

#include "ZelvanTable.h"

namespace SmoothedTable {

namespace {
const QString Member = QStringLiteral("Smooth");
}

Source take(const AnalysisFrame::ClassErrors& fail, QObject* object, int column)
{
    Source source;
    source.table = AnalysisFrame::tableOf(object);
    if (!source.table)
        fail(Member, QStringLiteral("Table not available."));
    if (column < 0 || column >= AnalysisFrame::columnCountOf(*source.table))
        fail(Member, QStringLiteral("Invalid Column."));
    QList<float> values;
    try {
        values = source.table->Column(QVariant(column));
    } catch (const AutomationError&) {
        fail(Member, QStringLiteral("Unable to access number of arguments."));
    }
    source.values.assign(values.begin(), values.end());
    return source;
}

ZelvanTable* withColumn(const AnalysisFrame::ClassErrors& fail, const ZelvanTable& source, int column,
                        const std::vector<double>& values)
{
    FloatArray2D data;
    try {
        data = source.Array();
    } catch (const AutomationError&) {
        fail(Member, QStringLiteral("Unable to access Data safearray."));
    }
    if (data.rows != int(values.size()) || column >= data.columns)
        fail(Member, QStringLiteral("Unable to access Data safearray."));
    for (int row = 0; row < data.rows; ++row)
        data.at(column, row) = float(values[size_t(row)]);
    return AnalysisFrame::resultTable(fail.className, Member, AnalysisFrame::layoutOf(source), data);
}

} // namespace SmoothedTable

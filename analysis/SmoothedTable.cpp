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
    try {
        // One copy of the rows, which becomes the result; the column is read from it.
        source.data = source.table->Array();
    } catch (const AutomationError&) {
        fail(Member, QStringLiteral("Unable to access number of arguments."));
    }
    if (column >= source.data.columns)
        fail(Member, QStringLiteral("Unable to access number of arguments."));
    source.column = column;
    return source;
}

std::vector<double> Source::values() const
{
    std::vector<double> column(rows());
    const float* cells = this->cells();
    for (size_t row = 0; row < column.size(); ++row)
        column[row] = cells[row * stride()];
    return column;
}

ZelvanTable* withColumn(const AnalysisFrame::ClassErrors& fail, Source&& source, const std::vector<double>& values)
{
    if (source.data.rows != int(values.size()))
        fail(Member, QStringLiteral("Unable to access Data safearray."));
    float* cells = source.cells();
    const size_t stride = source.stride();
    for (size_t row = 0; row < values.size(); ++row)
        cells[row * stride] = float(values[row]);
    return withRows(fail, std::move(source));
}

ZelvanTable* withRows(const AnalysisFrame::ClassErrors& fail, Source&& source)
{
    return AnalysisFrame::resultTable(fail.className, Member, AnalysisFrame::layoutOf(*source.table),
                                      std::move(source.data));
}

} // namespace SmoothedTable

#include "ZelvanSWFilter.h"

#include "SmoothedTable.h"
#include "numeric/FftSmoothing.h"

#include <new>
#include <stdexcept>


ZelvanTable* ZelvanSWFilter::Smooth(QObject* table, int column, int nPoints)
{
    const AnalysisFrame::ClassErrors fail{ClassName};
    const QString member = QStringLiteral("Smooth");
    SmoothedTable::Source source = SmoothedTable::take(fail, table, column);
    const std::vector<double> values = source.values();
    // The straight line through the first and last points needs two points.
    if (values.size() < 2)
        fail(member, QStringLiteral("At least two data points are needed."));
    if (nPoints < 0)
        fail(member, QStringLiteral("nPoints must not be negative."));
    if (nPoints > TableModel::MaxRows) // wider than any table: the padded transform alone would take gigabytes
        fail(member, QStringLiteral("nPoints must not exceed %1.").arg(TableModel::MaxRows));
    std::optional<std::vector<double>> smoothed;
    try {
        smoothed = FftSmoothing::smooth(values, nPoints);
    } catch (const std::bad_alloc&) { // the padded length grows with the width
        fail(member, QStringLiteral("Unable to allocate Data array."));
    } catch (const std::length_error&) {
        fail(member, QStringLiteral("Unable to allocate Data array."));
    }
    if (!smoothed)
        fail(member, QStringLiteral("Unable to apply the smoothing window."));
    return SmoothedTable::withColumn(fail, std::move(source), *smoothed);
}

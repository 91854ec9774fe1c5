#include "ZelvanSGFilter.h"

#include "SmoothedTable.h"
#include "numeric/SavitzkyGolay.h"


ZelvanTable* ZelvanSGFilter::Smooth(QObject* table, int column, int order, int nPoints, int nl, int nr, int ld)
{
    const AnalysisFrame::ClassErrors fail{ClassName};
    const QString member = QStringLiteral("Smooth");
    SmoothedTable::Source source = SmoothedTable::take(fail, table, column);
    if (order < 1 || nl + nr < order)
        fail(member, QStringLiteral("Invalid Order."));
    if (nl < 0 || nr < 0)
        fail(member, QStringLiteral("nl and nr must be positive."));
    if (nPoints < nl + nr + 1)
        fail(member, QStringLiteral("nl+nr+1 must be less than number of data points."));
    if (ld < 0 || ld > order)
        fail(member, QStringLiteral("ld must be > 0 and < Order."));

    const auto weights = SavitzkyGolay::coefficients(nl, nr, order, ld);
    if (!weights)
        fail(member, QStringLiteral("Unable to calculate Savitzky-Golay coefficients."));
    // The weighted sum is taken directly over each window, so windows of any shape get the right lags; the
    // column is smoothed in place in the copy of the rows that the result takes over.
    SavitzkyGolay::applyToColumn(source.cells(), source.stride(), source.rows(), *weights, nl, nr);
    return SmoothedTable::withRows(fail, std::move(source));
}

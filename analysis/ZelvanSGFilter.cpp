#include "ZelvanSGFilter.h"

#include "SmoothedTable.h"
#include "numeric/SavitzkyGolay.h"

namespace {
// Beyond, the powers k^(2 Order) of the window's sums overflow a double once the window is 256 points wide.
constexpr int MaxOrder = 64;
} // namespace

ZelvanTable* ZelvanSGFilter::Smooth(QObject* table, int column, int order, int nPoints, int nl, int nr, int ld)
{
    const AnalysisFrame::ClassErrors fail{ClassName};
    const QString member = QStringLiteral("Smooth");
    SmoothedTable::Source source = SmoothedTable::take(fail, table, column);
    if (order < 1 || qint64(nl) + nr < order)
        fail(member, QStringLiteral("Invalid Order."));
    if (nl < 0 || nr < 0)
        fail(member, QStringLiteral("nl and nr must be positive."));
    // A side wider than any table, or an order above MaxOrder, would overflow the window's sums (and its width
    // nl + nr + 1) or take hours to form them.
    if (nl > TableModel::MaxRows || nr > TableModel::MaxRows)
        fail(member, QStringLiteral("nl and nr must not exceed %1.").arg(TableModel::MaxRows));
    if (order > MaxOrder)
        fail(member, QStringLiteral("Order must not exceed %1.").arg(MaxOrder));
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

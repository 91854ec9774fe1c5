#include "ChartGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

double ChartGraph::cellSize() const
{
    return std::max(2.0, mScatterStyle.size() / 2);
}

void ChartGraph::getOptimizedScatterData(QVector<QCPGraphData>* scatterData, QCPGraphDataContainer::const_iterator begin,
                                         QCPGraphDataContainer::const_iterator end) const
{
    if (!scatterData)
        return;
    scatterData->clear();
    QCPAxis* keyAxis = mKeyAxis.data();
    QCPAxis* valueAxis = mValueAxis.data();
    if (!keyAxis || !valueAxis || begin == end)
        return;
    // Fewer points than two a pixel column: every marker is drawn, as QCPGraph draws them.
    const double keySpan = std::abs(keyAxis->coordToPixel(begin->key) - keyAxis->coordToPixel((end - 1)->key));
    if (!mAdaptiveSampling || double(end - begin) < 2 * keySpan + 2) {
        QCPGraph::getOptimizedScatterData(scatterData, begin, end);
        return;
    }
    const int step = mScatterSkip + 1;
    const auto first = mDataContainer->constBegin();
    const double cell = cellSize();
    const double margin = mScatterStyle.size(); // markers just outside the axis rectangle still show in part
    const QRect rect = keyAxis->axisRect()->rect();
    const bool keyHorizontal = keyAxis->orientation() == Qt::Horizontal;
    const double valueLow = (keyHorizontal ? rect.top() : rect.left()) - margin;
    const double valueHigh = (keyHorizontal ? rect.bottom() : rect.right()) + margin;
    // A plot squeezed to nothing (large fonts on a small control) has no cells, and takes no marker.
    if (!(valueHigh > valueLow))
        return;
    const auto valueCells = std::size_t(std::ceil((valueHigh - valueLow) / cell)) + 1;
    // On a linear axis a coordinate's pixel is an affine function of its distance from the range's lower end,
    // taken once from the axis.
    const auto pixelOf = [](QCPAxis* axis) {
        const QCPRange range = axis->range();
        const bool linear = axis->scaleType() == QCPAxis::stLinear && range.size() > 0;
        const double origin = linear ? axis->coordToPixel(range.lower) : 0.0;
        const double slope = linear ? (axis->coordToPixel(range.upper) - origin) / range.size() : 0.0;
        return [axis, linear, lower = range.lower, origin, slope](double coordinate) {
            return linear ? origin + slope * (coordinate - lower) : axis->coordToPixel(coordinate);
        };
    };
    const auto keyPixel = pixelOf(keyAxis);
    const auto valuePixelOf = pixelOf(valueAxis);
    // The value cells that hold a marker in the current key column; cleared through the list of those set.
    std::vector<char> taken(valueCells, 0);
    std::vector<std::size_t> set;
    double column = std::numeric_limits<double>::quiet_NaN();
    for (auto it = begin; it != end; ++it) {
        if (step > 1 && (it - first) % step != 0)
            continue;
        const double valuePixel = valuePixelOf(it->value);
        if (!(valuePixel >= valueLow && valuePixel <= valueHigh))
            continue; // outside the plot, or not a number
        const double keyColumn = std::floor(keyPixel(it->key) / cell);
        if (keyColumn != column) {
            for (std::size_t c : set)
                taken[c] = 0;
            set.clear();
            column = keyColumn;
        }
        const auto valueCell = std::min(valueCells - 1, std::size_t((valuePixel - valueLow) / cell));
        if (taken[valueCell])
            continue;
        taken[valueCell] = 1;
        set.push_back(valueCell);
        scatterData->append(*it);
    }
}

// ChartPlotControl: the axes, their ranges, steps and zoom window, and the mapping between values and pixels.
#include <algorithm>
#include <cmath>

#include "ChartPlotControlPrivate.h"

namespace {

bool pointHidden(double x, double y)
{
    return !(std::abs(x) < ChartHiddenValue) || !(std::abs(y) < ChartHiddenValue);
}

} // namespace

bool ChartPlotControl::Private::shown(const Series& s, std::size_t i) const
{
    if (pointHidden(s.x[i], s.y[i]))
        return false;
    const int valueAxis = index(s.style.axis == ChartAxis::Y2 ? ChartAxis::Y2 : ChartAxis::Y);
    return (axes[index(ChartAxis::X)].logBase != 10 || s.x[i] > 0) && (axes[valueAxis].logBase != 10 || s.y[i] > 0);
}

bool ChartPlotControl::Private::xReversed() const
{
    const auto [a, b] = shownRange(ChartAxis::X);
    return a > b;
}

QCPAxis* ChartPlotControl::Private::plotAxis(ChartAxis axis) const
{
    // The Y axis stands at the minimum of X: on the right when X runs from right to left.
    switch (axis) {
    case ChartAxis::X: return plot->xAxis;
    case ChartAxis::Y: return xReversed() ? plot->yAxis2 : plot->yAxis;
    case ChartAxis::Y2: return xReversed() ? plot->yAxis : plot->yAxis2;
    }
    return plot->yAxis;
}

std::pair<double, double> ChartPlotControl::Private::shownRange(ChartAxis axis) const
{
    const int a = index(axis);
    if (zoomed)
        return {zoomWindow[a][0], zoomWindow[a][1]};
    return {axes[a].min, axes[a].max};
}

void ChartPlotControl::Private::applyAxes()
{
    for (int a = 0; a < AxisCount; ++a) {
        const ChartAxis axis = ChartAxis(a);
        QCPAxis* target = plotAxis(axis);
        auto [lower, upper] = shownRange(axis);
        const bool reversed = lower > upper;
        if (reversed)
            std::swap(lower, upper);
        const bool log = axes[a].logBase == 10;
        if (log) {
            if (!(upper > 0))
                upper = 10;
            if (!(lower > 0))
                lower = upper / 1000;
        }
        if (!(upper > lower)) {
            const double half = lower == 0 ? 0.5 : std::abs(lower) * 0.05;
            lower -= half;
            upper += half;
        }
        axes[a].ticker->configure(axes[a].step, axes[a].minorStep, log);
        axes[a].ticker->setFitting(target, wholeAxis(axis));
        target->setTicker(axes[a].ticker);
        target->setScaleType(log ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
        target->setRange(lower, upper);
        target->setRangeReversed(reversed);
        target->setVisible(axes[a].visible);
        target->setTickLabelFont(chartFont);
        if (axis == ChartAxis::X) {
            // Below the lowest Y and Y2 labels, which stand half a line below the plot's corners.
            const int half = QFontMetrics(chartFont).height() / 2 + 2;
            target->setTickLabelPadding(std::max(0, half - target->tickLengthOut()));
        }
        // The grid draws nothing but, when asked for, the axis's zero line.
        target->grid()->setVisible(true);
        target->grid()->setPen(Qt::NoPen);
        target->grid()->setSubGridVisible(false);
        target->grid()->setZeroLinePen(zeroLine ? QPen(QColor(128, 128, 128), 1, Qt::DashLine) : QPen(Qt::NoPen));
    }
}

bool ChartPlotControl::Private::wholeAxis(ChartAxis axis) const
{
    bool any = false;
    for (const Series& s : series) {
        if (!s.plottable)
            continue;
        if (axis == ChartAxis::X) {
            if (!s.wholeX)
                return false;
        } else {
            const ChartAxis of = s.style.axis == ChartAxis::Y2 ? ChartAxis::Y2 : ChartAxis::Y;
            if (of != axis)
                continue;
            if (!s.wholeY)
                return false;
        }
        any = true;
    }
    return any;
}

void ChartPlotControl::setAxisMin(ChartAxis axis, double value)
{
    d->axes[index(axis)].min = value;
    d->changed();
}

double ChartPlotControl::axisMin(ChartAxis axis) const
{
    return d->axes[index(axis)].min;
}

void ChartPlotControl::setAxisMax(ChartAxis axis, double value)
{
    d->axes[index(axis)].max = value;
    d->changed();
}

double ChartPlotControl::axisMax(ChartAxis axis) const
{
    return d->axes[index(axis)].max;
}

void ChartPlotControl::setAxisStep(ChartAxis axis, double step)
{
    d->axes[index(axis)].step = step;
    d->changed();
}

double ChartPlotControl::axisStep(ChartAxis axis) const
{
    return d->axes[index(axis)].step;
}

void ChartPlotControl::setAxisMinorStep(ChartAxis axis, double step)
{
    d->axes[index(axis)].minorStep = step;
    d->changed();
}

double ChartPlotControl::axisMinorStep(ChartAxis axis) const
{
    return d->axes[index(axis)].minorStep;
}

void ChartPlotControl::setAxisLogBase(ChartAxis axis, int base)
{
    // Which points a logarithmic axis can show depends on it.
    if (d->axes[index(axis)].logBase != base)
        d->dataDirty = true;
    d->axes[index(axis)].logBase = base;
    d->changed();
}

int ChartPlotControl::axisLogBase(ChartAxis axis) const
{
    return d->axes[index(axis)].logBase;
}

void ChartPlotControl::setAxisVisible(ChartAxis axis, bool visible)
{
    d->axes[index(axis)].visible = visible;
    d->changed();
}

bool ChartPlotControl::axisVisible(ChartAxis axis) const
{
    return d->axes[index(axis)].visible;
}

std::pair<double, double> ChartPlotControl::visibleRange(ChartAxis axis) const
{
    d->ensureLayout();
    const QCPRange range = d->plotAxis(axis)->range();
    if (d->axes[index(axis)].logBase == 10)
        return {std::log10(range.lower), std::log10(range.upper)};
    return {range.lower, range.upper};
}

void ChartPlotControl::recalcScale()
{
    for (int a = 0; a < AxisCount; ++a) {
        const auto axis = ChartAxis(a);
        double lower = std::numeric_limits<double>::infinity(), upper = -lower;
        for (const auto& s : d->series) {
            if (axis != ChartAxis::X && (s.style.axis == ChartAxis::Y2) != (axis == ChartAxis::Y2))
                continue;
            const auto& values = axis == ChartAxis::X ? s.x : s.y;
            for (std::size_t i = 0; i < values.size(); ++i) {
                if (!d->shown(s, i))
                    continue;
                lower = std::min(lower, values[i]);
                upper = std::max(upper, values[i]);
            }
        }
        if (lower <= upper) {
            d->axes[a].min = lower;
            d->axes[a].max = upper;
        }
    }
    d->changed();
}

void ChartPlotControl::setZoomTool(bool on)
{
    d->zoomTool = on;
    if (!on)
        d->zoomed = false;
    d->changed();
}

bool ChartPlotControl::zoomTool() const
{
    return d->zoomTool;
}

void ChartPlotControl::zoomTo(double x0, double y0, double x1, double y1)
{
    // The Y2 axis shows what lies beside the Y window.
    d->ensureLayout();
    QCPAxis* y = d->plotAxis(ChartAxis::Y);
    QCPAxis* y2 = d->plotAxis(ChartAxis::Y2);
    const double y2From = y2->pixelToCoord(y->coordToPixel(y0));
    const double y2To = y2->pixelToCoord(y->coordToPixel(y1));
    const auto [y2Min, y2Max] = d->shownRange(ChartAxis::Y2);
    const bool y2Reversed = y2Min > y2Max;
    d->zoomWindow[index(ChartAxis::X)][0] = x0;
    d->zoomWindow[index(ChartAxis::X)][1] = x1;
    d->zoomWindow[index(ChartAxis::Y)][0] = y0;
    d->zoomWindow[index(ChartAxis::Y)][1] = y1;
    d->zoomWindow[index(ChartAxis::Y2)][0] = y2Reversed ? std::max(y2From, y2To) : std::min(y2From, y2To);
    d->zoomWindow[index(ChartAxis::Y2)][1] = y2Reversed ? std::min(y2From, y2To) : std::max(y2From, y2To);
    d->zoomTool = true;
    d->zoomed = true;
    d->changed();
}

QPointF ChartPlotControl::valueToPixel(double x, double y, ChartAxis yAxis) const
{
    d->ensureLayout();
    const ChartAxis axis = yAxis == ChartAxis::Y2 ? ChartAxis::Y2 : ChartAxis::Y;
    return {d->plot->xAxis->coordToPixel(x), d->plotAxis(axis)->coordToPixel(y)};
}

QPointF ChartPlotControl::pixelToValue(QPointF pixel, ChartAxis yAxis) const
{
    d->ensureLayout();
    return {d->plot->xAxis->pixelToCoord(pixel.x()),
            d->plotAxis(yAxis == ChartAxis::Y2 ? ChartAxis::Y2 : ChartAxis::Y)->pixelToCoord(pixel.y())};
}

bool ChartPlotControl::wholeNumberAxis(ChartAxis axis) const
{
    d->ensureLayout();
    return d->wholeAxis(axis);
}

std::pair<double, double> ChartPlotControl::axisTickSpan(ChartAxis axis) const
{
    return d->axes[index(axis)].ticker->labelSpan();
}

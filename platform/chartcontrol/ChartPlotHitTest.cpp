// ChartPlotControl: what lies under a pixel: titles, legend, points, axes, annotation lines.
#include <limits>

#include "ChartAnnotationShapes.h"
#include "ChartPlotControlPrivate.h"

namespace {

constexpr int AnnotationReach = 4; // pixels within which a click takes an annotation line

} // namespace

double ChartPlotControl::Private::nearestPoint(int s, QPointF pixel, int* point) const
{
    *point = -1;
    if (s < 0 || std::size_t(s) >= series.size())
        return std::numeric_limits<double>::infinity();
    ensureLayout();
    const Series& data = series[std::size_t(s)];
    QCPAxis* xAxis = plot->xAxis;
    QCPAxis* yAxis = plotAxis(data.style.axis == ChartAxis::Y2 ? ChartAxis::Y2 : ChartAxis::Y);
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < data.x.size(); ++i) {
        if (!shown(data, i))
            continue;
        const double dx = xAxis->coordToPixel(data.x[i]) - pixel.x();
        const double dy = yAxis->coordToPixel(data.y[i]) - pixel.y();
        const double d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            *point = int(i);
        }
    }
    return best;
}

ChartHit ChartPlotControl::hitTest(QPoint pixel) const
{
    d->ensureLayout();
    ChartHit hit;
    if (!QRect(QPoint(), size()).contains(pixel))
        return hit;
    for (int p = 0; p < 4; ++p) {
        if (!d->titles[p].isEmpty() && d->titleRect(ChartTitlePlace(p)).contains(pixel)) {
            hit.hitClass = ChartHitClass::Title;
            hit.series = p;
            return hit;
        }
    }
    if (d->plot->legend->visible() && d->plot->legend->outerRect().contains(pixel)) {
        hit.hitClass = ChartHitClass::Legend;
        return hit;
    }
    const QRect area = d->plot->axisRect()->rect();
    if (area.contains(pixel)) {
        double best = std::numeric_limits<double>::infinity();
        for (int s = 0; s < seriesCount(); ++s) {
            int point = -1;
            const double distance = d->nearestPoint(s, pixel, &point);
            const double reach = d->series[std::size_t(s)].style.markerSize + 4.0;
            if (point >= 0 && distance <= reach * reach && distance < best) {
                best = distance;
                hit.series = s;
                hit.point = point;
            }
        }
        hit.hitClass = hit.point >= 0 ? ChartHitClass::Point : ChartHitClass::Plot;
        return hit;
    }
    const bool besideVertically = pixel.y() >= area.top() && pixel.y() <= area.bottom();
    const ChartAxis leftAxis = d->xReversed() ? ChartAxis::Y2 : ChartAxis::Y;
    const ChartAxis rightAxis = d->xReversed() ? ChartAxis::Y : ChartAxis::Y2;
    auto axisClass = [](ChartAxis axis) { return axis == ChartAxis::Y ? ChartHitClass::YAxis : ChartHitClass::Y2Axis; };
    if (besideVertically && pixel.x() < area.left() && d->axes[index(leftAxis)].visible)
        hit.hitClass = axisClass(leftAxis);
    else if (besideVertically && pixel.x() > area.right() && d->axes[index(rightAxis)].visible)
        hit.hitClass = axisClass(rightAxis);
    else if (pixel.x() >= area.left() && pixel.x() <= area.right() && pixel.y() > area.bottom() &&
             d->axes[index(ChartAxis::X)].visible)
        hit.hitClass = ChartHitClass::XAxis;
    else
        hit.hitClass = ChartHitClass::Background;
    return hit;
}

int ChartPlotControl::nearestPoint(int series, QPointF pixel) const
{
    int point = -1;
    d->nearestPoint(series, pixel, &point);
    return point;
}

int ChartPlotControl::annotationAt(QPoint pixel) const
{
    // The topmost (last added) line within reach.
    for (auto it = d->annotations.rbegin(); it != d->annotations.rend(); ++it)
        if (annotationHit(it->line, pixel, AnnotationReach))
            return it->id;
    return 0;
}

#include "ChartLegendPlacer.h"

#include <QLineF>
#include <algorithm>

namespace ChartLegendPlacer {

namespace {

int outcode(QPointF p, const QRectF& r)
{
    int code = 0;
    if (p.x() < r.left())
        code |= 1;
    else if (p.x() > r.right())
        code |= 2;
    if (p.y() < r.top())
        code |= 4;
    else if (p.y() > r.bottom())
        code |= 8;
    return code;
}

bool covers(const QRectF& place, const Drawn& drawn)
{
    const QRectF kept = place.adjusted(-drawn.clearance, -drawn.clearance, drawn.clearance, drawn.clearance);
    for (const QPointF& p : drawn.points)
        if (kept.contains(p))
            return true;
    for (const QRectF& box : drawn.boxes)
        if (kept.intersects(box))
            return true;
    for (const QPolygonF& line : drawn.lines)
        for (qsizetype i = 0; i + 1 < line.size(); ++i)
            if (segmentTouches(line[i], line[i + 1], kept))
                return true;
    return false;
}

} // namespace

bool segmentTouches(QPointF a, QPointF b, const QRectF& rect)
{
    const int ca = outcode(a, rect), cb = outcode(b, rect);
    if (ca == 0 || cb == 0)
        return true;
    if ((ca & cb) != 0)
        return false;
    const QLineF segment(a, b);
    const QLineF edges[] = {{rect.topLeft(), rect.topRight()},
                            {rect.topRight(), rect.bottomRight()},
                            {rect.bottomRight(), rect.bottomLeft()},
                            {rect.bottomLeft(), rect.topLeft()}};
    for (const QLineF& edge : edges)
        if (segment.intersects(edge, nullptr) == QLineF::BoundedIntersection)
            return true;
    return false;
}

std::optional<QRectF> freePlace(const QRectF& plot, const QSizeF& legend, double inset, const Drawn& drawn)
{
    if (legend.width() + 2 * inset > plot.width() || legend.height() + 2 * inset > plot.height())
        return std::nullopt;
    const double left = plot.left() + inset, right = plot.right() - inset - legend.width();
    const double top = plot.top() + inset, bottom = plot.bottom() - inset - legend.height();
    const double middleX = plot.center().x() - legend.width() / 2, middleY = plot.center().y() - legend.height() / 2;
    const QPointF corners[] = {{right, top},   {left, top},    {right, bottom}, {left, bottom},
                               {middleX, top}, {middleX, bottom}, {right, middleY}, {left, middleY}};
    for (const QPointF& corner : corners) {
        const QRectF place(corner, legend);
        if (!covers(place, drawn))
            return place;
    }
    return std::nullopt;
}

} // namespace ChartLegendPlacer

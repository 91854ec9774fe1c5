#pragma once
#include <QPolygonF>
#include <QRectF>
#include <optional>
#include <vector>

// Where the legend stands: in the first place inside the plot (the four corners, then the middles of the
// top, bottom, right and left edges) that covers no drawn point, line or box (an owner's marker or label),
// each kept clear by a few pixels; none when every place covers some (the legend then goes beside the plot).
namespace ChartLegendPlacer {

struct Drawn
{
    std::vector<QPolygonF> lines;  // polylines drawn, in pixels
    std::vector<QPointF> points;   // markers drawn, in pixels
    std::vector<QRectF> boxes;     // boxes drawn (markers and labels of the chart's owner), in pixels
    double clearance = 4;          // pixels kept free around the legend
};

std::optional<QRectF> freePlace(const QRectF& plot, const QSizeF& legend, double inset, const Drawn& drawn);

// True when the segment a-b touches the rectangle.
bool segmentTouches(QPointF a, QPointF b, const QRectF& rect);

} // namespace ChartLegendPlacer

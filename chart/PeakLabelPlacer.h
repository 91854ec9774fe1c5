#pragma once
#include <QRectF>
#include <vector>

// Where a peak's label goes: where it was asked for when no label placed before it is there, else the
// nearest free place above or below it (a line and a bit at a time, below first), kept inside the plot.
namespace PeakLabelPlacer {

inline QRectF place(QRectF wanted, const std::vector<QRectF>& placed, const QRectF& plot)
{
    if (wanted.right() > plot.right() && wanted.width() < plot.width())
        wanted.moveRight(plot.right() - 1);
    const auto free = [&](const QRectF& box) {
        for (const QRectF& other : placed)
            if (box.intersects(other))
                return false;
        return true;
    };
    const double step = wanted.height() + 2;
    for (int k = 0; k <= 24; ++k) {
        const double shift = (k % 2 == 1 ? 1 : -1) * double((k + 1) / 2) * step;
        const QRectF box = wanted.translated(0, shift);
        const bool inside = plot.isEmpty() || (box.top() >= plot.top() && box.bottom() <= plot.bottom());
        if (free(box) && (inside || k == 0))
            return box;
    }
    return wanted;
}

} // namespace PeakLabelPlacer

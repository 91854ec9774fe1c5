#include "PeakLabelPlacer.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double Cell = 4;       // pixels a side of one cell of the grid
constexpr int MaxCells = 1 << 22; // a larger plot (a print at a high resolution) takes larger cells
constexpr int Rings = 24;         // places tried above and below, each half a label high further
constexpr double Gap = 6;         // pixels between a peak's dot and a label beside it
} // namespace

PeakLabelPlacer::PeakLabelPlacer(const QRectF& plot) : m_plot(plot.normalized())
{
    m_cell = Cell;
    while ((m_plot.width() / m_cell + 1) * (m_plot.height() / m_cell + 1) > MaxCells)
        m_cell *= 2;
    m_columns = std::max(0, int(std::ceil(m_plot.width() / m_cell)));
    m_rows = std::max(0, int(std::ceil(m_plot.height() / m_cell)));
    m_taken.assign(std::size_t(m_columns) * std::size_t(m_rows), 0);
}

bool PeakLabelPlacer::cellRange(const QRectF& box, int& c0, int& r0, int& c1, int& r1) const
{
    const QRectF b = box.normalized().intersected(m_plot);
    if (b.isEmpty() || m_columns == 0 || m_rows == 0)
        return false;
    c0 = std::clamp(int((b.left() - m_plot.left()) / m_cell), 0, m_columns - 1);
    c1 = std::clamp(int((b.right() - m_plot.left()) / m_cell), 0, m_columns - 1);
    r0 = std::clamp(int((b.top() - m_plot.top()) / m_cell), 0, m_rows - 1);
    r1 = std::clamp(int((b.bottom() - m_plot.top()) / m_cell), 0, m_rows - 1);
    return true;
}

void PeakLabelPlacer::take(QPointF point)
{
    if (!m_plot.contains(point))
        return;
    const int c = std::clamp(int((point.x() - m_plot.left()) / m_cell), 0, m_columns - 1);
    const int r = std::clamp(int((point.y() - m_plot.top()) / m_cell), 0, m_rows - 1);
    m_taken[std::size_t(r) * std::size_t(m_columns) + std::size_t(c)] = 1;
}

void PeakLabelPlacer::occupy(const QPolygonF& line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QPointF a = line[i];
        take(a);
        if (i + 1 == line.size())
            break;
        const QPointF b = line[i + 1];
        if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y()))
            continue;
        // Clipped to the plot, then walked in steps of half a cell.
        const QRectF span = QRectF(a, b).normalized();
        if (!span.intersects(m_plot.adjusted(-1, -1, 1, 1)) && span.width() > 0 && span.height() > 0)
            continue;
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        const int steps = int(std::min(length / (m_cell / 2), 4.0 * (m_columns + m_rows)));
        for (int k = 1; k < steps; ++k)
            take(a + (b - a) * (double(k) / steps));
    }
}

void PeakLabelPlacer::occupy(QPointF point, double radius) { occupy(QRectF(point - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius))); }

void PeakLabelPlacer::occupy(const QRectF& box)
{
    int c0, r0, c1, r1;
    if (!cellRange(box, c0, r0, c1, r1))
        return;
    for (int r = r0; r <= r1; ++r)
        std::fill_n(m_taken.begin() + std::ptrdiff_t(r) * m_columns + c0, c1 - c0 + 1, 1);
}

bool PeakLabelPlacer::isFree(const QRectF& box) const
{
    int c0, r0, c1, r1;
    return !cellRange(box, c0, r0, c1, r1) || cellsFree(c0, r0, c1, r1);
}

bool PeakLabelPlacer::cellsFree(int c0, int r0, int c1, int r1) const
{
    c0 = std::max(c0, 0);
    r0 = std::max(r0, 0);
    c1 = std::min(c1, m_columns - 1);
    r1 = std::min(r1, m_rows - 1);
    for (int r = r0; r <= r1; ++r) {
        const unsigned char* row = m_taken.data() + std::ptrdiff_t(r) * m_columns;
        for (int c = c0; c <= c1; ++c)
            if (row[c])
                return false;
    }
    return true;
}

QRectF PeakLabelPlacer::keptInside(QRectF box) const
{
    if (m_plot.isEmpty())
        return box;
    if (box.right() > m_plot.right() && box.width() < m_plot.width())
        box.moveRight(m_plot.right() - 1);
    if (box.left() < m_plot.left())
        box.moveLeft(m_plot.left() + 1);
    if (box.bottom() > m_plot.bottom() && box.height() < m_plot.height())
        box.moveBottom(m_plot.bottom() - 1);
    if (box.top() < m_plot.top())
        box.moveTop(m_plot.top() + 1);
    return box;
}

// The places tried for a label, nearest first: (column, row) with column 0 the wanted place, 1 the mirror place
// left of the dot, 2 and 3 half a label further out on either side, 4 and 5 a whole label; row k a step of
// half a label up (k < 0) or down. Ordered once by the distance of a label six times as wide as high.
const std::vector<std::pair<int, int>>& PeakLabelPlacer::order()
{
    static const std::vector<std::pair<int, int>> places = [] {
        constexpr double Wide = 6;
        const double columnX[] = {0, -(1 + 0.4), 0.5, -(1.5 + 0.4), 1, -(2 + 0.4)};
        std::vector<std::pair<int, int>> all;
        for (int c = 0; c < 6; ++c)
            for (int k = -Rings; k <= Rings; ++k)
                all.emplace_back(c, k);
        const auto distance = [&](const std::pair<int, int>& p) {
            const double dx = columnX[p.first] * Wide, dy = p.second * 0.5;
            return dx * dx + dy * dy;
        };
        std::stable_sort(all.begin(), all.end(), [&](const auto& a, const auto& b) { return distance(a) < distance(b); });
        return all;
    }();
    return places;
}

QRectF PeakLabelPlacer::place(const QRectF& wanted)
{
    const QRectF first = keptInside(wanted);
    const double w = first.width(), h = first.height();
    const double left = wanted.left() - 2 * Gap - w;
    const double columns[] = {first.left(), left, first.left() + w / 2, left - w / 2, first.left() + w, left - w};
    QRectF chosen = first;
    const bool unbounded = m_plot.isEmpty();
    for (const auto& [column, k] : order()) {
        const double x = columns[column], y = first.top() + k * (h / 2 + 1);
        if (!unbounded && (x < m_plot.left() || y < m_plot.top() || x + w > m_plot.right() || y + h > m_plot.bottom()))
            continue;
        if (unbounded || cellsFree(int((x - m_plot.left()) / m_cell), int((y - m_plot.top()) / m_cell),
                                   int((x + w - m_plot.left()) / m_cell), int((y + h - m_plot.top()) / m_cell))) {
            chosen = QRectF(x, y, w, h);
            break;
        }
    }
    occupy(chosen);
    return chosen;
}

QRectF PeakLabelPlacer::place(const QRectF& wanted, const std::vector<QRectF>& placed, const QRectF& plot)
{
    PeakLabelPlacer placer(plot);
    for (const QRectF& box : placed)
        placer.occupy(box);
    return placer.place(wanted);
}

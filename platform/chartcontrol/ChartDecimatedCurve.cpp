#include "ChartDecimatedCurve.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <cmath>

namespace {

// Clips the segment a-b to the rectangle (Liang-Barsky); false when nothing of it lies inside.
bool clipSegment(const QRectF& r, QPointF& a, QPointF& b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const QPointF start = a;
    a = start + QPointF(dx * t0, dy * t0);
    b = start + QPointF(dx * t1, dy * t1);
    return true;
}

// One axis's value-to-pixel map as a straight line in the value (or its logarithm): the per-point call
// of QCPAxis::coordToPixel costs more than all the rest of the decimation.
struct AxisMap
{
    explicit AxisMap(const QCPAxis* axis) : log(axis->scaleType() == QCPAxis::stLogarithmic)
    {
        const double a = log ? 1.0 : 0.0, b = log ? 10.0 : 1.0;
        offset = axis->coordToPixel(a);
        scale = axis->coordToPixel(b) - offset;
    }
    double operator()(double v) const
    {
        if (log)
            return v > 0 ? offset + scale * std::log10(v) : std::numeric_limits<double>::quiet_NaN();
        return offset + scale * v;
    }
    bool log;
    double offset = 0, scale = 0;
};

bool inside(const QRectF& r, const QPointF& p)
{
    return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}

// Douglas-Peucker: leaves out the vertices that lie within `tolerance` pixels of the line drawn without
// them, so a smooth run of one-pixel steps becomes a few longer segments.
// The line is taken in windows of at most Window vertices (their ends kept), which bounds the cost on
// noisy data, where few vertices can go.
QPolygonF simplify(const QPolygonF& line, double tolerance)
{
    constexpr int Window = 32;
    const int n = int(line.size());
    if (n < 3)
        return line;
    std::vector<char> keep(std::size_t(n), 0);
    std::vector<std::pair<int, int>> stack;
    for (int first = 0; first < n - 1; first += Window) {
        const int last = std::min(first + Window, n - 1);
        keep[std::size_t(first)] = keep[std::size_t(last)] = 1;
        stack.push_back({first, last});
    }
    const double limit = tolerance * tolerance;
    while (!stack.empty()) {
        const auto [first, last] = stack.back();
        stack.pop_back();
        const QPointF a = line[first], d = line[last] - a;
        const double length2 = QPointF::dotProduct(d, d);
        double worst = -1;
        int worstIndex = -1;
        for (int i = first + 1; i < last; ++i) {
            const QPointF v = line[i] - a;
            double distance2;
            if (length2 > 0) {
                const double cross = d.x() * v.y() - d.y() * v.x();
                distance2 = cross * cross / length2;
                // Beyond either end the distance is to that end (the line may turn back on itself).
                const double t = QPointF::dotProduct(v, d) / length2;
                if (t < 0 || t > 1) {
                    const QPointF e = t < 0 ? v : line[i] - line[last];
                    distance2 = QPointF::dotProduct(e, e);
                }
            } else {
                distance2 = QPointF::dotProduct(v, v);
            }
            if (distance2 > worst) {
                worst = distance2;
                worstIndex = i;
            }
        }
        if (worst > limit) {
            keep[std::size_t(worstIndex)] = 1;
            stack.push_back({first, worstIndex});
            stack.push_back({worstIndex, last});
        }
    }
    QPolygonF result;
    for (int i = 0; i < n; ++i)
        if (keep[std::size_t(i)])
            result << line[i];
    return result;
}

struct Cell
{
    long long x = LLONG_MIN, y = LLONG_MIN;
    static Cell of(const QPointF& p, double size)
    {
        return {(long long)std::floor(p.x() / size), (long long)std::floor(p.y() / size)};
    }
    bool operator==(const Cell&) const = default;
};

} // namespace

ChartDecimatedCurve::ChartDecimatedCurve(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPCurve(keyAxis, valueAxis) {}

std::vector<QPolygonF> ChartDecimatedCurve::decimatedLines() const
{
    std::vector<QPolygonF> pieces;
    QCPAxis* keyAxis = mKeyAxis.data();
    QCPAxis* valueAxis = mValueAxis.data();
    if (!keyAxis || !valueAxis || mLineStyle == lsNone)
        return pieces;
    const double margin = 2 + mPen.widthF();
    const QRectF bounds = QRectF(clipRect()).adjusted(-margin, -margin, margin, margin);

    // Consecutive points within GroupCells pixels of the first of them (either way) form a group, of which only
    // the first, the last and those that reach furthest left, right, up and down are kept, in their
    // order: the parametric form of the per-column minimum and maximum of a graph, so that noise within a
    // pixel or two costs a few vertices per cell and still shows as wide as it is.
    constexpr double GroupCells = 3;
    const double groupSize = GroupCells * m_cellSize;
    QPolygonF piece;
    struct Member
    {
        int order = -1;
        QPointF p;
    };
    Member members[6]; // first, left, right, top, bottom, last
    bool groupOpen = false;
    int order = 0;
    auto closeGroup = [&] {
        if (!groupOpen)
            return;
        std::sort(std::begin(members), std::end(members), [](const Member& a, const Member& b) { return a.order < b.order; });
        int previous = -1;
        for (const Member& m : members) {
            if (m.order != previous)
                piece << m.p;
            previous = m.order;
        }
        groupOpen = false;
    };
    auto flush = [&] {
        closeGroup();
        if (piece.size() > 1)
            pieces.push_back(simplify(piece, 0.25 * m_cellSize));
        piece.clear();
    };
    auto append = [&](const QPointF& p) {
        const Member m{order++, p};
        if (!groupOpen || std::abs(p.x() - members[0].p.x()) > groupSize ||
            std::abs(p.y() - members[0].p.y()) > groupSize) {
            closeGroup();
            for (Member& member : members)
                member = m;
            groupOpen = true;
            return;
        }
        if (p.x() < members[1].p.x())
            members[1] = m;
        if (p.x() > members[2].p.x())
            members[2] = m;
        if (p.y() < members[3].p.y())
            members[3] = m;
        if (p.y() > members[4].p.y())
            members[4] = m;
        members[5] = m;
    };

    const AxisMap toX(keyAxis), toY(valueAxis);
    bool havePrevious = false;
    QPointF previous;
    for (auto it = mDataContainer->constBegin(); it != mDataContainer->constEnd(); ++it) {
        const QPointF p(toX(it->key), toY(it->value));
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
            flush();
            havePrevious = false;
            continue;
        }
        if (!havePrevious) {
            if (inside(bounds, p))
                append(p);
            previous = p;
            havePrevious = true;
            continue;
        }
        const bool previousInside = inside(bounds, previous);
        const bool pointInside = inside(bounds, p);
        if (previousInside && pointInside) {
            append(p);
        } else {
            QPointF a = previous, b = p;
            if (!clipSegment(bounds, a, b)) {
                flush();
            } else {
                if (!previousInside) {
                    flush();
                    append(a);
                }
                append(b);
                if (!pointInside)
                    flush();
            }
        }
        previous = p;
    }
    flush();
    return pieces;
}

QVector<QPointF> ChartDecimatedCurve::decimatedScatters() const
{
    QVector<QPointF> points;
    QCPAxis* keyAxis = mKeyAxis.data();
    QCPAxis* valueAxis = mValueAxis.data();
    if (!keyAxis || !valueAxis || mScatterStyle.isNone())
        return points;
    const QRectF bounds = QRectF(clipRect()).adjusted(-mScatterStyle.size(), -mScatterStyle.size(),
                                                      mScatterStyle.size(), mScatterStyle.size());
    const int step = mScatterSkip + 1;
    const AxisMap toX(keyAxis), toY(valueAxis);
    Cell lastCell;
    int index = 0;
    for (auto it = mDataContainer->constBegin(); it != mDataContainer->constEnd(); ++it, ++index) {
        if (index % step != 0)
            continue;
        const QPointF p(toX(it->key), toY(it->value));
        if (!inside(bounds, p))
            continue;
        const Cell cell = Cell::of(p, m_cellSize);
        if (cell == lastCell)
            continue;
        lastCell = cell;
        points << p;
    }
    return points;
}

void ChartDecimatedCurve::draw(QCPPainter* painter)
{
    if (mDataContainer->isEmpty())
        return;
    if (mLineStyle != lsNone && mPen.style() != Qt::NoPen && mPen.color().alpha() != 0) {
        applyDefaultAntialiasingHint(painter);
        // Thin lines take the raster engine's fast path for cosmetic pens.
        QPen pen = mPen;
        if (pen.widthF() <= 1)
            pen.setCosmetic(true);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // In short runs: one long self-crossing polyline costs the stroker far more than its parts.
        constexpr int Run = 64;
        for (const QPolygonF& piece : decimatedLines()) {
            for (int from = 0; from + 1 < piece.size(); from += Run)
                painter->drawPolyline(piece.constData() + from, std::min<int>(Run + 1, int(piece.size()) - from));
        }
    }
    if (!mScatterStyle.isNone()) {
        applyScattersAntialiasingHint(painter);
        mScatterStyle.applyTo(painter, mPen);
        for (const QPointF& p : decimatedScatters())
            mScatterStyle.drawShape(painter, p);
    }
}

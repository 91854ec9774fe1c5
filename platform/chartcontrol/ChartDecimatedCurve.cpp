#include "ChartDecimatedCurve.h"

#include <climits>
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

    QPolygonF piece;
    Cell lastCell;
    auto flush = [&] {
        if (piece.size() > 1)
            pieces.push_back(piece);
        piece.clear();
        lastCell = Cell();
    };
    auto append = [&](const QPointF& p) {
        const Cell cell = Cell::of(p, m_cellSize);
        if (cell == lastCell)
            return;
        piece << p;
        lastCell = cell;
    };

    bool havePrevious = false;
    QPointF previous;
    for (auto it = mDataContainer->constBegin(); it != mDataContainer->constEnd(); ++it) {
        const QPointF p(keyAxis->coordToPixel(it->key), valueAxis->coordToPixel(it->value));
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
            flush();
            havePrevious = false;
            continue;
        }
        if (!havePrevious) {
            if (bounds.contains(p))
                append(p);
            previous = p;
            havePrevious = true;
            continue;
        }
        const bool previousInside = bounds.contains(previous);
        const bool inside = bounds.contains(p);
        if (previousInside && inside) {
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
                if (!inside)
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
    Cell lastCell;
    int index = 0;
    for (auto it = mDataContainer->constBegin(); it != mDataContainer->constEnd(); ++it, ++index) {
        if (index % step != 0)
            continue;
        const QPointF p(keyAxis->coordToPixel(it->key), valueAxis->coordToPixel(it->value));
        if (!bounds.contains(p))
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
        painter->setPen(mPen);
        painter->setBrush(Qt::NoBrush);
        for (const QPolygonF& piece : decimatedLines())
            painter->drawPolyline(piece);
    }
    if (!mScatterStyle.isNone()) {
        applyScattersAntialiasingHint(painter);
        mScatterStyle.applyTo(painter, mPen);
        for (const QPointF& p : decimatedScatters())
            mScatterStyle.drawShape(painter, p);
    }
}

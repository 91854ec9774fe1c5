#include "ChartAnnotationShapes.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {

double squaredDistanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double length2 = QPointF::dotProduct(d, d);
    double t = length2 > 0 ? QPointF::dotProduct(p - a, d) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + t * d - p;
    return QPointF::dotProduct(q, q);
}

QRect boxOf(const ChartAnnotationLine& object) { return QRect(object.start, object.end).normalized(); }

// The caption's lines, wrapped at blanks to the box's width, that fit in the box from its top (the first line
// always). Only as much of the text is laid out as the box could hold in glyphs half as wide as an "i" (a line
// more than it shows), so a long caption in a small box costs what the box shows.
void drawCaption(QPainter* painter, const QRect& box, const QString& caption)
{
    const QFontMetricsF metrics(painter->font(), painter->device());
    const double narrowest = std::max(0.5, metrics.horizontalAdvance(QLatin1Char('i')) / 2);
    const qsizetype columns = qsizetype(std::min(box.width(), 1 << 14) / narrowest) + 1;
    const qsizetype rows = qsizetype(std::min(box.height(), 1 << 14) / std::max(1.0, metrics.lineSpacing())) + 2;
    QTextLayout layout(caption.left(columns * rows), painter->font(), painter->device());
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int shown = 0;
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(0, box.width()));
        line.setPosition(QPointF(0, y));
        y += line.height();
        if (shown > 0 && y > box.height() + 1)
            break;
        ++shown;
    }
    layout.endLayout();
    for (int i = 0; i < shown; ++i)
        layout.lineAt(i).draw(painter, box.topLeft());
}

constexpr double ArrowHead = 10; // pixels along the shaft
constexpr double ArrowAngle = 0.45; // radians either side of the shaft

} // namespace

void drawAnnotationShape(QPainter* painter, const ChartAnnotationLine& object)
{
    painter->save();
    painter->setPen(QPen(object.color, 1));
    painter->setBrush(Qt::NoBrush);
    switch (object.kind) {
    case ChartAnnotationLine::Kind::Line: painter->drawLine(object.start, object.end); break;
    case ChartAnnotationLine::Kind::Arrow: {
        painter->drawLine(object.start, object.end);
        const QPointF d = QPointF(object.start) - QPointF(object.end);
        const double length = std::hypot(d.x(), d.y());
        if (length >= 1) {
            const double angle = std::atan2(d.y(), d.x());
            const QPointF tip = object.end;
            const QPolygonF head{tip, tip + ArrowHead * QPointF(std::cos(angle + ArrowAngle), std::sin(angle + ArrowAngle)),
                                 tip + ArrowHead * QPointF(std::cos(angle - ArrowAngle), std::sin(angle - ArrowAngle))};
            painter->setBrush(object.color);
            painter->drawPolygon(head);
        }
        break;
    }
    case ChartAnnotationLine::Kind::Rect: painter->drawRect(boxOf(object)); break;
    case ChartAnnotationLine::Kind::Text: {
        const QRect box = boxOf(object);
        painter->setPen(object.color);
        drawCaption(painter, box, object.caption);
        break;
    }
    }
    painter->restore();
}

bool annotationHit(const ChartAnnotationLine& object, QPoint pixel, int reach)
{
    const double r2 = double(reach) * reach;
    switch (object.kind) {
    case ChartAnnotationLine::Kind::Line:
    case ChartAnnotationLine::Kind::Arrow: return squaredDistanceToSegment(pixel, object.start, object.end) <= r2;
    case ChartAnnotationLine::Kind::Rect: {
        const QRect b = boxOf(object);
        const QPointF corners[] = {b.topLeft(), b.topRight(), b.bottomRight(), b.bottomLeft()};
        for (int i = 0; i < 4; ++i)
            if (squaredDistanceToSegment(pixel, corners[i], corners[(i + 1) % 4]) <= r2)
                return true;
        return false;
    }
    case ChartAnnotationLine::Kind::Text: return boxOf(object).adjusted(-reach, -reach, reach, reach).contains(pixel);
    }
    return false;
}

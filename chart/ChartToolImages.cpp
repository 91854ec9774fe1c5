#include "ChartToolImages.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

constexpr int Size = 20;

QPixmap draw(const std::function<void(QPainter&)>& paint)
{
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    paint(p);
    return pixmap;
}

// A small curve through the picture, the motif of the curve tools.
QPainterPath curve()
{
    QPainterPath path(QPointF(2, 16));
    path.cubicTo(QPointF(7, 2), QPointF(12, 18), QPointF(18, 4));
    return path;
}

} // namespace

namespace ChartToolImages {

QPixmap selectionImage(int index)
{
    const QColor strip(70, 130, 220, 110);
    switch (index) {
    case 0: // X region: a vertical strip
        return draw([&](QPainter& p) {
            p.fillRect(QRectF(7, 2, 6, 16), strip);
            p.drawLine(QPointF(7, 2), QPointF(7, 18));
            p.drawLine(QPointF(13, 2), QPointF(13, 18));
        });
    case 1: // Y region: a horizontal strip
        return draw([&](QPainter& p) {
            p.fillRect(QRectF(2, 7, 16, 6), strip);
            p.drawLine(QPointF(2, 7), QPointF(18, 7));
            p.drawLine(QPointF(2, 13), QPointF(18, 13));
        });
    case 2: // curve selector: a list beside a curve
        return draw([](QPainter& p) {
            for (int y : {4, 9, 14})
                p.drawLine(QPointF(2, y), QPointF(8, y));
            p.drawPath(curve().translated(2, 0));
        });
    case 5: // freehand line
        return draw([](QPainter& p) {
            p.setPen(QPen(QColor(200, 40, 40), 2));
            p.drawLine(QPointF(3, 17), QPointF(17, 3));
        });
    case 6: // found peaks: a peak with its mark
        return draw([](QPainter& p) {
            QPainterPath path(QPointF(1, 17));
            path.cubicTo(QPointF(8, 17), QPointF(8, 3), QPointF(10, 3));
            path.cubicTo(QPointF(12, 3), QPointF(12, 17), QPointF(19, 17));
            p.drawPath(path);
            p.setPen(QPen(QColor(200, 40, 40), 1.5));
            p.drawLine(QPointF(10, 1), QPointF(10, 6));
        });
    case 7: // keyboard
        return draw([](QPainter& p) {
            p.drawRoundedRect(QRectF(2, 6, 16, 9), 2, 2);
            for (int x : {5, 9, 13})
                p.drawPoint(QPointF(x, 9));
            p.drawLine(QPointF(6, 12.5), QPointF(14, 12.5));
        });
    case 8: // curve portion by mouse: a curve with a thick stretch
        return draw([](QPainter& p) {
            p.drawPath(curve());
            p.setPen(QPen(QColor(200, 40, 40), 3));
            p.drawLine(QPointF(9, 10), QPointF(12, 11));
        });
    case 9: // disabled points: hollow markers
        return draw([](QPainter& p) {
            p.setBrush(Qt::NoBrush);
            for (const QPointF c : {QPointF(5, 14), QPointF(10, 8), QPointF(15, 12)})
                p.drawEllipse(c, 2.5, 2.5);
            p.drawLine(QPointF(3, 3), QPointF(17, 17));
        });
    case 10: // fixed axes: axes with a lock bar
        return draw([](QPainter& p) {
            p.drawLine(QPointF(3, 2), QPointF(3, 17));
            p.drawLine(QPointF(3, 17), QPointF(18, 17));
            p.drawRect(QRectF(9, 6, 7, 6));
        });
    default:
        return {};
    }
}

QPixmap applyTemplateImage()
{
    return draw([](QPainter& p) {
        p.drawRect(QRectF(3, 2, 11, 15));
        p.drawLine(QPointF(10, 10), QPointF(18, 10));
        p.drawLine(QPointF(15, 7), QPointF(18, 10));
        p.drawLine(QPointF(15, 13), QPointF(18, 10));
    });
}

QPixmap saveTemplateImage()
{
    return draw([](QPainter& p) {
        p.drawRect(QRectF(3, 3, 14, 14));
        p.fillRect(QRectF(6, 3, 8, 5), QColor(40, 40, 40));
        p.drawRect(QRectF(6, 11, 8, 6));
    });
}

QPixmap zoomImage()
{
    return draw([](QPainter& p) {
        p.drawEllipse(QPointF(8, 8), 5, 5);
        p.setPen(QPen(QColor(40, 40, 40), 2.5));
        p.drawLine(QPointF(12, 12), QPointF(18, 18));
    });
}

} // namespace ChartToolImages

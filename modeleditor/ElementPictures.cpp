/*
 * Draws the editor's pictures into pixmaps with QPainter: element pictures, the two electrode
 * pictures and the waste bin. picture uses the bitmap bytes carried by the type and draws a symbol
 * on a grey 64 x 32 pixmap only when those bytes are empty or fail to decode. symbol chooses by
 * the lower-cased type name: a resistor zigzag, capacitor plates, inductor loops, or a labelled
 * box for any other type. Every element symbol has its leads on the middle row, so pictures line
 * up on the grid.
 */
#include "ElementPictures.h"

#include "ElementCatalogue.h"

#include <QPainter>
#include <QPainterPath>

namespace ElementPictures {
namespace {

// Mid is the vertical centre of the 32-pixel height, where both leads meet the pixmap's edges.
constexpr int W = 64, H = 32, Mid = 16;

void leads(QPainter& p, int from, int to)
{
    p.drawLine(0, Mid, from, Mid);
    p.drawLine(to, Mid, W, Mid);
}

void symbol(QPainter& p, const QString& type)
{
    const QString t = type.toLower();
    if (t == "cres") {
        leads(p, 14, 50);
        QPainterPath zig;
        zig.moveTo(14, Mid);
        // Six points 6 pixels apart alternate 6 pixels above and below the middle, from x = 17
        // (above) to x = 47 (below), before the path returns to the lead at x = 50.
        for (int i = 0; i < 6; ++i)
            zig.lineTo(17 + i * 6, i % 2 ? Mid + 6 : Mid - 6);
        zig.lineTo(50, Mid);
        p.drawPath(zig);
    } else if (t == "ccap") {
        leads(p, 28, 36);
        p.drawLine(28, 6, 28, 26);
        p.drawLine(36, 6, 36, 26);
    } else if (t == "cind") {
        leads(p, 12, 52);
        // Four arcs 10 pixels wide run from x = 12 to 52; angles are in sixteenths of a degree, so
        // 180 * 16 from 0 draws the upper half of each ellipse.
        for (int i = 0; i < 4; ++i)
            p.drawArc(QRectF(12 + i * 10, Mid - 6, 10, 12), 0, 180 * 16);
    } else {
        leads(p, 12, 52);
        p.drawRect(12, 8, 40, 16);
        QFont f("DejaVu Sans", 7);
        f.setBold(true);
        p.setFont(f);
        // The box shows up to five letters from the second on, in the name's own case; for example
        // "Ccpe" gives "cpe".
        p.drawText(QRect(12, 8, 40, 16), Qt::AlignCenter, type.mid(1, 5));
    }
}

} // namespace

QPixmap picture(const ComponentType& type)
{
    QPixmap pixmap;
    if (!type.Bitmap.isEmpty() && pixmap.loadFromData(type.Bitmap))
        return pixmap;
    pixmap = QPixmap(W, H);
    pixmap.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    symbol(p, type.TypeName);
    return pixmap;
}

QPixmap electrode(const QString& label)
{
    QPixmap pixmap(32, 40);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(90, 90, 90));
    // A label starting with R puts the plate at the left with the lead leaving to the right; any
    // other label puts the plate at the right.
    const bool reference = label.startsWith('R');
    p.drawRect(reference ? 4 : 20, 4, 8, 20);
    // The lead to the electrode's connection point: on the right of R.E., on the left of W.E.
    p.drawLine(reference ? 12 : 0, 16, reference ? 32 : 20, 16);
    QFont f("Arial", 7);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 24, 32, 16), Qt::AlignCenter, label);
    return pixmap;
}

QPixmap wasteBin()
{
    QPixmap pixmap(36, 36);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(9, 10, 18, 22);
    p.drawLine(6, 8, 30, 8);
    p.drawLine(15, 5, 21, 5);
    for (int x = 14; x <= 22; x += 4)
        p.drawLine(x, 14, x, 28);
    return pixmap;
}

} // namespace ElementPictures

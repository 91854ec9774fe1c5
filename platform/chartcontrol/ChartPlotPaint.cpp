// ChartPlotControl: painting on screen: the hooks around a replot and the layers QCustomPlot does not draw itself.
#include <algorithm>

#include "ChartAnnotationShapes.h"
#include "ChartPlotControlPrivate.h"

void ChartPlotControl::Private::beforeReplot()
{
    inPaint = true;
    sync();
    fitLayout();
    paintInfo.clientSize = plot->viewport().size();
    paintInfo.plotRect = plot->axisRect()->rect();
    if (listener) {
        listener->paintStarting(paintInfo);
        applyAxes();
        fitLayout();
    }
    paintInfo.legend = legendRect();
    layoutDirty = false;
}

void ChartPlotControl::Private::afterReplot()
{
    if (listener)
        listener->paintFinished(paintInfo);
    inPaint = false;
}

void ChartPlotControl::Private::drawStrips(QCPPainter* painter) const
{
    const QRect area = plot->axisRect()->rect();
    for (const ChartStrip& strip : strips) {
        QRectF r;
        if (strip.axis == ChartAxis::X) {
            const double a = plot->xAxis->coordToPixel(strip.from), b = plot->xAxis->coordToPixel(strip.to);
            r = QRectF(QPointF(std::min(a, b), area.top()), QPointF(std::max(a, b), area.bottom() + 1));
        } else {
            QCPAxis* axis = plotAxis(strip.axis == ChartAxis::Y2 ? ChartAxis::Y2 : ChartAxis::Y);
            const double a = axis->coordToPixel(strip.from), b = axis->coordToPixel(strip.to);
            r = QRectF(QPointF(area.left(), std::min(a, b)), QPointF(area.right() + 1, std::max(a, b)));
        }
        if (r.width() < 1 && strip.axis == ChartAxis::X)
            r.setWidth(1);
        if (r.height() < 1 && strip.axis != ChartAxis::X)
            r.setHeight(1);
        painter->fillRect(r, strip.color);
    }
}

void ChartPlotControl::Private::drawTitles(QCPPainter* painter) const
{
    painter->setAntialiasing(true);
    for (int p = 0; p < 4; ++p) {
        if (titles[p].isEmpty())
            continue;
        const auto place = ChartTitlePlace(p);
        const QRect r = titleRect(place);
        const ChartTitleLayout& layout = titleLayouts[p];
        const QString text = layout.lines.isEmpty() ? titles[p] : layout.lines.join(u'\n');
        painter->setFont(layout.lines.isEmpty() ? titleFonts[p] : layout.font);
        painter->setPen(Qt::black);
        if (place == ChartTitlePlace::Left || place == ChartTitlePlace::Right) {
            painter->save();
            painter->translate(QRectF(r).center());
            painter->rotate(place == ChartTitlePlace::Left ? -90 : 90);
            painter->drawText(QRectF(-r.height() / 2.0, -r.width() / 2.0, r.height(), r.width()), Qt::AlignCenter,
                              text);
            painter->restore();
        } else {
            painter->drawText(r, Qt::AlignCenter, text);
        }
    }
}

void ChartPlotControl::Private::drawAnnotations(QCPPainter* painter) const
{
    painter->setAntialiasing(true);
    for (const Annotation& a : annotations) {
        const bool selected = std::find(selection.begin(), selection.end(), a.id) != selection.end();
        drawAnnotationShape(painter, a.line);
        if (selected && paintInfo.target == ChartPaintTarget::Screen) {
            painter->setPen(QPen(Qt::black, 1));
            painter->setBrush(Qt::white);
            for (QPoint end : {a.line.start, a.line.end})
                painter->drawRect(QRect(end - QPoint(3, 3), QSize(6, 6)));
            painter->setBrush(Qt::NoBrush);
        }
    }
}

void ChartPlotControl::Private::drawRubberBand(QCPPainter* painter) const
{
    painter->setAntialiasing(false);
    painter->setBrush(Qt::NoBrush);
    for (const auto* shapes : {&rubber, &zoomBand}) {
        for (const ChartRubberShape& shape : *shapes) {
            painter->setPen(shape.pen);
            switch (shape.kind) {
            case ChartRubberShape::Kind::Line: painter->drawLine(shape.a, shape.b); break;
            case ChartRubberShape::Kind::Rect: painter->drawRect(QRect(shape.a, shape.b).normalized()); break;
            case ChartRubberShape::Kind::Cross:
                painter->drawLine(shape.a - QPoint(shape.arm, 0), shape.a + QPoint(shape.arm, 0));
                painter->drawLine(shape.a - QPoint(0, shape.arm), shape.a + QPoint(0, shape.arm));
                break;
            }
        }
    }
}

void ChartPlotControl::Private::replotOverlays()
{
    if (inPaint)
        return;
    plot->layer(QStringLiteral("annotations"))->replot();
    plot->layer(QStringLiteral("rubber"))->replot();
}

void ChartPlotControl::requestPaint()
{
    if (!d->inPaint)
        d->plot->replot(QCustomPlot::rpQueuedReplot);
}

void ChartPlotControl::paintNow()
{
    if (d->inPaint)
        return;
    d->plot->replot(QCustomPlot::rpImmediateRefresh);
}

// ChartPlotControl: painting into any rectangle of any device (printing, export), and PNG export.
#include <QImage>
#include <QPicture>
#include <algorithm>

#include "ChartPlotControlPrivate.h"

void ChartPlotControl::paint(QPainter& painter, const QRectF& rect)
{
    if (d->inPaint || rect.width() < 1 || rect.height() < 1)
        return;
    // Laid out at 96 dots per inch and scaled to the device, so fonts and pens keep their proportions.
    const QPaintDevice* device = painter.device();
    const double scale = device ? std::max(1.0, device->logicalDpiX() / 96.0) : 1.0;
    const QSize layoutSize = (rect.size() / scale).toSize().expandedTo(QSize(1, 1));
    const ChartPaintTarget target =
        painter.device() && painter.device()->devType() == QInternal::Image ? ChartPaintTarget::Export
                                                                            : ChartPaintTarget::Print;
    d->ensureLayout();
    const QRect screenViewport = d->plot->viewport();
    d->inPaint = true;
    d->paintInfo.target = target;
    d->plot->setViewport(QRect(QPoint(), layoutSize));
    d->sync();
    d->fitLayout();
    d->paintInfo.clientSize = layoutSize;
    d->paintInfo.plotRect = d->plot->axisRect()->rect();
    if (d->listener) {
        d->listener->paintStarting(d->paintInfo);
        d->applyAxes();
        d->fitLayout();
    }
    d->paintInfo.legend = d->legendRect();
    d->layoutDirty = false;
    d->printedBoxes = d->boxes();
    // Decimate to the pixels of the device, not to those of the layout.
    const double cellSize = std::min(layoutSize.width() / rect.width(), layoutSize.height() / rect.height());
    d->setCellSize(cellSize);
    QPicture picture;
    {
        QCPPainter recorder(&picture);
        if (target == ChartPaintTarget::Print) {
            // Texts as texts and lines as lines: no label drawn from a cached bitmap.
            recorder.setMode(QCPPainter::pmVectorized);
            recorder.setMode(QCPPainter::pmNoCaching);
        }
        d->plot->toPainter(&recorder, layoutSize.width(), layoutSize.height());
    }
    // A picture played on a device of another resolution scales itself by the ratio of the two.
    const double playX = device ? double(device->logicalDpiX()) / picture.logicalDpiX() : 1.0;
    const double playY = device ? double(device->logicalDpiY()) / picture.logicalDpiY() : 1.0;
    painter.save();
    painter.translate(rect.topLeft());
    painter.scale(rect.width() / layoutSize.width() / playX, rect.height() / layoutSize.height() / playY);
    painter.setClipRect(QRectF(0, 0, layoutSize.width() * playX, layoutSize.height() * playY));
    painter.drawPicture(0, 0, picture);
    painter.restore();

    d->setCellSize(1.0);
    const ChartPaintInfo printed = d->paintInfo;
    d->paintInfo = ChartPaintInfo();
    d->plot->setViewport(screenViewport);
    d->layoutDirty = true;
    d->ensureLayout();
    if (d->listener)
        d->listener->paintFinished(printed);
    d->inPaint = false;
}

bool ChartPlotControl::exportPng(const QString& fileName, QSize size)
{
    if (size.isEmpty())
        size = this->size();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(d->background);
    {
        QPainter painter(&image);
        paint(painter, QRectF(QPointF(), QSizeF(size)));
    }
    return image.save(fileName, "PNG");
}

ChartLayoutBoxes ChartPlotControl::printedLayoutBoxes(QSize size)
{
    QPicture picture;
    QPainter painter(&picture);
    d->printedBoxes = {};
    paint(painter, QRectF(QPointF(), QSizeF(size)));
    return d->printedBoxes;
}

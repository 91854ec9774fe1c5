// ChartPlotControl: the layout of the chart: the room of the titles, the place of the legend, the boxes of what
// is drawn.
#include <QScopedValueRollback>
#include <algorithm>
#include <cmath>

#include "ChartPlotControlPrivate.h"

void ChartPlotControl::Private::ensureLayout() const
{
    // While a print or export runs, the plot is laid out for it, not for the screen.
    const bool screen = paintInfo.target == ChartPaintTarget::Screen;
    if (fitting || (!layoutDirty && (!screen || plot->viewport() == QRect(QPoint(), q->size()))))
        return;
    auto* self = const_cast<Private*>(this);
    self->sync();
    self->fitLayout();
    layoutDirty = false;
}

void ChartPlotControl::Private::fitLayout()
{
    // Owners asked for labels or drawn content while it runs may ask for pixels: they get this layout's.
    const QScopedValueRollback<bool> inFit(fitting, true);
    // What the last fit added beside the plot goes first; the gaps are the least room again.
    legendBeside = 0;
    legendBelow = 0;
    plot->legend->setFillOrder(QCPLayoutGrid::foRowsFirst, true);
    plot->legend->setWrap(0);
    plot->axisRect()->setMinimumMargins(QMargins(gaps[0], 0, gaps[1], 0));
    plot->layoutNow();
    // The titles' room depends on the plot, and the plot on the room the titles take: twice settles it.
    for (int pass = 0; pass < 2; ++pass) {
        layOutTitles();
        plot->layoutNow();
    }
    placeLegend();
}

void ChartPlotControl::Private::layOutTitles()
{
    const QRect client = plot->viewport();
    const QRect area = plot->axisRect()->rect();
    for (int p = 0; p < 4; ++p) {
        const auto place = ChartTitlePlace(p);
        const bool across = place == ChartTitlePlace::Top || place == ChartTitlePlace::Bottom;
        const double room = across ? client.width() - 12.0 : std::max(40, area.height()) * 1.0;
        titleLayouts[p] = ChartTitleFitter::fit(titles[p], titleFonts[p], room);
    }
    const auto thickness = [this](ChartTitlePlace place) {
        const ChartTitleLayout& layout = titleLayouts[int(place)];
        return layout.lines.isEmpty() ? 0 : int(std::ceil(layout.size.height()));
    };
    // Above the plot: the title with some air over the half of the top Y label that stands above the plot;
    // below it: the X axis's numbers, then the title.
    const QFontMetrics labels(chartFont);
    const int top = std::max(gaps[2], thickness(ChartTitlePlace::Top) + labels.height() / 2 + 8);
    const int numbers = plot->xAxis->visible() ? labels.height() + plot->xAxis->tickLengthOut() + plot->xAxis->tickLabelPadding() + 4 : 0;
    const int bottomTitle = thickness(ChartTitlePlace::Bottom);
    const int bottom = std::max(gaps[3], bottomTitle > 0 ? numbers + bottomTitle + 6 : 0);
    plot->axisRect()->setMargins(QMargins(gaps[0], top, gaps[1], bottom));
    // A side's title stands at the chart's edge, outside the numbers of the axis on that side.
    for (const auto& [axis, place] : {std::pair{plot->yAxis, ChartTitlePlace::Left}, std::pair{plot->yAxis2, ChartTitlePlace::Right}})
        axis->setPadding(titles[int(place)].isEmpty() ? 0 : thickness(place) + 8);
}

ChartLegendPlacer::Drawn ChartPlotControl::Private::drawnPixels() const
{
    ChartLegendPlacer::Drawn drawn = seriesPixels();
    if (listener)
        listener->drawnOverPlot(drawn.lines, drawn.boxes);
    drawn.clearance = 4;
    return drawn;
}

ChartLegendPlacer::Drawn ChartPlotControl::Private::seriesPixels() const
{
    ChartLegendPlacer::Drawn drawn;
    const QRectF area = plot->axisRect()->rect();
    for (const Series& s : series) {
        if (!s.plottable || !s.plottable->visible())
            continue;
        const QCPAxis* valueAxis = s.plottable->valueAxis();
        const auto gallery = ChartGallery(s.style.gallery);
        const bool lines = gallery != ChartGallery::Marks && gallery != ChartGallery::Scatter && s.style.lineWidth > 0;
        const bool markers = s.style.markerShape != ChartMarkerShape::None;
        QPolygonF line;
        for (std::size_t i = 0; i < s.x.size(); ++i) {
            if (!shown(s, i))
                continue;
            const QPointF pixel(plot->xAxis->coordToPixel(s.x[i]), valueAxis->coordToPixel(s.y[i]));
            if (!std::isfinite(pixel.x()) || !std::isfinite(pixel.y()))
                continue;
            if (lines)
                line << pixel;
            if (markers && area.contains(pixel))
                drawn.points.push_back(pixel);
        }
        if (lines)
            drawn.lines.push_back(std::move(line));
        else if (!markers)
            drawn.points.insert(drawn.points.end(), line.begin(), line.end());
    }
    return drawn;
}

ChartLayoutBoxes ChartPlotControl::Private::boxes() const
{
    ChartLayoutBoxes b;
    b.client = plot->viewport();
    const QRect area = plot->axisRect()->rect();
    b.plot = area;
    for (int a = 0; a < AxisCount; ++a) {
        const QCPAxis* axis = plotAxis(ChartAxis(a));
        if (!axis->visible() || !axis->tickLabels())
            continue;
        const QFontMetricsF metrics(axis->tickLabelFont());
        const QVector<double> ticks = axis->tickVector();
        const QVector<QString> labels = axis->tickVectorLabels();
        const double distance = axis->tickLengthOut() + axis->tickLabelPadding();
        for (qsizetype i = 0; i < ticks.size() && i < labels.size(); ++i) {
            if (!axis->range().contains(ticks[i]))
                continue;
            const double at = axis->coordToPixel(ticks[i]);
            const QSizeF size(metrics.horizontalAdvance(labels[i]), metrics.height());
            QRectF r;
            switch (axis->axisType()) {
            case QCPAxis::atBottom: r = QRectF(at - size.width() / 2, area.bottom() + 1 + distance, size.width(), size.height()); break;
            case QCPAxis::atLeft: r = QRectF(area.left() - distance - size.width(), at - size.height() / 2, size.width(), size.height()); break;
            case QCPAxis::atRight: r = QRectF(area.right() + 1 + distance, at - size.height() / 2, size.width(), size.height()); break;
            default: break;
            }
            b.tickLabels[a].push_back(r);
            b.tickTexts[a] << labels[i];
        }
    }
    for (int p = 0; p < 4; ++p) {
        if (titles[p].isEmpty())
            continue;
        // The box of the text itself, not the room around it.
        const QRect room = titleRect(ChartTitlePlace(p));
        const QSizeF text = titleLayouts[p].size;
        const bool across = p == int(ChartTitlePlace::Top) || p == int(ChartTitlePlace::Bottom);
        const QSizeF size = across ? text : text.transposed();
        b.titles[p] = QRectF(QPointF(room.center()) - QPointF(size.width() / 2, size.height() / 2), size);
        b.titleLines[p] = titleLayouts[p].lines;
    }
    if (plot->legend->visible())
        b.legend = plot->legend->outerRect();
    ChartLegendPlacer::Drawn drawn = drawnPixels();
    b.points = std::move(drawn.points);
    b.lines = std::move(drawn.lines);
    b.boxes = std::move(drawn.boxes);
    return b;
}

void ChartPlotControl::Private::placeLegend()
{
    QCPLegend* legend = plot->legend;
    if (!legend->visible())
        return;
    QCPLayoutInset* insets = plot->axisRect()->insetLayout();
    int index = -1;
    for (int i = 0; i < insets->elementCount(); ++i)
        if (insets->elementAt(i) == legend)
            index = i;
    if (index < 0)
        return;
    const QSize size = legend->minimumOuterSizeHint();
    QRect area = plot->axisRect()->rect();
    std::optional<QRectF> place = ChartLegendPlacer::freePlace(area, size, 6, drawnPixels());
    if (!place) {
        // No place in the plot is free: beside it, beyond the numbers and title on its right, while that
        // leaves the plot half its width; else below everything, its entries side by side.
        const QRect client = plot->viewport();
        if (size.width() + 10 <= area.width() / 2) {
            const int right = plot->axisRect()->margins().right();
            legendBeside = size.width() + 10;
            plot->axisRect()->setMinimumMargins(QMargins(gaps[0], 0, right + legendBeside, 0));
            plot->layoutNow();
            area = plot->axisRect()->rect();
            place = QRectF(QPointF(area.right() + 1 + right + 4, area.top()), QSizeF(size));
        } else {
            int widest = 1;
            for (int i = 0; i < legend->itemCount(); ++i) // a wrapped grid counts its empty cells too
                if (QCPAbstractLegendItem* item = legend->item(i))
                    widest = std::max(widest, item->minimumOuterSizeHint().width());
            // The legend's own margins and frame take some room of the width too.
            const int frame = legend->margins().left() + legend->margins().right() + 12;
            legend->setWrap(std::max(1, (client.width() - frame) / (widest + legend->columnSpacing())));
            legend->setFillOrder(QCPLayoutGrid::foColumnsFirst, true);
            const QSize row = legend->minimumOuterSizeHint();
            legendBelow = row.height() + 6;
            QMargins margins = plot->axisRect()->margins();
            margins.setBottom(margins.bottom() + legendBelow);
            plot->axisRect()->setMargins(margins);
            plot->layoutNow();
            area = plot->axisRect()->rect();
            const double x = std::max(double(client.left() + 2), client.center().x() - row.width() / 2.0);
            place = QRectF(QPointF(x, client.bottom() - legendBelow + 3), QSizeF(row));
        }
    }
    // The inset layout keeps margins of its own inside the plot: the place is given in its rectangle.
    const QRect frame = insets->rect();
    if (frame.width() <= 0 || frame.height() <= 0)
        return;
    insets->setInsetPlacement(index, QCPLayoutInset::ipFree);
    insets->setInsetRect(index, QRectF((place->left() - frame.left()) / frame.width(),
                                       (place->top() - frame.top()) / frame.height(),
                                       place->width() / frame.width(), place->height() / frame.height()));
    plot->layoutNow();
}

QRect ChartPlotControl::Private::titleRect(ChartTitlePlace place) const
{
    const int p = int(place);
    const ChartTitleLayout& layout = titleLayouts[p];
    const int length = std::max(80, int(std::ceil(layout.size.width())) + 8);
    const int thickness = std::max(int(std::ceil(layout.size.height())), QFontMetrics(titleFonts[p]).height()) + 2;
    const QRect area = plot->axisRect()->rect();
    const QRect client = plot->viewport();
    // Centred on the plot, but kept inside the chart when the plot's middle leaves too little room.
    const int across = std::clamp(area.center().x() - length / 2, client.left() + 2,
                                  std::max(client.left() + 2, client.right() - 2 - length));
    switch (place) {
    case ChartTitlePlace::Top:
        return QRect(across, std::max(2, (area.top() - QFontMetrics(chartFont).height() / 2 - thickness) / 2), length,
                     thickness);
    case ChartTitlePlace::Bottom:
        return QRect(across, client.bottom() - thickness - 2 - legendBelow, length, thickness);
    case ChartTitlePlace::Left:
        return QRect(client.left() + 4, area.center().y() - length / 2, thickness, length);
    case ChartTitlePlace::Right:
        return QRect(client.right() - 4 - thickness - legendBeside, area.center().y() - length / 2, thickness, length);
    }
    return {};
}

QRect ChartPlotControl::plotRect() const
{
    d->ensureLayout();
    return d->plot->axisRect()->rect();
}

void ChartPlotControl::updateLayout()
{
    d->layoutDirty = true;
    d->ensureLayout();
}

ChartLayoutBoxes ChartPlotControl::layoutBoxes() const
{
    d->ensureLayout();
    return d->boxes();
}

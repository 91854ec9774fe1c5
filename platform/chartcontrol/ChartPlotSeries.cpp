// ChartPlotControl: the series as QCustomPlot plottables, their styles and marked points, and their decimation.
#include <algorithm>
#include <cmath>

#include "ChartDecimatedCurve.h"
#include "ChartGraph.h"
#include "ChartPlotControlPrivate.h"

namespace {

Qt::PenStyle penStyle(ChartLineStyle style)
{
    switch (style) {
    case ChartLineStyle::Dash: return Qt::DashLine;
    case ChartLineStyle::Dot: return Qt::DotLine;
    case ChartLineStyle::DashDot: return Qt::DashDotLine;
    case ChartLineStyle::DashDotDot: return Qt::DashDotDotLine;
    case ChartLineStyle::Solid: break;
    }
    return Qt::SolidLine;
}

QCPScatterStyle scatterStyle(const ChartSeriesStyle& style, const QPen& pen)
{
    const double size = 2.0 * std::max(0, style.markerSize) + 2;
    const QBrush fill(style.color);
    switch (style.markerShape) {
    case ChartMarkerShape::None: return QCPScatterStyle(QCPScatterStyle::ssNone);
    case ChartMarkerShape::Rect: return QCPScatterStyle(QCPScatterStyle::ssSquare, pen, fill, size);
    case ChartMarkerShape::Circle: return QCPScatterStyle(QCPScatterStyle::ssCircle, pen, fill, size);
    case ChartMarkerShape::Triangle: return QCPScatterStyle(QCPScatterStyle::ssTriangle, pen, fill, size);
    case ChartMarkerShape::Diamond: return QCPScatterStyle(QCPScatterStyle::ssDiamond, pen, fill, size);
    case ChartMarkerShape::Marble: {
        QRadialGradient gradient(QPointF(-1, -1), 3);
        gradient.setColorAt(0, Qt::white);
        gradient.setColorAt(1, style.color);
        return QCPScatterStyle(QCPScatterStyle::ssCircle, pen, QBrush(gradient), size);
    }
    case ChartMarkerShape::HorzLine: {
        QPainterPath path;
        path.moveTo(-3, 0);
        path.lineTo(3, 0);
        return QCPScatterStyle(path, pen, Qt::NoBrush, size);
    }
    case ChartMarkerShape::VertLine: {
        QPainterPath path;
        path.moveTo(0, -3);
        path.lineTo(0, 3);
        return QCPScatterStyle(path, pen, Qt::NoBrush, size);
    }
    case ChartMarkerShape::Cross: return QCPScatterStyle(QCPScatterStyle::ssCross, pen, Qt::NoBrush, size);
    case ChartMarkerShape::InvertedTriangle:
        return QCPScatterStyle(QCPScatterStyle::ssTriangleInverted, pen, fill, size);
    case ChartMarkerShape::Cube: {
        QPainterPath path;
        path.addRect(-3, -3, 6, 6);
        path.moveTo(-3, -3);
        path.lineTo(-1.5, -4.5);
        path.lineTo(4.5, -4.5);
        path.lineTo(4.5, 1.5);
        path.lineTo(3, 3);
        path.moveTo(3, -3);
        path.lineTo(4.5, -4.5);
        return QCPScatterStyle(path, pen, fill, size);
    }
    }
    return QCPScatterStyle(QCPScatterStyle::ssCircle, pen, fill, size);
}

} // namespace

void ChartPlotControl::Private::rebuildPlottables()
{
    plot->clearPlottables();
    plot->legend->clearItems();
    for (Series& s : series) {
        s.plottable = nullptr;
        s.markScatter = nullptr;
        bool sorted = true;
        int drawn = 0;
        double lastX = -std::numeric_limits<double>::infinity();
        const auto whole = [](double v) { return std::abs(v) < 1e15 && std::floor(v) == v; };
        s.wholeX = s.wholeY = true;
        for (std::size_t i = 0; i < s.x.size(); ++i) {
            if (!shown(s, i))
                continue;
            sorted = sorted && s.x[i] >= lastX;
            lastX = s.x[i];
            s.wholeX = s.wholeX && whole(s.x[i]);
            s.wholeY = s.wholeY && whole(s.y[i]);
            ++drawn;
        }
        if (drawn == 0)
            s.wholeX = s.wholeY = false;
        if (sorted) {
            auto* graph = new ChartGraph(plot->xAxis, plot->yAxis);
            QVector<QCPGraphData> data;
            data.reserve(drawn);
            for (std::size_t i = 0; i < s.x.size(); ++i)
                if (shown(s, i))
                    data.append(QCPGraphData(s.x[i], s.y[i]));
            graph->data()->set(data, true);
            s.plottable = graph;
        } else {
            auto* curve = new ChartDecimatedCurve(plot->xAxis, plot->yAxis);
            QVector<QCPCurveData> data;
            data.reserve(drawn);
            for (std::size_t i = 0; i < s.x.size(); ++i)
                if (shown(s, i))
                    data.append(QCPCurveData(double(data.size()), s.x[i], s.y[i]));
            curve->data()->set(data, true);
            s.plottable = curve;
        }
        s.plottable->setLayer(QStringLiteral("main"));
    }
    // The marks go after every series, so they are drawn over all of them.
    for (Series& s : series) {
        if (s.marks.empty())
            continue;
        auto* marks = new QCPCurve(plot->xAxis, plot->yAxis);
        QVector<QCPCurveData> data;
        for (int p : s.marks)
            if (p >= 0 && std::size_t(p) < s.x.size() && shown(s, std::size_t(p)))
                data.append(QCPCurveData(double(data.size()), s.x[p], s.y[p]));
        marks->data()->set(data, true);
        marks->setLineStyle(QCPCurve::lsNone);
        s.markScatter = marks;
    }
    dataDirty = false;
}

void ChartPlotControl::Private::applyStyles()
{
    for (Series& s : series) {
        if (!s.plottable)
            continue;
        const ChartSeriesStyle& style = s.style;
        QCPAxis* valueAxis = plotAxis(style.axis == ChartAxis::Y2 ? ChartAxis::Y2 : ChartAxis::Y);
        s.plottable->setValueAxis(valueAxis);
        const QColor lineColor = style.border ? style.lineColor : style.color;
        QPen pen(lineColor, std::max(0, style.lineWidth), penStyle(style.lineStyle));
        if (style.lineWidth <= 0)
            pen.setStyle(Qt::NoPen);
        const QPen markerPen(style.border ? style.lineColor : style.color, 1);
        const auto gallery = ChartGallery(style.gallery);
        const bool noLine = gallery == ChartGallery::Marks || gallery == ChartGallery::Scatter;
        s.plottable->setPen(pen);
        s.plottable->setName(style.legendText);
        if (auto* graph = qobject_cast<QCPGraph*>(s.plottable)) {
            graph->setLineStyle(noLine ? QCPGraph::lsNone
                                       : gallery == ChartGallery::Bar ? QCPGraph::lsImpulse : QCPGraph::lsLine);
            QColor fill = style.color;
            fill.setAlpha(80);
            graph->setBrush(gallery == ChartGallery::Area ? QBrush(fill) : QBrush(Qt::NoBrush));
            graph->setScatterStyle(scatterStyle(style, markerPen));
            graph->setScatterSkip(std::max(0, style.markerStep - 1));
        } else if (auto* curve = qobject_cast<QCPCurve*>(s.plottable)) {
            curve->setLineStyle(noLine ? QCPCurve::lsNone : QCPCurve::lsLine);
            curve->setScatterStyle(scatterStyle(style, markerPen));
            curve->setScatterSkip(std::max(0, style.markerStep - 1));
        }
        const bool inLegend = plot->legend->hasItemWithPlottable(s.plottable);
        if (!style.legendText.isEmpty() && !inLegend)
            s.plottable->addToLegend();
        else if (style.legendText.isEmpty() && inLegend)
            s.plottable->removeFromLegend();
        if (s.markScatter) {
            s.markScatter->setValueAxis(valueAxis);
            s.markScatter->setPen(markPen);
            s.markScatter->setScatterStyle(
                QCPScatterStyle(QCPScatterStyle::ssCross, markPen, Qt::NoBrush, 2.0 * (style.markerSize + 1)));
        }
    }
    plot->legend->setVisible(legendVisible && plot->legend->itemCount() > 0);
}

void ChartPlotControl::Private::setCellSize(double size)
{
    for (Series& s : series)
        if (auto* curve = dynamic_cast<ChartDecimatedCurve*>(s.plottable))
            curve->setCellSize(size);
}

void ChartPlotControl::setSeriesStyle(int series, const ChartSeriesStyle& style)
{
    if (series < 0 || series >= seriesCount())
        return;
    auto& s = d->series[std::size_t(series)];
    if (s.style.axis != style.axis)
        d->dataDirty = true; // the other value axis may show other points
    s.style = style;
    d->changed();
}

ChartSeriesStyle ChartPlotControl::seriesStyle(int series) const
{
    if (series < 0 || series >= seriesCount())
        return {};
    return d->series[std::size_t(series)].style;
}

void ChartPlotControl::setPointMarks(int series, const std::vector<int>& points)
{
    if (series < 0 || series >= seriesCount())
        return;
    d->series[std::size_t(series)].marks = points;
    d->dataDirty = true;
    d->changed();
}

void ChartPlotControl::setPointMarkPen(const QPen& pen)
{
    d->markPen = pen;
    d->changed();
}

void ChartPlotControl::drawnSeries(std::vector<QPolygonF>& lines, std::vector<QPointF>& points) const
{
    ChartLegendPlacer::Drawn drawn = d->seriesPixels();
    lines = std::move(drawn.lines);
    points = std::move(drawn.points);
}

std::vector<QPolygonF> ChartPlotControl::decimatedLines(int series) const
{
    if (series < 0 || series >= seriesCount())
        return {};
    d->ensureLayout();
    if (auto* curve = dynamic_cast<ChartDecimatedCurve*>(d->series[std::size_t(series)].plottable))
        return curve->decimatedLines();
    return {};
}

double ChartPlotControl::markerPixels(int series) const
{
    if (series < 0 || series >= seriesCount())
        return 0;
    d->ensureLayout();
    const QCPAbstractPlottable* plottable = d->series[std::size_t(series)].plottable;
    QCPScatterStyle scatter;
    if (const auto* graph = qobject_cast<const QCPGraph*>(plottable))
        scatter = graph->scatterStyle();
    else if (const auto* curve = qobject_cast<const QCPCurve*>(plottable))
        scatter = curve->scatterStyle();
    return scatter.isNone() ? 0 : scatter.size();
}

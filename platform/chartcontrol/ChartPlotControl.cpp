#include "ChartPlotControl.h"

#include <QImage>
#include <QLineEdit>
#include <QPicture>
#include <QScopedValueRollback>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "ChartAxisTicker.h"
#include "ChartLegendPlacer.h"
#include "ChartTitleFitter.h"
#include "ChartDecimatedCurve.h"
#include "ChartGraph.h"
#include "ChartPaintLayerable.h"
#include "ChartAnnotationShapes.h"
#include "ChartPalette.h"
#include "ChartPlot.h"

namespace {

constexpr int AxisCount = 3;
constexpr int AnnotationReach = 4; // pixels within which a click takes an annotation line
constexpr int HandleReach = 6;     // pixels within which a press takes an end of a selected line
constexpr int MinZoomPixels = 3;

bool pointHidden(double x, double y)
{
    return !(std::abs(x) < ChartHiddenValue) || !(std::abs(y) < ChartHiddenValue);
}

int index(ChartAxis axis)
{
    return int(axis);
}

double squaredDistance(QPointF a, QPointF b)
{
    const QPointF d = a - b;
    return QPointF::dotProduct(d, d);
}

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

class ChartPlotControl::Private
{
public:
    struct Series
    {
        std::vector<double> x;
        std::vector<double> y;
        ChartSeriesStyle style;
        std::vector<int> marks;
        QCPAbstractPlottable* plottable = nullptr;
        QCPCurve* markScatter = nullptr;
        bool wholeX = false; // every shown X (Y) value is a whole number
        bool wholeY = false;
    };
    struct Axis
    {
        double min = 0;
        double max = 10;
        double step = 0;
        double minorStep = 0;
        int logBase = 0;
        bool visible = true;
        QSharedPointer<ChartAxisTicker> ticker = QSharedPointer<ChartAxisTicker>::create();
    };
    struct Annotation
    {
        int id;
        ChartAnnotationLine line;
    };
    enum class Drag { None, Owner, Zoom, MoveLine, MoveStart, MoveEnd };

    explicit Private(ChartPlotControl* control);

    // State to plot.
    void changed();
    void sync();
    void rebuildPlottables();
    void applyAxes();
    void applyStyles();
    void applyLook();
    void ensureLayout() const;
    // Lays the plot out with its titles set into their room and the legend where it hides nothing.
    void fitLayout();
    void layOutTitles();
    void placeLegend();
    ChartLegendPlacer::Drawn drawnPixels() const;
    ChartLegendPlacer::Drawn seriesPixels() const;
    QRectF legendRect() const { return plot->legend->visible() ? QRectF(plot->legend->outerRect()) : QRectF(); }
    ChartLayoutBoxes boxes() const;
    bool wholeAxis(ChartAxis axis) const;
    void beforeReplot();
    void afterReplot();

    // Axes.
    bool xReversed() const;
    // A point the plot shows: not hidden, and positive on each logarithmic axis it lies on.
    bool shown(const Series& s, std::size_t i) const;
    QCPAxis* plotAxis(ChartAxis axis) const;
    std::pair<double, double> shownRange(ChartAxis axis) const;

    // Drawing of what QCustomPlot does not draw itself.
    void drawStrips(QCPPainter* painter) const;
    void drawTitles(QCPPainter* painter) const;
    void drawAnnotations(QCPPainter* painter) const;
    void drawRubberBand(QCPPainter* painter) const;
    QRect titleRect(ChartTitlePlace place) const;

    // Queries.
    double nearestPoint(int series, QPointF pixel, int* point) const;
    int annotationIndex(int id) const;

    // Events.
    bool handleEvent(QEvent* event);
    void press(QMouseEvent* event);
    void move(QMouseEvent* event);
    void release(QMouseEvent* event);
    void editTitle(ChartTitlePlace place);
    void showTip(QHelpEvent* event);
    void replotOverlays();
    void setCellSize(double size);

    ChartPlotControl* q;
    ChartPlot* plot;
    ChartControlListener* listener = nullptr;

    std::vector<Series> series;
    int points = 0;
    bool dataDirty = true;
    mutable bool layoutDirty = true;
    bool fitting = false; // while fitLayout runs: queries from within it take the layout at hand
    bool inPaint = false;
    ChartPaintInfo paintInfo;

    Axis axes[AxisCount];
    QString titles[4];
    QFont titleFonts[4];
    ChartTitleLayout titleLayouts[4]; // the titles as the last layout set them
    int legendBeside = 0;             // width added beside the plot for a legend that found no free place
    int legendBelow = 0;              // or height added below it
    ChartLayoutBoxes printedBoxes;    // the layout of the last print or export
    QFont chartFont;
    int gaps[4] = {90, 40, 30, 50};
    bool legendVisible = false;
    bool zeroLine = false;
    QString paletteName = ChartPalette::defaultName();
    ChartPalette::Colors palette = *ChartPalette::colors(ChartPalette::defaultName());
    QColor background = Qt::white;
    QColor plotColor = Qt::white;
    bool plotColorEnabled = false;
    int gallery = int(ChartGallery::Lines);
    quint32 styleFlags = 0;
    QPen markPen = QPen(QColor(255, 0, 0), 2);

    std::vector<ChartStrip> strips;
    std::vector<ChartRubberShape> rubber;
    std::vector<ChartRubberShape> zoomBand;

    bool zoomTool = false;
    bool zoomed = false;
    double zoomWindow[AxisCount][2] = {}; // per axis: the shown min and max while zoomed

    std::vector<Annotation> annotations;
    std::vector<int> selection;
    int nextAnnotationId = 1;

    Drag drag = Drag::None;
    QPoint pressPos;
    int dragId = 0;
    ChartAnnotationLine dragOrigin;
    QPointer<QLineEdit> titleEditor;
};

ChartPlotControl::Private::Private(ChartPlotControl* control) : q(control), plot(new ChartPlot(control))
{
    chartFont = QFont(QStringLiteral("DejaVu Sans"), 9);
    for (QFont& font : titleFonts)
        font = QFont(QStringLiteral("DejaVu Sans"), 10);
    titleFonts[int(ChartTitlePlace::Top)].setPointSize(12);
    titleFonts[int(ChartTitlePlace::Top)].setBold(true);

    plot->setAutoAddPlottableToLegend(false);
    plot->setNoAntialiasingOnDrag(false);
    plot->setPlottingHint(QCP::phCacheLabels, true);
    // The side gaps are the least room beside the plot: an axis whose labels need more (the Y2 axis's
    // numbers in a narrow right gap) gets it rather than being cut off.
    plot->axisRect()->setAutoMargins(QCP::msLeft | QCP::msRight);
    plot->xAxis2->setVisible(false);
    for (QCPAxis* axis : {plot->xAxis, plot->yAxis, plot->yAxis2}) {
        axis->setLabel(QString());
        axis->setPadding(0);
    }
    plot->legend->setVisible(false);

    // Layers, bottom to top: background, grid, strips, prePaint, main (series, marks), axes, legend,
    // titles, postPaint, overlay, annotations, rubber.
    plot->addLayer(QStringLiteral("strips"), plot->layer(QStringLiteral("grid")), QCustomPlot::limAbove);
    plot->addLayer(QStringLiteral("prePaint"), plot->layer(QStringLiteral("strips")), QCustomPlot::limAbove);
    plot->addLayer(QStringLiteral("titles"), plot->layer(QStringLiteral("legend")), QCustomPlot::limAbove);
    plot->addLayer(QStringLiteral("postPaint"), plot->layer(QStringLiteral("titles")), QCustomPlot::limAbove);
    plot->addLayer(QStringLiteral("annotations"), plot->layer(QStringLiteral("overlay")), QCustomPlot::limAbove);
    plot->addLayer(QStringLiteral("rubber"), plot->layer(QStringLiteral("annotations")), QCustomPlot::limAbove);
    plot->layer(QStringLiteral("annotations"))->setMode(QCPLayer::lmBuffered);
    plot->layer(QStringLiteral("rubber"))->setMode(QCPLayer::lmBuffered);
    plot->setCurrentLayer(QStringLiteral("main"));

    new ChartPaintLayerable(plot, QStringLiteral("strips"), true, [this](QCPPainter* p) { drawStrips(p); });
    new ChartPaintLayerable(plot, QStringLiteral("prePaint"), true, [this](QCPPainter* p) {
        if (listener)
            listener->prePaint(*p, paintInfo);
    });
    new ChartPaintLayerable(plot, QStringLiteral("titles"), false, [this](QCPPainter* p) { drawTitles(p); });
    new ChartPaintLayerable(plot, QStringLiteral("postPaint"), true, [this](QCPPainter* p) {
        if (listener)
            listener->postPaint(*p, paintInfo);
    });
    new ChartPaintLayerable(plot, QStringLiteral("annotations"), false,
                            [this](QCPPainter* p) { drawAnnotations(p); });
    new ChartPaintLayerable(plot, QStringLiteral("rubber"), false, [this](QCPPainter* p) { drawRubberBand(p); });

    for (int a = 0; a < AxisCount; ++a) {
        const ChartAxis axis = ChartAxis(a);
        axes[a].ticker->setLabelHook([this, axis](double value, const QString& text) {
            QString result = text;
            if (listener && listener->axisLabel(axis, value, result))
                return result;
            return text;
        });
    }

    QObject::connect(plot, &QCustomPlot::beforeReplot, q, [this] { beforeReplot(); });
    QObject::connect(plot, &QCustomPlot::afterReplot, q, [this] { afterReplot(); });
    plot->setEventHandler([this](QEvent* event) { return handleEvent(event); });
}

void ChartPlotControl::Private::changed()
{
    layoutDirty = true;
    if (!inPaint)
        plot->replot(QCustomPlot::rpQueuedReplot);
}

void ChartPlotControl::Private::sync()
{
    const QRect viewport(QPoint(), q->size());
    if (plot->viewport() != viewport && paintInfo.target == ChartPaintTarget::Screen)
        plot->setViewport(viewport);
    if (dataDirty)
        rebuildPlottables();
    applyLook();
    applyAxes();
    applyStyles();
}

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

bool ChartPlotControl::Private::shown(const Series& s, std::size_t i) const
{
    if (pointHidden(s.x[i], s.y[i]))
        return false;
    const int valueAxis = index(s.style.axis == ChartAxis::Y2 ? ChartAxis::Y2 : ChartAxis::Y);
    return (axes[index(ChartAxis::X)].logBase != 10 || s.x[i] > 0) && (axes[valueAxis].logBase != 10 || s.y[i] > 0);
}

bool ChartPlotControl::Private::xReversed() const
{
    const auto [a, b] = shownRange(ChartAxis::X);
    return a > b;
}

QCPAxis* ChartPlotControl::Private::plotAxis(ChartAxis axis) const
{
    // The Y axis stands at the minimum of X: on the right when X runs from right to left.
    switch (axis) {
    case ChartAxis::X: return plot->xAxis;
    case ChartAxis::Y: return xReversed() ? plot->yAxis2 : plot->yAxis;
    case ChartAxis::Y2: return xReversed() ? plot->yAxis : plot->yAxis2;
    }
    return plot->yAxis;
}

std::pair<double, double> ChartPlotControl::Private::shownRange(ChartAxis axis) const
{
    const int a = index(axis);
    if (zoomed)
        return {zoomWindow[a][0], zoomWindow[a][1]};
    return {axes[a].min, axes[a].max};
}

void ChartPlotControl::Private::applyLook()
{
    plot->axisRect()->setMargins(QMargins(gaps[0], gaps[2], gaps[1], gaps[3]));
    plot->axisRect()->setMinimumMargins(QMargins(gaps[0], 0, gaps[1], 0));
    // A side's title stands at the chart's edge, outside the numbers of the axis on that side.
    for (const auto& [axis, place] : {std::pair{plot->yAxis, ChartTitlePlace::Left}, std::pair{plot->yAxis2, ChartTitlePlace::Right}})
        axis->setPadding(titles[int(place)].isEmpty() ? 0 : QFontMetrics(titleFonts[int(place)]).height() + 8);
    plot->setBackground(QBrush(background));
    plot->axisRect()->setBackground(QBrush(plotColorEnabled ? plotColor : background));
    plot->legend->setFont(chartFont);
    plot->legend->setVisible(legendVisible && plot->legend->itemCount() > 0);
}

void ChartPlotControl::Private::applyAxes()
{
    for (int a = 0; a < AxisCount; ++a) {
        const ChartAxis axis = ChartAxis(a);
        QCPAxis* target = plotAxis(axis);
        auto [lower, upper] = shownRange(axis);
        const bool reversed = lower > upper;
        if (reversed)
            std::swap(lower, upper);
        const bool log = axes[a].logBase == 10;
        if (log) {
            if (!(upper > 0))
                upper = 10;
            if (!(lower > 0))
                lower = upper / 1000;
        }
        if (!(upper > lower)) {
            const double half = lower == 0 ? 0.5 : std::abs(lower) * 0.05;
            lower -= half;
            upper += half;
        }
        axes[a].ticker->configure(axes[a].step, axes[a].minorStep, log);
        axes[a].ticker->setFitting(target, wholeAxis(axis));
        target->setTicker(axes[a].ticker);
        target->setScaleType(log ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
        target->setRange(lower, upper);
        target->setRangeReversed(reversed);
        target->setVisible(axes[a].visible);
        target->setTickLabelFont(chartFont);
        if (axis == ChartAxis::X) {
            // Below the lowest Y and Y2 labels, which stand half a line below the plot's corners.
            const int half = QFontMetrics(chartFont).height() / 2 + 2;
            target->setTickLabelPadding(std::max(0, half - target->tickLengthOut()));
        }
        // The grid draws nothing but, when asked for, the axis's zero line.
        target->grid()->setVisible(true);
        target->grid()->setPen(Qt::NoPen);
        target->grid()->setSubGridVisible(false);
        target->grid()->setZeroLinePen(zeroLine ? QPen(QColor(128, 128, 128), 1, Qt::DashLine) : QPen(Qt::NoPen));
    }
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

bool ChartPlotControl::Private::wholeAxis(ChartAxis axis) const
{
    bool any = false;
    for (const Series& s : series) {
        if (!s.plottable)
            continue;
        if (axis == ChartAxis::X) {
            if (!s.wholeX)
                return false;
        } else {
            const ChartAxis of = s.style.axis == ChartAxis::Y2 ? ChartAxis::Y2 : ChartAxis::Y;
            if (of != axis)
                continue;
            if (!s.wholeY)
                return false;
        }
        any = true;
    }
    return any;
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

double ChartPlotControl::Private::nearestPoint(int s, QPointF pixel, int* point) const
{
    *point = -1;
    if (s < 0 || std::size_t(s) >= series.size())
        return std::numeric_limits<double>::infinity();
    ensureLayout();
    const Series& data = series[std::size_t(s)];
    QCPAxis* xAxis = plot->xAxis;
    QCPAxis* yAxis = plotAxis(data.style.axis == ChartAxis::Y2 ? ChartAxis::Y2 : ChartAxis::Y);
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < data.x.size(); ++i) {
        if (!shown(data, i))
            continue;
        const double dx = xAxis->coordToPixel(data.x[i]) - pixel.x();
        const double dy = yAxis->coordToPixel(data.y[i]) - pixel.y();
        const double d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            *point = int(i);
        }
    }
    return best;
}

int ChartPlotControl::Private::annotationIndex(int id) const
{
    for (std::size_t i = 0; i < annotations.size(); ++i)
        if (annotations[i].id == id)
            return int(i);
    return -1;
}

void ChartPlotControl::Private::replotOverlays()
{
    if (inPaint)
        return;
    plot->layer(QStringLiteral("annotations"))->replot();
    plot->layer(QStringLiteral("rubber"))->replot();
}

void ChartPlotControl::Private::setCellSize(double size)
{
    for (Series& s : series)
        if (auto* curve = dynamic_cast<ChartDecimatedCurve*>(s.plottable))
            curve->setCellSize(size);
}

bool ChartPlotControl::Private::handleEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: press(static_cast<QMouseEvent*>(event)); return true;
    case QEvent::MouseMove: move(static_cast<QMouseEvent*>(event)); return true;
    case QEvent::MouseButtonRelease: release(static_cast<QMouseEvent*>(event)); return true;
    case QEvent::MouseButtonDblClick: {
        const ChartHit hit = q->hitTest(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (hit.hitClass == ChartHitClass::Title)
            editTitle(ChartTitlePlace(hit.series));
        return true;
    }
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && !selection.empty()) {
            const std::vector<int> doomed = selection;
            for (int id : doomed)
                q->removeAnnotation(id);
            return true;
        }
        return false;
    case QEvent::ToolTip: showTip(static_cast<QHelpEvent*>(event)); return true;
    default: return false;
    }
}

void ChartPlotControl::Private::press(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (titleEditor)
        titleEditor->clearFocus();
    if (event->button() == Qt::RightButton) {
        if (listener)
            listener->rightButtonDown(pos);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    pressPos = pos;
    if (listener && listener->leftButtonDown(pos)) {
        drag = Drag::Owner;
        return;
    }
    drag = Drag::None;
    const int id = q->annotationAt(pos);
    for (int selected : selection) {
        const auto line = q->annotation(selected);
        if (!line)
            continue;
        if (squaredDistance(pos, line->start) <= HandleReach * HandleReach)
            drag = Drag::MoveStart;
        else if (squaredDistance(pos, line->end) <= HandleReach * HandleReach)
            drag = Drag::MoveEnd;
        if (drag != Drag::None) {
            dragId = selected;
            dragOrigin = *line;
            return;
        }
    }
    if (id) {
        if (selection != std::vector<int>{id}) {
            q->selectAnnotation(id);
        }
        drag = Drag::MoveLine;
        dragId = id;
        dragOrigin = *q->annotation(id);
        return;
    }
    if (!selection.empty())
        q->clearAnnotationSelection();
    if (zoomTool) {
        drag = Drag::Zoom;
        zoomBand = {ChartRubberShape{ChartRubberShape::Kind::Rect, pos, pos, 0, QPen(Qt::gray, 1, Qt::DotLine)}};
        replotOverlays();
    }
}

void ChartPlotControl::Private::move(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QPoint delta = pos - pressPos;
    switch (drag) {
    case Drag::Zoom:
        zoomBand.front().b = pos;
        replotOverlays();
        return;
    case Drag::MoveLine:
    case Drag::MoveStart:
    case Drag::MoveEnd: {
        const int i = annotationIndex(dragId);
        if (i < 0)
            return;
        ChartAnnotationLine& line = annotations[std::size_t(i)].line;
        if (drag != Drag::MoveEnd)
            line.start = dragOrigin.start + delta;
        if (drag != Drag::MoveStart)
            line.end = dragOrigin.end + delta;
        replotOverlays();
        return;
    }
    case Drag::Owner:
    case Drag::None:
        if (listener)
            listener->mouseMoving(pos);
        return;
    }
}

void ChartPlotControl::Private::release(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const Drag ended = drag;
    drag = Drag::None;
    if (ended == Drag::MoveLine || ended == Drag::MoveStart || ended == Drag::MoveEnd)
        return;
    if (ended == Drag::Zoom) {
        zoomBand.clear();
        replotOverlays();
        const QRect r = QRect(pressPos, pos).normalized();
        if (r.width() >= MinZoomPixels && r.height() >= MinZoomPixels) {
            const QPointF a = q->pixelToValue(r.bottomLeft()), b = q->pixelToValue(r.topRight());
            // Keep each axis running the way it runs now.
            const auto [x0, x1] = shownRange(ChartAxis::X);
            const auto [y0, y1] = shownRange(ChartAxis::Y);
            const double left = std::min(a.x(), b.x()), right = std::max(a.x(), b.x());
            const double low = std::min(a.y(), b.y()), high = std::max(a.y(), b.y());
            q->zoomTo(x0 > x1 ? right : left, y0 > y1 ? high : low, x0 > x1 ? left : right, y0 > y1 ? low : high);
            if (listener)
                listener->zoomedTo(zoomWindow[2][0], zoomWindow[0][0], zoomWindow[2][1], zoomWindow[0][1]);
        }
    }
    if (listener)
        listener->leftButtonUp(pos);
}

void ChartPlotControl::Private::editTitle(ChartTitlePlace place)
{
    ensureLayout();
    QRect r = titleRect(place);
    if (place == ChartTitlePlace::Left || place == ChartTitlePlace::Right)
        r = QRect(r.center().x() - 100, r.center().y() - r.width() / 2, 200, r.width());
    delete titleEditor;
    titleEditor = new QLineEdit(titles[int(place)], plot);
    titleEditor->setFont(titleFonts[int(place)]);
    titleEditor->setGeometry(r.intersected(plot->rect()));
    titleEditor->selectAll();
    titleEditor->show();
    titleEditor->setFocus();
    QLineEdit* editor = titleEditor;
    QObject::connect(editor, &QLineEdit::editingFinished, q, [this, editor, place] {
        const QString text = editor->text();
        editor->deleteLater();
        if (text == titles[int(place)])
            return;
        q->setTitle(place, text);
        if (listener)
            listener->titleChanged(place, text);
    });
}

void ChartPlotControl::Private::showTip(QHelpEvent* event)
{
    const QPoint pos = event->pos();
    const ChartHit hit = q->hitTest(pos);
    QString text;
    if (hit.hitClass == ChartHitClass::Point) {
        const Series& s = series[std::size_t(hit.series)];
        const std::size_t p = std::size_t(hit.point);
        text = QStringLiteral("X=%1, Y=%2").arg(s.x[p], 0, 'g', 6).arg(s.y[p], 0, 'g', 6);
    }
    if (hit.hitClass == ChartHitClass::Point || hit.hitClass == ChartHitClass::Plot) {
        if (listener)
            listener->tip(hit, pos, text);
    }
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), text, plot);
}

// ---------------------------------------------------------------------------------------------------

ChartPlotControl::ChartPlotControl(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>(this))
{
    resize(640, 480);
}

ChartPlotControl::~ChartPlotControl()
{
    // The plot's layers and handlers call into d: the plot goes first.
    d->listener = nullptr;
    delete d->plot;
}

void ChartPlotControl::setListener(ChartControlListener* listener)
{
    d->listener = listener;
}

void ChartPlotControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    d->plot->setGeometry(rect());
    d->layoutDirty = true;
}

void ChartPlotControl::openData(int seriesCount, int pointCount)
{
    seriesCount = std::max(0, seriesCount);
    pointCount = std::max(0, pointCount);
    d->series.resize(std::size_t(seriesCount));
    d->points = pointCount;
    for (auto& s : d->series) {
        s.x.assign(std::size_t(pointCount), ChartHiddenValue);
        s.y.assign(std::size_t(pointCount), ChartHiddenValue);
        s.marks.clear();
    }
    d->dataDirty = true;
}

void ChartPlotControl::setPoint(int series, int point, double x, double y)
{
    if (series < 0 || series >= seriesCount() || point < 0 || point >= d->points)
        return;
    d->series[std::size_t(series)].x[std::size_t(point)] = x;
    d->series[std::size_t(series)].y[std::size_t(point)] = y;
    d->dataDirty = true;
}

void ChartPlotControl::setSeriesData(int series, const std::vector<double>& x, const std::vector<double>& y)
{
    if (series < 0 || series >= seriesCount())
        return;
    auto& s = d->series[std::size_t(series)];
    const std::size_t n = std::min({x.size(), y.size(), std::size_t(d->points)});
    std::copy_n(x.begin(), n, s.x.begin());
    std::copy_n(y.begin(), n, s.y.begin());
    std::fill(s.x.begin() + std::ptrdiff_t(n), s.x.end(), ChartHiddenValue);
    std::fill(s.y.begin() + std::ptrdiff_t(n), s.y.end(), ChartHiddenValue);
    d->dataDirty = true;
}

void ChartPlotControl::closeData()
{
    d->dataDirty = true;
    d->changed();
}

void ChartPlotControl::clearData()
{
    d->series.clear();
    d->points = 0;
    d->dataDirty = true;
    d->changed();
}

int ChartPlotControl::seriesCount() const
{
    return int(d->series.size());
}

int ChartPlotControl::pointCount() const
{
    return d->points;
}

double ChartPlotControl::pointX(int series, int point) const
{
    if (series < 0 || series >= seriesCount() || point < 0 || point >= d->points)
        return ChartHiddenValue;
    return d->series[std::size_t(series)].x[std::size_t(point)];
}

double ChartPlotControl::pointY(int series, int point) const
{
    if (series < 0 || series >= seriesCount() || point < 0 || point >= d->points)
        return ChartHiddenValue;
    return d->series[std::size_t(series)].y[std::size_t(point)];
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

void ChartPlotControl::setAxisMin(ChartAxis axis, double value)
{
    d->axes[index(axis)].min = value;
    d->changed();
}

double ChartPlotControl::axisMin(ChartAxis axis) const
{
    return d->axes[index(axis)].min;
}

void ChartPlotControl::setAxisMax(ChartAxis axis, double value)
{
    d->axes[index(axis)].max = value;
    d->changed();
}

double ChartPlotControl::axisMax(ChartAxis axis) const
{
    return d->axes[index(axis)].max;
}

void ChartPlotControl::setAxisStep(ChartAxis axis, double step)
{
    d->axes[index(axis)].step = step;
    d->changed();
}

double ChartPlotControl::axisStep(ChartAxis axis) const
{
    return d->axes[index(axis)].step;
}

void ChartPlotControl::setAxisMinorStep(ChartAxis axis, double step)
{
    d->axes[index(axis)].minorStep = step;
    d->changed();
}

double ChartPlotControl::axisMinorStep(ChartAxis axis) const
{
    return d->axes[index(axis)].minorStep;
}

void ChartPlotControl::setAxisLogBase(ChartAxis axis, int base)
{
    // Which points a logarithmic axis can show depends on it.
    if (d->axes[index(axis)].logBase != base)
        d->dataDirty = true;
    d->axes[index(axis)].logBase = base;
    d->changed();
}

int ChartPlotControl::axisLogBase(ChartAxis axis) const
{
    return d->axes[index(axis)].logBase;
}

void ChartPlotControl::setAxisVisible(ChartAxis axis, bool visible)
{
    d->axes[index(axis)].visible = visible;
    d->changed();
}

bool ChartPlotControl::axisVisible(ChartAxis axis) const
{
    return d->axes[index(axis)].visible;
}

std::pair<double, double> ChartPlotControl::visibleRange(ChartAxis axis) const
{
    d->ensureLayout();
    const QCPRange range = d->plotAxis(axis)->range();
    if (d->axes[index(axis)].logBase == 10)
        return {std::log10(range.lower), std::log10(range.upper)};
    return {range.lower, range.upper};
}

void ChartPlotControl::recalcScale()
{
    for (int a = 0; a < AxisCount; ++a) {
        const auto axis = ChartAxis(a);
        double lower = std::numeric_limits<double>::infinity(), upper = -lower;
        for (const auto& s : d->series) {
            if (axis != ChartAxis::X && (s.style.axis == ChartAxis::Y2) != (axis == ChartAxis::Y2))
                continue;
            const auto& values = axis == ChartAxis::X ? s.x : s.y;
            for (std::size_t i = 0; i < values.size(); ++i) {
                if (!d->shown(s, i))
                    continue;
                lower = std::min(lower, values[i]);
                upper = std::max(upper, values[i]);
            }
        }
        if (lower <= upper) {
            d->axes[a].min = lower;
            d->axes[a].max = upper;
        }
    }
    d->changed();
}

void ChartPlotControl::setTitle(ChartTitlePlace place, const QString& text)
{
    d->titles[int(place)] = text;
    d->changed();
}

QString ChartPlotControl::title(ChartTitlePlace place) const
{
    return d->titles[int(place)];
}

void ChartPlotControl::setTitleFont(ChartTitlePlace place, const QFont& font)
{
    d->titleFonts[int(place)] = font;
    d->changed();
}

QFont ChartPlotControl::titleFont(ChartTitlePlace place) const
{
    return d->titleFonts[int(place)];
}

void ChartPlotControl::setChartFont(const QFont& font)
{
    d->chartFont = font;
    d->changed();
}

QFont ChartPlotControl::chartFont() const
{
    return d->chartFont;
}

void ChartPlotControl::setGap(ChartSide side, int pixels)
{
    d->gaps[int(side)] = std::max(0, pixels);
    d->changed();
}

int ChartPlotControl::gap(ChartSide side) const
{
    return d->gaps[int(side)];
}

void ChartPlotControl::setLegendVisible(bool visible)
{
    d->legendVisible = visible;
    d->changed();
}

bool ChartPlotControl::legendVisible() const
{
    return d->legendVisible;
}

void ChartPlotControl::setZeroLine(bool shown)
{
    d->zeroLine = shown;
    d->changed();
}

bool ChartPlotControl::zeroLine() const
{
    return d->zeroLine;
}

void ChartPlotControl::setPaletteName(const QString& name)
{
    const auto colors = ChartPalette::colors(name);
    if (!colors)
        return;
    d->paletteName = name;
    d->palette = *colors;
    d->changed();
}

QString ChartPlotControl::paletteName() const
{
    return d->paletteName;
}

QColor ChartPlotControl::paletteColor(int index) const
{
    if (index < 0 || index >= int(d->palette.size()))
        return {};
    return d->palette[std::size_t(index)];
}

void ChartPlotControl::setBackgroundColor(const QColor& color)
{
    d->background = color;
    d->changed();
}

QColor ChartPlotControl::backgroundColor() const
{
    return d->background;
}

void ChartPlotControl::setPlotColor(const QColor& color)
{
    d->plotColor = color;
    d->changed();
}

QColor ChartPlotControl::plotColor() const
{
    return d->plotColor;
}

void ChartPlotControl::setPlotColorEnabled(bool on)
{
    d->plotColorEnabled = on;
    d->changed();
}

bool ChartPlotControl::plotColorEnabled() const
{
    return d->plotColorEnabled;
}

void ChartPlotControl::setGallery(int gallery)
{
    d->gallery = gallery;
}

int ChartPlotControl::gallery() const
{
    return d->gallery;
}

void ChartPlotControl::setStyleFlags(quint32 flags)
{
    d->styleFlags = flags;
}

quint32 ChartPlotControl::styleFlags() const
{
    return d->styleFlags;
}

void ChartPlotControl::setStrips(const std::vector<ChartStrip>& strips)
{
    d->strips = strips;
    d->changed();
}

std::vector<ChartStrip> ChartPlotControl::strips() const
{
    return d->strips;
}

void ChartPlotControl::setRubberBand(const std::vector<ChartRubberShape>& shapes)
{
    d->rubber = shapes;
    d->replotOverlays();
}

std::vector<ChartRubberShape> ChartPlotControl::rubberBand() const
{
    return d->rubber;
}

void ChartPlotControl::setZoomTool(bool on)
{
    d->zoomTool = on;
    if (!on)
        d->zoomed = false;
    d->changed();
}

bool ChartPlotControl::zoomTool() const
{
    return d->zoomTool;
}

void ChartPlotControl::zoomTo(double x0, double y0, double x1, double y1)
{
    // The Y2 axis shows what lies beside the Y window.
    d->ensureLayout();
    QCPAxis* y = d->plotAxis(ChartAxis::Y);
    QCPAxis* y2 = d->plotAxis(ChartAxis::Y2);
    const double y2From = y2->pixelToCoord(y->coordToPixel(y0));
    const double y2To = y2->pixelToCoord(y->coordToPixel(y1));
    const auto [y2Min, y2Max] = d->shownRange(ChartAxis::Y2);
    const bool y2Reversed = y2Min > y2Max;
    d->zoomWindow[index(ChartAxis::X)][0] = x0;
    d->zoomWindow[index(ChartAxis::X)][1] = x1;
    d->zoomWindow[index(ChartAxis::Y)][0] = y0;
    d->zoomWindow[index(ChartAxis::Y)][1] = y1;
    d->zoomWindow[index(ChartAxis::Y2)][0] = y2Reversed ? std::max(y2From, y2To) : std::min(y2From, y2To);
    d->zoomWindow[index(ChartAxis::Y2)][1] = y2Reversed ? std::min(y2From, y2To) : std::max(y2From, y2To);
    d->zoomTool = true;
    d->zoomed = true;
    d->changed();
}

QPointF ChartPlotControl::valueToPixel(double x, double y, ChartAxis yAxis) const
{
    d->ensureLayout();
    const ChartAxis axis = yAxis == ChartAxis::Y2 ? ChartAxis::Y2 : ChartAxis::Y;
    return {d->plot->xAxis->coordToPixel(x), d->plotAxis(axis)->coordToPixel(y)};
}

QPointF ChartPlotControl::pixelToValue(QPointF pixel, ChartAxis yAxis) const
{
    d->ensureLayout();
    return {d->plot->xAxis->pixelToCoord(pixel.x()),
            d->plotAxis(yAxis == ChartAxis::Y2 ? ChartAxis::Y2 : ChartAxis::Y)->pixelToCoord(pixel.y())};
}

ChartHit ChartPlotControl::hitTest(QPoint pixel) const
{
    d->ensureLayout();
    ChartHit hit;
    if (!QRect(QPoint(), size()).contains(pixel))
        return hit;
    for (int p = 0; p < 4; ++p) {
        if (!d->titles[p].isEmpty() && d->titleRect(ChartTitlePlace(p)).contains(pixel)) {
            hit.hitClass = ChartHitClass::Title;
            hit.series = p;
            return hit;
        }
    }
    if (d->plot->legend->visible() && d->plot->legend->outerRect().contains(pixel)) {
        hit.hitClass = ChartHitClass::Legend;
        return hit;
    }
    const QRect area = d->plot->axisRect()->rect();
    if (area.contains(pixel)) {
        double best = std::numeric_limits<double>::infinity();
        for (int s = 0; s < seriesCount(); ++s) {
            int point = -1;
            const double distance = d->nearestPoint(s, pixel, &point);
            const double reach = d->series[std::size_t(s)].style.markerSize + 4.0;
            if (point >= 0 && distance <= reach * reach && distance < best) {
                best = distance;
                hit.series = s;
                hit.point = point;
            }
        }
        hit.hitClass = hit.point >= 0 ? ChartHitClass::Point : ChartHitClass::Plot;
        return hit;
    }
    const bool besideVertically = pixel.y() >= area.top() && pixel.y() <= area.bottom();
    const ChartAxis leftAxis = d->xReversed() ? ChartAxis::Y2 : ChartAxis::Y;
    const ChartAxis rightAxis = d->xReversed() ? ChartAxis::Y : ChartAxis::Y2;
    auto axisClass = [](ChartAxis axis) { return axis == ChartAxis::Y ? ChartHitClass::YAxis : ChartHitClass::Y2Axis; };
    if (besideVertically && pixel.x() < area.left() && d->axes[index(leftAxis)].visible)
        hit.hitClass = axisClass(leftAxis);
    else if (besideVertically && pixel.x() > area.right() && d->axes[index(rightAxis)].visible)
        hit.hitClass = axisClass(rightAxis);
    else if (pixel.x() >= area.left() && pixel.x() <= area.right() && pixel.y() > area.bottom() &&
             d->axes[index(ChartAxis::X)].visible)
        hit.hitClass = ChartHitClass::XAxis;
    else
        hit.hitClass = ChartHitClass::Background;
    return hit;
}

int ChartPlotControl::nearestPoint(int series, QPointF pixel) const
{
    int point = -1;
    d->nearestPoint(series, pixel, &point);
    return point;
}

QRect ChartPlotControl::plotRect() const
{
    d->ensureLayout();
    return d->plot->axisRect()->rect();
}

bool ChartPlotControl::wholeNumberAxis(ChartAxis axis) const
{
    d->ensureLayout();
    return d->wholeAxis(axis);
}

void ChartPlotControl::drawnSeries(std::vector<QPolygonF>& lines, std::vector<QPointF>& points) const
{
    ChartLegendPlacer::Drawn drawn = d->seriesPixels();
    lines = std::move(drawn.lines);
    points = std::move(drawn.points);
}

std::pair<double, double> ChartPlotControl::axisTickSpan(ChartAxis axis) const
{
    return d->axes[index(axis)].ticker->labelSpan();
}

QSize ChartPlotControl::clientSize() const
{
    return size();
}

int ChartPlotControl::addAnnotationLine(const ChartAnnotationLine& line)
{
    const int id = d->nextAnnotationId++;
    d->annotations.push_back({id, line});
    d->replotOverlays();
    if (d->listener)
        d->listener->annotationCreated(id);
    return id;
}

void ChartPlotControl::setAnnotationLines(const std::vector<ChartAnnotationLine>& lines)
{
    d->annotations.clear();
    d->annotations.reserve(lines.size());
    for (const ChartAnnotationLine& line : lines)
        d->annotations.push_back({d->nextAnnotationId++, line});
    d->selection.clear();
    d->replotOverlays();
}

int ChartPlotControl::annotationCount() const
{
    return int(d->annotations.size());
}

int ChartPlotControl::annotationId(int index) const
{
    if (index < 0 || index >= annotationCount())
        return 0;
    return d->annotations[std::size_t(index)].id;
}

std::optional<ChartAnnotationLine> ChartPlotControl::annotation(int id) const
{
    const int i = d->annotationIndex(id);
    if (i < 0)
        return std::nullopt;
    return d->annotations[std::size_t(i)].line;
}

void ChartPlotControl::setAnnotation(int id, const ChartAnnotationLine& line)
{
    const int i = d->annotationIndex(id);
    if (i < 0)
        return;
    d->annotations[std::size_t(i)].line = line;
    d->replotOverlays();
}

void ChartPlotControl::removeAnnotation(int id)
{
    const int i = d->annotationIndex(id);
    if (i < 0)
        return;
    d->annotations.erase(d->annotations.begin() + i);
    const auto selected = std::find(d->selection.begin(), d->selection.end(), id);
    const bool wasSelected = selected != d->selection.end();
    if (wasSelected)
        d->selection.erase(selected);
    d->replotOverlays();
    if (d->listener) {
        d->listener->annotationDeleted(id);
        if (wasSelected)
            d->listener->annotationSelectionChanged();
    }
}

int ChartPlotControl::annotationAt(QPoint pixel) const
{
    // The topmost (last added) line within reach.
    for (auto it = d->annotations.rbegin(); it != d->annotations.rend(); ++it)
        if (annotationHit(it->line, pixel, AnnotationReach))
            return it->id;
    return 0;
}

std::vector<int> ChartPlotControl::selectedAnnotations() const
{
    return d->selection;
}

void ChartPlotControl::selectAnnotation(int id)
{
    if (d->annotationIndex(id) < 0 || std::find(d->selection.begin(), d->selection.end(), id) != d->selection.end())
        return;
    d->selection.push_back(id);
    d->replotOverlays();
    if (d->listener)
        d->listener->annotationSelectionChanged();
}

void ChartPlotControl::clearAnnotationSelection()
{
    if (d->selection.empty())
        return;
    d->selection.clear();
    d->replotOverlays();
    if (d->listener)
        d->listener->annotationSelectionChanged();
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

void ChartPlotControl::updateLayout()
{
    d->layoutDirty = true;
    d->ensureLayout();
}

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

ChartLayoutBoxes ChartPlotControl::layoutBoxes() const
{
    d->ensureLayout();
    return d->boxes();
}

ChartLayoutBoxes ChartPlotControl::printedLayoutBoxes(QSize size)
{
    QPicture picture;
    QPainter painter(&picture);
    d->printedBoxes = {};
    paint(painter, QRectF(QPointF(), QSizeF(size)));
    return d->printedBoxes;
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

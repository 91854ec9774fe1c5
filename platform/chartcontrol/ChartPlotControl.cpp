#include "ChartPlotControl.h"

#include <algorithm>

#include "ChartPaintLayerable.h"
#include "ChartPlotControlPrivate.h"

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

QSize ChartPlotControl::clientSize() const
{
    return size();
}

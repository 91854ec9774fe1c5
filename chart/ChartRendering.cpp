#include "ChartRendering.h"

#include "AutomationError.h"
#include "ChartAnnotation.h"
#include "ChartCommands.h"
#include "ChartControlCommands.h"
#include "Band.h"
#include "BandHost.h"
#include "BandTool.h"
#include "ChartCommandIds.h"
#include "ChartContainer.h"
#include "ChartEnvironment.h"
#include "ChartUserLines.h"
#include "ChartOverlays.h"
#include "ChartPlotControl.h"
#include "ChartTips.h"
#include "StoredChartControl.h"
#include "OptionsChart.h"
#include "TraceLines.h"
#include "TraceMarkers.h"
#include "ZelvanAxis.h"
#include "ZelvanChart.h"
#include "ZelvanCurveSelector.h"
#include "ZelvanTable.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"
#include "modZelvanChart.h"

#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double RunningMinStart = 1e300;
constexpr int OverloadSkipBit = 32;
constexpr int WideGap = 90;
constexpr int NarrowGap = 40;
using ChartCommandId::MarkFoundPeaks;
using ChartCommandId::SelectionBar;

ZelvanTable* tableOf(ZelvanTrace& trace) { return qobject_cast<ZelvanTable*>(trace.DataSource()); }

int rowsOf(ZelvanTrace& trace)
{
    ZelvanTable* table = tableOf(trace);
    try {
        return table ? table->Rows() : 0;
    } catch (const AutomationError&) {
        return 0;
    }
}

bool drawable(ZelvanTrace& trace) { return trace.Visible() && rowsOf(trace) > 0; }

int columnsOf(ZelvanTrace& trace)
{
    ZelvanTable* table = tableOf(trace);
    try {
        return table ? table->Columns() : 0;
    } catch (const AutomationError&) {
        return 0;
    }
}

// Columns set by scripts or computed by the curve selector's layouts are not checked against the table when
// they are set: a trace whose X or Y column lies outside its table draws nothing, and a Y2 column outside it
// draws no Y2 curve.
bool columnsInTable(ZelvanTrace& trace)
{
    const int columns = columnsOf(trace);
    return trace.XColumn() < columns && trace.YColumn() < columns;
}

bool hasY2Curve(ZelvanTrace& trace) { return trace.Y2Column() >= 0 && trace.Y2Column() < columnsOf(trace); }

// The prompt, with the units in parentheses when there are any.
QString axisTitle(const QString& prompt, const QString& units)
{
    return units.isEmpty() ? prompt : prompt + QStringLiteral(" (") + units + QLatin1Char(')');
}

QString at(const QStringList& list, int index) { return index >= 0 && index < list.size() ? list[index] : QString(); }

// The overload flags of the table's rows, or none when the table has no "Over" column.
QList<float> overloadFlags(ZelvanTable& table)
{
    try {
        return table.Column(QStringLiteral("Over"));
    } catch (const AutomationError&) {
        return {};
    }
}

// Rounds halves to the even neighbour.
int roundEven(double v) { return int(std::nearbyint(v)); }

double floorDecade(double v) { return std::pow(10.0, std::floor(std::log10(v))); }

// A magnitude a logarithmic axis can show: above the smallest float, which is what the tables make of zero.
bool showable(float magnitude) { return magnitude > std::numeric_limits<float>::min(); }

} // namespace

struct ChartRendering::Extremes
{
    double minX = RunningMinStart, minY = RunningMinStart, minY2 = RunningMinStart, maxY2 = 0;
};

ChartRendering::ChartRendering(ChartControl& control, ZelvanChart& chart)
    : m_control(control), m_chart(&chart), m_mouseTools(control, chart)
{
    m_control.setListener(this);
}

std::function<std::unique_ptr<ChartControlLink>(QObject*, ZelvanChart&)> ChartRendering::factory()
{
    return [](QObject* control, ZelvanChart& chart) -> std::unique_ptr<ChartControlLink> {
        if (auto* plot = qobject_cast<ChartPlotControl*>(control))
            return std::make_unique<ChartRendering>(*plot, chart);
        return nullptr;
    };
}

ChartRendering::~ChartRendering()
{
    if (m_controlAlive)
        m_control.setListener(nullptr);
}

void ChartRendering::setTitle(const QString& title) { m_control.setTitle(ChartTitlePlace::Top, title); }

void ChartRendering::repaint() { m_control.requestPaint(); }

bool ChartRendering::print(QPainter& painter, const QRectF& rect)
{
    m_control.updateLayout();
    m_control.paint(painter, rect);
    return true;
}

BandTool* ChartRendering::containerTool(int button) const
{
    const ChartContainer* container = m_chart ? m_chart->container() : nullptr;
    return container ? container->command(button) : nullptr;
}

bool ChartRendering::setToolEnabled(int bar, int button, bool enabled)
{
    if (m_chart && m_chart->container()) {
        BandTool* tool = containerTool(button);
        if (tool)
            tool->setEnabled(enabled);
        return tool != nullptr;
    }
    m_tools[{bar, button}].enabled = enabled;
    return true;
}

void ChartRendering::setToolChecked(int bar, int button, bool checked)
{
    if (BandTool* tool = containerTool(button))
        tool->setChecked(checked);
    else
        m_tools[{bar, button}].checked = checked;
    m_control.requestPaint();
}

bool ChartRendering::toolChecked(int bar, int button) const
{
    if (const BandTool* tool = containerTool(button))
        return tool->isEnabled() && tool->isChecked();
    const auto tool = m_tools.find({bar, button});
    return tool != m_tools.end() && tool->second.enabled && tool->second.checked;
}

void ChartRendering::setPointDisabling(bool allowed)
{
    setToolEnabled(SelectionBar, ChartCommandId::ShowDisabledPoints, allowed);
}

void ChartRendering::setZoomTool(bool on) { m_control.setZoomTool(on); }

void ChartRendering::zoomTo(double x0, double y0, double x1, double y1) { m_control.zoomTo(x0, y0, x1, y1); }

void ChartRendering::applyDisplaySettings(bool zeroLine)
{
    m_control.setZeroLine(zeroLine);
    // A control read back from a document keeps the look it was saved with.
    if (const auto* stored = dynamic_cast<const StoredChartControl*>(&m_control); stored && stored->restored())
        return;
    m_control.setPaletteName(ChartEnvironment::paletteName());
    m_control.setLegendVisible(ChartEnvironment::options().Legend());
    m_control.setBackgroundColor(Qt::white);
    m_control.setPlotColor(Qt::white);
}

void ChartRendering::setAxisScale(int axis, double min, double max, double step, double minorStep)
{
    // After a zoom only the steps follow the window; the shown range is the zoom's.
    Q_UNUSED(min);
    Q_UNUSED(max);
    if (axis < 0 || axis > 2)
        return;
    m_control.setAxisStep(ChartAxis(axis), step);
    m_control.setAxisMinorStep(ChartAxis(axis), minorStep);
}

int ChartRendering::rowOfPoint(int series, int point) const
{
    if (series < 0 || series >= int(m_pointRows.size()))
        return -1;
    const std::vector<int>& rows = m_pointRows[size_t(series)];
    return point >= 0 && point < int(rows.size()) ? rows[size_t(point)] : -1;
}

void ChartRendering::clearSeries()
{
    m_control.clearData();
    m_control.setZoomTool(false);
}

void ChartRendering::refresh(bool reloaded, bool updateTraceList)
{
    Q_UNUSED(reloaded);
    Q_UNUSED(updateTraceList); // the curve selector panel has no lists to rebuild yet
    if (!m_chart)
        return;
    ZelvanChart& chart = *m_chart;
    m_oneToOneSize = {};
    m_control.setTitle(ChartTitlePlace::Top, chart.Title());
    const QList<ZelvanTrace*> traces = chart.traces()->list();

    std::vector<ZelvanTrace*> shown;
    int seriesCount = 0;
    m_maxRows = 0;
    for (ZelvanTrace* trace : traces) {
        if (trace->XColumn() < 0 || trace->YColumn() < 0)
            trace->setVisible(false);
        if (!drawable(*trace) || !columnsInTable(*trace))
            continue;
        shown.push_back(trace);
        m_maxRows = std::max(m_maxRows, rowsOf(*trace));
        seriesCount += hasY2Curve(*trace) ? 2 : 1;
    }
    if (seriesCount == 0) {
        clearSeries();
        return;
    }

    m_control.openData(seriesCount, m_maxRows);
    m_control.setPointMarkPen(QPen(QColor(255, 0, 0), 2));
    m_control.setAxisLogBase(ChartAxis::X, chart.axisObject(ZelvanAxis::X_AXIS)->isLog() ? 10 : 0);
    m_control.setAxisLogBase(ChartAxis::Y, chart.axisObject(ZelvanAxis::Y_AXIS)->isLog() ? 10 : 0);
    m_control.setAxisLogBase(ChartAxis::Y2, chart.axisObject(ZelvanAxis::Y2_AXIS)->isLog() ? 10 : 0);

    m_seriesTrace.assign(size_t(seriesCount), 0);
    m_pointRows.assign(size_t(seriesCount), {});
    Extremes extremes;
    std::vector<std::vector<float>> keptX(shown.size());
    int s = 0;
    for (size_t i = 0; i < shown.size(); ++i, ++s) {
        m_seriesTrace[size_t(s)] = int(traces.indexOf(shown[i])) + 1;
        loadCurve(s, *shown[i], *tableOf(*shown[i]), shown[i]->YColumn(), false, extremes, &keptX[i]);
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        if (!hasY2Curve(*shown[i]))
            continue;
        m_seriesTrace[size_t(s)] = int(traces.indexOf(shown[i])) + 1;
        loadCurve(s, *shown[i], *tableOf(*shown[i]), shown[i]->Y2Column(), true, extremes, &keptX[i]);
        ++s;
    }
    m_control.closeData();

    s = 0;
    for (ZelvanTrace* trace : shown)
        styleSeries(s++, *trace, false);
    m_control.setGallery(m_control.seriesStyle(0).gallery);
    m_control.setAxisVisible(ChartAxis::Y, true);
    m_hasY2Series = false;
    for (ZelvanTrace* trace : shown) {
        if (!hasY2Curve(*trace))
            continue;
        styleSeries(s++, *trace, true);
        m_hasY2Series = true;
    }

    titleAxes(chart.traces()->item(chart.CurrentTrace()));
    scaleAxes(extremes);
}

void ChartRendering::loadCurve(int series, ZelvanTrace& trace, ZelvanTable& table, int yColumn, bool y2,
                               Extremes& extremes, std::vector<float>* keptX)
{
    const ZelvanChart& chart = *m_chart;
    const bool logX = chart.axisObject(ZelvanAxis::X_AXIS)->isLog();
    const bool logY = chart.axisObject(y2 ? ZelvanAxis::Y2_AXIS : ZelvanAxis::Y_AXIS)->isLog();
    QList<float> xs, ys, over;
    QList<bool> enabled;
    try {
        if (!y2) {
            const QList<float> x = logX ? table.AbsColumn(trace.XColumn()) : table.Column(trace.XColumn());
            keptX->assign(x.begin(), x.end());
        }
        ys = logY ? table.AbsColumn(yColumn) : table.Column(yColumn);
        over = overloadFlags(table);
        enabled = table.EnabledColumn();
    } catch (const AutomationError&) {
        keptX->clear();
        ys.clear();
    }
    const bool showDisabled = chart.showDisabledPoints();
    const size_t rows = std::min(keptX->size(), size_t(ys.size()));
    std::vector<int>& pointRows = m_pointRows[size_t(series)];
    pointRows.clear();
    std::vector<double> x, y;
    std::vector<int> marks;
    x.reserve(rows);
    y.reserve(rows);
    for (size_t k = 0; k < rows; ++k) {
        const bool overloaded = k < size_t(over.size()) && (int(over[qsizetype(k)]) & OverloadSkipBit) != 0;
        const bool disabled = !showDisabled && k < size_t(enabled.size()) && !enabled[qsizetype(k)];
        if (overloaded || disabled)
            continue;
        // A zero has no place on a logarithmic axis (its magnitude comes as the smallest float): it goes to the
        // control as 0, which a logarithmic axis does not show, and it takes no part in the axis's range.
        const double xv = logX && !showable((*keptX)[k]) ? 0.0 : double((*keptX)[k]);
        const double yv = logY && !showable(ys[qsizetype(k)]) ? 0.0 : double(ys[qsizetype(k)]);
        const bool xShown = !logX || xv > 0, yShown = !logY || yv > 0;
        // Disabled rows drawn because disabled points are shown are crossed out.
        if (k < size_t(enabled.size()) && !enabled[qsizetype(k)])
            marks.push_back(int(x.size()));
        x.push_back(xv);
        y.push_back(yv);
        pointRows.push_back(int(k));
        if (y2 && yShown) {
            extremes.minY2 = std::min(extremes.minY2, yv);
            extremes.maxY2 = std::max(extremes.maxY2, yv);
        } else if (!y2) {
            if (xShown)
                extremes.minX = std::min(extremes.minX, xv);
            if (yShown)
                extremes.minY = std::min(extremes.minY, yv);
        }
    }
    m_control.setSeriesData(series, x, y);
    m_control.setPointMarks(series, marks);
}

void ChartRendering::styleSeries(int series, const ZelvanTrace& trace, bool y2)
{
    const TraceMarkers& markers = y2 ? *trace.markersY2() : *trace.markers();
    const TraceLines& lines = y2 ? *trace.linesY2() : *trace.lines();
    ChartSeriesStyle style;
    style.axis = y2 ? ChartAxis::Y2 : ChartAxis::Y;
    style.legendText = y2 ? trace.LegendTextY2() : trace.LegendText();
    style.markerSize = markers.Size();
    style.markerStep = std::max(1, markers.Spacing());
    style.markerShape = ChartMarkerShape(std::clamp(markers.Shape(), 0, int(ChartMarkerShape::Cube)));
    style.color = chartColorFromRef(std::uint32_t(markers.Color()));
    style.border = lines.Border();
    style.lineColor = chartColorFromRef(std::uint32_t(lines.Color()));
    style.lineStyle = ChartLineStyle(std::clamp(lines.Style(), 0, int(ChartLineStyle::DashDotDot)));
    style.lineWidth = lines.Width();
    style.gallery = y2 ? trace.GalleryY2() : trace.Gallery();
    m_control.setSeriesStyle(series, style);
}

void ChartRendering::titleAxes(ZelvanTrace* current)
{
    ZelvanTable* table = current ? tableOf(*current) : nullptr;
    if (!table)
        return;
    QStringList prompts, units;
    try {
        prompts = table->ColumnPrompts();
        units = table->ColumnUnits();
    } catch (const AutomationError&) {
        return;
    }
    const bool sameTrace = m_chart->CurrentTrace() == m_chart->titleTrace();
    const bool retitle = m_chart->curveSelector()->hasStyle(ZelvanCurveSelector::cssUpdateAxisTitles);
    const auto title = [&](int axisNumber, int column, const QString& prefix) {
        ZelvanAxis* axis = m_chart->axisObject(axisNumber);
        if (retitle && (axis->units() != at(units, column) || !sameTrace))
            axis->setTitle(prefix + axisTitle(at(prompts, column), at(units, column)));
        axis->setUnits(at(units, column));
    };
    title(ZelvanAxis::X_AXIS, current->XColumn(), QString());
    title(ZelvanAxis::Y_AXIS, current->YColumn(), QString());
    // A current trace without a Y2 column leaves the Y2 axis its title while other traces draw Y2 curves.
    if (m_hasY2Series && current->Y2Column() >= 0)
        title(ZelvanAxis::Y2_AXIS, current->Y2Column(), QStringLiteral("Y2 - "));
}

void ChartRendering::niceScale(ChartAxis axis, double minWidth)
{
    double min = m_control.axisMin(axis);
    double max = m_control.axisMax(axis);
    // Table values are single precision: ends that differ by no more than their rounding are one value, and
    // the axis spans a fifth of it around it rather than the rounding noise (labels that all read the same).
    const double magnitude = std::max(std::abs(min), std::abs(max));
    if (std::isfinite(magnitude) && magnitude > 0 && std::abs(max - min) <= magnitude * 1e-6)
        minWidth = std::max(minWidth, magnitude * 0.2);
    const modZelvanChart::NiceRange range = modZelvanChart::NiceScale(min, max, minWidth);
    m_control.setAxisMin(axis, range.niceMin);
    m_control.setAxisMax(axis, range.niceMax);
    m_control.setAxisStep(axis, range.step);
    m_control.setAxisMinorStep(axis, range.minorStep);
}

// A logarithmic axis ends a little beyond its data, at a 1-2-5 step, so that no curve runs along the frame: the
// maximum always, the minimum when AutoScale has not already put it at the decade below the data.
void ChartRendering::niceLogEnds(ChartAxis axis)
{
    constexpr double Margin = 1.05;
    const double min = m_control.axisMin(axis), max = m_control.axisMax(axis);
    if (!(min > 0) || !(max >= min) || !std::isfinite(max))
        return;
    const auto stepAbove = [](double v) {
        const double decade = floorDecade(v);
        for (double m : {1.0, 2.0, 5.0})
            if (m * decade >= v * (1 - 1e-12))
                return m * decade;
        return 10 * decade;
    };
    const auto stepBelow = [](double v) {
        const double decade = floorDecade(v);
        for (double m : {5.0, 2.0})
            if (m * decade <= v * (1 + 1e-12))
                return m * decade;
        return decade;
    };
    m_control.setAxisMax(axis, stepAbove(max * Margin));
    if (!m_chart->autoScale())
        m_control.setAxisMin(axis, stepBelow(min / Margin));
}

void ChartRendering::scaleAxes(const Extremes& extremes)
{
    ZelvanChart& chart = *m_chart;
    const ZelvanAxis& xAxis = *chart.axisObject(ZelvanAxis::X_AXIS);
    const ZelvanAxis& yAxis = *chart.axisObject(ZelvanAxis::Y_AXIS);
    const bool zoomed = m_control.zoomTool();
    if (!zoomed) {
        for (ChartAxis axis : {ChartAxis::X, ChartAxis::Y, ChartAxis::Y2}) {
            m_control.setAxisMinorStep(axis, 0);
            m_control.setAxisStep(axis, 0);
        }
        // Every row skipped leaves the running minima at their start: there is nothing to fit.
        if (chart.autoScale() && extremes.minX < RunningMinStart && extremes.minY < RunningMinStart) {
            m_control.recalcScale();
            m_control.setAxisMin(ChartAxis::X, xAxis.isLog() ? floorDecade(extremes.minX) : extremes.minX);
            m_control.setAxisMin(ChartAxis::Y, yAxis.isLog() ? floorDecade(extremes.minY) : extremes.minY);
        } else if (!chart.autoScale()) {
            m_control.recalcScale();
        }
    }
    scaleY2(chart.traces()->item(chart.CurrentTrace()), extremes);
    if (zoomed)
        return;

    const bool xReversed = xAxis.isReversed() && !xAxis.isLog();
    if (xAxis.isLog()) {
        m_control.setAxisMinorStep(ChartAxis::X, 0);
        niceLogEnds(ChartAxis::X);
    } else {
        niceScale(ChartAxis::X, xAxis.minWidth());
    }
    if (xReversed) {
        const double min = m_control.axisMin(ChartAxis::X);
        m_control.setAxisMin(ChartAxis::X, m_control.axisMax(ChartAxis::X));
        m_control.setAxisMax(ChartAxis::X, min);
    }
    m_control.setGap(ChartSide::Right, xReversed ? WideGap : NarrowGap);
    m_control.setGap(ChartSide::Left, xReversed ? NarrowGap : WideGap);
    const QString y2Title = chart.axisObject(ZelvanAxis::Y2_AXIS)->title();
    m_control.setTitle(ChartTitlePlace::Bottom, xAxis.title());
    m_control.setTitle(ChartTitlePlace::Left, xReversed ? y2Title : yAxis.title());
    m_control.setTitle(ChartTitlePlace::Right, xReversed ? yAxis.title() : y2Title);

    const bool yReversed = yAxis.isReversed() && !yAxis.isLog();
    if (yAxis.isLog())
        niceLogEnds(ChartAxis::Y);
    else
        niceScale(ChartAxis::Y, yAxis.minWidth());
    if (yReversed) {
        const double min = m_control.axisMin(ChartAxis::Y);
        m_control.setAxisMin(ChartAxis::Y, m_control.axisMax(ChartAxis::Y));
        m_control.setAxisMax(ChartAxis::Y, min);
    }
    const double top = m_control.titleFont(ChartTitlePlace::Top).pointSizeF();
    const double bottom = m_control.titleFont(ChartTitlePlace::Bottom).pointSizeF();
    m_control.setGap(ChartSide::Top, roundEven((yReversed ? 40 : 22) + top));
    m_control.setGap(ChartSide::Bottom, roundEven((yReversed ? 30 : 40) + bottom));
}

void ChartRendering::scaleY2(ZelvanTrace* current, const Extremes& extremes)
{
    ZelvanChart& chart = *m_chart;
    const ZelvanAxis& y2Axis = *chart.axisObject(ZelvanAxis::Y2_AXIS);
    if (chart.autoScale() && extremes.minY2 < RunningMinStart) {
        m_control.setAxisMin(ChartAxis::Y2, y2Axis.isLog() ? floorDecade(extremes.minY2) : extremes.minY2);
        m_control.setAxisMax(ChartAxis::Y2, extremes.maxY2);
    }
    if (!m_hasY2Series) {
        chart.axisObject(ZelvanAxis::Y2_AXIS)->setTitle(QString());
        m_control.setAxisVisible(ChartAxis::Y2, false);
        const ZelvanAxis& xAxis = *chart.axisObject(ZelvanAxis::X_AXIS);
        m_control.setGap(ChartSide::Right, xAxis.isReversed() && !xAxis.isLog() ? WideGap : NarrowGap);
        return;
    }
    Q_UNUSED(current);
    m_control.setAxisVisible(ChartAxis::Y2, true);
    if (y2Axis.isLog())
        niceLogEnds(ChartAxis::Y2);
    else
        niceScale(ChartAxis::Y2, y2Axis.minWidth());
    if (y2Axis.isReversed() && !y2Axis.isLog()) {
        const double min = m_control.axisMin(ChartAxis::Y2);
        m_control.setAxisMin(ChartAxis::Y2, m_control.axisMax(ChartAxis::Y2));
        m_control.setAxisMax(ChartAxis::Y2, min);
    }
}

void ChartRendering::paintStarting(const ChartPaintInfo& info)
{
    // A print scales for its own rectangle and leaves its size behind, so the next screen paint scales again.
    if (info.target != ChartPaintTarget::Screen)
        m_oneToOneSize = {};
    scaleOneToOne(info);
}

void ChartRendering::scaleOneToOne(const ChartPaintInfo& info)
{
    if (!m_chart || !m_chart->oneToOne() || m_control.zoomTool())
        return;
    const ZelvanAxis& xAxis = *m_chart->axisObject(ZelvanAxis::X_AXIS);
    const ZelvanAxis& yAxis = *m_chart->axisObject(ZelvanAxis::Y_AXIS);
    if (xAxis.isLog() || xAxis.isReversed() || yAxis.isLog() || yAxis.isReversed())
        return;
    const QSize plot = info.plotRect.size();
    if (plot == m_oneToOneSize)
        return;
    m_oneToOneSize = plot;
    // A plot without area has no units per pixel: the axes keep their ranges until it has one.
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    m_control.recalcScale();
    niceScale(ChartAxis::X, xAxis.minWidth());
    niceScale(ChartAxis::Y, yAxis.minWidth());
    const double xMin = m_control.axisMin(ChartAxis::X);
    const double yMin = m_control.axisMin(ChartAxis::Y);
    const double xPerPixel = (m_control.axisMax(ChartAxis::X) - xMin) / plot.width();
    const double yPerPixel = (m_control.axisMax(ChartAxis::Y) - yMin) / plot.height();
    // The shorter span grows from its own minimum, so an axis that does not start at 0 keeps its start.
    if (yPerPixel < xPerPixel)
        m_control.setAxisMax(ChartAxis::Y, yMin + plot.height() * xPerPixel);
    else
        m_control.setAxisMax(ChartAxis::X, xMin + plot.width() * yPerPixel);
    niceSteps(ChartAxis::Y, yAxis.minWidth());
    niceSteps(ChartAxis::X, xAxis.minWidth());
    if (m_hasY2Series)
        niceSteps(ChartAxis::Y2, m_chart->axisObject(ZelvanAxis::Y2_AXIS)->minWidth());
}

void ChartRendering::niceSteps(ChartAxis axis, double minWidth)
{
    double min = m_control.axisMin(axis);
    double max = m_control.axisMax(axis);
    const modZelvanChart::NiceRange range = modZelvanChart::NiceScale(min, max, minWidth);
    m_control.setAxisStep(axis, range.step);
    m_control.setAxisMinorStep(axis, range.minorStep);
}

void ChartRendering::zoomedTo(double x0, double y0, double x1, double y1)
{
    if (!m_chart)
        return;
    m_chart->setZoom({x0, y0, x1, y1});
    m_chart->RecalcNiceAxes();
    const ZelvanAxis& y2Axis = *m_chart->axisObject(ZelvanAxis::Y2_AXIS);
    if (m_hasY2Series && !y2Axis.isLog())
        niceSteps(ChartAxis::Y2, y2Axis.minWidth());
}

void ChartRendering::zoomChanged(bool on)
{
    if (BandTool* zoom = containerTool(ChartCommandId::Zoom))
        zoom->setChecked(on);
    if (!on && m_chart && m_chart->oneToOne())
        m_oneToOneSize = QSize(-1, m_oneToOneSize.height());
}

void ChartRendering::postPaint(QPainter& painter, const ChartPaintInfo& info)
{
    if (m_chart)
        ChartOverlays(m_control, *m_chart).paint(painter, info, toolChecked(SelectionBar, MarkFoundPeaks));
}

void ChartRendering::drawnOverPlot(std::vector<QPolygonF>& lines, std::vector<QRectF>& boxes)
{
    if (m_chart && toolChecked(SelectionBar, MarkFoundPeaks))
        ChartOverlays(m_control, *m_chart).peakContent(lines, boxes);
}

void ChartRendering::paintFinished(const ChartPaintInfo& info)
{
    if (info.target == ChartPaintTarget::Screen) {
        updateTitles();
        if (m_chart)
            m_chart->updateAfterPaint();
    }
}

void ChartRendering::updateTitles()
{
    if (!m_chart)
        return;
    ZelvanChart& chart = *m_chart;
    chart.setTitleTrace(chart.CurrentTrace());
    const QString top = m_control.title(ChartTitlePlace::Top);
    if (top != chart.Title())
        chart.setTitle(top);
    ZelvanAxis& xAxis = *chart.axisObject(ZelvanAxis::X_AXIS);
    xAxis.setTitle(m_control.title(ChartTitlePlace::Bottom));
    const bool swapped = !xAxis.isLog() && xAxis.isReversed();
    chart.axisObject(swapped ? ZelvanAxis::Y2_AXIS : ZelvanAxis::Y_AXIS)->setTitle(m_control.title(ChartTitlePlace::Left));
    chart.axisObject(swapped ? ZelvanAxis::Y_AXIS : ZelvanAxis::Y2_AXIS)->setTitle(m_control.title(ChartTitlePlace::Right));
}

void ChartRendering::titleChanged(ChartTitlePlace place, const QString& text)
{
    Q_UNUSED(place);
    Q_UNUSED(text);
    updateTitles();
}

bool ChartRendering::axisLabel(ChartAxis axis, double value, QString& text)
{
    return m_chart && ChartTips(m_control, *m_chart, m_seriesTrace).axisLabel(axis, value, text);
}

bool ChartRendering::tip(const ChartHit& hit, QPoint pixel, QString& text)
{
    if (!m_chart || !ChartTips(m_control, *m_chart, m_seriesTrace).tip(hit, pixel, text))
        return false;
    if (hit.hitClass != ChartHitClass::Point)
        return true;
    // Moving from a point to another of the same tip shows its information once.
    const bool sameTip = text == m_chart->lastTipText();
    m_chart->setLastTipText(text);
    if (!ChartEnvironment::options().DisplayPointInformation())
        return true;
    // The row behind the point goes to the Quick View band; a chart without one shows it in the tip.
    if (m_chart->container()) {
        if (const PointRow row = pointRow(hit.series, hit.point); row.row >= 0 && !sameTip)
            m_chart->showPointInformation(row.prompts, row.values, row.units);
    } else {
        text += pointInformation(hit.series, hit.point);
    }
    return true;
}

ChartRendering::PointRow ChartRendering::pointRow(int series, int point) const
{
    PointRow found;
    const int row = rowOfPoint(series, point);
    const QList<ZelvanTrace*> traces = m_chart->traces()->list();
    const int traceIndex = series < int(m_seriesTrace.size()) ? m_seriesTrace[size_t(series)] - 1 : -1;
    if (row < 0 || traceIndex < 0 || traceIndex >= traces.size())
        return found;
    ZelvanTable* table = tableOf(*traces[traceIndex]);
    if (!table)
        return found;
    try {
        found.prompts = table->ColumnPrompts();
        found.units = table->ColumnUnits();
        const QList<float> values = table->Row(row);
        const QLocale locale;
        for (int c = 0; c < found.prompts.size() && c < values.size(); ++c)
            found.values << locale.toString(values[c], 'g', 7);
        found.prompts = found.prompts.mid(0, found.values.size());
        found.row = row;
    } catch (const AutomationError&) {
    }
    return found;
}

QString ChartRendering::pointInformation(int series, int point) const
{
    const PointRow row = pointRow(series, point);
    if (row.row < 0)
        return {};
    QString text = QStringLiteral("\r\nRow %1").arg(row.row);
    for (int c = 0; c < row.prompts.size(); ++c)
        text += QStringLiteral("\r\n") + row.prompts[c] + QStringLiteral(" = ") + row.values[c]
              + (at(row.units, c).isEmpty() ? QString() : QLatin1Char(' ') + at(row.units, c));
    return text;
}

// Annotation lines ------------------------------------------------------------------------------------------

QObject* ChartRendering::annotation(int position)
{
    if (!m_controlAlive || !m_chart)
        return nullptr;
    const int id = m_control.annotationId(position - 1);
    if (id <= 0)
        return nullptr;
    QPointer<ChartAnnotation>& object = m_annotations[id];
    if (!object)
        object = new ChartAnnotation(id, m_chart);
    return object;
}

int ChartRendering::annotationPosition(const QObject* annotation) const
{
    const auto* line = qobject_cast<const ChartAnnotation*>(annotation);
    if (!line || !m_controlAlive)
        return 0;
    for (int i = 0; i < m_control.annotationCount(); ++i)
        if (m_control.annotationId(i) == line->id())
            return i + 1;
    return 0;
}

void ChartRendering::removeAnnotation(QObject* annotation)
{
    if (const auto* line = qobject_cast<const ChartAnnotation*>(annotation); line && m_controlAlive)
        m_control.removeAnnotation(line->id());
}

void ChartRendering::annotationCreated(int id)
{
    if (m_chart)
        ChartUserLines(m_control, *m_chart).objectCreated(id);
}

void ChartRendering::annotationDeleted(int id)
{
    if (m_chart)
        ChartUserLines(m_control, *m_chart).objectDeleted(id);
    const auto object = m_annotations.find(id);
    if (object == m_annotations.end())
        return;
    if (object->second)
        object->second->deleteLater();
    m_annotations.erase(object);
}

void ChartRendering::annotationSelectionChanged()
{
    if (m_chart)
        ChartUserLines(m_control, *m_chart).selectionChanged();
}

void ChartRendering::rightButtonDown(QPoint pixel)
{
    if (!m_chart)
        return;
    const QList<int> entries = m_chart->commands().rightButtonDown(pixel);
    ChartContainer* container = m_chart->container();
    QWidget* widget = m_control.widget();
    if (!container || !widget || entries.isEmpty())
        return;
    const QPoint at = widget->mapToGlobal(pixel);
    // The user line's own popup.
    if (entries == QList<int>{ChartCommands::AnnotationMenu}) {
        if (Band* popup = container->bands().band(QStringLiteral("mnuAnnotation")); popup && popup->menu())
            popup->menu()->popup(at);
        return;
    }
    // A context menu of the commands for what lies under the mouse; it goes when it closes.
    auto* menu = new QMenu(widget);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int id : entries) {
        BandTool* tool = container->command(id);
        if (id == 0)
            menu->addSeparator();
        else if (tool && tool->action())
            menu->addAction(tool->action());
    }
    if (BandTool* point = container->command(ChartCommandId::EnablePoint))
        point->setCaption(m_chart->commands().enablePointText());
    m_chart->controlCommands().extendMenu(*menu, pixel);
    menu->popup(at);
}

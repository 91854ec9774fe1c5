#include "ChartMouseTools.h"

#include "AutomationError.h"
#include "ChartControl.h"
#include "ChartControlLink.h"
#include "ChartEnvironment.h"
#include "ChartUserLines.h"
#include "OptionsChart.h"
#include "ZelvanAxis.h"
#include "ZelvanChart.h"
#include "ZelvanTable.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int SelectionBar = 101;
constexpr int DrawFreehandLine = 106;
constexpr int LineCrossArm = 5;
constexpr int PointCrossArm = 7;
constexpr double RelativeMargin = 2.22044604925031e-16;

const QPen& outlinePen()
{
    static const QPen pen(QColor(0, 0, 255), 1, Qt::DotLine);
    return pen;
}

ChartRubberShape rect(QPoint a, QPoint b, const QPen& pen) { return {ChartRubberShape::Kind::Rect, a, b, 0, pen}; }
ChartRubberShape line(QPoint a, QPoint b, const QPen& pen) { return {ChartRubberShape::Kind::Line, a, b, 0, pen}; }
ChartRubberShape cross(QPoint centre, int arm, const QPen& pen) { return {ChartRubberShape::Kind::Cross, centre, centre, arm, pen}; }

bool pressable(ChartHitClass hit)
{
    return hit == ChartHitClass::Background || hit == ChartHitClass::Plot || hit == ChartHitClass::Title
        || hit == ChartHitClass::Point;
}

} // namespace

QPointF ChartMouseTools::valueAt(QPoint pixel) const { return m_control.pixelToValue(pixel, ChartAxis::Y); }

bool ChartMouseTools::leftButtonDown(QPoint pixel)
{
    if (!m_chart.HasVisibleData() || !pressable(m_control.hitTest(pixel).hitClass)) {
        m_mouseDown = false;
        return false;
    }
    m_plot = m_control.plotRect();
    switch (m_chart.selection().CURRENTACTION) {
    case Rectangle: pressRectangle(pixel); return true;
    case XRegion:
    case YRegion: pressRegion(pixel, m_chart.selection().CURRENTACTION); return true;
    case CurvePortion: m_mouseDown = true; return true;
    case FreehandLine: pressLine(pixel); return true;
    default:
        // The control's own zoom (or an annotation line's handles) takes the press; the control reports the
        // zoom window it applies (zoomedTo).
        return false;
    }
}

void ChartMouseTools::mouseMoving(QPoint pixel)
{
    if (!m_mouseDown)
        return;
    switch (m_chart.selection().CURRENTACTION) {
    case Rectangle: moveRectangle(pixel); break;
    case XRegion:
    case YRegion: moveRegion(pixel, m_chart.selection().CURRENTACTION); break;
    case FreehandLine: moveLine(pixel); break;
    default: break;
    }
}

void ChartMouseTools::leftButtonUp(QPoint pixel)
{
    if (!m_chart.HasVisibleData()) {
        m_mouseDown = false;
        return;
    }
    if (m_mouseDown) {
        switch (m_chart.selection().CURRENTACTION) {
        case Rectangle: moveRectangle(pixel); break;
        case XRegion:
        case YRegion: releaseRegion(pixel, m_chart.selection().CURRENTACTION); break;
        case CurvePortion: choosePortionPoint(pixel); break;
        case FreehandLine: releaseLine(pixel); break;
        default: break;
        }
    }
    m_mouseDown = false;
}

// Rectangle in pixels -------------------------------------------------------------------------------------

void ChartMouseTools::pressRectangle(QPoint pixel)
{
    ZelvanChart::ZoomWindow points = m_chart.zoom();
    points.SPX = points.EPX = pixel.x();
    points.SPY = points.EPY = pixel.y();
    m_chart.setZoom(points);
    m_control.setRubberBand({rect(pixel, pixel, outlinePen())});
    ZelvanChart::Selection s = m_chart.selection();
    s.LASTSELECTED = Rectangle;
    m_chart.setSelection(s);
    m_mouseDown = true;
}

void ChartMouseTools::moveRectangle(QPoint pixel)
{
    ZelvanChart::ZoomWindow points = m_chart.zoom();
    points.EPX = pixel.x();
    points.EPY = pixel.y();
    m_chart.setZoom(points);
    m_control.setRubberBand({rect(QPoint(int(points.SPX), int(points.SPY)), pixel, outlinePen())});
    ZelvanChart::Selection s = m_chart.selection();
    s.LASTSELECTED = Rectangle;
    m_chart.setSelection(s);
}

// X and Y regions -----------------------------------------------------------------------------------------

void ChartMouseTools::pressRegion(QPoint pixel, int tool)
{
    m_chart.ClearSelection();
    const QPointF value = valueAt(pixel);
    ZelvanChart::ZoomWindow points = m_chart.zoom();
    if (tool == XRegion) {
        points.SPX = points.EPX = value.x();
        m_start = QPoint(pixel.x(), m_plot.top());
        m_end = QPoint(pixel.x(), m_plot.bottom());
    } else {
        points.SPY = points.EPY = value.y();
        m_start = QPoint(m_plot.left(), pixel.y());
        m_end = QPoint(m_plot.right(), pixel.y());
    }
    m_chart.setZoom(points);
    const QPen pen(tool == XRegion ? QColor(0, 0, 255) : QColor(128, 0, 0), 1, Qt::DotLine);
    m_control.setRubberBand({rect(m_start, m_end, pen)});
    m_mouseDown = true;
}

void ChartMouseTools::moveRegion(QPoint pixel, int tool)
{
    // The band stops at the plot's edges; the value follows the clamped pixel.
    ZelvanChart::ZoomWindow points = m_chart.zoom();
    if (tool == XRegion) {
        const int x = std::clamp(pixel.x(), m_plot.left(), m_plot.right());
        m_end.setX(x);
        points.EPX = valueAt(QPoint(x, pixel.y())).x();
    } else {
        const int y = std::clamp(pixel.y(), m_plot.top(), m_plot.bottom());
        m_end.setY(y);
        points.EPY = valueAt(QPoint(pixel.x(), y)).y();
    }
    m_chart.setZoom(points);
    m_control.setRubberBand({rect(m_start, m_end, QPen(QColor(128, 128, 128), 1))});
}

void ChartMouseTools::releaseRegion(QPoint pixel, int tool)
{
    // The release stores its own value, also beyond the plot's edge.
    const QPointF value = valueAt(pixel);
    ZelvanChart::ZoomWindow points = m_chart.zoom();
    ChartStrip strip;
    strip.color = chartColorFromRef(std::uint32_t(ChartEnvironment::options().SelectRegionColor()));
    if (tool == XRegion) {
        points.EPX = value.x();
        strip.from = points.SPX;
        strip.to = points.EPX;
        strip.axis = ChartAxis::X;
    } else {
        points.EPY = value.y();
        strip.from = points.SPY;
        strip.to = points.EPY;
        strip.axis = ChartAxis::Y;
    }
    m_chart.setZoom(points);
    m_control.setRubberBand({});
    m_control.setStrips({strip});
    m_control.requestPaint();
    ZelvanChart::Selection s = m_chart.selection();
    s.LASTSELECTED = tool;
    s.CURRENTACTION = None;
    m_chart.setSelection(s);
}

// Curve portion -------------------------------------------------------------------------------------------

int ChartMouseTools::nearestPoint(const ChartControl& control, QPoint pixel, const QList<float>& xs,
                                  const QList<float>& ys, const QList<bool>& enabled, bool showDisabled)
{
    const qsizetype n = std::min(xs.size(), ys.size());
    int result = -1;
    double best = std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i < n; ++i) {
        const bool on = i < enabled.size() ? enabled[i] : true;
        if (!on && !showDisabled)
            continue;
        const QPointF p = control.valueToPixel(xs[i], ys[i], ChartAxis::Y);
        const double dx = pixel.x() - p.x(), dy = pixel.y() - p.y();
        const double d = dx * dx + dy * dy;
        if (result < 0 ? d == d : d + d * RelativeMargin < best) {
            best = d;
            result = int(i);
        }
    }
    return result;
}

void ChartMouseTools::choosePortionPoint(QPoint pixel)
{
    ZelvanChart::Selection s = m_chart.selection();
    ZelvanTrace* trace = m_chart.traces()->item(m_chart.CurrentTrace());
    auto* table = trace ? qobject_cast<ZelvanTable*>(trace->DataSource()) : nullptr;
    if (!table)
        return;
    QList<float> xs, ys;
    QList<bool> enabled;
    try {
        const bool logX = m_chart.axisObject(ZelvanAxis::X_AXIS)->isLog();
        const bool logY = m_chart.axisObject(ZelvanAxis::Y_AXIS)->isLog();
        xs = logX ? table->AbsColumn(trace->XColumn()) : table->Column(trace->XColumn());
        ys = logY ? table->AbsColumn(trace->YColumn()) : table->Column(trace->YColumn());
        enabled = table->EnabledColumn();
    } catch (const AutomationError&) {
        return;
    }
    const int p = nearestPoint(m_control, pixel, xs, ys, enabled, m_chart.showDisabledPoints());
    if (p < 0)
        return;
    s.LPSERIES = m_chart.CurrentTrace();
    if (s.LPP1 < 0) {
        s.LPP1 = p;
        const QPoint at = m_control.valueToPixel(xs[p], ys[p]).toPoint();
        const QColor colour = chartColorFromRef(std::uint32_t(ChartEnvironment::options().SelectCurveColor()));
        m_control.setRubberBand({cross(at, PointCrossArm, QPen(colour, 3))});
    } else {
        // The second point completes the portion; the overlays draw it from now on.
        s.CURRENTACTION = None;
        s.LPP2 = p;
        s.LASTSELECTED = CurvePortion;
        m_control.setRubberBand({});
        m_control.requestPaint();
    }
    m_chart.setSelection(s);
}

// Freehand line -------------------------------------------------------------------------------------------

void ChartMouseTools::pressLine(QPoint pixel)
{
    const QPointF value = valueAt(pixel);
    ZelvanChart::ZoomWindow points = m_chart.zoom();
    points.SPX = points.EPX = value.x();
    points.SPY = points.EPY = value.y();
    m_chart.setZoom(points);
    m_start = m_end = pixel;
    m_control.setRubberBand({cross(pixel, LineCrossArm, QPen(QColor(0, 0, 255), 2, Qt::DashLine))});
    ZelvanChart::Selection s = m_chart.selection();
    s.LASTSELECTED = FreehandLine;
    m_chart.setSelection(s);
    m_mouseDown = true;
}

void ChartMouseTools::moveLine(QPoint pixel)
{
    const QPointF value = valueAt(pixel);
    ZelvanChart::ZoomWindow points = m_chart.zoom();
    points.EPX = value.x();
    points.EPY = value.y();
    m_chart.setZoom(points);
    m_end = QPoint(std::max(0, pixel.x()), std::max(0, pixel.y()));
    m_control.setRubberBand({cross(m_start, LineCrossArm, QPen(QColor(0, 0, 255), 2, Qt::DashLine)),
                             line(m_start, m_end, outlinePen())});
}

void ChartMouseTools::releaseLine(QPoint pixel)
{
    m_control.setRubberBand({});
    m_control.requestPaint();
    m_end = pixel;
    ZelvanChart::Selection s = m_chart.selection();
    s.CURRENTACTION = None;
    m_chart.setSelection(s);
    m_mouseDown = false;
    m_chart.link().setToolChecked(SelectionBar, DrawFreehandLine, false);
    if (m_end == m_start)
        return; // a click without a drag makes no line
    const QPointF value = valueAt(pixel);
    ZelvanChart::ZoomWindow points = m_chart.zoom();
    points.EPX = value.x();
    points.EPY = value.y();
    m_chart.setZoom(points);
    s.LASTSELECTED = FreehandLine;
    m_chart.setSelection(s);
    ChartUserLines(m_control, m_chart).drawn(m_start, m_end);
}

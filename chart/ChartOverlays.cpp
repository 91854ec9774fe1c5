#include "ChartOverlays.h"

#include "ChartMouseTools.h"
#include "ChartPlotControl.h"

#include "AutomationError.h"
#include "ChartEnvironment.h"
#include "OptionsChart.h"
#include "ZelvanAxis.h"
#include "ZelvanChart.h"
#include "ZelvanLine.h"
#include "ZelvanLines.h"
#include "ZelvanPeak.h"
#include "ZelvanPeaks.h"
#include "ZelvanRegion.h"
#include "ZelvanRegions.h"
#include "ZelvanTable.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"
#include "PeakLabelPlacer.h"
#include "modZelvanChart.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

const QColor FrameColor(255, 0, 0);

struct Curve
{
    QList<float> x, y;
    QList<bool> enabled;
};

// The X and Y values of the trace's table as the axes take them (magnitudes on a logarithmic axis).
bool curveOf(ZelvanChart& chart, ZelvanTrace& trace, Curve& curve)
{
    auto* table = qobject_cast<ZelvanTable*>(trace.DataSource());
    if (!table)
        return false;
    try {
        const bool logX = chart.axisObject(ZelvanAxis::X_AXIS)->isLog();
        const bool logY = chart.axisObject(ZelvanAxis::Y_AXIS)->isLog();
        curve.x = logX ? table->AbsColumn(trace.XColumn()) : table->Column(trace.XColumn());
        curve.y = logY ? table->AbsColumn(trace.YColumn()) : table->Column(trace.YColumn());
        curve.enabled = table->EnabledColumn();
    } catch (const AutomationError&) {
        return false;
    }
    return true;
}

bool rowEnabled(const Curve& curve, int row) { return row >= curve.enabled.size() || curve.enabled[row]; }

} // namespace

void ChartOverlays::paint(QPainter& painter, const ChartPaintInfo& info, bool peaks)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    paintSelection(painter);
    if (peaks)
        markPeaks(painter, info.legend);
    for (const ZelvanRegion* region : m_chart.regions()->list())
        paintRegion(painter, *region);
    painter.restore();
}

QPolygonF ChartOverlays::regionOutline(const ZelvanRegion& region) const
{
    ZelvanTrace* trace = m_chart.traces()->item(int(region.traceNumber()));
    Curve curve;
    if (!trace || !trace->Visible() || !curveOf(m_chart, *trace, curve))
        return {};
    const int s = std::min(region.startPoint(), region.endpoint());
    const int e = std::max(region.startPoint(), region.endpoint());
    const int rows = int(std::min(curve.x.size(), curve.y.size()));
    if (s < 0 || e >= rows)
        return {};
    const int lineNumber = region.property("BaseLine").toInt();
    const QList<ZelvanLine*>& lines = m_chart.lines()->list();
    const ZelvanLine* base = lineNumber > 0 && lineNumber <= lines.size() ? lines[lineNumber - 1] : nullptr;
    const auto baseAt = [base](double x) { return base ? base->Evaluate(x) : 0.0; };
    QPolygonF outline;
    outline << m_control.valueToPixel(curve.x[s], baseAt(curve.x[s]));
    for (int i = s; i <= e; ++i)
        if (rowEnabled(curve, i))
            outline << m_control.valueToPixel(curve.x[i], curve.y[i]);
    outline << m_control.valueToPixel(curve.x[e], baseAt(curve.x[e]));
    return outline;
}

void ChartOverlays::paintRegion(QPainter& painter, const ZelvanRegion& region) const
{
    if (region.label().isEmpty())
        return;
    const QPolygonF outline = regionOutline(region);
    if (outline.isEmpty())
        return;
    painter.setFont(m_control.chartFont());
    const QFontMetrics metrics(painter.font());
    const QRectF bounds = outline.boundingRect();
    QRectF label(QPointF(), metrics.size(0, region.label()));
    label.moveCenter(bounds.center());
    QPainterPath area;
    area.setFillRule(Qt::WindingFill);
    area.addPolygon(outline);
    area.closeSubpath();
    QPainterPath cut;
    cut.addRoundedRect(label.adjusted(-1, 0, 1, 1), 2.5, 2.5);
    const QColor hatch = chartColorFromRef(std::uint32_t(ChartEnvironment::options().SelectRegionColor()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(hatch, Qt::DiagCrossPattern));
    painter.drawPath(area.subtracted(cut));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(FrameColor, 1));
    painter.drawPolygon(outline);
    painter.fillRect(label, m_control.plotColorEnabled() ? m_control.plotColor() : m_control.backgroundColor());
    painter.drawRoundedRect(label.adjusted(-2, -1, 2, 2), 2.5, 2.5);
    painter.setPen(Qt::black);
    painter.drawText(label, Qt::AlignCenter, region.label());
}

void ChartOverlays::paintSelection(QPainter& painter) const
{
    constexpr int CrossArm = 7;
    const ZelvanChart::Selection selection = m_chart.selection();
    if (selection.LASTSELECTED != ChartMouseTools::CurvePortion)
        return;
    ZelvanTrace* trace = m_chart.traces()->item(int(selection.LPSERIES));
    Curve curve;
    if (!trace || !curveOf(m_chart, *trace, curve))
        return;
    const int rows = int(std::min(curve.x.size(), curve.y.size()));
    const int lo = std::min(selection.LPP1, selection.LPP2);
    const int hi = std::max(selection.LPP1, selection.LPP2);
    if (lo < 0 || hi >= rows)
        return;
    const QColor colour = chartColorFromRef(std::uint32_t(ChartEnvironment::options().SelectCurveColor()));
    painter.setPen(QPen(colour, 3));
    const auto cross = [&](QPointF p) {
        painter.drawLine(p - QPointF(CrossArm, 0), p + QPointF(CrossArm, 0));
        painter.drawLine(p - QPointF(0, CrossArm), p + QPointF(0, CrossArm));
    };
    QPolygonF portion;
    portion << m_control.valueToPixel(curve.x[lo], curve.y[lo]);
    for (int r = lo; r <= hi; ++r)
        if (rowEnabled(curve, r) || m_chart.showDisabledPoints())
            portion << m_control.valueToPixel(curve.x[r], curve.y[r]);
    cross(portion.first());
    painter.drawPolyline(portion);
    cross(portion.last());
}

std::vector<ChartOverlays::PeakMark> ChartOverlays::peakMarks(const QRectF& keepOff) const
{
    std::vector<PeakMark> marks;
    const bool logX = m_chart.axisObject(ZelvanAxis::X_AXIS)->isLog();
    const bool logY = m_chart.axisObject(ZelvanAxis::Y_AXIS)->isLog();
    const QList<ZelvanLine*>& lines = m_chart.lines()->list();
    const QFont labelFont = m_control.chartFont();
    QFont numberFont = labelFont;
    numberFont.setPointSizeF(labelFont.pointSizeF() * 0.75);
    const QFontMetrics metrics(labelFont);
    const QFontMetrics numberMetrics(numberFont);
    // The dots and dotted lines of every peak first, then the labels where they cover none of them, no curve
    // and no label placed before.
    int n = 0;
    for (const ZelvanPeak* peak : m_chart.peaks()->list()) {
        ++n;
        PeakMark mark;
        const double x = logX ? std::abs(peak->xLocation()) : peak->xLocation();
        const double y = logY ? std::abs(peak->yLocation()) : peak->yLocation();
        mark.dot = m_control.valueToPixel(x, y);
        // The height is measured from the peak's base line, else from its own base value; the dotted line
        // starts there.
        const int lineNumber = peak->property("BaseLine").toInt();
        const bool onLine = lineNumber > 0 && lineNumber <= lines.size();
        const double base = onLine ? lines[lineNumber - 1]->Evaluate(x) : peak->yBase();
        mark.foot = mark.dot;
        if (onLine || !logY || base > 0)
            mark.foot = m_control.valueToPixel(x, base);
        mark.footTick = mark.foot != mark.dot && !onLine;
        const QString label = peak->property("Label").toString();
        mark.text = label.isEmpty()
                        ? modZelvanChart::FormatAxisValue(std::abs(y - base), ZelvanAxis::Y_AXIS, &m_chart, 10)
                        : label;
        if (label.isEmpty())
            mark.number = QLatin1Char(' ') + QString::number(n);
        marks.push_back(std::move(mark));
    }
    if (marks.empty())
        return marks;
    PeakLabelPlacer placer(m_control.plotRect());
    if (!keepOff.isEmpty())
        placer.occupy(keepOff);
    if (const auto* plot = dynamic_cast<const ChartPlotControl*>(&m_control)) {
        std::vector<QPolygonF> curves;
        std::vector<QPointF> points;
        plot->drawnSeries(curves, points);
        for (const QPolygonF& curve : curves)
            placer.occupy(curve);
        for (const QPointF& point : points)
            placer.occupy(point, 3);
    }
    for (const PeakMark& mark : marks) {
        placer.occupy(mark.dot, 5);
        placer.occupy(QPolygonF({mark.dot, mark.foot}));
        if (mark.footTick)
            placer.occupy(QRectF(mark.foot - QPointF(4, 1), mark.foot + QPointF(5, 1)));
    }
    for (PeakMark& mark : marks) {
        const double width = metrics.horizontalAdvance(mark.text) + numberMetrics.horizontalAdvance(mark.number);
        const double height = metrics.height() + (mark.number.isEmpty() ? 0 : std::round(metrics.height() / 2.0));
        const QRectF wanted(mark.dot.x() + 6, mark.dot.y() - height - 2, width, height);
        mark.label = placer.place(wanted);
        // A label away from its dot is tied to it by a leader.
        const QPointF nearest(std::clamp(mark.dot.x(), mark.label.left(), mark.label.right()),
                              std::clamp(mark.dot.y(), mark.label.top(), mark.label.bottom()));
        mark.moved = std::hypot(nearest.x() - mark.dot.x(), nearest.y() - mark.dot.y()) > 8;
        mark.leaderEnd = nearest;
    }
    return marks;
}

void ChartOverlays::peakContent(std::vector<QPolygonF>& lines, std::vector<QRectF>& boxes) const
{
    for (const PeakMark& mark : peakMarks(QRectF())) {
        boxes.emplace_back(mark.dot - QPointF(5, 5), QSizeF(10, 10));
        boxes.push_back(mark.label);
        if (mark.foot != mark.dot)
            lines.push_back(QPolygonF({mark.dot, mark.foot}));
        if (mark.footTick)
            lines.push_back(QPolygonF({mark.foot - QPointF(4, 0), mark.foot + QPointF(5, 0)}));
        if (mark.moved)
            lines.push_back(QPolygonF({mark.dot, mark.leaderEnd}));
    }
}

void ChartOverlays::markPeaks(QPainter& painter, const QRectF& legend) const
{
    const QPen solid(QColor(0, 0, 255), 1);
    const QPen dotted(QColor(0, 0, 255), 1, Qt::DotLine);
    const QFont labelFont = m_control.chartFont();
    QFont numberFont = labelFont;
    numberFont.setPointSizeF(labelFont.pointSizeF() * 0.75);
    const QFontMetrics metrics(labelFont);
    const QFontMetrics numberMetrics(numberFont);
    const QColor ground = m_control.plotColorEnabled() ? m_control.plotColor() : m_control.backgroundColor();
    for (const PeakMark& mark : peakMarks(legend)) {
        const QPointF p = mark.dot, b = mark.foot;
        painter.setPen(solid);
        painter.setBrush(QColor(255, 0, 0));
        painter.drawEllipse(p, 4, 4);
        if (b != p) {
            painter.setPen(dotted);
            painter.drawLine(QPointF(p.x(), b.y() > p.y() ? p.y() + 5 : p.y() - 5), b);
            if (mark.footTick) {
                painter.setPen(solid);
                painter.drawLine(b - QPointF(4, 0), b + QPointF(5, 0));
            }
        }
        // On an opaque ground of the plot's colour; a moved label is tied to its peak by a thin line.
        const QRectF& box = mark.label;
        painter.fillRect(box, ground);
        if (mark.moved) {
            // From the dot's rim, as the dotted line to the base.
            const QPointF towards = mark.leaderEnd - p;
            const double length = std::hypot(towards.x(), towards.y());
            painter.setPen(QPen(QColor(0, 0, 255), 1, Qt::DotLine));
            painter.drawLine(p + towards * (5 / length), mark.leaderEnd);
        }
        painter.setFont(labelFont);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(box.left(), box.top() + metrics.ascent()), mark.text);
        if (!mark.number.isEmpty()) {
            painter.setFont(numberFont);
            painter.setPen(QColor(0, 0, 255));
            painter.drawText(QPointF(box.left() + metrics.horizontalAdvance(mark.text),
                                     box.top() + std::round(metrics.height() / 2.0) + numberMetrics.ascent()),
                             mark.number);
        }
    }
    painter.setBrush(Qt::NoBrush);
}

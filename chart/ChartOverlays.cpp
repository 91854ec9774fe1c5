#include "ChartOverlays.h"

#include "AutomationError.h"
#include "ChartEnvironment.h"
#include "OptionsChart.h"
#include "ZelvanAxis.h"
#include "ZelvanChart.h"
#include "ZelvanLine.h"
#include "ZelvanLines.h"
#include "ZelvanRegion.h"
#include "ZelvanRegions.h"
#include "ZelvanTable.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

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

void ChartOverlays::paint(QPainter& painter, const ChartPaintInfo& info)
{
    Q_UNUSED(info);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    paintSelection(painter);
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
    const ZelvanChart::Selection selection = m_chart.selection();
    if (selection.CURRENTACTION == 0 || selection.LPP1 < 0 || selection.LPP2 < 0)
        return;
    ZelvanTrace* trace = m_chart.traces()->item(int(selection.LPSERIES));
    Curve curve;
    if (!trace || !trace->Visible() || !curveOf(m_chart, *trace, curve))
        return;
    const int rows = int(std::min(curve.x.size(), curve.y.size()));
    const int s = std::min(selection.LPP1, selection.LPP2);
    const int e = std::min(std::max(selection.LPP1, selection.LPP2), rows - 1);
    QPolygonF portion;
    for (int i = s; i <= e; ++i)
        if (rowEnabled(curve, i))
            portion << m_control.valueToPixel(curve.x[i], curve.y[i]);
    const QColor colour = chartColorFromRef(std::uint32_t(ChartEnvironment::options().SelectCurveColor()));
    painter.setPen(QPen(colour, 3));
    painter.drawPolyline(portion);
}

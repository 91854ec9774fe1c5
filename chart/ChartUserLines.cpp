#include "ChartUserLines.h"

#include "ChartAnnotation.h"
#include "ChartControl.h"
#include "ChartControlLink.h"
#include "ChartControlState.h"
#include "DocumentHost.h"
#include "MessageService.h"
#include "ZelvanAxis.h"
#include "ZelvanChart.h"
#include "ZelvanLines.h"
#include "ZelvanTable.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"
#include "modUtilities.h"
#include "modZelvanChart.h"

#include <QLocale>
#include <cmath>
#include <utility>

namespace {

constexpr int SelectionBar = 101;
constexpr int DrawFreehandLine = 106;
constexpr double Undefined = 1e308;

double log10Of(double v) { return modZelvanChart::Log10(v).toDouble(); }

QString pointText(double v) { return modUtilities::NumberToPointText(v, QString(QLocale().decimalPoint())); }

} // namespace

QString ChartUserLines::coordinateText(double x1, double y1, double x2, double y2)
{
    return QStringList{pointText(x1), pointText(y1), pointText(x2), pointText(y2)}.join(QLatin1Char(','));
}

int ChartUserLines::lastLineId() const
{
    const auto* line = qobject_cast<const ChartAnnotation*>(m_chart.lastLine());
    return line ? line->id() : 0;
}

void ChartUserLines::showStatus(const QString& text) const
{
    if (auto* host = dynamic_cast<DocumentHost*>(m_chart.TheForm()))
        host->showStatus(text);
}

void ChartUserLines::drawn(QPoint start, QPoint end)
{
    const ZelvanChart::ZoomWindow p = m_chart.zoom();
    ChartAnnotationLine line;
    line.start = start;
    line.end = end;
    line.color = QColor(0, 0, 255);
    if (const QString refusal = ChartControlState::refusal(line, m_control.annotationCount()); !refusal.isEmpty()) {
        MessageService::show(refusal, QStringLiteral("Annotation"), MessageService::Icon::Warning);
        return;
    }
    const int id = m_control.addAnnotationLine(line);
    line.text = coordinateText(p.SPX, p.SPY, p.EPX, p.EPY);
    m_control.setAnnotation(id, line);
    int position = 0;
    for (int i = 0; i < m_control.annotationCount(); ++i)
        if (m_control.annotationId(i) == id)
            position = i + 1;
    m_chart.setLastLine(m_chart.link().annotation(position));
    m_control.clearAnnotationSelection();
    m_control.selectAnnotation(id);
    m_chart.DisableTool(SelectionBar, DrawFreehandLine);
}

ChartUserLines::Fitted ChartUserLines::fit(double x1, double y1, double x2, double y2, bool logX, bool logY,
                                           const QString& xUnits, const QString& yUnits, int lineNumber)
{
    using modZelvanChart::FormatValueWithUnits;
    Fitted f;
    const double dx = logX ? log10Of(x2) - log10Of(x1) : x2 - x1;
    const double dy = logY ? log10Of(y2) - log10Of(y1) : y2 - y1;
    QString slopeText, interceptText;
    if (dx != 0) {
        f.slope = dy / dx;
        const double x = logX ? log10Of(x2) : x2;
        f.intercept = logY ? std::pow(10.0, log10Of(y2) - f.slope * x) : y2 - f.slope * x;
        if (logX && logY)
            slopeText = FormatValueWithUnits(f.slope, QStringLiteral("Decades/Decade"));
        else if (logX)
            slopeText = FormatValueWithUnits(f.slope, yUnits) + QStringLiteral("/Decade");
        else if (logY)
            slopeText = FormatValueWithUnits(f.slope, QStringLiteral("Decades")) + QLatin1Char('/') + xUnits;
        else
            slopeText = FormatValueWithUnits(f.slope, yUnits) + QLatin1Char('/') + xUnits;
        interceptText = (logX ? QStringLiteral("Intercept (Log(X)=1) = ") : QStringLiteral("Intercept = "))
                      + FormatValueWithUnits(f.intercept, yUnits);
    } else {
        f.slope = f.intercept = Undefined;
        slopeText = QStringLiteral("N/A");
        interceptText = QStringLiteral("Intercept = N/A");
    }
    f.text = QStringLiteral("Line ") + QString::number(lineNumber) + QStringLiteral("\r\nSlope = ") + slopeText
           + QStringLiteral("\r\n") + interceptText;
    return f;
}

void ChartUserLines::accept()
{
    const int id = lastLineId();
    const std::optional<ChartAnnotationLine> drawnLine = id ? m_control.annotation(id) : std::nullopt;
    if (!drawnLine)
        return;
    // The line's box with the diagonal its corner code names; the ends keep the line's direction up to
    // their order.
    const QPoint a = drawnLine->start, b = drawnLine->end;
    const QPoint topLeft(std::min(a.x(), b.x()), std::min(a.y(), b.y()));
    const QPoint bottomRight(std::max(a.x(), b.x()), std::max(a.y(), b.y()));
    const QPointF first = m_control.pixelToValue(topLeft), second = m_control.pixelToValue(bottomRight);
    ZelvanChart::ZoomWindow p = m_chart.zoom();
    switch (drawnLine->cornerCode()) {
    case 0: p = {first.x(), first.y(), second.x(), second.y()}; break;
    case 1: p = {first.x(), second.y(), second.x(), first.y()}; break;
    case 2: p = {second.x(), first.y(), first.x(), second.y()}; break;
    case 3: p = {second.x(), second.y(), first.x(), first.y()}; break;
    default: break;
    }
    m_chart.setZoom(p);
    m_chart.DeleteLastLine(false);

    const ZelvanAxis& xAxis = *m_chart.axisObject(ZelvanAxis::X_AXIS);
    const ZelvanAxis& yAxis = *m_chart.axisObject(ZelvanAxis::Y_AXIS);
    try {
        const Fitted f = fit(p.SPX, p.SPY, p.EPX, p.EPY, xAxis.isLog(), yAxis.isLog(), xAxis.units(), yAxis.units(),
                             m_chart.lines()->Count() + 1);
        auto* table = new ZelvanTable;
        table->Init(QStringLiteral("Line"), QStringLiteral("Temp Table"), {QStringLiteral("COL1"), QStringLiteral("COL2")},
                    {QStringLiteral("X"), QStringLiteral("Y")}, {xAxis.units(), yAxis.units()});
        table->AddRow({p.SPX, p.SPY});
        table->AddRow({p.EPX, p.EPY});
        table->setParent(&m_chart);
        m_chart.SetQuickText(f.text);
        m_chart.setQuickView(ZelvanChart::qvText);
        m_chart.lines()->Add(table, f.slope, f.intercept);
        // The table belongs to the line's trace and goes with it when the line is removed.
        for (ZelvanTrace* trace : m_chart.traces()->list())
            if (trace->DataSource() == table)
                table->setParent(trace);
        m_chart.Refresh();
    } catch (const std::exception&) {
        // A line whose ends cannot be taken on a logarithmic scale is dropped.
    }
    m_chart.EnableTool(SelectionBar, DrawFreehandLine);
}

void ChartUserLines::objectCreated(int id)
{
    std::optional<ChartAnnotationLine> line = m_control.annotation(id);
    if (!line)
        return;
    const QPointF a = m_control.pixelToValue(line->start), b = m_control.pixelToValue(line->end);
    line->text = coordinateText(a.x(), a.y(), b.x(), b.y());
    m_control.setAnnotation(id, *line);
}

void ChartUserLines::objectDeleted(int id)
{
    if (id == 0 || id != lastLineId())
        return;
    m_chart.setLastLine(nullptr);
    m_chart.EnableTool(SelectionBar, DrawFreehandLine);
}

void ChartUserLines::selectionChanged()
{
    const int last = lastLineId();
    for (int id : m_control.selectedAnnotations())
        showStatus(id == last && last != 0 ? QStringLiteral("Right-Click to accept user-drawn line") : QStringLiteral("Ready"));
}

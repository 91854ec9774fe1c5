#include "ZelvanLines.h"

#include "TraceGroup.h"
#include "TraceMarkers.h"
#include "ZelvanLine.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"

namespace {

bool isLineTrace(const ZelvanTrace* trace) { return trace->Category() == ZelvanTrace::scLine; }

QString lineLegend(int n) { return QStringLiteral("Line ") + QString::number(n); }

} // namespace

QObject* ZelvanLines::Add(QObject* Table, double Slope, double Intercept)
{
    auto* line = new ZelvanLine;
    line->setSlope(Slope);
    line->setIntercept(Intercept);

    auto* trace = new ZelvanTrace;
    trace->setDataSource(Table);
    trace->setXColumn(0);
    trace->setYColumn(1);
    trace->setY2Column(-1);
    trace->setVisible(true);
    trace->setLegendText(lineLegend(Count() + 1));
    trace->setLegendTextY2(QString());
    trace->setCategory(ZelvanTrace::scLine);
    trace->setGallery(ZelvanTrace::tgLines);
    trace->setGalleryY2(ZelvanTrace::tgLines);
    trace->markers()->setShape(TraceMarkers::msNone);
    trace->markersY2()->setShape(TraceMarkers::msNone);

    m_items.append(line, this);
    if (m_traces)
        m_traces->AddExisting(trace, false);
    else
        delete trace;
    return line;
}

void ZelvanLines::AddExisting(ZelvanLine* line)
{
    if (line)
        m_items.append(line, this);
}

void ZelvanLines::Remove(const QVariant& vKey)
{
    const int index = m_items.indexOf(vKey);
    if (index < 0)
        return;
    m_items.removeAt(index);
    if (!m_traces)
        return;
    TraceGroup::removeAt(*m_traces, index, isLineTrace);
    TraceGroup::renumber(*m_traces, isLineTrace, [](ZelvanTrace* trace, int n) {
        if (trace->LegendText().startsWith(QLatin1String("Line ")))
            trace->setLegendText(lineLegend(n));
    });
}

void ZelvanLines::Clear()
{
    m_items.clear();
    if (!m_traces)
        return;
    TraceGroup::clear(*m_traces, isLineTrace);
}

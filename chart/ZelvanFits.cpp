#include "ZelvanFits.h"

#include "TraceGroup.h"
#include "TraceMarkers.h"
#include "ZelvanFit.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"

namespace {

bool carriesFit(const ZelvanTrace* trace) { return (trace->Category() & ZelvanTrace::scFit) != 0; }
bool isPartialFit(const ZelvanTrace* trace) { return trace->Category() == ZelvanTrace::scFit; }

} // namespace

QObject* ZelvanFits::Add(const QString& Name, int Category, const QVariant& ParamLabels, const QVariant& ParamValues,
                         const QVariant& ParamUnits, const QVariant& ParamErrors, QObject* Table, int XColumn,
                         int YColumn, int Y2Column)
{
    if (!Table || !m_traces)
        return nullptr;
    auto* fit = new ZelvanFit;
    fit->setName(Name);
    fit->setParamLabels(ParamLabels);
    fit->setParamValues(ParamValues);
    fit->setParamUnits(ParamUnits);
    fit->setParamErrors(ParamErrors);

    auto* trace = new ZelvanTrace;
    trace->setDataSource(Table);
    trace->setXColumn(XColumn);
    trace->setYColumn(YColumn);
    trace->setY2Column(Y2Column);
    trace->setVisible(true);
    const QString n = QString::number(Count() + 1);
    trace->setLegendText(QStringLiteral("Fit ") + n + QStringLiteral(" [") + Name + QLatin1Char(']'));
    trace->setLegendTextY2(QStringLiteral("Y2 - Fit ") + n + QStringLiteral(" [") + Name + QLatin1Char(']'));
    trace->setCategory(Category == fcFull ? ZelvanTrace::scFit + ZelvanTrace::scNormal : ZelvanTrace::scFit);
    trace->setGallery(ZelvanTrace::tgLines);
    trace->setGalleryY2(ZelvanTrace::tgLines);
    trace->markers()->setShape(TraceMarkers::msNone);
    trace->markersY2()->setShape(TraceMarkers::msNone);

    m_items.append(fit, this);
    m_traces->AddExisting(trace, false);
    return fit;
}

QObject* ZelvanFits::Add(const QString& Name, int Category, const QVariant& ParamLabels, const QVariant& ParamValues,
                         const QVariant& ParamUnits, const QVariant& ParamErrors, QObject* Table, int XColumn,
                         int YColumn)
{
    return Add(Name, Category, ParamLabels, ParamValues, ParamUnits, ParamErrors, Table, XColumn, YColumn, -1);
}

void ZelvanFits::AddExisting(ZelvanFit* fit)
{
    if (fit)
        m_items.append(fit, this);
}

void ZelvanFits::Remove(const QVariant& vKey)
{
    const int index = m_items.indexOf(vKey);
    if (index < 0)
        return;
    m_items.removeAt(index);
    if (!m_traces)
        return;
    TraceGroup::removeAt(*m_traces, index, carriesFit);
    TraceGroup::renumber(*m_traces, isPartialFit, [](ZelvanTrace* trace, int n) {
        if (trace->LegendText().startsWith(QLatin1String("Fit "))) {
            trace->setLegendText(QStringLiteral("Fit ") + QString::number(n));
            trace->setLegendTextY2(QStringLiteral("Y2 - Fit ") + QString::number(n));
        }
    });
}

void ZelvanFits::Clear()
{
    m_items.clear();
    if (!m_traces)
        return;
    TraceGroup::clear(*m_traces, carriesFit);
}

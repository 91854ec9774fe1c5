#include "ZelvanTraces.h"

#include "AutomationError.h"
#include "ChartEnvironment.h"
#include "ChartPalette.h"
#include "ChartTypes.h"
#include "MemberCall.h"
#include "TraceMarkers.h"
#include "ZelvanChart.h"
#include "ZelvanCurveSelector.h"
#include "ZelvanTrace.h"
#include "modUtilities.h"

namespace {

// The chart control's palette of that name (the default one for a name it does not know) as stored colours.
ZelvanTraces::Palette paletteNamed(const QString& name)
{
    const auto colors = ChartPalette::colors(name);
    const ChartPalette::Colors chosen = colors ? *colors : *ChartPalette::colors(ChartPalette::defaultName());
    ZelvanTraces::Palette result{};
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = qint32(chartColorToRef(chosen[i]));
    return result;
}

} // namespace

ZelvanTraces::ZelvanTraces(QObject* parent)
    : QObject(parent), m_palette(paletteNamed(ChartEnvironment::paletteName()))
{
}

void ZelvanTraces::assignColours(ZelvanTrace& trace) const
{
    const int i = Count() % 16;
    trace.markers()->setColor(m_palette[size_t(i)]);
    trace.markersY2()->setColor(m_palette[size_t((i + 8) % 16)]);
}

void ZelvanTraces::refuse(const QString& description) const
{
    if (m_owner)
        m_owner->stopScriptRun();
    throw AutomationError(description, QStringLiteral("Traces.Add"), 1);
}

ZelvanTrace* ZelvanTraces::addTrace(int Category, QObject* Table, int XColumn, int YColumn, int& Y2Column)
{
    if (!Table)
        refuse(QStringLiteral("Table object required."));
    const MemberCall::Result columnsResult = MemberCall::get(Table, QStringLiteral("Columns"));
    if (!columnsResult.ok())
        refuse(QStringLiteral("Table object required."));
    const int columns = columnsResult.value.toInt();
    if (XColumn < 0 || XColumn >= columns)
        refuse(QStringLiteral("X Column out of bounds."));
    if (YColumn < 0 || YColumn >= columns)
        refuse(QStringLiteral("Y Column out of bounds."));
    if (Y2Column < 0 || Y2Column >= columns)
        Y2Column = -1;

    auto* trace = new ZelvanTrace;
    trace->setDataSource(Table);
    trace->SetOwner(m_owner);
    trace->setXColumn(XColumn);
    trace->setYColumn(YColumn);
    trace->setY2Column(Y2Column);
    trace->setVisible(true);
    const QString name = modUtilities::DataSourceDisplayName(MemberCall::get(Table, QStringLiteral("Tag")).value.toString());
    trace->setLegendText(name);
    trace->setLegendTextY2(QStringLiteral("Y2 - ") + name);
    trace->setCategory(Category);
    assignColours(*trace);
    m_items.append(trace, this);
    if (m_selector)
        m_selector->TraceAdded(trace);
    return trace;
}

QObject* ZelvanTraces::Add(int Category, QObject* Table, int XColumn, int YColumn, int Y2Column)
{
    return addTrace(Category, Table, XColumn, YColumn, Y2Column);
}

QObject* ZelvanTraces::Add(int Category, QObject* Table, int XColumn, int YColumn)
{
    int y2 = -1;
    return addTrace(Category, Table, XColumn, YColumn, y2);
}

QObject* ZelvanTraces::Add(int Category, const QVariant& Table, int XColumn, int YColumn, int Y2Column)
{
    return addTrace(Category, Table.value<QObject*>(), XColumn, YColumn, Y2Column);
}

QObject* ZelvanTraces::Add(int Category, const QVariant& Table, int XColumn, int YColumn)
{
    int y2 = -1;
    return addTrace(Category, Table.value<QObject*>(), XColumn, YColumn, y2);
}

void ZelvanTraces::AddExisting(ZelvanTrace* trace, bool keepColours)
{
    if (!trace)
        return;
    if (!keepColours)
        assignColours(*trace);
    trace->SetOwner(m_owner);
    m_items.append(trace, this);
}

void ZelvanTraces::Remove(const QVariant& vKey) { m_items.remove(vKey); }

void ZelvanTraces::Clear() { m_items.clear(); }

QObject* ZelvanTraces::Item(const QVariant& vKey) const { return m_items.item(vKey); }

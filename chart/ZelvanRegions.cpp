#include "ZelvanRegions.h"

#include "ZelvanChart.h"
#include "ZelvanRegion.h"

void ZelvanRegions::refreshChart()
{
    if (m_owner)
        m_owner->requestRefresh();
}

QObject* ZelvanRegions::Add(int TraceNumber, int StartPoint, int Endpoint)
{
    auto* region = new ZelvanRegion;
    region->setRange(TraceNumber, StartPoint, Endpoint);
    m_items.append(region, this);
    refreshChart();
    return region;
}

void ZelvanRegions::Remove(const QVariant& vKey)
{
    if (m_items.remove(vKey))
        refreshChart();
}

void ZelvanRegions::Clear()
{
    m_items.clear();
    refreshChart();
}

void ZelvanRegions::AddExisting(ZelvanRegion* region)
{
    if (region)
        m_items.append(region, this);
}

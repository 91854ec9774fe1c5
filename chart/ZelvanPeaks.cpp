#include "ZelvanPeaks.h"

#include "ChartCommandIds.h"
#include "ZelvanChart.h"
#include "ZelvanPeak.h"

using ChartCommandId::MarkFoundPeaks;
using ChartCommandId::SelectionBar;

void ZelvanPeaks::markFoundPeaks(bool on)
{
    if (!m_owner)
        return;
    if (on)
        m_owner->EnableTool(SelectionBar, MarkFoundPeaks);
    else
        m_owner->DisableTool(SelectionBar, MarkFoundPeaks);
}

void ZelvanPeaks::refreshChart()
{
    if (m_owner)
        m_owner->requestRefresh();
}

QObject* ZelvanPeaks::Add(double XLoc, double YLoc, double YBase)
{
    auto* peak = new ZelvanPeak;
    peak->setLocation(XLoc, YLoc, YBase);
    m_items.append(peak, this);
    markFoundPeaks(true);
    refreshChart();
    return peak;
}

void ZelvanPeaks::Remove(const QVariant& vKey)
{
    if (!m_items.remove(vKey))
        return;
    if (m_items.isEmpty())
        markFoundPeaks(false);
    refreshChart();
}

void ZelvanPeaks::Clear()
{
    m_items.clear();
    markFoundPeaks(false);
    refreshChart();
}

void ZelvanPeaks::AddExisting(ZelvanPeak* peak)
{
    if (peak)
        m_items.append(peak, this);
}

#include "ChartSidePanels.h"

#include "Band.h"
#include "BandHost.h"
#include "BandTool.h"
#include "ChartContainer.h"
#include "ZelvanChart.h"

namespace ChartSidePanels {

Band* dock(ZelvanChart& chart, const QString& bandName, const QString& caption, QWidget* panel)
{
    ChartContainer* container = chart.container();
    return container ? container->addSidePanel(bandName, caption, panel) : nullptr;
}

Band* band(const ZelvanChart& chart, const QString& bandName)
{
    ChartContainer* container = chart.container();
    return container ? container->bands().band(bandName) : nullptr;
}

void release(const ZelvanChart& chart, const QString& bandName, const QWidget* panel)
{
    Band* docked = band(chart, bandName);
    BandTool* tool = docked ? docked->tool(bandName) : nullptr;
    if (tool && panel && tool->hostedWidget() == panel)
        tool->setHostedWidget(nullptr);
}

void recalcLayout(const ZelvanChart& chart)
{
    if (ChartContainer* container = chart.container())
        container->bands().recalcLayout();
}

} // namespace ChartSidePanels

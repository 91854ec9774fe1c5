#include "ChartSidePanels.h"

#include "Band.h"
#include "ZelvanChart.h"

namespace ChartSidePanels {

Band* dock(ZelvanChart& chart, const QString& bandName, const QString& caption, QWidget* panel)
{
    Q_UNUSED(chart); Q_UNUSED(bandName); Q_UNUSED(caption); Q_UNUSED(panel);
    return nullptr;
}

Band* band(const ZelvanChart& chart, const QString& bandName)
{
    Q_UNUSED(chart); Q_UNUSED(bandName);
    return nullptr;
}

void recalcLayout(const ZelvanChart& chart) { Q_UNUSED(chart); }

} // namespace ChartSidePanels

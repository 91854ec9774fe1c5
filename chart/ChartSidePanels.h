#pragma once
#include <QString>

class Band;
class QWidget;
class ZelvanChart;

// The side bands of a chart's container that host its panels (curve selector, keyboard selection). Without a
// container (a chart not placed on a page, tests of the object model) there is no band and nothing happens.
namespace ChartSidePanels {

// Docks the panel in a hidden band of that name and caption; the band, or null without a container.
Band* dock(ZelvanChart& chart, const QString& bandName, const QString& caption, QWidget* panel);
// The band of that name, or null.
Band* band(const ZelvanChart& chart, const QString& bandName);
// The band no longer hosts the panel (a chart going before its container).
void release(const ZelvanChart& chart, const QString& bandName, const QWidget* panel);
// Has the container lay its bands out again.
void recalcLayout(const ZelvanChart& chart);

} // namespace ChartSidePanels

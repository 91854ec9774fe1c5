#pragma once
#include "ChartControl.h"

class QPainter;
class ZelvanChart;
class ZelvanRegion;

// What the chart draws over the chart control's picture after each paint, clipped to the plot area: the
// curve portion the user selected (a thick line with a cross at each end), the found peaks (while the tool
// "Mark Found Peaks" is checked: a dot, a dotted line to the base and the height with the peak's number)
// and the labelled regions as hatched areas under their curve with the label framed in their middle. A region whose trace or points lie outside its table is skipped; the regions
// after it are still drawn.
class ChartOverlays
{
public:
    ChartOverlays(ChartControl& control, ZelvanChart& chart) : m_control(control), m_chart(chart) {}

    void paint(QPainter& painter, const ChartPaintInfo& info, bool markPeaks);

private:
    // The region's outline in pixels; empty when the region cannot be drawn.
    QPolygonF regionOutline(const ZelvanRegion& region) const;
    void paintRegion(QPainter& painter, const ZelvanRegion& region) const;
    void paintSelection(QPainter& painter) const;
    void markPeaks(QPainter& painter) const;

    ChartControl& m_control;
    ZelvanChart& m_chart;
};

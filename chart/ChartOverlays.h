#pragma once
#include "ChartControl.h"

class QPainter;
class ZelvanChart;
class ZelvanRegion;

// What the chart draws over the chart control's picture after each paint, clipped to the plot area: the
// labelled regions as hatched areas under their curve with the label framed in their middle, and the curve
// portion the user selected. A region whose trace or points lie outside its table is skipped; the regions
// after it are still drawn.
class ChartOverlays
{
public:
    ChartOverlays(ChartControl& control, ZelvanChart& chart) : m_control(control), m_chart(chart) {}

    void paint(QPainter& painter, const ChartPaintInfo& info);

private:
    // The region's outline in pixels; empty when the region cannot be drawn.
    QPolygonF regionOutline(const ZelvanRegion& region) const;
    void paintRegion(QPainter& painter, const ZelvanRegion& region) const;
    void paintSelection(QPainter& painter) const;

    ChartControl& m_control;
    ZelvanChart& m_chart;
};

#pragma once
#include "ChartControl.h"

#include <QPolygonF>
#include <QRectF>
#include <vector>

class QPainter;
class ZelvanChart;
class ZelvanRegion;

// What the chart draws over the chart control's picture after each paint, clipped to the plot area: the
// curve portion the user selected (a thick line with a cross at each end), the found peaks (while the tool
// "Mark Found Peaks" is checked: a dot, a dotted line to the base and the height with the peak's number)
// and the labelled regions as hatched areas under their curve with the label framed in their middle. A region
// whose trace or points lie outside its table is skipped; the regions after it are still drawn. Peak labels
// keep off the curves, the peaks' dots and lines, each other and the legend, tied to their peak by a leader
// when they stand away from it; the peaks' dots, lines and labels are told to the control as drawn content, so
// that the legend keeps off them.
class ChartOverlays
{
public:
    ChartOverlays(ChartControl& control, ZelvanChart& chart) : m_control(control), m_chart(chart) {}

    void paint(QPainter& painter, const ChartPaintInfo& info, bool markPeaks);
    // What marking the peaks draws, in the control's pixels: the dotted lines and the boxes of dots and labels.
    void peakContent(std::vector<QPolygonF>& lines, std::vector<QRectF>& boxes) const;

private:
    // One found peak as drawn: its dot, the foot of its dotted line (the dot itself when there is none),
    // whether the foot has a tick, and its label.
    struct PeakMark
    {
        QPointF dot, foot;
        bool footTick = false;
        QRectF label;
        bool moved = false; // the label stands away from its dot, tied to it by a leader
        QPointF leaderEnd;  // the point of the label nearest to the dot
        QString text;
        QString number; // " n" after the height of a peak without a label text
    };
    // The peaks' marks, their labels kept off each other and off the given box (the legend; empty: none).
    std::vector<PeakMark> peakMarks(const QRectF& keepOff) const;
    // The region's outline in pixels; empty when the region cannot be drawn.
    QPolygonF regionOutline(const ZelvanRegion& region) const;
    void paintRegion(QPainter& painter, const ZelvanRegion& region) const;
    void paintSelection(QPainter& painter) const;
    void markPeaks(QPainter& painter, const QRectF& legend) const;

    ChartControl& m_control;
    ZelvanChart& m_chart;
};

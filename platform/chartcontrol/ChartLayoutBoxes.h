#pragma once
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QStringList>
#include <vector>

// Where a layout of the chart control put its texts and data, in the pixels of that layout: the tick labels
// of each axis (by ChartAxis number) with their texts, the four titles (by ChartTitlePlace; empty when
// there is none) and the lines they were set in, the legend (empty when hidden), the markers and lines of
// the series, and what the owner said it draws over the plot (lines among the lines; markers and labels as
// boxes). Lets callers check that nothing is drawn over anything else.
struct ChartLayoutBoxes
{
    QRect client;
    QRect plot;
    std::vector<QRectF> tickLabels[3];
    QStringList tickTexts[3];
    QRectF titles[4];
    QStringList titleLines[4];
    QRectF legend;
    std::vector<QPointF> points;
    std::vector<QPolygonF> lines;
    std::vector<QRectF> boxes;
};

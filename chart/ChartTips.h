#pragma once
#include "ChartControl.h"

#include <QString>
#include <vector>

class ZelvanChart;

// The texts the chart gives its control for axis labels (with the option UseNiceNumbers: the value with an
// SI prefix and the axis units) and tool tips: a fit's parameters, a line's slope and intercept, a point's
// X and Y, or the values under the mouse over the empty plot.
class ChartTips
{
public:
    ChartTips(const ChartControl& control, const ZelvanChart& chart, const std::vector<int>& seriesTrace)
        : m_control(control), m_chart(chart), m_seriesTrace(seriesTrace)
    {
    }

    // True when the label was replaced.
    bool axisLabel(ChartAxis axis, double value, QString& text) const;
    // True when the tip was set.
    bool tip(const ChartHit& hit, QPoint pixel, QString& text) const;

private:
    bool fitTip(int traceIndex, QString& text) const;
    bool lineTip(int traceIndex, const QString& legend, QString& text) const;
    QString pointTip(const ChartHit& hit) const;

    const ChartControl& m_control;
    const ZelvanChart& m_chart;
    const std::vector<int>& m_seriesTrace;
};

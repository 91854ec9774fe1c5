#pragma once

class ZelvanChart;

// The chart's commands: what the buttons of its tool bars, the entries of its context menus and its popup
// for user-drawn lines do. Made for one click and dropped after it.
class ChartCommands
{
public:
    explicit ChartCommands(ZelvanChart& chart) : m_chart(chart) {}

    // Runs a command by identifier (ChartCommandIds.h); false when it is none of the chart's.
    bool run(int id);
    // Turns the user-drawn line into a line of the chart.
    void acceptUserLine();

private:
    ZelvanChart& m_chart;
};

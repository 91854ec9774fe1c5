#include "ChartCommands.h"

#include "ZelvanChart.h"

bool ChartCommands::run(int id)
{
    (void)id;
    (void)m_chart;
    return false;
}

void ChartCommands::acceptUserLine() {}

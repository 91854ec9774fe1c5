// The markers of a large sorted series: at most one per cell of half a marker's size, and none of the points
// further than a cell's diagonal from a drawn marker; a small series draws every marker.
#include <gtest/gtest.h>

#include "ChartGraph.h"

#include <QHash>
#include <cmath>
#include <random>

namespace {

struct ScatterProbe : ChartGraph
{
    using ChartGraph::ChartGraph;
    QVector<QCPGraphData> scatters() const
    {
        QVector<QCPGraphData> out;
        getOptimizedScatterData(&out, data()->constBegin(), data()->constEnd());
        return out;
    }
};

struct Case
{
    const char* name;
    int points;
    double (*value)(int i, std::mt19937& random);
};

const Case Cases[] = {
    {"constant", 262144, [](int, std::mt19937&) { return 4.0; }},
    {"ramp", 262144, [](int i, std::mt19937&) { return 10.0 * i / 262144; }},
    {"noise over the whole height", 262144,
     [](int, std::mt19937& random) { return std::uniform_real_distribution<double>(0, 10)(random); }},
    {"decay with a spike", 262144,
     [](int i, std::mt19937& random) {
         return 9.0 / std::sqrt(1.0 + i) + std::normal_distribution<double>(0, 0.01)(random);
     }},
};

TEST(ChartGraph, ALargeSeriesDrawsAMarkerPerOccupiedCellAndMissesNoPoint)
{
    QCustomPlot plot;
    plot.resize(400, 300);
    plot.xAxis->setRange(0, 10);
    plot.yAxis->setRange(0, 10);
    plot.replot(); // lays the axis rectangle out
    const QRect rect = plot.axisRect()->rect();
    for (const Case& c : Cases) {
        auto* graph = new ScatterProbe(plot.xAxis, plot.yAxis);
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 8));
        std::mt19937 random(7);
        QVector<QCPGraphData> data;
        for (int i = 0; i < c.points; ++i)
            data.append(QCPGraphData(10.0 * i / c.points, c.value(i, random)));
        graph->data()->set(data, true);
        const double cell = graph->cellSize();
        EXPECT_EQ(cell, 4.0);
        const QVector<QCPGraphData> kept = graph->scatters();
        const double columns = std::ceil(rect.width() / cell) + 1, rows = std::ceil(rect.height() / cell) + 5;
        EXPECT_LE(kept.size(), columns * rows) << c.name;
        if (QLatin1String(c.name) == QLatin1String("constant")) {
            EXPECT_LE(kept.size(), columns) << "one marker a column";
        }
        // Every point lies within a cell's diagonal of a drawn marker, looked up in a grid of cell-sized squares.
        QHash<QPair<int, int>, QList<QPointF>> grid;
        for (const QCPGraphData& d : kept) {
            const QPointF p = graph->coordsToPixels(d.key, d.value);
            grid[{int(std::floor(p.x() / cell)), int(std::floor(p.y() / cell))}].append(p);
        }
        int missed = 0;
        for (const QCPGraphData& d : data) {
            const QPointF p = graph->coordsToPixels(d.key, d.value);
            bool near = false;
            const int gx = int(std::floor(p.x() / cell)), gy = int(std::floor(p.y() / cell));
            for (int dx = -1; dx <= 1 && !near; ++dx)
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (const QPointF& q : grid.value({gx + dx, gy + dy}))
                        near = near || std::hypot(p.x() - q.x(), p.y() - q.y()) <= cell * std::sqrt(2.0) + 1e-9;
            missed += near ? 0 : 1;
        }
        EXPECT_EQ(missed, 0) << c.name;
        plot.removeGraph(graph);
    }
}

TEST(ChartGraph, ASmallSeriesDrawsEveryMarker)
{
    QCustomPlot plot;
    plot.resize(400, 300);
    plot.xAxis->setRange(0, 10);
    plot.yAxis->setRange(0, 10);
    plot.replot();
    auto* graph = new ScatterProbe(plot.xAxis, plot.yAxis);
    graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 8));
    QVector<QCPGraphData> data;
    for (int i = 0; i < 300; ++i)
        data.append(QCPGraphData(i / 30.0, 5.0)); // closer than a cell, but fewer than two a pixel column
    graph->data()->set(data, true);
    EXPECT_EQ(graph->scatters().size(), 300);
}

} // namespace

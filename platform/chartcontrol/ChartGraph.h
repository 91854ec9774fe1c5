#pragma once
#include <qcustomplot.h>

// A graph (points sorted by X) whose markers are thinned to what can be seen once it has more points than two a
// pixel column (fewer are all drawn): the plot is divided into square
// cells of half a marker's size (at least 2 pixels) and each cell that holds points gets the marker of its
// first point. A series of a few hundred thousand points so draws at most a marker per cell, however its
// points lie: QCPGraph's own thinning keeps every point of a pixel column whose values are all equal (a
// constant potential), a quarter of a million markers on each replot.
class ChartGraph : public QCPGraph
{
public:
    ChartGraph(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPGraph(keyAxis, valueAxis) {}

    // The side of the cells in pixels for the current scatter style.
    double cellSize() const;

protected:
    void getOptimizedScatterData(QVector<QCPGraphData>* scatterData, QCPGraphDataContainer::const_iterator begin,
                                 QCPGraphDataContainer::const_iterator end) const override;
};

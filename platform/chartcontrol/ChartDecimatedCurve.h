#pragma once
#include <qcustomplot.h>

#include <vector>

// A parametric curve (points in their own order, X not sorted: a Nyquist loop) drawn decimated to the
// pixel grid: consecutive points within a few pixels of each other keep only the first, the last and the
// outermost of them (the parametric form of a graph's per-column minimum and maximum), segments outside
// the plot are dropped, and vertices within a quarter pixel of the line without them are left out. A curve
// of a few hundred thousand points so costs about as much as the pixels it covers, and noise still shows
// as wide as it is.
class ChartDecimatedCurve : public QCPCurve
{
public:
    ChartDecimatedCurve(QCPAxis* keyAxis, QCPAxis* valueAxis);

    // The size of the grid's cells in pixels of the layout (1; smaller when the paint is scaled up).
    void setCellSize(double size) { m_cellSize = size > 0 ? size : 1.0; }

    // The pieces of polyline that a paint draws, in pixels (exposed for tests).
    std::vector<QPolygonF> decimatedLines() const;

protected:
    void draw(QCPPainter* painter) override;

private:
    QVector<QPointF> decimatedScatters() const;

    double m_cellSize = 1.0;
};

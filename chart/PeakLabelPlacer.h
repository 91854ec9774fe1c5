#pragma once
#include <QPolygonF>
#include <QRectF>
#include <utility>
#include <vector>

// Where the labels of found peaks go: the free place nearest to where each was asked for, free meaning that it
// covers no drawn point, line or label (kept on a grid of small cells over the plot, so that a chart of
// thousands of peaks and points places its labels in time linear in them), inside the plot. A label that
// finds no free place within reach stays where it was asked for, kept inside the plot.
class PeakLabelPlacer
{
public:
    explicit PeakLabelPlacer(const QRectF& plot);

    // What the labels must keep off: curves (polylines), markers and peak dots (points with a radius), boxes.
    void occupy(const QPolygonF& line);
    void occupy(QPointF point, double radius);
    void occupy(const QRectF& box);
    bool isFree(const QRectF& box) const;

    // The box for a label wanted at `wanted`: that box when it is free, else the nearest free one of the places
    // beside and above and below it; the box returned is occupied from then on.
    QRectF place(const QRectF& wanted);
    // The place of one label among labels placed before it, nothing else drawn.
    static QRectF place(const QRectF& wanted, const std::vector<QRectF>& placed, const QRectF& plot);

private:
    static const std::vector<std::pair<int, int>>& order();
    bool cellsFree(int c0, int r0, int c1, int r1) const;
    bool cellRange(const QRectF& box, int& c0, int& r0, int& c1, int& r1) const;
    void take(QPointF point);
    QRectF keptInside(QRectF box) const;

    QRectF m_plot;
    double m_cell = 4;
    int m_columns = 0, m_rows = 0;
    std::vector<unsigned char> m_taken;
};

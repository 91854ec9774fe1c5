#pragma once
#include <QList>
#include <QPoint>
#include <QRect>

class ChartControl;
class ZelvanChart;

// The chart's mouse tools on its chart control: the rectangle in pixels (2, only as a stored chart
// carries it), the X region (6) and the Y region (7) handed to the control as a strip, the curve portion
// of the current trace chosen by two clicks on its nearest points (9) and the freehand line (10) that
// becomes an annotation line of the control. The tool in use is the chart's CURRENTACTION; the kind of
// the last completed selection its LASTSELECTED. Rubber bands are the control's rubber-band state.
class ChartMouseTools
{
public:
    // Tool codes of CURRENTACTION and LASTSELECTED.
    enum Tool { None = 0, Rectangle = 2, CommandTool = 4, XRegion = 6, YRegion = 7, CurvePortion = 9, FreehandLine = 10,
                KeyboardPortion = 11 };

    ChartMouseTools(ChartControl& control, ZelvanChart& chart) : m_control(control), m_chart(chart) {}

    // The control's mouse events; leftButtonDown answers true when a tool took the press.
    bool leftButtonDown(QPoint pixel);
    void mouseMoving(QPoint pixel);
    void leftButtonUp(QPoint pixel);

    // The point nearest to a pixel in squared pixel distance, of the points that are enabled (all of them
    // when the chart shows disabled points); a tie keeps the lower index. -1 when no point qualifies.
    static int nearestPoint(const ChartControl& control, QPoint pixel, const QList<float>& xs, const QList<float>& ys,
                            const QList<bool>& enabled, bool showDisabled);

    bool mouseDown() const { return m_mouseDown; }

private:
    QPointF valueAt(QPoint pixel) const;
    void pressRectangle(QPoint pixel);
    void pressRegion(QPoint pixel, int tool);
    void pressLine(QPoint pixel);
    void moveRectangle(QPoint pixel);
    void moveRegion(QPoint pixel, int tool);
    void moveLine(QPoint pixel);
    void releaseRegion(QPoint pixel, int tool);
    void choosePortionPoint(QPoint pixel);
    void releaseLine(QPoint pixel);

    ChartControl& m_control;
    ZelvanChart& m_chart;
    bool m_mouseDown = false;
    QRect m_plot;      // the plot area at the last press
    QPoint m_start;    // rubber band: start corner or the line's start
    QPoint m_end;      // rubber band: end corner or the line's end
};

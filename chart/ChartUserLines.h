#pragma once
#include <QPoint>
#include <QString>

class ChartControl;
class ZelvanChart;

// The freehand line the user draws on a chart: it becomes an annotation line of the chart control (the
// chart's LastLine, one at a time), which the user may still move and stretch; accepting it turns it into
// a chart line (Lines) whose slope and intercept are taken on the axes' linear or logarithmic scales, and
// shows the line's text in the Quick View. Also the chart's answers to the annotation list's events.
class ChartUserLines
{
public:
    ChartUserLines(ChartControl& control, ZelvanChart& chart) : m_control(control), m_chart(chart) {}

    // The release of the freehand line tool drew a line from start to end (pixels, start != end).
    void drawn(QPoint start, QPoint end);
    // Replaces LastLine by a chart line; nothing without a LastLine.
    void accept();

    // The annotation list's events.
    void objectCreated(int id);
    void objectDeleted(int id);
    void selectionChanged();

    // The coordinate text of a line: x1, y1, x2, y2 joined by ",", always with "." as decimal point.
    static QString coordinateText(double x1, double y1, double x2, double y2);
    // "Line <n>", the slope text and the intercept text of a line from (x1, y1) to (x2, y2) on axes that
    // are logarithmic or not, with the axes' units; also the slope and intercept (1e308 for a vertical line).
    struct Fitted
    {
        double slope = 0;
        double intercept = 0;
        QString text;
    };
    static Fitted fit(double x1, double y1, double x2, double y2, bool logX, bool logY, const QString& xUnits,
                      const QString& yUnits, int lineNumber);

private:
    int lastLineId() const;
    void showStatus(const QString& text) const;

    ChartControl& m_control;
    ZelvanChart& m_chart;
};

#pragma once
#include "ChartControl.h"
#include "ChartControlLink.h"
#include "ChartControlListener.h"
#include "ChartMouseTools.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class ChartAnnotation;
class BandTool;
class ZelvanChart;
class ZelvanTable;
class ZelvanTrace;

// The chart's side of its chart control: turns the chart's traces and axes into the control's series,
// styles, titles, gaps and axis ranges at every refresh, and listens to the control's paints (one-to-one
// scaling, the overlays of the selection, regions and peaks), tips and titles edited in place. It keeps
// which trace and which table row every drawn point came from, as of the last refresh that loaded series.
class ChartRendering : public ChartControlLink, public ChartControlListener
{
public:
    ChartRendering(ChartControl& control, ZelvanChart& chart);
    // The chart's link factory of the program: a rendering for a chart control on QCustomPlot.
    static std::function<std::unique_ptr<ChartControlLink>(QObject*, ZelvanChart&)> factory();
    ~ChartRendering() override;

    // ChartControlLink.
    void controlDestroyed() override { m_controlAlive = false; }
    ChartControl* control() override { return m_controlAlive ? &m_control : nullptr; }
    // The chart's objects for the control's annotation lines, made on demand and deleted with their line.
    QObject* annotation(int position) override;
    int annotationPosition(const QObject* annotation) const override;
    void removeAnnotation(QObject* annotation) override;
    void refresh(bool reloaded, bool updateTraceList) override;
    void setTitle(const QString& title) override;
    void repaint() override;
    bool print(QPainter& painter, const QRectF& rect) override;
    // The buttons are those of the chart's container; a chart without one (in tests) keeps their states here.
    bool setToolEnabled(int bar, int button, bool enabled) override;
    void setToolChecked(int bar, int button, bool checked) override;
    bool toolChecked(int bar, int button) const override;
    void setPointDisabling(bool allowed) override;
    void setZoomTool(bool on) override;
    void zoomTo(double x0, double y0, double x1, double y1) override;
    void applyDisplaySettings(bool zeroLine) override;
    void setAxisScale(int axis, double min, double max, double step, double minorStep) override;

    // ChartControlListener.
    void paintStarting(const ChartPaintInfo& info) override;
    void postPaint(QPainter& painter, const ChartPaintInfo& info) override;
    void drawnOverPlot(std::vector<QPolygonF>& lines, std::vector<QRectF>& boxes) override;
    void paintFinished(const ChartPaintInfo& info) override;
    bool axisLabel(ChartAxis axis, double value, QString& text) override;
    // The tip of the point or plot under the mouse; with the option DisplayPointInformation, a point's tip
    // also shows the table row the point was drawn from.
    bool tip(const ChartHit& hit, QPoint pixel, QString& text) override;
    void titleChanged(ChartTitlePlace place, const QString& text) override;
    // The user zoomed: the chart keeps the window and the axes take nice steps for it.
    void zoomedTo(double x0, double y0, double x1, double y1) override;
    // Zooming ended: one-to-one scaling runs again at the next paint.
    void zoomChanged(bool on) override;
    // The mouse goes to the chart's mouse tools, right clicks and annotation events to the chart.
    bool leftButtonDown(QPoint pixel) override { return m_mouseTools.leftButtonDown(pixel); }
    void mouseMoving(QPoint pixel) override { m_mouseTools.mouseMoving(pixel); }
    void leftButtonUp(QPoint pixel) override { m_mouseTools.leftButtonUp(pixel); }
    void rightButtonDown(QPoint pixel) override;
    void annotationCreated(int id) override;
    void annotationDeleted(int id) override;
    void annotationSelectionChanged() override;

    // The 1-based trace of each series and the table row of each point of each series (-1 for a hidden
    // point), as the last refresh that loaded series left them.
    const std::vector<int>& seriesTraceMap() const { return m_seriesTrace; }
    int rowOfPoint(int series, int point) const;
    bool hasY2Series() const { return m_hasY2Series; }

    // The table row behind a drawn point: its number (from 0) and every column's prompt, value and units.
    struct PointRow
    {
        int row = -1;
        QStringList prompts, values, units;
    };
    PointRow pointRow(int series, int point) const;
    QString pointInformation(int series, int point) const;
    // Copies the titles of the control back into the chart's axes (after every paint).
    void updateTitles();

private:
    struct Extremes;
    BandTool* containerTool(int button) const;
    void clearSeries();
    // Loads one curve of a trace into a series: its rows less the skipped ones, the rest hidden. The Y curve
    // keeps its X values for the Y2 curve; a table that cannot give its columns gives an empty series.
    void loadCurve(int series, ZelvanTrace& trace, ZelvanTable& table, int yColumn, bool y2, Extremes& extremes,
                   std::vector<float>* keptX);
    void styleSeries(int series, const ZelvanTrace& trace, bool y2);
    void titleAxes(ZelvanTrace* current);
    void scaleAxes(const Extremes& extremes);
    void scaleY2(ZelvanTrace* current, const Extremes& extremes);
    void niceScale(ChartAxis axis, double minWidth);
    void niceLogEnds(ChartAxis axis);
    // Nice steps for the axis's current range; the range stays.
    void niceSteps(ChartAxis axis, double minWidth);
    // Equal units per pixel on X and Y for the plot of this paint; a screen paint at the plot size of the
    // last scaling leaves the axes alone.
    void scaleOneToOne(const ChartPaintInfo& info);

    ChartControl& m_control;
    QPointer<ZelvanChart> m_chart;
    int m_maxRows = 0;
    std::vector<int> m_seriesTrace;
    std::vector<std::vector<int>> m_pointRows;
    bool m_hasY2Series = false;
    QSize m_oneToOneSize;
    bool m_controlAlive = true;
    struct ToolState
    {
        bool enabled = true;
        bool checked = false;
    };
    std::map<std::pair<int, int>, ToolState> m_tools;
    ChartMouseTools m_mouseTools;
    std::map<int, QPointer<ChartAnnotation>> m_annotations;
};

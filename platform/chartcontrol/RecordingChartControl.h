#pragma once
#include <QStringList>
#include <map>

#include "ChartControl.h"

// A chart control for tests of its callers: it draws nothing, keeps what it is told so that every getter
// answers the last value set, and records every operation in order as text, e.g.
// "setAxisMin(X, 1.5)". Values map to pixels linearly (also on logarithmic axes) over a plot rectangle
// that the client size and the gaps give; a reversed axis (Min above Max) maps reversed.
class RecordingChartControl : public ChartControl
{
public:
    RecordingChartControl();

    // The operations so far, and a way to start a new record.
    QStringList operations() const { return m_operations; }
    void clearOperations() { m_operations.clear(); }
    // The operations whose name (the text before "(") is one of these.
    QStringList operations(const QStringList& names) const;

    void setClientSize(QSize size) { m_clientSize = size; }
    ChartControlListener* listener() const { return m_listener; }
    // Runs a paint as the real control does: the listener's paintStarting, prePaint, postPaint and
    // paintFinished on a painter of an image of the client size.
    void simulatePaint();

    QWidget* widget() override { return nullptr; }
    void setListener(ChartControlListener* listener) override;

    void openData(int seriesCount, int pointCount) override;
    void setPoint(int series, int point, double x, double y) override;
    void setSeriesData(int series, const std::vector<double>& x, const std::vector<double>& y) override;
    void closeData() override;
    void clearData() override;
    int seriesCount() const override { return int(m_series.size()); }
    int pointCount() const override { return m_points; }
    double pointX(int series, int point) const override;
    double pointY(int series, int point) const override;

    void setSeriesStyle(int series, const ChartSeriesStyle& style) override;
    ChartSeriesStyle seriesStyle(int series) const override;
    void setPointMarks(int series, const std::vector<int>& points) override;
    void setPointMarkPen(const QPen& pen) override;

    void setAxisMin(ChartAxis axis, double value) override;
    double axisMin(ChartAxis axis) const override { return m_axes[int(axis)].min; }
    void setAxisMax(ChartAxis axis, double value) override;
    double axisMax(ChartAxis axis) const override { return m_axes[int(axis)].max; }
    void setAxisStep(ChartAxis axis, double step) override;
    double axisStep(ChartAxis axis) const override { return m_axes[int(axis)].step; }
    void setAxisMinorStep(ChartAxis axis, double step) override;
    double axisMinorStep(ChartAxis axis) const override { return m_axes[int(axis)].minorStep; }
    void setAxisLogBase(ChartAxis axis, int base) override;
    int axisLogBase(ChartAxis axis) const override { return m_axes[int(axis)].logBase; }
    void setAxisVisible(ChartAxis axis, bool visible) override;
    bool axisVisible(ChartAxis axis) const override { return m_axes[int(axis)].visible; }
    std::pair<double, double> visibleRange(ChartAxis axis) const override;
    void recalcScale() override;

    void setTitle(ChartTitlePlace place, const QString& text) override;
    QString title(ChartTitlePlace place) const override { return m_titles[int(place)]; }
    void setTitleFont(ChartTitlePlace place, const QFont& font) override;
    QFont titleFont(ChartTitlePlace place) const override { return m_titleFonts[int(place)]; }
    void setChartFont(const QFont& font) override;
    QFont chartFont() const override { return m_chartFont; }
    void setGap(ChartSide side, int pixels) override;
    int gap(ChartSide side) const override { return m_gaps[int(side)]; }

    void setLegendVisible(bool visible) override;
    bool legendVisible() const override { return m_legendVisible; }
    void setZeroLine(bool shown) override;
    bool zeroLine() const override { return m_zeroLine; }
    void setPaletteName(const QString& name) override;
    QString paletteName() const override { return m_paletteName; }
    QColor paletteColor(int index) const override;
    void setBackgroundColor(const QColor& color) override;
    QColor backgroundColor() const override { return m_background; }
    void setPlotColor(const QColor& color) override;
    QColor plotColor() const override { return m_plotColor; }
    void setPlotColorEnabled(bool on) override;
    bool plotColorEnabled() const override { return m_plotColorEnabled; }
    void setGallery(int gallery) override;
    int gallery() const override { return m_gallery; }
    void setStyleFlags(quint32 flags) override;
    quint32 styleFlags() const override { return m_styleFlags; }

    void setStrips(const std::vector<ChartStrip>& strips) override;
    std::vector<ChartStrip> strips() const override { return m_strips; }
    void setRubberBand(const std::vector<ChartRubberShape>& shapes) override;
    std::vector<ChartRubberShape> rubberBand() const override { return m_rubber; }

    void setZoomTool(bool on) override;
    bool zoomTool() const override { return m_zoomTool; }
    void zoomTo(double x0, double y0, double x1, double y1) override;

    QPointF valueToPixel(double x, double y, ChartAxis yAxis = ChartAxis::Y) const override;
    QPointF pixelToValue(QPointF pixel, ChartAxis yAxis = ChartAxis::Y) const override;
    ChartHit hitTest(QPoint pixel) const override;
    int nearestPoint(int series, QPointF pixel) const override;
    QRect plotRect() const override;
    bool wholeNumberAxis(ChartAxis axis) const override;
    QSize clientSize() const override { return m_clientSize; }

    int addAnnotationLine(const ChartAnnotationLine& line) override;
    void setAnnotationLines(const std::vector<ChartAnnotationLine>& lines) override;
    int annotationCount() const override { return int(m_annotations.size()); }
    int annotationId(int index) const override;
    std::optional<ChartAnnotationLine> annotation(int id) const override;
    void setAnnotation(int id, const ChartAnnotationLine& line) override;
    void removeAnnotation(int id) override;
    int annotationAt(QPoint pixel) const override;
    std::vector<int> selectedAnnotations() const override { return m_selection; }
    void selectAnnotation(int id) override;
    void clearAnnotationSelection() override;

    void requestPaint() override;
    void paintNow() override;
    void updateLayout() override;
    void paint(QPainter& painter, const QRectF& rect) override;
    bool exportPng(const QString& fileName, QSize size = {}) override;

private:
    struct Series
    {
        std::vector<double> x, y;
        ChartSeriesStyle style;
        std::vector<int> marks;
    };
    struct Axis
    {
        double min = 0, max = 10, step = 0, minorStep = 0;
        int logBase = 0;
        bool visible = true;
    };

    template <typename... Args> void record(const char* name, const Args&... args);
    bool validPoint(int series, int point) const;
    std::pair<double, double> shown(ChartAxis axis) const;
    double toPixel(double value, ChartAxis axis) const;

    QStringList m_operations;
    ChartControlListener* m_listener = nullptr;
    QSize m_clientSize = QSize(640, 480);
    std::vector<Series> m_series;
    int m_points = 0;
    Axis m_axes[3];
    QString m_titles[4];
    QFont m_titleFonts[4];
    QFont m_chartFont;
    int m_gaps[4] = {90, 40, 30, 50};
    bool m_legendVisible = false;
    bool m_zeroLine = false;
    QString m_paletteName;
    QColor m_background = Qt::white;
    QColor m_plotColor = Qt::white;
    bool m_plotColorEnabled = false;
    int m_gallery = 1;
    quint32 m_styleFlags = 0;
    QPen m_markPen;
    std::vector<ChartStrip> m_strips;
    std::vector<ChartRubberShape> m_rubber;
    bool m_zoomTool = false;
    bool m_zoomed = false;
    double m_zoom[4] = {};
    std::vector<std::pair<int, ChartAnnotationLine>> m_annotations;
    std::vector<int> m_selection;
    int m_nextAnnotation = 1;
};

#pragma once
#include <QWidget>
#include <memory>

#include "ChartControl.h"
#include "ChartLayoutBoxes.h"

// The chart control on QCustomPlot. The widget fills itself with the plot; everything the interface
// promises is drawn by QCustomPlot's layers: strips and the pre-paint hook below the series, the series
// (sorted X as graphs with QCustomPlot's adaptive sampling, parametric curves decimated to the pixel
// grid), the marks of points as a scatter of their own, axes, legend and titles, then the post-paint
// hook, the annotation lines and the rubber band above them.
class ChartPlotControl : public QWidget, public ChartControl
{
    Q_OBJECT
public:
    explicit ChartPlotControl(QWidget* parent = nullptr);
    ~ChartPlotControl() override;

    QWidget* widget() override { return this; }
    void setListener(ChartControlListener* listener) override;

    void openData(int seriesCount, int pointCount) override;
    void setPoint(int series, int point, double x, double y) override;
    void setSeriesData(int series, const std::vector<double>& x, const std::vector<double>& y) override;
    void closeData() override;
    void clearData() override;
    int seriesCount() const override;
    int pointCount() const override;
    double pointX(int series, int point) const override;
    double pointY(int series, int point) const override;

    void setSeriesStyle(int series, const ChartSeriesStyle& style) override;
    ChartSeriesStyle seriesStyle(int series) const override;
    void setPointMarks(int series, const std::vector<int>& points) override;
    void setPointMarkPen(const QPen& pen) override;

    void setAxisMin(ChartAxis axis, double value) override;
    double axisMin(ChartAxis axis) const override;
    void setAxisMax(ChartAxis axis, double value) override;
    double axisMax(ChartAxis axis) const override;
    void setAxisStep(ChartAxis axis, double step) override;
    double axisStep(ChartAxis axis) const override;
    void setAxisMinorStep(ChartAxis axis, double step) override;
    double axisMinorStep(ChartAxis axis) const override;
    void setAxisLogBase(ChartAxis axis, int base) override;
    int axisLogBase(ChartAxis axis) const override;
    void setAxisVisible(ChartAxis axis, bool visible) override;
    bool axisVisible(ChartAxis axis) const override;
    std::pair<double, double> visibleRange(ChartAxis axis) const override;
    void recalcScale() override;

    void setTitle(ChartTitlePlace place, const QString& text) override;
    QString title(ChartTitlePlace place) const override;
    void setTitleFont(ChartTitlePlace place, const QFont& font) override;
    QFont titleFont(ChartTitlePlace place) const override;
    void setChartFont(const QFont& font) override;
    QFont chartFont() const override;
    void setGap(ChartSide side, int pixels) override;
    int gap(ChartSide side) const override;

    void setLegendVisible(bool visible) override;
    bool legendVisible() const override;
    void setZeroLine(bool shown) override;
    bool zeroLine() const override;
    void setPaletteName(const QString& name) override;
    QString paletteName() const override;
    QColor paletteColor(int index) const override;
    void setBackgroundColor(const QColor& color) override;
    QColor backgroundColor() const override;
    void setPlotColor(const QColor& color) override;
    QColor plotColor() const override;
    void setPlotColorEnabled(bool on) override;
    bool plotColorEnabled() const override;
    void setGallery(int gallery) override;
    int gallery() const override;
    void setStyleFlags(quint32 flags) override;
    quint32 styleFlags() const override;

    void setStrips(const std::vector<ChartStrip>& strips) override;
    std::vector<ChartStrip> strips() const override;
    void setRubberBand(const std::vector<ChartRubberShape>& shapes) override;
    std::vector<ChartRubberShape> rubberBand() const override;

    void setZoomTool(bool on) override;
    bool zoomTool() const override;
    void zoomTo(double x0, double y0, double x1, double y1) override;

    QPointF valueToPixel(double x, double y, ChartAxis yAxis = ChartAxis::Y) const override;
    QPointF pixelToValue(QPointF pixel, ChartAxis yAxis = ChartAxis::Y) const override;
    ChartHit hitTest(QPoint pixel) const override;
    int nearestPoint(int series, QPointF pixel) const override;
    QRect plotRect() const override;
    bool wholeNumberAxis(ChartAxis axis) const override;
    std::pair<double, double> axisTickSpan(ChartAxis axis) const override;
    QSize clientSize() const override;

    int addAnnotationLine(const ChartAnnotationLine& line) override;
    void setAnnotationLines(const std::vector<ChartAnnotationLine>& lines) override;
    int annotationCount() const override;
    int annotationId(int index) const override;
    std::optional<ChartAnnotationLine> annotation(int id) const override;
    void setAnnotation(int id, const ChartAnnotationLine& line) override;
    void removeAnnotation(int id) override;
    int annotationAt(QPoint pixel) const override;
    std::vector<int> selectedAnnotations() const override;
    void selectAnnotation(int id) override;
    void clearAnnotationSelection() override;

    void requestPaint() override;
    void paintNow() override;
    void updateLayout() override;
    void paint(QPainter& painter, const QRectF& rect) override;
    bool exportPng(const QString& fileName, QSize size = {}) override;

    // Pieces of polyline that the next paint draws for a parametric series, in pixels (empty for a
    // series drawn as a graph); tells tests and benchmarks what the decimation left.
    std::vector<QPolygonF> decimatedLines(int series) const;
    // How wide the markers are that the next paint draws for a series, in pixels (0 when it draws none).
    double markerPixels(int series) const;
    // Where the screen's layout puts tick labels, titles, legend and data; and where a print of the given
    // size (at 96 dots per inch) puts them.
    ChartLayoutBoxes layoutBoxes() const;
    // What the series draw in the plot, in the pixels of the paint under way (else of the screen): their lines
    // as polylines and their markers as points, for the owner's labels to keep off.
    void drawnSeries(std::vector<QPolygonF>& lines, std::vector<QPointF>& points) const;
    ChartLayoutBoxes printedLayoutBoxes(QSize size);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

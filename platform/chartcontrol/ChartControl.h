#pragma once
#include <QFont>
#include <QSize>
#include <optional>
#include <utility>
#include <vector>

#include "ChartControlListener.h"
#include "ChartTypes.h"

class QPainter;
class QRectF;
class QWidget;

// The chart control: the drawing surface of a chart. Series of points (a point is hidden while its X or Y
// is ChartHiddenValue), three axes (Y, Y2, X), titles at four places, gaps around the plot, legend,
// palette, zoom, strips, a rubber band for the mouse tools, annotation lines, paint hooks, and painting
// into any rectangle of any painter. Pixels are those of the control's client area unless a paint says
// otherwise. Changes take effect at the next paint, which every change asks for.
class ChartControl
{
public:
    virtual ~ChartControl() = default;

    virtual QWidget* widget() = 0; // null for a control that is not shown
    virtual void setListener(ChartControlListener* listener) = 0;

    // Data. openData makes seriesCount series of pointCount points each, all hidden; setPoint and
    // setSeriesData fill them (setSeriesData sets points 0..n-1 and hides the rest); closeData makes the
    // values take effect. clearData removes every series.
    virtual void openData(int seriesCount, int pointCount) = 0;
    virtual void setPoint(int series, int point, double x, double y) = 0;
    virtual void setSeriesData(int series, const std::vector<double>& x, const std::vector<double>& y) = 0;
    virtual void closeData() = 0;
    virtual void clearData() = 0;
    virtual int seriesCount() const = 0;
    virtual int pointCount() const = 0;
    virtual double pointX(int series, int point) const = 0; // ChartHiddenValue when out of range
    virtual double pointY(int series, int point) const = 0;

    // Series styles; out-of-range series are ignored (a default style is returned).
    virtual void setSeriesStyle(int series, const ChartSeriesStyle& style) = 0;
    virtual ChartSeriesStyle seriesStyle(int series) const = 0;
    // Points of a series crossed out with the mark pen: an X whose arms reach markerSize + 1 pixels.
    virtual void setPointMarks(int series, const std::vector<int>& points) = 0;
    virtual void setPointMarkPen(const QPen& pen) = 0;

    // Axes. Min above Max draws the axis reversed. A step of 0 lets the control choose. Log base 10 makes
    // a logarithmic axis, 0 a linear one. visibleRange is what the axis shows now (while zoomed, the zoom
    // window), as base-10 exponents on a logarithmic axis. recalcScale sets Min and Max of every axis to
    // the range of its drawn points.
    virtual void setAxisMin(ChartAxis axis, double value) = 0;
    virtual double axisMin(ChartAxis axis) const = 0;
    virtual void setAxisMax(ChartAxis axis, double value) = 0;
    virtual double axisMax(ChartAxis axis) const = 0;
    virtual void setAxisStep(ChartAxis axis, double step) = 0;
    virtual double axisStep(ChartAxis axis) const = 0;
    virtual void setAxisMinorStep(ChartAxis axis, double step) = 0;
    virtual double axisMinorStep(ChartAxis axis) const = 0;
    virtual void setAxisLogBase(ChartAxis axis, int base) = 0;
    virtual int axisLogBase(ChartAxis axis) const = 0;
    virtual void setAxisVisible(ChartAxis axis, bool visible) = 0;
    virtual bool axisVisible(ChartAxis axis) const = 0;
    virtual std::pair<double, double> visibleRange(ChartAxis axis) const = 0;
    virtual void recalcScale() = 0;

    // Titles by place (the user may edit them in place by a double click), their fonts, the chart font
    // (labels drawn by owners), gaps in pixels.
    virtual void setTitle(ChartTitlePlace place, const QString& text) = 0;
    virtual QString title(ChartTitlePlace place) const = 0;
    virtual void setTitleFont(ChartTitlePlace place, const QFont& font) = 0;
    virtual QFont titleFont(ChartTitlePlace place) const = 0;
    virtual void setChartFont(const QFont& font) = 0;
    virtual QFont chartFont() const = 0;
    virtual void setGap(ChartSide side, int pixels) = 0;
    virtual int gap(ChartSide side) const = 0;

    // Look.
    virtual void setLegendVisible(bool visible) = 0;
    virtual bool legendVisible() const = 0;
    // A line across the plot where each axis is 0.
    virtual void setZeroLine(bool shown) = 0;
    virtual bool zeroLine() const = 0;
    virtual void setPaletteName(const QString& name) = 0; // an unknown name keeps the current palette
    virtual QString paletteName() const = 0;
    virtual QColor paletteColor(int index) const = 0; // 0..15
    virtual void setBackgroundColor(const QColor& color) = 0;
    virtual QColor backgroundColor() const = 0;
    virtual void setPlotColor(const QColor& color) = 0;
    virtual QColor plotColor() const = 0;
    virtual void setPlotColorEnabled(bool on) = 0; // off: the plot takes the background colour
    virtual bool plotColorEnabled() const = 0;
    virtual void setGallery(int gallery) = 0; // the chart-wide gallery, kept for its owner
    virtual int gallery() const = 0;
    virtual void setStyleFlags(quint32 flags) = 0; // kept for its owner
    virtual quint32 styleFlags() const = 0;

    // Strips across the plot, drawn below the series.
    virtual void setStrips(const std::vector<ChartStrip>& strips) = 0;
    virtual std::vector<ChartStrip> strips() const = 0;

    // Rubber band of the mouse tools; setting it repaints only the band.
    virtual void setRubberBand(const std::vector<ChartRubberShape>& shapes) = 0;
    virtual std::vector<ChartRubberShape> rubberBand() const = 0;

    // Zoom tool: while on, a drag of the left button zooms (unless the listener handled the press);
    // switching it off ends zooming and shows Min..Max again. zoomTo shows a window and turns the tool on.
    virtual void setZoomTool(bool on) = 0;
    virtual bool zoomTool() const = 0;
    virtual void zoomTo(double x0, double y0, double x1, double y1) = 0;

    // Conversions between data values and client pixels, with the Y or the Y2 axis.
    virtual QPointF valueToPixel(double x, double y, ChartAxis yAxis = ChartAxis::Y) const = 0;
    virtual QPointF pixelToValue(QPointF pixel, ChartAxis yAxis = ChartAxis::Y) const = 0;
    virtual ChartHit hitTest(QPoint pixel) const = 0;
    // The drawn point of the series nearest to the pixel (-1 when it has none); a tie keeps the lower index.
    virtual int nearestPoint(int series, QPointF pixel) const = 0;
    virtual QRect plotRect() const = 0;
    // True when every value drawn against the axis is a whole number (cycle numbers, counts): its ticks then
    // stand on whole numbers.
    virtual bool wholeNumberAxis(ChartAxis axis) const = 0;
    // The ticks the axis is labelling: the largest magnitude among them and the least distance between two
    // (0 when there are fewer than two), so that the labels of one axis can share one prefix and one number
    // of decimals. A control that does not tell answers 0, 0.
    virtual std::pair<double, double> axisTickSpan(ChartAxis) const { return {0.0, 0.0}; }
    virtual QSize clientSize() const = 0;

    // Annotation lines, each known by an id (> 0) that stays while it lives; indexes are 0-based in the
    // order of adding. The user selects a line by a click, moves it by its middle and stretches it by its
    // ends, and deletes the selection with the Delete key.
    virtual int addAnnotationLine(const ChartAnnotationLine& line) = 0;
    // Replaces every line (a restore, as a document opens): one redraw, no selection, and no line created or
    // deleted is reported.
    virtual void setAnnotationLines(const std::vector<ChartAnnotationLine>& lines) = 0;
    virtual int annotationCount() const = 0;
    virtual int annotationId(int index) const = 0; // 0 when out of range
    virtual std::optional<ChartAnnotationLine> annotation(int id) const = 0;
    virtual void setAnnotation(int id, const ChartAnnotationLine& line) = 0;
    virtual void removeAnnotation(int id) = 0;
    virtual int annotationAt(QPoint pixel) const = 0; // 0 when none
    virtual std::vector<int> selectedAnnotations() const = 0;
    virtual void selectAnnotation(int id) = 0;
    virtual void clearAnnotationSelection() = 0;

    // Painting. requestPaint asks for a paint soon (every change asks for one); paintNow paints at once;
    // updateLayout brings layout and ranges up to date without painting. paint draws the whole chart into
    // a rectangle of any painter (printer, picture, image), laid out for the rectangle's size at 96 dots
    // per inch, without changing what the screen shows; exportPng writes a picture.
    virtual void requestPaint() = 0;
    virtual void paintNow() = 0;
    virtual void updateLayout() = 0;
    virtual void paint(QPainter& painter, const QRectF& rect) = 0;
    virtual bool exportPng(const QString& fileName, QSize size = {}) = 0;
};

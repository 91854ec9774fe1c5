#pragma once
#include <QColor>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>
#include <cstdint>

// Value types of the chart control's interface. Nothing here knows the drawing library behind it.

// Axis numbers, the same as the chart object's: 0 the Y axis (left), 1 the Y2 axis (right), 2 the X axis.
enum class ChartAxis { Y = 0, Y2 = 1, X = 2 };

// A point whose X or Y value is this is not drawn, not hit and not counted in automatic ranges.
constexpr double ChartHiddenValue = 1e308;

// Marker shapes, numbered as the chart object stores them.
enum class ChartMarkerShape {
    None = 0,
    Rect = 1,
    Circle = 2,
    Triangle = 3,
    Diamond = 4,
    Marble = 5,
    HorzLine = 6,
    VertLine = 7,
    Cross = 8,
    InvertedTriangle = 9,
    Cube = 10,
};

// Line patterns, numbered as the chart object stores them.
enum class ChartLineStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4 };

// Chart types of a series. Unknown values draw as Lines.
enum class ChartGallery { Lines = 1, Bar = 2, Curve = 3, Marks = 4, Area = 6, Scatter = 8 };

// The four title places around the plot.
enum class ChartTitlePlace { Left = 0, Right = 1, Top = 2, Bottom = 3 };

// The four gaps between the client area's edges and the plot area, in pixels.
enum class ChartSide { Left = 0, Right = 1, Top = 2, Bottom = 3 };

// What lies under a pixel of the client area.
enum class ChartHitClass {
    None = 0,       // outside the client area
    Background = 1, // the client area outside the plot, titles and axes
    Plot = 2,       // inside the plot area, no point near
    Title = 3,      // one of the four titles (hit.series holds its place)
    Point = 4,      // a drawn point of a series (hit.series, hit.point)
    YAxis = 5,
    Y2Axis = 6,
    XAxis = 7,
    Legend = 8,
};

struct ChartHit
{
    ChartHitClass hitClass = ChartHitClass::None;
    int series = -1;
    int point = -1;
};

// How one series is drawn. The line is drawn in the series colour; with border set, the line and the
// outlines of the markers take the line colour instead. markerStep n marks every n-th point (from 0).
struct ChartSeriesStyle
{
    ChartAxis axis = ChartAxis::Y;
    QString legendText;
    int markerSize = 2;
    int markerStep = 1;
    ChartMarkerShape markerShape = ChartMarkerShape::Circle;
    QColor color = Qt::black;
    bool border = false;
    QColor lineColor = Qt::black;
    ChartLineStyle lineStyle = ChartLineStyle::Solid;
    int lineWidth = 1;
    int gallery = int(ChartGallery::Lines);

    bool operator==(const ChartSeriesStyle&) const = default;
};

// A strip across the plot: from..to on the X axis (a band of X values) or on the Y axis.
struct ChartStrip
{
    double from = 0;
    double to = 0;
    QColor color = QColor(192, 192, 255);
    ChartAxis axis = ChartAxis::X;

    bool operator==(const ChartStrip&) const = default;
};

// One shape of the rubber band that the mouse tools show while the mouse moves. It is painted above
// everything, unclipped, until it is replaced or cleared; a repaint of the chart keeps it.
struct ChartRubberShape
{
    enum class Kind { Line, Rect, Cross };
    Kind kind = Kind::Line;
    QPoint a;      // Line: start; Rect: one corner; Cross: centre
    QPoint b;      // Line: end; Rect: the opposite corner
    int arm = 5;   // Cross: arm length in pixels
    QPen pen = QPen(Qt::blue, 1, Qt::DotLine);

    bool operator==(const ChartRubberShape&) const = default;
};

// A user-drawn annotation line, in pixels of the client area: it runs from start to end, so its box is
// left = start.x, top = start.y, width = end.x - start.x, height = end.y - start.y (signed).
struct ChartAnnotationLine
{
    // What the object draws in its box: a line from start to end, an arrow with its head at end, a
    // rectangle, or the caption inside the rectangle.
    enum class Kind { Line = 0, Arrow = 1, Rect = 2, Text = 3 };

    QPoint start;
    QPoint end;
    QColor color = Qt::blue;
    QString text; // the line's text item (its coordinates as the chart writes them)
    Kind kind = Kind::Line;
    QString caption = QString(); // what a text object shows

    // The corner code of the box: 0 width >= 0 and height >= 0, 1 width < 0 and height >= 0,
    // 2 width >= 0 and height < 0, 3 both negative.
    int cornerCode() const { return (end.x() < start.x() ? 1 : 0) + (end.y() < start.y() ? 2 : 0); }
    bool operator==(const ChartAnnotationLine&) const = default;
};

// What a paint is for, handed to the paint hooks.
enum class ChartPaintTarget { Screen, Print, Export };

struct ChartPaintInfo
{
    ChartPaintTarget target = ChartPaintTarget::Screen;
    QSize clientSize; // the size the chart is laid out at, in the paint's pixels
    QRect plotRect;   // the plot area in the same pixels
    QRectF legend;    // the legend in the same pixels (empty when it is hidden)
};

// Colours as the chart object stores them: 0x00BBGGRR.
inline QColor chartColorFromRef(std::uint32_t ref)
{
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}
inline std::uint32_t chartColorToRef(const QColor& color)
{
    return std::uint32_t(color.red()) | (std::uint32_t(color.green()) << 8) | (std::uint32_t(color.blue()) << 16);
}

#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QSet>
#include <QTest>
#include <cmath>

#include "ChartPlotControl.h"

namespace {

// A chart of 400 x 300 pixels whose axes run 0..10 (X) and 0..10 (Y), gaps left 90, right 40, top 30,
// bottom 50: the plot spans 270 x 220 pixels.
struct Chart
{
    Chart()
    {
        control.resize(400, 300);
        for (ChartAxis axis : {ChartAxis::X, ChartAxis::Y, ChartAxis::Y2}) {
            control.setAxisMin(axis, 0);
            control.setAxisMax(axis, 10);
        }
    }
    // One series of markers only, big and red, so that its points are easy to find in a picture.
    void markers(const std::vector<double>& x, const std::vector<double>& y, ChartAxis axis = ChartAxis::Y)
    {
        const int s = control.seriesCount();
        std::vector<std::pair<std::vector<double>, std::vector<double>>> old;
        for (int i = 0; i < s; ++i) {
            std::vector<double> ox, oy;
            for (int p = 0; p < control.pointCount(); ++p) {
                ox.push_back(control.pointX(i, p));
                oy.push_back(control.pointY(i, p));
            }
            old.emplace_back(ox, oy);
        }
        std::vector<ChartSeriesStyle> styles;
        for (int i = 0; i < s; ++i)
            styles.push_back(control.seriesStyle(i));
        control.openData(s + 1, std::max<int>(control.pointCount(), int(x.size())));
        for (int i = 0; i < s; ++i) {
            control.setSeriesData(i, old[std::size_t(i)].first, old[std::size_t(i)].second);
            control.setSeriesStyle(i, styles[std::size_t(i)]);
        }
        control.setSeriesData(s, x, y);
        control.closeData();
        ChartSeriesStyle style;
        style.axis = axis;
        style.gallery = int(ChartGallery::Scatter);
        style.markerShape = ChartMarkerShape::Rect;
        style.markerSize = 3;
        style.color = Qt::red;
        control.setSeriesStyle(s, style);
    }
    QImage picture(QSize size = QSize(400, 300), QRectF target = {})
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        control.paint(painter, target.isEmpty() ? QRectF(QPointF(), QSizeF(size)) : target);
        return image;
    }
    ChartPlotControl control;
};

bool reddish(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
}

// Red pixels within a few pixels of p.
bool redNear(const QImage& image, QPointF p, int reach = 2)
{
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const QPoint q = p.toPoint() + QPoint(dx, dy);
            if (image.rect().contains(q) && reddish(image.pixel(q)))
                return true;
        }
    return false;
}

struct Recorder : ChartControlListener
{
    QStringList calls;
    QList<double> labels;
    ChartPaintInfo started;
    std::function<void(QPainter&, const ChartPaintInfo&)> pre, post;
    bool takePress = false;

    void paintStarting(const ChartPaintInfo& info) override
    {
        calls << "paintStarting";
        started = info;
    }
    void prePaint(QPainter& p, const ChartPaintInfo& info) override
    {
        calls << "prePaint";
        if (pre)
            pre(p, info);
    }
    void postPaint(QPainter& p, const ChartPaintInfo& info) override
    {
        calls << "postPaint";
        if (post)
            post(p, info);
    }
    void paintFinished(const ChartPaintInfo&) override { calls << "paintFinished"; }
    bool leftButtonDown(QPoint) override
    {
        calls << "leftButtonDown";
        return takePress;
    }
    void leftButtonUp(QPoint) override { calls << "leftButtonUp"; }
    bool axisLabel(ChartAxis axis, double value, QString& text) override
    {
        if (axis == ChartAxis::X)
            labels << value;
        text = QStringLiteral("<%1>").arg(value);
        return true;
    }
    void annotationDeleted(int id) override { calls << QStringLiteral("deleted %1").arg(id); }
    void annotationSelectionChanged() override { calls << "selection"; }
    void zoomedTo(double x0, double, double x1, double) override
    {
        calls << (x0 < x1 ? "zoomed ascending" : "zoomed descending");
    }
};

} // namespace

struct AxisCase
{
    const char* name;
    double xMin, xMax;
    double yMin, yMax;
    int xLog, yLog;
    ChartAxis yAxis;
};

class ChartPlotConversion : public ::testing::TestWithParam<AxisCase>
{
};

TEST_P(ChartPlotConversion, ValuesAndPixelsRoundTrip)
{
    const AxisCase c = GetParam();
    Chart chart;
    ChartPlotControl& control = chart.control;
    const ChartAxis yAxis = c.yAxis;
    control.setAxisMin(ChartAxis::X, c.xMin);
    control.setAxisMax(ChartAxis::X, c.xMax);
    control.setAxisMin(yAxis, c.yMin);
    control.setAxisMax(yAxis, c.yMax);
    control.setAxisLogBase(ChartAxis::X, c.xLog);
    control.setAxisLogBase(yAxis, c.yLog);
    const QRect plot = control.plotRect();
    EXPECT_EQ(plot, QRect(QPoint(90, 30), QPoint(359, 249)));

    // The axis ends lie on the plot's edges; Min above Max runs the axis the other way.
    const QPointF low = control.valueToPixel(c.xMin, c.yMin, yAxis);
    const QPointF high = control.valueToPixel(c.xMax, c.yMax, yAxis);
    EXPECT_NEAR(low.x(), plot.left(), 1.01);
    EXPECT_NEAR(high.x(), plot.right(), 1.01);
    EXPECT_NEAR(low.y(), plot.bottom(), 1.01);
    EXPECT_NEAR(high.y(), plot.top(), 1.01);

    for (double t : {0.1, 0.37, 0.5, 0.93}) {
        auto inside = [t](double a, double b, int log) {
            return log ? std::pow(10.0, std::log10(a) + t * (std::log10(b) - std::log10(a))) : a + t * (b - a);
        };
        const double x = inside(c.xMin, c.xMax, c.xLog), y = inside(c.yMin, c.yMax, c.yLog);
        const QPointF pixel = control.valueToPixel(x, y, yAxis);
        // Equal fractions of the range (of its logarithm on a log axis) are equal fractions of the plot.
        EXPECT_NEAR(pixel.x(), low.x() + t * (high.x() - low.x()), 1e-6);
        EXPECT_NEAR(pixel.y(), low.y() + t * (high.y() - low.y()), 1e-6);
        const QPointF back = control.pixelToValue(pixel, yAxis);
        EXPECT_NEAR(back.x(), x, std::abs(x) * 1e-9 + 1e-12);
        EXPECT_NEAR(back.y(), y, std::abs(y) * 1e-9 + 1e-12);
    }
    if (c.xLog) {
        const auto [from, to] = control.visibleRange(ChartAxis::X);
        EXPECT_NEAR(from, std::log10(std::min(c.xMin, c.xMax)), 1e-12); // exponents on a logarithmic axis
        EXPECT_NEAR(to, std::log10(std::max(c.xMin, c.xMax)), 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(Axes, ChartPlotConversion,
                         ::testing::Values(AxisCase{"Linear", -2, 8, 0, 5, 0, 0, ChartAxis::Y},
                                           AxisCase{"LogX", 0.01, 1e5, -1, 1, 10, 0, ChartAxis::Y},
                                           AxisCase{"LogXY", 1, 1e3, 1e-9, 1e-3, 10, 10, ChartAxis::Y},
                                           AxisCase{"ReversedX", 8, -2, 0, 5, 0, 0, ChartAxis::Y},
                                           AxisCase{"ReversedY", 0, 1, 5, -5, 0, 0, ChartAxis::Y},
                                           AxisCase{"ReversedLogX", 1e5, 0.01, 0, 1, 10, 0, ChartAxis::Y},
                                           AxisCase{"Y2", 0, 1, 100, 400, 0, 0, ChartAxis::Y2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChartPlotControl, YAxisStandsRightWhenXIsReversed)
{
    Chart chart;
    chart.control.setAxisMin(ChartAxis::X, 10);
    chart.control.setAxisMax(ChartAxis::X, 0);
    EXPECT_EQ(chart.control.hitTest(QPoint(380, 150)).hitClass, ChartHitClass::YAxis);
    EXPECT_EQ(chart.control.hitTest(QPoint(40, 150)).hitClass, ChartHitClass::Y2Axis);
    EXPECT_EQ(chart.control.hitTest(QPoint(200, 270)).hitClass, ChartHitClass::XAxis);
}

// The largest font a chart keeps on a small control leaves the plot no room at all: the markers of a dense series
// are then sampled into no cell instead of a negative count of them (found by fuzzing the stored record).
TEST(ChartPlotControl, TheLargestFontOnASmallControlPaintsWithoutAPlotArea)
{
    Chart chart;
    chart.control.resize(240, 160);
    std::vector<double> x, y;
    for (int i = 0; i < 5000; ++i) {
        x.push_back(i * 0.002);
        y.push_back(5 + 4 * std::sin(i * 0.01));
    }
    chart.markers(x, y);
    QFont largest(QStringLiteral("DejaVu Sans"));
    largest.setPointSizeF(200);
    chart.control.setChartFont(largest);
    chart.control.paintNow();
    EXPECT_EQ(chart.picture(QSize(240, 160)).size(), QSize(240, 160));
}

TEST(ChartPlotControl, HiddenPointsAreNeitherDrawnNorHit)
{
    Chart chart;
    chart.markers({1, 5, 9, ChartHiddenValue}, {1, ChartHiddenValue, 9, 3});
    const QImage image = chart.picture();
    ChartPlotControl& c = chart.control;
    EXPECT_TRUE(redNear(image, c.valueToPixel(1, 1)));
    EXPECT_TRUE(redNear(image, c.valueToPixel(9, 9)));
    EXPECT_FALSE(redNear(image, c.valueToPixel(5, 5), 6));

    EXPECT_EQ(c.hitTest(c.valueToPixel(5, 5).toPoint()).hitClass, ChartHitClass::Plot);
    EXPECT_EQ(c.nearestPoint(0, c.valueToPixel(5, 5.5)), 2);
    EXPECT_EQ(c.nearestPoint(0, c.valueToPixel(4.9, 3)), 0);
}

// A logarithmic axis shows no zero or negative value: such points are neither drawn, joined by a line, hit nor
// taken into the range; switching the axis back to linear shows them again.
TEST(ChartPlotControl, ALogarithmicAxisLeavesOutValuesItCannotShow)
{
    Chart chart;
    ChartPlotControl& c = chart.control;
    chart.markers({0, 1, 10, 100, -5}, {2, 3, 4, 5, 6});
    ChartSeriesStyle style = c.seriesStyle(0);
    style.gallery = int(ChartGallery::Lines);
    c.setSeriesStyle(0, style);
    c.setAxisLogBase(ChartAxis::X, 10);
    c.recalcScale();
    EXPECT_EQ(c.axisMin(ChartAxis::X), 1);
    EXPECT_EQ(c.axisMax(ChartAxis::X), 100);
    const ChartLayoutBoxes boxes = c.layoutBoxes();
    const QRectF plot = QRectF(boxes.plot).adjusted(-1, -1, 1, 1);
    ASSERT_FALSE(boxes.lines.empty());
    for (const QPolygonF& line : boxes.lines) {
        EXPECT_EQ(line.size(), 3);
        for (const QPointF& p : line)
            EXPECT_TRUE(plot.contains(p)) << p.x() << ", " << p.y();
    }
    EXPECT_EQ(c.nearestPoint(0, QPointF(plot.left(), c.valueToPixel(1, 2).y())), 1);
    c.setAxisLogBase(ChartAxis::X, 0);
    c.recalcScale();
    EXPECT_EQ(c.axisMin(ChartAxis::X), -5);
    EXPECT_EQ(c.layoutBoxes().lines.front().size(), 5);
}

// Over a decade or two a logarithmic axis labels the 1-2-5 steps; over many decades the decades alone.
TEST(ChartPlotControl, ALogarithmicAxisOverFewDecadesLabelsOneTwoFive)
{
    Chart chart;
    ChartPlotControl& c = chart.control;
    c.resize(400, 500);
    c.setAxisLogBase(ChartAxis::Y, 10);
    c.setAxisMin(ChartAxis::Y, 5);
    c.setAxisMax(ChartAxis::Y, 500);
    QStringList texts = c.layoutBoxes().tickTexts[int(ChartAxis::Y)];
    for (const char* label : {"5", "10", "20", "50", "100", "200", "500"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(label))) << label << " not in " << texts.join(u' ').toStdString();
    c.setAxisMin(ChartAxis::Y, 1e-6);
    c.setAxisMax(ChartAxis::Y, 1e3);
    texts = c.layoutBoxes().tickTexts[int(ChartAxis::Y)];
    EXPECT_FALSE(texts.contains(QStringLiteral("20")));
    EXPECT_FALSE(texts.contains(QStringLiteral("200")));
}

TEST(ChartPlotControl, HitTestFindsTheNearestShownPointOfAnySeries)
{
    Chart chart;
    chart.markers({1, 2, 3, 4}, {1, 2, 3, 4});
    chart.markers({2, 3}, {30, 80}, ChartAxis::Y2);
    chart.control.setAxisMax(ChartAxis::Y2, 100);
    ChartPlotControl& c = chart.control;

    ChartHit hit = c.hitTest(c.valueToPixel(3, 3).toPoint() + QPoint(1, -2));
    EXPECT_EQ(hit.hitClass, ChartHitClass::Point);
    EXPECT_EQ(hit.series, 0);
    EXPECT_EQ(hit.point, 2);

    hit = c.hitTest(c.valueToPixel(3, 80, ChartAxis::Y2).toPoint());
    EXPECT_EQ(hit.hitClass, ChartHitClass::Point);
    EXPECT_EQ(hit.series, 1);
    EXPECT_EQ(hit.point, 1);

    // Half way between two points the lower index wins; far from any point the plot is hit.
    EXPECT_EQ(c.nearestPoint(0, (c.valueToPixel(1, 1) + c.valueToPixel(2, 2)) / 2), 0);
    EXPECT_EQ(c.hitTest(c.valueToPixel(8, 9).toPoint()).hitClass, ChartHitClass::Plot);
    EXPECT_EQ(c.hitTest(QPoint(40, 150)).hitClass, ChartHitClass::YAxis);
}

TEST(ChartPlotControl, PaintHooksRunInOrderAroundTheSeries)
{
    Chart chart;
    Recorder recorder;
    chart.control.setListener(&recorder);
    chart.markers({5}, {5});
    // Below the series: the whole plot green. Above: a blue square on the right half of the marker.
    recorder.pre = [](QPainter& p, const ChartPaintInfo& info) { p.fillRect(info.plotRect, Qt::green); };
    QPointF marker;
    recorder.post = [&](QPainter& p, const ChartPaintInfo&) {
        p.fillRect(QRectF(marker + QPointF(1, -5), QSizeF(6, 10)), Qt::blue);
        p.fillRect(QRectF(QPointF(0, 0), QSizeF(400, 10)), Qt::blue); // outside the plot: clipped away
    };
    marker = chart.control.valueToPixel(5, 5);
    chart.control.show();
    recorder.calls.clear();
    chart.control.paintNow();
    EXPECT_EQ(recorder.calls, QStringList({"paintStarting", "prePaint", "postPaint", "paintFinished"}));
    EXPECT_EQ(recorder.started.target, ChartPaintTarget::Screen);
    EXPECT_EQ(recorder.started.plotRect, chart.control.plotRect());

    const QImage image = chart.control.grab().toImage();
    EXPECT_TRUE(reddish(image.pixel((marker + QPointF(-2, 0)).toPoint())));         // series over pre-paint
    EXPECT_EQ(QColor(image.pixel((marker + QPointF(3, 0)).toPoint())), QColor(Qt::blue)); // post over series
    EXPECT_EQ(QColor(image.pixel(chart.control.valueToPixel(8, 8).toPoint())), QColor(Qt::green));
    EXPECT_NE(QColor(image.pixel(QPoint(200, 5))), QColor(Qt::blue));
}

TEST(ChartPlotControl, PaintsIntoARectangleOfAnotherSize)
{
    Chart chart;
    Recorder recorder;
    chart.control.setListener(&recorder);
    chart.control.setAxisVisible(ChartAxis::Y2, false); // the side gaps alone decide the plot's width
    chart.markers({0.5, 5, 9.5}, {0.5, 5, 9.5});
    chart.control.setTitle(ChartTitlePlace::Top, QStringLiteral("Printed"));
    chart.control.setGap(ChartSide::Top, 40); // more than the title needs above the plot's top label
    const QPointF screenPixel = chart.control.valueToPixel(5, 5);

    // A 300 x 200 rectangle at (50, 40) of a 500 x 400 picture: the chart is laid out for 300 x 200,
    // so its plot spans (90, 40)..(259, 149) inside the rectangle.
    const QImage image = chart.picture(QSize(500, 400), QRectF(50, 40, 300, 200));
    EXPECT_EQ(recorder.started.target, ChartPaintTarget::Export);
    EXPECT_EQ(recorder.started.plotRect, QRect(QPoint(90, 40), QPoint(259, 149)));
    auto expected = [](double v) { return QPointF(50 + 90 + v / 10 * 170, 40 + 40 + (1 - v / 10) * 110); };
    for (double v : {0.5, 5.0, 9.5})
        EXPECT_TRUE(redNear(image, expected(v))) << v;
    // Nothing outside the rectangle; the screen layout is back afterwards.
    for (int x = 0; x < 500; x += 7)
        EXPECT_EQ(QColor(image.pixel(x, 20)), QColor(Qt::white));
    EXPECT_EQ(chart.control.valueToPixel(5, 5), screenPixel);
    EXPECT_EQ(recorder.calls.mid(recorder.calls.size() - 4),
              QStringList({"paintStarting", "prePaint", "postPaint", "paintFinished"}));
}

// A side gap is the least room beside the plot: the Y2 axis's long numbers in the 40-pixel right gap push the
// plot left instead of running off the chart.
TEST(ChartPlotControl, Y2LabelsWiderThanTheRightGapGetTheirRoom)
{
    Chart chart;
    chart.markers({0.5, 5, 9.5}, {0.5, 5, 9.5});
    chart.control.setAxisMin(ChartAxis::Y2, -1000000);
    chart.control.setAxisMax(ChartAxis::Y2, 0);
    chart.control.setAxisStep(ChartAxis::Y2, 250000);
    chart.control.paintNow();
    const QFontMetrics metrics(chart.control.chartFont());
    const int label = metrics.horizontalAdvance(QStringLiteral("-1000000"));
    EXPECT_LE(chart.control.plotRect().right() + label, 400);
    EXPECT_EQ(chart.control.plotRect().left(), 90);

    chart.control.setAxisVisible(ChartAxis::Y2, false);
    chart.control.paintNow();
    EXPECT_EQ(chart.control.plotRect().right(), 400 - 40 - 1);
}

TEST(ChartPlotControl, ZeroLineIsDrawnAcrossThePlotOnlyWhenAsked)
{
    Chart chart;
    chart.control.setAxisMin(ChartAxis::Y, -5);
    chart.control.setAxisMax(ChartAxis::Y, 5);
    chart.control.setAxisVisible(ChartAxis::Y2, false);
    const auto greyOnZero = [&] {
        const QImage image = chart.picture();
        const int y = int(std::lround(chart.control.valueToPixel(5, 0).y()));
        int grey = 0;
        for (int x = chart.control.plotRect().left() + 2; x < chart.control.plotRect().right() - 2; ++x) {
            const QColor c = image.pixelColor(x, y);
            grey += c.red() < 200 && c.red() == c.green() && c.green() == c.blue() ? 1 : 0;
        }
        return grey;
    };
    EXPECT_LT(greyOnZero(), 8); // at most a tick label's edge
    chart.control.setZeroLine(true);
    EXPECT_GT(greyOnZero(), chart.control.plotRect().width() / 3); // dashed
}

TEST(ChartPlotControl, PrintsOnAFinerDeviceInTheProportionsOfTheScreen)
{
    Chart chart;
    chart.markers({0.5, 5, 9.5}, {0.5, 5, 9.5});
    // 300 dots per inch: the rectangle of 1250 x 937.5 device pixels is the chart's 400 x 300 at 96 dpi.
    QImage page(QSize(1300, 1000), QImage::Format_RGB32);
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        chart.control.paint(painter, QRectF(0, 0, 1250, 937.5));
    }
    const double scale = 1250.0 / 400;
    for (double v : {0.5, 5.0, 9.5}) {
        const QPointF screen = chart.control.valueToPixel(v, v);
        EXPECT_TRUE(redNear(page, screen * scale, 4)) << v;
    }
    for (int y = 945; y < 1000; y += 5)
        EXPECT_EQ(QColor(page.pixel(600, y)), QColor(Qt::white));
}

TEST(ChartPlotControl, TickLabelsComeFromTheListenerAtTheGivenStep)
{
    Chart chart;
    Recorder recorder;
    chart.control.setListener(&recorder);
    chart.control.setAxisStep(ChartAxis::X, 2.5);
    chart.control.paintNow();
    const QSet<double> labels(recorder.labels.begin(), recorder.labels.end());
    EXPECT_EQ(labels, QSet<double>({0, 2.5, 5, 7.5, 10}));
}

TEST(ChartPlotControl, ParametricCurveIsDecimatedToThePixelGrid)
{
    Chart chart;
    // A semicircle of 262,144 points, X not sorted: drawn as a parametric curve.
    const int n = 262144;
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        const double t = M_PI * i / (n - 1);
        x[std::size_t(i)] = 5 + 4 * std::cos(t);
        y[std::size_t(i)] = 5 * std::sin(t);
    }
    chart.control.openData(1, n);
    chart.control.setSeriesData(0, x, y);
    chart.control.closeData();
    const auto lines = chart.control.decimatedLines(0);
    ASSERT_EQ(lines.size(), 1u);
    const QPolygonF& line = lines.front();
    // A few vertices do for a smooth arc of about 500 pixels...
    EXPECT_GT(line.size(), 8);
    EXPECT_LT(line.size(), 200);
    EXPECT_LT(QLineF(line.first(), chart.control.valueToPixel(9, 0)).length(), 1.0);
    EXPECT_LT(QLineF(line.last(), chart.control.valueToPixel(1, 0)).length(), 1.0);
    // ...and the drawn line stays within a pixel of every point of the curve.
    double worst = 0;
    for (int i = 0; i < n; i += 97) {
        const QPointF p = chart.control.valueToPixel(x[std::size_t(i)], y[std::size_t(i)]);
        double nearest = std::numeric_limits<double>::infinity();
        for (int k = 0; k + 1 < line.size(); ++k) {
            const QPointF a = line[k], d = line[k + 1] - a;
            const double t = std::clamp(QPointF::dotProduct(p - a, d) / QPointF::dotProduct(d, d), 0.0, 1.0);
            nearest = std::min(nearest, QLineF(a + t * d, p).length());
        }
        worst = std::max(worst, nearest);
    }
    EXPECT_LT(worst, 1.0);
}

TEST(ChartPlotControl, NoisyLoopKeepsItsWidthWithFewVertices)
{
    Chart chart;
    // Three turns of a loop of 262,144 points with noise of about a pixel either way.
    const int n = 262144;
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        const double t = 6 * M_PI * i / (n - 1);
        x[std::size_t(i)] = 5 + 4 * std::cos(t) + 0.04 * std::sin(i * 1.3);
        y[std::size_t(i)] = 5 + 4 * std::sin(t) + 0.04 * std::cos(i * 1.7);
    }
    chart.control.openData(1, n);
    chart.control.setSeriesData(0, x, y);
    chart.control.closeData();
    const auto lines = chart.control.decimatedLines(0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LT(lines.front().size(), n / 10);
    // The drawn band is as wide as the noise: its outermost vertices reach the outermost points.
    double reachData = 0, reachDrawn = 0;
    const QPointF centre = chart.control.valueToPixel(5, 5);
    for (int i = 0; i < n; ++i) {
        const QPointF p = chart.control.valueToPixel(x[std::size_t(i)], y[std::size_t(i)]);
        reachData = std::max(reachData, std::abs(p.x() - centre.x()));
    }
    for (const QPointF& p : lines.front())
        reachDrawn = std::max(reachDrawn, std::abs(p.x() - centre.x()));
    EXPECT_NEAR(reachDrawn, reachData, 0.5);
}

TEST(ChartPlotControl, ZoomDragShowsTheWindowAndSwitchingOffRestoresTheRange)
{
    Chart chart;
    Recorder recorder;
    chart.control.setListener(&recorder);
    chart.control.show();
    QWidget* surface = chart.control.findChild<QWidget*>();
    ASSERT_NE(surface, nullptr);

    // Without the zoom tool a drag zooms nothing, but the listener sees it.
    QTest::mousePress(surface, Qt::LeftButton, {}, chart.control.valueToPixel(2, 2).toPoint());
    QTest::mouseRelease(surface, Qt::LeftButton, {}, chart.control.valueToPixel(4, 6).toPoint());
    EXPECT_EQ(chart.control.visibleRange(ChartAxis::X), std::make_pair(0.0, 10.0));

    chart.control.setZoomTool(true);
    QTest::mousePress(surface, Qt::LeftButton, {}, chart.control.valueToPixel(2, 2).toPoint());
    QTest::mouseMove(surface, chart.control.valueToPixel(3, 4).toPoint());
    QTest::mouseRelease(surface, Qt::LeftButton, {}, chart.control.valueToPixel(4, 6).toPoint());
    const auto [x0, x1] = chart.control.visibleRange(ChartAxis::X);
    EXPECT_NEAR(x0, 2, 0.05);
    EXPECT_NEAR(x1, 4, 0.05);
    EXPECT_NEAR(chart.control.visibleRange(ChartAxis::Y).second, 6, 0.05);
    EXPECT_EQ(recorder.calls.filter("Button"),
              QStringList({"leftButtonDown", "leftButtonUp", "leftButtonDown", "leftButtonUp"}));
    EXPECT_TRUE(recorder.calls.contains("zoomed ascending"));

    // A press the listener takes is not a zoom.
    recorder.takePress = true;
    QTest::mousePress(surface, Qt::LeftButton, {}, chart.control.valueToPixel(2.5, 2).toPoint());
    QTest::mouseRelease(surface, Qt::LeftButton, {}, chart.control.valueToPixel(3, 3).toPoint());
    EXPECT_NEAR(chart.control.visibleRange(ChartAxis::X).first, 2, 0.05);

    chart.control.setZoomTool(false);
    EXPECT_EQ(chart.control.visibleRange(ChartAxis::X), std::make_pair(0.0, 10.0));
}

TEST(ChartPlotControl, AnnotationLinesAreSelectedMovedAndDeletedByTheUser)
{
    Chart chart;
    Recorder recorder;
    chart.control.setListener(&recorder);
    chart.control.show();
    QWidget* surface = chart.control.findChild<QWidget*>();
    const int id = chart.control.addAnnotationLine({QPoint(100, 100), QPoint(200, 150), Qt::blue, "1,2,3,4"});
    EXPECT_EQ(chart.control.annotationAt(QPoint(150, 126)), id);
    EXPECT_EQ(chart.control.annotationAt(QPoint(150, 140)), 0);

    // Drag the middle: the line moves; then drag its end: it stretches.
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(150, 125));
    QTest::mouseMove(surface, QPoint(160, 135));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(160, 135));
    EXPECT_EQ(chart.control.selectedAnnotations(), std::vector<int>{id});
    EXPECT_EQ(chart.control.annotation(id)->start, QPoint(110, 110));
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(210, 160));
    QTest::mouseMove(surface, QPoint(250, 100));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(250, 100));
    EXPECT_EQ(chart.control.annotation(id)->end, QPoint(250, 100));
    EXPECT_EQ(chart.control.annotation(id)->cornerCode(), 2);

    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(surface, &del);
    EXPECT_EQ(chart.control.annotationCount(), 0);
    EXPECT_TRUE(recorder.calls.contains(QStringLiteral("deleted %1").arg(id)));
}

/*
 * Tests how a ZelvanChart is turned into drawing calls. ChartRenderingTest installs a link factory
 * that builds a ChartRendering over a RecordingChartControl and keeps a pointer to it. Each test
 * adds tables as traces, fits, regions or peaks, calls Refresh, then reads back the recorded
 * series, axes, titles, gaps and operations, or asks the rendering for tips, labels and rows.
 * Overlays are painted into a QImage and checked by the colour of chosen pixels. PeakLabelPlacer
 * is tested on its own, and ChartPrintTest uses the real ChartPlotControl for one-to-one scaling
 * on screen and in print, and for a control destroyed before its chart.
 */
#include "ChartFixture.h"
#include "ZelvanFits.h"
#include "AutomationError.h"
#include "ChartOverlays.h"
#include "ChartPlotControl.h"
#include "ChartRendering.h"
#include "ZelvanRegion.h"
#include "PeakLabelPlacer.h"
#include "ZelvanPeaks.h"
#include "ZelvanRegions.h"
#include "RecordingChartControl.h"
#include "ZelvanAxis.h"
#include "ZelvanChart.h"
#include "ZelvanCurveSelector.h"
#include "ZelvanTable.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"
#include "modZelvanChart.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Charts drawn on a recording control.
class ChartRenderingTest : public ChartTest
{
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        // The factory runs when a chart is initialized: the chart owns the ChartRendering, and the
        // raw pointer kept here is valid only while that chart lives, which holds because every
        // chart is local to its test.
        ZelvanChart::setLinkFactory([this](QObject*, ZelvanChart& chart) {
            auto rendering = std::make_unique<ChartRendering>(recording, chart);
            this->rendering = rendering.get();
            return std::unique_ptr<ChartControlLink>(std::move(rendering));
        });
        // A 600 x 400 client area gives the recording control a plot size for scaling and pixel
        // mapping.
        recording.setClientSize(QSize(600, 400));
    }

    // Initialize hands the chart the fixture's control, which makes the factory above create the
    // rendering.
    void show(ZelvanChart& chart) { chart.Initialize(&control); }

    // A table of X, Y, Y2 and "Over" columns from rows of (x, y, y2, over).
    static std::unique_ptr<ZelvanTable> rowsTable(const QList<QList<float>>& rows)
    {
        auto t = std::make_unique<ZelvanTable>();
        t->Init(QStringLiteral("DATA"), QStringLiteral("Data"),
                {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Y2"), QStringLiteral("Over")},
                {QStringLiteral("Potential"), QStringLiteral("Current"), QStringLiteral("Charge"), QStringLiteral("Over")},
                {QStringLiteral("V"), QStringLiteral("A"), QString(), QString()});
        for (const QList<float>& row : rows)
            t->AddRow({row[0], row[1], row[2], row[3]});
        return t;
    }

    // Every series has recording.pointCount() points, the length of the longest table, so one loop
    // bound serves any series.
    std::vector<double> seriesX(int series) const
    {
        std::vector<double> x;
        for (int p = 0; p < recording.pointCount(); ++p)
            x.push_back(recording.pointX(series, p));
        return x;
    }

    RecordingChartControl recording;
    ChartRendering* rendering = nullptr;
};

// The X and Y value that points past a trace's drawn rows, or skipped rows, are given.
constexpr double Hidden = ChartHiddenValue;

TEST_F(ChartRenderingTest, TracesBecomeSeriesOfTheLongestTableWithHiddenTails)
{
    ZelvanChart chart;
    const auto five = table(QStringLiteral("FIVE"), 3, 5);
    const auto three = table(QStringLiteral("THREE"), 3, 3);
    chart.traces()->Add(256, five.get(), 0, 1);
    chart.traces()->Add(256, three.get(), 0, 1);
    show(chart);
    chart.Refresh();
    ASSERT_EQ(recording.seriesCount(), 2);
    // Both series have five points: the three-row table fills the first three, and its last two
    // are Hidden.
    ASSERT_EQ(recording.pointCount(), 5);
    EXPECT_EQ(seriesX(0), (std::vector<double>{0, 1, 2, 3, 4}));
    EXPECT_EQ(seriesX(1), (std::vector<double>{0, 1, 2, Hidden, Hidden}));
    EXPECT_EQ(recording.pointY(1, 2), 102);
    // The map gives the trace of each series, counting traces from 1: series 0 and 1 are traces 1
    // and 2.
    EXPECT_EQ(rendering->seriesTraceMap(), (std::vector<int>{1, 2}));
    EXPECT_EQ(recording.seriesStyle(0).legendText, chart.traces()->at(0)->LegendText());
    EXPECT_EQ(recording.title(ChartTitlePlace::Bottom), QStringLiteral("Column 0 (V)"));
}

TEST_F(ChartRenderingTest, ColumnsOutsideTheTableAreNotDrawn)
{
    // Columns computed by the curve selector's auxiliary-channel layouts are not checked when they are set.
    ZelvanChart chart;
    const auto data = rowsTable({{0, 10, 20, 0}, {1, 11, 21, 0}});
    const auto other = rowsTable({{5, 15, 25, 0}});
    auto* moved = qobject_cast<ZelvanTrace*>(chart.traces()->Add(256, data.get(), 0, 1, 2));
    chart.traces()->Add(256, other.get(), 0, 1);
    show(chart);
    // Column 19 lies outside the four-column table, so the refresh drops the Y2 curve, leaving one
    // series for each trace and the Y2 axis hidden.
    moved->setY2Column(19);
    chart.InternalRefresh(false, false);
    ASSERT_EQ(recording.seriesCount(), 2); // no Y2 curve
    EXPECT_EQ(rendering->seriesTraceMap(), (std::vector<int>{1, 2}));
    EXPECT_FALSE(recording.axisVisible(ChartAxis::Y2));

    // With X out of range the whole first trace goes, and the one series left is the second
    // table's single row at X = 5.
    moved->setXColumn(11);
    chart.InternalRefresh(false, false);
    ASSERT_EQ(recording.seriesCount(), 1);
    EXPECT_EQ(rendering->seriesTraceMap(), std::vector<int>{2});
    EXPECT_EQ(seriesX(0), std::vector<double>{5});
}

TEST_F(ChartRenderingTest, AxisTitlesFollowTheCurrentTraceOnlyWithTheSelectorsStyleBit)
{
    ZelvanChart chart;
    const auto data = rowsTable({{0, 10, 20, 0}, {1, 11, 21, 0}});
    auto* trace = qobject_cast<ZelvanTrace*>(chart.traces()->Add(256, data.get(), 0, 1));
    show(chart);
    chart.Refresh();
    ZelvanAxis& x = *chart.axisObject(ZelvanAxis::X_AXIS);
    EXPECT_EQ(x.title(), QStringLiteral("Potential (V)"));

    // With the update bit cleared, switching X to the current column keeps the old title, while
    // the units already follow the new column.
    chart.curveSelector()->setStyle(ZelvanCurveSelector::cssDefault & ~ZelvanCurveSelector::cssUpdateAxisTitles);
    trace->setXColumn(1);
    chart.ResetTitleTrace();
    chart.InternalRefresh(false, false);
    EXPECT_EQ(x.title(), QStringLiteral("Potential (V)"));
    EXPECT_EQ(x.units(), QStringLiteral("A"));

    // Restoring the default style makes the next refresh give X the current column's title.
    chart.curveSelector()->setStyle(ZelvanCurveSelector::cssDefault);
    chart.InternalRefresh(false, false);
    EXPECT_EQ(x.title(), QStringLiteral("Current (A)"));
}

TEST_F(ChartRenderingTest, SkippedRowsMoveLaterRowsUpAndPointsKnowTheirRows)
{
    // Row 1 disabled, row 2 overloaded (bit 32); row 3's flag 16 does not skip it.
    ZelvanChart chart;
    const auto data = rowsTable({{0, 10, 20, 0}, {1, 11, 21, 0}, {2, 12, 22, 32}, {3, 13, 23, 16}, {4, 14, 24, 0}});
    data->Enabled(1, false);
    chart.traces()->Add(256, data.get(), 0, 1, 2);
    show(chart);
    chart.Refresh();
    ASSERT_EQ(recording.seriesCount(), 2); // the Y curve and the Y2 curve
    // Rows 0, 3 and 4 are drawn, so points 0 to 2 carry X 0, 3 and 4 and the last two are Hidden;
    // rowOfPoint maps back (point 1 to row 3, point 2 to row 4) and gives -1 for a hidden point or
    // a series that does not exist.
    EXPECT_EQ(seriesX(0), (std::vector<double>{0, 3, 4, Hidden, Hidden}));
    EXPECT_EQ(seriesX(1), seriesX(0));
    // Point 1 of the Y2 series is row 3's Y2 value, 23.
    EXPECT_EQ(recording.pointY(1, 1), 23);
    EXPECT_EQ(recording.seriesStyle(1).axis, ChartAxis::Y2);
    for (int series : {0, 1}) {
        EXPECT_EQ(rendering->rowOfPoint(series, 1), 3);
        EXPECT_EQ(rendering->rowOfPoint(series, 2), 4);
        EXPECT_EQ(rendering->rowOfPoint(series, 3), -1);
    }
    EXPECT_EQ(rendering->rowOfPoint(7, 0), -1);
    EXPECT_EQ(chart.axisObject(ZelvanAxis::Y2_AXIS)->title(), QStringLiteral("Y2 - Charge"));

    // No point is marked while disabled rows are skipped.
    EXPECT_EQ(recording.operations({QStringLiteral("setPointMarks")}).last(), QStringLiteral("setPointMarks(1, [])"));

    chart.setShowDisabledPoints(true); // shown, the disabled row is crossed out
    chart.Refresh();
    // The disabled row now draws as point 1 and only the overloaded row stays out; the mark list
    // names point 1.
    EXPECT_EQ(seriesX(0), (std::vector<double>{0, 1, 3, 4, Hidden}));
    EXPECT_EQ(recording.operations({QStringLiteral("setPointMarks")}).last(), QStringLiteral("setPointMarks(1, [1])"));
}

TEST_F(ChartRenderingTest, APointsTipNamesTheRowItWasDrawnFrom)
{
    ZelvanChart chart;
    options.setDisplayPointInformation(true);
    const auto data = rowsTable({{0, 10, 20, 0}, {1, 11, 21, 0}, {2, 12, 22, 0}});
    // With row 0 disabled, rows 1 and 2 become points 0 and 1, so point 1 is row 2, with X = 2 and
    // current 12.
    data->Enabled(0, false);
    chart.traces()->Add(256, data.get(), 0, 1);
    show(chart);
    chart.Refresh();
    QString text;
    ASSERT_TRUE(rendering->tip({ChartHitClass::Point, 0, 1}, QPoint(), text));
    EXPECT_TRUE(text.startsWith(recording.seriesStyle(0).legendText + QStringLiteral(":\r\nX=2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Row 2\r\nPotential = 2 V\r\nCurrent = 12 A"))) << text.toStdString();
    // Without point information the tip still starts with the legend and X, but it has no row
    // lines.
    options.setDisplayPointInformation(false);
    ASSERT_TRUE(rendering->tip({ChartHitClass::Point, 0, 1}, QPoint(), text));
    EXPECT_FALSE(text.contains(QStringLiteral("Row")));
    EXPECT_FALSE(rendering->tip({ChartHitClass::Point, 3, 0}, QPoint(), text)); // no such series
    // Only two of the three rows are drawn, so point 2 is Hidden and gives no information.
    EXPECT_TRUE(rendering->pointInformation(0, 2).isEmpty());                 // a hidden point
}

TEST_F(ChartRenderingTest, AFitsTipIsItsLegendFollowedByItsParametersAndTheLastTipIsKept)
{
    ZelvanChart chart;
    const auto data = rowsTable({{0, 10, 20, 0}, {1, 11, 21, 0}, {2, 12, 22, 0}});
    // The fit over the table is drawn as the chart's first trace, whose legend begins the tip;
    // each parameter follows as name = value with its units.
    chart.fits()->Add(QStringLiteral("Tafel"), ZelvanFits::fcFull, QVariantList{"ba"}, QVariantList{0.12},
                      QVariantList{"V"}, QVariantList{0.0}, data.get(), 0, 1);
    show(chart);
    chart.Refresh();
    QString text;
    ASSERT_TRUE(rendering->tip({ChartHitClass::Point, 0, 1}, QPoint(), text));
    const QString legend = chart.traces()->at(0)->LegendText();
    EXPECT_EQ(text, legend + QStringLiteral("\r\nba = ") + modZelvanChart::FormatValueWithUnits(0.12, QStringLiteral("V")));
    EXPECT_EQ(chart.lastTipText(), text);
}

TEST_F(ChartRenderingTest, LabelsTakeTheAxisUnitsOnlyWithNiceNumbers)
{
    ZelvanChart chart;
    const auto data = rowsTable({{0, 10.5, 20, 0}, {1, 11.5, 21, 0}});
    chart.traces()->Add(256, data.get(), 0, 1);
    show(chart);
    chart.Refresh();
    QString text = QStringLiteral("0.5");
    options.setUseNiceNumbers(false);
    // Without nice numbers the rendering declines to label and leaves the text to the control.
    EXPECT_FALSE(rendering->axisLabel(ChartAxis::Y, 0.5, text));
    options.setUseNiceNumbers(true);
    recording.setAxisStep(ChartAxis::Y, 0.5);
    // With a step of 0.5, a value of 1e-16 is written the same way as 0.
    ASSERT_TRUE(rendering->axisLabel(ChartAxis::Y, 1e-16, text));
    EXPECT_EQ(text, modZelvanChart::FormatAxisValue(0, QStringLiteral("A"), 3));
    // Only X holds whole numbers: its whole ticks show their digits alone; anything else keeps four digits.
    const struct
    {
        ChartAxis axis;
        double value;
        const char* text;
    } cases[] = {{ChartAxis::X, 1, "1 V"}, {ChartAxis::X, 0, "0 V"}, {ChartAxis::X, 0.5, "500.0 mV"},
                 {ChartAxis::Y, 11, "11.00 A"}, {ChartAxis::Y, 0.5, "500.0 mA"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(rendering->axisLabel(c.axis, c.value, text));
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.value;
    }
}

TEST_F(ChartRenderingTest, NothingDrawableClearsTheControl)
{
    ZelvanChart chart;
    const auto data = table(QStringLiteral("DATA"));
    chart.traces()->Add(256, data.get(), 0, 1);
    // X column -1 leaves nothing to draw: the trace is made not visible, and the control is only
    // cleared, never opened for data.
    chart.traces()->at(0)->setXColumn(-1);
    show(chart);
    recording.clearOperations();
    chart.Refresh();
    EXPECT_FALSE(chart.traces()->at(0)->Visible());
    EXPECT_EQ(recording.operations({QStringLiteral("clearData"), QStringLiteral("openData")}),
              QStringList{QStringLiteral("clearData()")});
}

TEST_F(ChartRenderingTest, AReversedLinearXAxisSwapsRangeTitlesAndGaps)
{
    ZelvanChart chart;
    const auto data = table(QStringLiteral("DATA"), 3, 11);
    chart.traces()->Add(256, data.get(), 0, 1);
    chart.axisObject(ZelvanAxis::X_AXIS)->setIsReversed(true);
    show(chart);
    chart.Refresh();
    EXPECT_GT(recording.axisMin(ChartAxis::X), recording.axisMax(ChartAxis::X));
    // Reversal swaps the left and right gaps and moves the X title to the right place; with the
    // log axis below, the left gap is 90 again and the title returns to the left.
    EXPECT_EQ(recording.gap(ChartSide::Left), 40);
    EXPECT_EQ(recording.gap(ChartSide::Right), 90);
    EXPECT_EQ(recording.title(ChartTitlePlace::Right), QStringLiteral("Column 1 (V)"));
    EXPECT_EQ(recording.title(ChartTitlePlace::Left), QString());

    chart.axisObject(ZelvanAxis::X_AXIS)->setIsLog(true); // a logarithmic axis is never drawn reversed
    chart.Refresh();
    EXPECT_EQ(recording.title(ChartTitlePlace::Left), QStringLiteral("Column 1 (V)"));
    EXPECT_EQ(recording.gap(ChartSide::Left), 90);
}

TEST_F(ChartRenderingTest, AutoScaleOnALogAxisStartsAtTheDecadeBelow)
{
    ZelvanChart chart;
    chart.setProperty("AutoScale", true);
    const auto data = rowsTable({{-2, 1, 0, 0}, {5, 2, 0, 0}});
    chart.traces()->Add(256, data.get(), 0, 1);
    chart.axisObject(ZelvanAxis::X_AXIS)->setIsLog(true);
    show(chart);
    chart.Refresh();
    // The -2 row is drawn at X = 2; the smallest X, 2, has its decade below at 10^0 = 1, where the
    // axis starts, in base 10.
    EXPECT_EQ(seriesX(0), (std::vector<double>{2, 5}));
    EXPECT_EQ(recording.axisMin(ChartAxis::X), 1);
    EXPECT_EQ(recording.axisLogBase(ChartAxis::X), 10);
}

// Capacities of 0.09 that differ only in their last single-precision digit are one value: the Y axis spans
// a fifth of it around it, with steps a label can tell apart.
TEST_F(ChartRenderingTest, AConstantCurveGetsAnAxisAroundItsValue)
{
    ZelvanChart chart;
    chart.setProperty("AutoScale", true);
    const float a = 0.09f;
    const float b = std::nextafter(a, 1.0f);
    const auto data = rowsTable({{1, a, 0, 0}, {2, b, 0, 0}, {3, a, 0, 0}});
    chart.traces()->Add(256, data.get(), 0, 1);
    show(chart);
    chart.Refresh();
    // A fifth of 0.09 is 0.018, so the axis reaches at least from 0.081 to 0.099.
    EXPECT_LE(recording.axisMin(ChartAxis::Y), 0.081);
    EXPECT_GE(recording.axisMax(ChartAxis::Y), 0.099);
    EXPECT_GE(recording.axisStep(ChartAxis::Y), 0.002);
}

TEST_F(ChartRenderingTest, EveryRowSkippedLeavesTheAxesUnfitted)
{
    ZelvanChart chart;
    chart.setProperty("AutoScale", true);
    const auto data = rowsTable({{1, 1, 0, 32}, {2, 2, 0, 32}});
    chart.traces()->Add(256, data.get(), 0, 1);
    show(chart);
    recording.clearOperations();
    chart.Refresh();
    // Both rows carry flag 32, so each point is Hidden and no scale is computed; the X minimum is
    // only checked not to be left near 1e299.
    EXPECT_EQ(seriesX(0), (std::vector<double>{Hidden, Hidden}));
    EXPECT_TRUE(recording.operations({QStringLiteral("recalcScale")}).isEmpty());
    EXPECT_LT(recording.axisMin(ChartAxis::X), 1e299);
}

TEST_F(ChartRenderingTest, AZoomIsKeptInOrderAndTakesNiceSteps)
{
    ZelvanChart chart;
    const auto data = rowsTable({{0, 0, 5, 0}, {10, 100, 50, 0}});
    chart.traces()->Add(256, data.get(), 0, 1, 2);
    show(chart);
    chart.Refresh();
    // The corners come in reversed, and the zoom window stores them in order.
    recording.listener()->zoomedTo(8, 40, 2, 20);
    const ZelvanChart::ZoomWindow zoom = chart.zoom();
    EXPECT_EQ(zoom.SPX, 2);
    EXPECT_EQ(zoom.EPX, 8);
    EXPECT_EQ(zoom.SPY, 20);
    EXPECT_EQ(zoom.EPY, 40);
    // X spans 6, so 6 / 5 = 1.2 is raised to the step 2; Y spans 20, so 20 / 5 = 4 is raised to 5.
    EXPECT_EQ(recording.axisStep(ChartAxis::X), 2); // 2..8 in at most five intervals
    EXPECT_EQ(recording.axisStep(ChartAxis::Y), 5); // 20..40
    EXPECT_GT(recording.axisStep(ChartAxis::Y2), 0);
}

TEST_F(ChartRenderingTest, OneToOneGivesBothAxesTheSameUnitsPerPixelFromTheirMinima)
{
    // X from 10 to 20 and Y from 50 to 52 on a 400 x 200 plot: X has the more units per pixel, so the Y
    // axis is stretched from its own minimum.
    ZelvanChart chart;
    chart.setProperty("OneToOne", true);
    const auto data = rowsTable({{10, 50, 0, 0}, {20, 52, 0, 0}});
    chart.traces()->Add(256, data.get(), 0, 1);
    show(chart);
    chart.Refresh();
    const QRect plot = recording.plotRect();
    ASSERT_GT(plot.width(), 0);
    // The one-to-one stretch happens on paint, so units per pixel are compared only after
    // simulatePaint.
    recording.simulatePaint();
    const double xPerPixel = (recording.axisMax(ChartAxis::X) - recording.axisMin(ChartAxis::X)) / plot.width();
    const double yPerPixel = (recording.axisMax(ChartAxis::Y) - recording.axisMin(ChartAxis::Y)) / plot.height();
    // Y is stretched from its minimum, which the next checks keep between 40 and 50, and its span
    // grows until units per pixel match those of X.
    EXPECT_NEAR(xPerPixel, yPerPixel, 1e-9);
    EXPECT_LE(recording.axisMin(ChartAxis::Y), 50);
    EXPECT_GE(recording.axisMin(ChartAxis::Y), 40);

    // A plot without area leaves the axes as they are.
    chart.Refresh();
    // A 100 x 10 client leaves the plot no area, so the paint after it must leave the Y maximum
    // unchanged.
    recording.setClientSize(QSize(100, 10));
    const double before = recording.axisMax(ChartAxis::Y);
    recording.simulatePaint();
    EXPECT_EQ(recording.axisMax(ChartAxis::Y), before);
}

TEST_F(ChartRenderingTest, ARegionOutOfRangeIsSkippedAndTheNextIsStillDrawn)
{
    // A square wave 0, 10, 10, 10, 0 over X 0..4: the labelled region 1..3 is hatched down to Y = 0.
    ZelvanChart chart;
    options.setSelectRegionColor(0x0000FF); // red, stored as 0x00BBGGRR
    const auto data = rowsTable({{0, 0, 0, 0}, {1, 10, 0, 0}, {2, 10, 0, 0}, {3, 10, 0, 0}, {4, 0, 0, 0}});
    chart.traces()->Add(256, data.get(), 0, 1);
    show(chart);
    chart.Refresh();
    // Fixed axis ranges make valueToPixel predictable for the pixel counts below.
    recording.setAxisMin(ChartAxis::X, 0);
    recording.setAxisMax(ChartAxis::X, 4);
    recording.setAxisMin(ChartAxis::Y, 0);
    recording.setAxisMax(ChartAxis::Y, 20);
    // The region arguments are read as the trace and the first and last X: the first two regions
    // name a point past the table's end and a trace that does not exist, and the labelled region
    // after them must still be drawn.
    chart.regions()->Add(1, 2, 99)->setProperty("Label", QStringLiteral("past the end"));
    chart.regions()->Add(7, 0, 1)->setProperty("Label", QStringLiteral("no such trace"));
    chart.regions()->Add(1, 1, 3)->setProperty("Label", QStringLiteral("A"));
    chart.regions()->Add(1, 3, 4); // no label: not drawn

    QImage image(recording.clientSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    ChartOverlays(recording, chart).paint(painter, {}, false);
    painter.end();
    const auto redIn = [&](double x0, double x1, double y0, double y1) {
        int red = 0;
        // The corners are (x0, y1) and (x1, y0) because pixel y grows downward; normalized()
        // orders them either way.
        const QRect box = QRectF(recording.valueToPixel(x0, y1), recording.valueToPixel(x1, y0)).normalized().toRect();
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                red += image.pixelColor(x, y) == QColor(255, 0, 0) ? 1 : 0;
        return red;
    };
    EXPECT_GT(redIn(1.1, 1.4, 1, 9), 20);   // hatched inside region A
    EXPECT_EQ(redIn(3.2, 3.8, 1, 4), 0);    // the unlabelled region is not painted
    EXPECT_EQ(redIn(1.1, 2.9, 11, 19), 0);  // nothing above the curve
}

TEST_F(ChartRenderingTest, TheSelectedPortionAndCheckedPeaksAreDrawnOverThePlot)
{
    ZelvanChart chart;
    options.setSelectCurveColor(0x00FF00); // green
    const auto data = rowsTable({{0, 0, 0, 0}, {1, 10, 0, 0}, {2, 10, 0, 0}, {3, 10, 0, 0}, {4, 0, 0, 0}});
    chart.traces()->Add(256, data.get(), 0, 1);
    show(chart);
    chart.Refresh();
    // A peak at X = 2, Y = 10, the top of the square wave.
    chart.peaks()->Add(2, 10, 0);
    const auto colourAt = [&](bool peaks, QPointF at, const QColor& colour) {
        QImage image(recording.clientSize(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // The last paint argument turns peak drawing on, so the peak pixel is red only when it is
        // true.
        ChartOverlays(recording, chart).paint(painter, {}, peaks);
        painter.end();
        return image.pixelColor(at.toPoint()) == colour;
    };
    const QPointF peak = recording.valueToPixel(2, 10);
    EXPECT_TRUE(colourAt(true, peak, QColor(255, 0, 0)));
    EXPECT_FALSE(colourAt(false, peak, QColor(255, 0, 0)));

    const QPointF start = recording.valueToPixel(1, 10) + QPointF(5, 0); // on the arm of the cross
    EXPECT_FALSE(colourAt(false, start, QColor(0, 255, 0)));
    // Selecting X 1 to 3 draws the portion in green over the curve; clearing it with -1, -1
    // returns false and removes it.
    ASSERT_TRUE(chart.SetCurveSelectRegion(1, 3));
    EXPECT_TRUE(colourAt(false, start, QColor(0, 255, 0)));
    EXPECT_FALSE(chart.SetCurveSelectRegion(-1, -1)); // cleared: nothing was set
    EXPECT_FALSE(colourAt(false, start, QColor(0, 255, 0)));
}

// Labels of peaks of three cycles at nearly one place stand apart, inside the plot, the first where it was asked.
TEST(PeakLabelPlacer, LabelsAtOnePlaceAreSetApart)
{
    const QRectF plot(0, 0, 300, 200);
    std::vector<QRectF> placed;
    // Each label is placed against all the labels placed before it, so later ones move away from
    // earlier ones.
    for (double y : {100.0, 101.0, 99.5})
        placed.push_back(PeakLabelPlacer::place(QRectF(150, y, 90, 14), placed, plot));
    EXPECT_EQ(placed[0], QRectF(150, 100, 90, 14));
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_TRUE(plot.contains(placed[i])) << i;
        for (std::size_t j = i + 1; j < placed.size(); ++j)
            EXPECT_FALSE(placed[i].intersects(placed[j])) << i << " " << j;
    }
    // At the plot's foot the next label goes up; at its right edge it comes back inside.
    placed = {QRectF(150, 184, 90, 14)};
    // A label at 184 reaches 198 of the 200-high plot, leaving no room below, so the next one
    // moves up.
    const QRectF up = PeakLabelPlacer::place(QRectF(150, 184, 90, 14), placed, plot);
    EXPECT_LT(up.bottom(), 184.0);
    // A label 90 wide starting at 250 would end at 340; it is pulled back inside 300.
    EXPECT_LE(PeakLabelPlacer::place(QRectF(250, 20, 90, 14), {}, plot).right(), 300.0);
}

} // namespace

namespace {

// Charts drawn on the real chart control.
class ChartPrintTest : public ChartTest
{
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        ZelvanChart::setLinkFactory(ChartRendering::factory());
    }

    // Units per pixel of X over those of Y on a plot of that size.
    static double aspect(const ChartControl& control, QSizeF plot)
    {
        // A ratio of 1 means X and Y have the same units per pixel.
        const double x = (control.axisMax(ChartAxis::X) - control.axisMin(ChartAxis::X)) / plot.width();
        const double y = (control.axisMax(ChartAxis::Y) - control.axisMin(ChartAxis::Y)) / plot.height();
        return x / y;
    }
};

TEST_F(ChartPrintTest, OneToOnePrintsForItsRectangleAndTheScreenScalesAgainAfterwards)
{
    ChartPlotControl control;
    control.resize(600, 400);
    ZelvanChart chart;
    chart.setProperty("OneToOne", true);
    auto data = std::make_unique<ZelvanTable>();
    data->Init(QStringLiteral("Z"), QStringLiteral("Z"), {QStringLiteral("X"), QStringLiteral("Y")},
               {QStringLiteral("X"), QStringLiteral("Y")}, {QString(), QString()});
    data->AddRow({10, 50});
    data->AddRow({20, 52});
    chart.traces()->Add(256, data.get(), 0, 1);
    chart.PostInitialize(&control);
    control.paintNow();
    EXPECT_NEAR(aspect(control, control.plotRect().size()), 1, 1e-9);
    EXPECT_EQ(control.axisMin(ChartAxis::X), 10); // the stretched axis keeps its minimum

    QImage page(1200, 300, QImage::Format_ARGB32);
    QPainter painter(&page);
    // Printing scales for the 1200 x 300 rectangle, and the printed plot is that rectangle less
    // the control's four gaps.
    ASSERT_TRUE(chart.link().print(painter, QRectF(0, 0, 1200, 300)));
    painter.end();
    const QSizeF printed(1200 - control.gap(ChartSide::Left) - control.gap(ChartSide::Right),
                        300 - control.gap(ChartSide::Top) - control.gap(ChartSide::Bottom));
    EXPECT_NEAR(aspect(control, printed), 1, 1e-6);

    // After printing, the next screen paint scales for the screen plot again.
    control.paintNow();
    EXPECT_NEAR(aspect(control, control.plotRect().size()), 1, 1e-9);
    // InternalPrint with these arguments raises AutomationError rather than drawing.
    EXPECT_THROW(chart.InternalPrint(0, 0, 0, 100, 100), AutomationError);
}

} // namespace

namespace {

TEST_F(ChartPrintTest, AControlDestroyedBeforeItsChartIsLetGo)
{
    ZelvanChart chart;
    const auto data = table(QStringLiteral("DATA"));
    chart.traces()->Add(256, data.get(), 0, 1);
    auto control = std::make_unique<ChartPlotControl>();
    chart.PostInitialize(control.get());
    // Destroying the control first must clear the chart's pointer to it.
    control.reset();
    EXPECT_EQ(chart.ChartControl(), nullptr);
    chart.Refresh(); // talks to no control
}

} // namespace

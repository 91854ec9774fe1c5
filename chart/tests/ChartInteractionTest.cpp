#include "ChartFixture.h"
#include "ChartCommands.h"
#include "ChartMouseTools.h"
#include "ChartPlotControl.h"
#include "ChartRendering.h"
#include "ChartTemplate.h"
#include "ChartUserLines.h"
#include "CommonDialogService.h"
#include "MessageService.h"
#include "TraceLines.h"
#include "TraceMarkers.h"
#include "ZelvanAxis.h"
#include "ZelvanChart.h"
#include "ZelvanLine.h"
#include "ZelvanLines.h"
#include "ZelvanTable.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr int Bar = 101;

// A chart on a real chart control (offscreen), in a document that counts its undo snapshots, driven by
// mouse events as the user gives them.
class ChartInteractionTest : public ChartTest
{
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        ZelvanChart::setLinkFactory(ChartRendering::factory());
        plot = std::make_unique<ChartPlotControl>();
        plot->resize(640, 440);
        plot->show();
        chart = new ZelvanChart;
        chart->SetTheForm(&doc); // the document owns it
    }
    void TearDown() override
    {
        CommonDialogService::setResponder({});
        MessageService::setResponder({});
        ChartTest::TearDown();
    }

    // A table of X and Y = slope * X (units V and A) over the given X values.
    ZelvanTable& line(const QList<double>& xs, double slope)
    {
        auto t = std::make_unique<ZelvanTable>();
        t->Init(QStringLiteral("CURVE%1").arg(tables.size()), QStringLiteral("Curve"), {QStringLiteral("X"), QStringLiteral("Y")},
                {QStringLiteral("Potential"), QStringLiteral("Current")}, {QStringLiteral("V"), QStringLiteral("A")});
        for (double x : xs)
            t->AddRow({x, slope * x});
        tables.push_back(std::move(t));
        return *tables.back();
    }
    // Shows the traces on the control.
    void show()
    {
        chart->PostInitialize(plot.get());
        plot->paintNow();
    }
    QWidget* surface() const { return plot->childAt(plot->rect().center()); }
    QPoint px(double x, double y) const { return plot->valueToPixel(x, y).toPoint(); }
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(surface(), Qt::LeftButton, {}, from);
        QTest::mouseMove(surface(), (from + to) / 2);
        QTest::mouseMove(surface(), to);
        QTest::mouseRelease(surface(), Qt::LeftButton, {}, to);
    }
    void click(QPoint at) { QTest::mouseClick(surface(), Qt::LeftButton, {}, at); }
    // A click of a tool-bar toggle: its state after the click, then the command.
    void toggle(int id, bool checked)
    {
        chart->link().setToolChecked(Bar, id, checked);
        chart->commands().run(id);
    }
    // Data units of one pixel on an axis.
    double pixelUnits(ChartAxis axis) const
    {
        const auto [lo, hi] = plot->visibleRange(axis);
        const QRect r = plot->plotRect();
        return std::abs(hi - lo) / (axis == ChartAxis::X ? r.width() : r.height());
    }

    std::vector<std::unique_ptr<ZelvanTable>> tables;
    ChartDocument doc;
    std::unique_ptr<ChartPlotControl> plot;
    ZelvanChart* chart = nullptr;
};

const QList<double> Tenths = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

TEST_F(ChartInteractionTest, AnXRegionDraggedRightToLeftGivesItsBoundsInOrder)
{
    chart->traces()->Add(256, &line(Tenths, 2), 0, 1);
    show();
    toggle(102, true);
    EXPECT_EQ(chart->selection().CURRENTACTION, 6);
    drag(px(7, 5), px(3, 5));
    EXPECT_EQ(chart->selection().LASTSELECTED, 6);
    EXPECT_EQ(chart->selection().CURRENTACTION, 0); // the tool completed; its button stays checked
    const double tolerance = pixelUnits(ChartAxis::X);
    EXPECT_NEAR(chart->LowerSelect(2), 3, tolerance);
    EXPECT_NEAR(chart->UpperSelect(2), 7, tolerance);
    EXPECT_GT(chart->zoom().SPX, chart->zoom().EPX);
    ASSERT_EQ(plot->strips().size(), 1u);
    EXPECT_EQ(plot->strips()[0].axis, ChartAxis::X);
    // Without a Y region the Y bounds are the range shown; the Y2 axis never has a region.
    const auto [yLow, yHigh] = plot->visibleRange(ChartAxis::Y);
    EXPECT_DOUBLE_EQ(chart->LowerSelect(0), std::min(yLow, yHigh));
    EXPECT_DOUBLE_EQ(chart->UpperSelect(0), std::max(yLow, yHigh));
    EXPECT_EQ(chart->LowerSelect(5), 0);

    // A release beyond the plot's edge stores the value out there.
    toggle(102, true);
    drag(px(5, 5), QPoint(plot->plotRect().right() + 30, px(5, 5).y()));
    EXPECT_GT(chart->UpperSelect(2), plot->visibleRange(ChartAxis::X).second);

    // Unchecking the tool ends the region.
    toggle(102, false);
    EXPECT_EQ(chart->selection().LASTSELECTED, 0);
    EXPECT_TRUE(plot->strips().empty());
    EXPECT_DOUBLE_EQ(chart->UpperSelect(2), std::max(plot->visibleRange(ChartAxis::X).first, plot->visibleRange(ChartAxis::X).second));
}

TEST_F(ChartInteractionTest, AYRegionGivesTheYBounds)
{
    chart->traces()->Add(256, &line(Tenths, 2), 0, 1);
    show();
    toggle(103, true);
    drag(px(5, 4), px(5, 16));
    EXPECT_EQ(chart->selection().LASTSELECTED, 7);
    const double tolerance = pixelUnits(ChartAxis::Y);
    EXPECT_NEAR(chart->LowerSelect(0), 4, tolerance);
    EXPECT_NEAR(chart->UpperSelect(0), 16, tolerance);
    EXPECT_DOUBLE_EQ(chart->LowerSelect(1), plot->visibleRange(ChartAxis::Y2).first);
}

TEST_F(ChartInteractionTest, ACurvePortionIsTwoClicksOnTheNearestEnabledPoints)
{
    ZelvanTable& data = line(Tenths, 2);
    chart->traces()->Add(256, &data, 0, 1);
    show();
    toggle(105, true);
    click(px(8.2, 16.3));
    EXPECT_EQ(chart->selection().LPP1, 8);
    EXPECT_EQ(chart->CurveSelectRegion(), QVariantList()); // one click selects nothing yet
    click(px(1.9, 3.8));
    EXPECT_EQ(chart->selection().LASTSELECTED, 9);
    EXPECT_EQ(chart->selection().CURRENTACTION, 0);
    EXPECT_EQ(chart->CurveSelectRegion(), (QVariantList{2, 8}));

    // A first point's cross goes when the tool is switched off.
    toggle(105, true);
    click(px(5, 10));
    EXPECT_EQ(plot->rubberBand().size(), 1u);
    toggle(105, false);
    EXPECT_TRUE(plot->rubberBand().empty());
    EXPECT_EQ(chart->CurveSelectRegion(), QVariantList());
}

TEST_F(ChartInteractionTest, TheNearestPointSkipsDisabledPointsAndPrefersTheLowerIndexOnATie)
{
    ZelvanTable& data = line(Tenths, 2);
    chart->traces()->Add(256, &data, 0, 1);
    show();
    const QList<float> xs = data.Column(0), ys = data.Column(1);
    QList<bool> enabled(xs.size(), true);
    enabled[0] = false;
    enabled[5] = false;
    struct Case
    {
        double x, y;
        bool showDisabled;
        int expected;
    };
    for (const Case& c : {Case{0, 0, false, 1}, Case{0, 0, true, 0}, Case{5.3, 10.6, false, 6}, Case{5.3, 10.6, true, 5},
                          Case{9.9, 19.8, false, 10}}) {
        EXPECT_EQ(ChartMouseTools::nearestPoint(*plot, px(c.x, c.y), xs, ys, enabled, c.showDisabled), c.expected)
            << c.x << " " << c.showDisabled;
    }
    // Two points at the same pixel: the lower index.
    EXPECT_EQ(ChartMouseTools::nearestPoint(*plot, px(2.9, 6), {0, 3, 3}, {0, 6, 6}, {true, true, true}, false), 1);
    EXPECT_EQ(ChartMouseTools::nearestPoint(*plot, QPoint(10, 10), {}, {}, {}, false), -1);
    EXPECT_EQ(ChartMouseTools::nearestPoint(*plot, QPoint(10, 10), {1.f}, {1.f}, {false}, false), -1);

    // Through the mouse: a click on disabled point 0 chooses point 1.
    data.Enabled(0, false);
    toggle(105, true);
    click(px(0, 0));
    EXPECT_EQ(chart->selection().LPP1, 1);
    // A current trace that does not exist chooses nothing.
    chart->setCurrentTrace(7);
    toggle(105, true);
    click(px(3, 6));
    EXPECT_EQ(chart->selection().LPP1, -1);
}

TEST_F(ChartInteractionTest, SetCurveSelectRegionChecksItsPoints)
{
    chart->traces()->Add(256, &line(Tenths, 2), 0, 1);
    show();
    EXPECT_TRUE(chart->SetCurveSelectRegion(9, 2));
    EXPECT_EQ(chart->CurveSelectRegion(), (QVariantList{2, 9}));
    EXPECT_FALSE(chart->SetCurveSelectRegion(0, 11)); // beyond the table: the selection stays
    EXPECT_EQ(chart->CurveSelectRegion(), (QVariantList{2, 9}));
    EXPECT_FALSE(chart->SetCurveSelectRegion(-1, 10)); // clears
    EXPECT_EQ(chart->selection().LASTSELECTED, 0);
    EXPECT_FALSE(chart->link().toolChecked(Bar, 105));
}

// The slope and intercept of a user line, in closed form.
TEST(ChartUserLineFit, SlopeAndInterceptOnLinearAndLogarithmicAxes)
{
    struct Case
    {
        double x1, y1, x2, y2;
        bool logX, logY;
        double slope, intercept;
    };
    for (const Case& c : {Case{1, 2, 3, 6, false, false, 2, 0}, Case{1, 10, 100, 1000, true, true, 1, 10},
                          Case{3, 6, 1, 2, false, false, 2, 0}, Case{10, 1, 1000, 5, true, false, 2, -1},
                          Case{0, 1, 2, 100, false, true, 1, 1}}) {
        const auto f = ChartUserLines::fit(c.x1, c.y1, c.x2, c.y2, c.logX, c.logY, QStringLiteral("V"), QStringLiteral("A"), 3);
        EXPECT_NEAR(f.slope, c.slope, 1e-12);
        EXPECT_NEAR(f.intercept, c.intercept, 1e-12);
        EXPECT_TRUE(f.text.startsWith(QStringLiteral("Line 3\r\nSlope = "))) << f.text.toStdString();
    }
    const auto vertical = ChartUserLines::fit(2, 1, 2, 5, false, false, QStringLiteral("V"), QStringLiteral("A"), 1);
    EXPECT_EQ(vertical.slope, 1e308);
    EXPECT_EQ(vertical.text, QStringLiteral("Line 1\r\nSlope = N/A\r\nIntercept = N/A"));
    const auto logLog = ChartUserLines::fit(1, 10, 100, 1000, true, true, QStringLiteral("V"), QStringLiteral("A"), 1);
    EXPECT_TRUE(logLog.text.contains(QStringLiteral("Decades/Decade"))) << logLog.text.toStdString();
    EXPECT_TRUE(logLog.text.contains(QStringLiteral("Intercept (Log(X)=1) = "))) << logLog.text.toStdString();
}

TEST_F(ChartInteractionTest, AFreehandLineAcceptedBecomesALineWithItsSlope)
{
    struct Case
    {
        bool log;
        double x1, y1, x2, y2, slope, intercept;
    };
    for (const Case& c : {Case{false, 1, 2, 3, 6, 2, 0}, Case{true, 1, 10, 100, 1000, 1, 10}}) {
        SCOPED_TRACE(c.log ? "log-log" : "linear");
        chart = new ZelvanChart;
        chart->SetTheForm(&doc);
        chart->axisObject(ZelvanAxis::X_AXIS)->setIsLog(c.log);
        chart->axisObject(ZelvanAxis::Y_AXIS)->setIsLog(c.log);
        chart->traces()->Add(256, &line(c.log ? QList<double>{1, 2, 5, 10, 20, 50, 100} : Tenths, c.log ? 10 : 2), 0, 1);
        show();
        toggle(106, true);
        drag(px(c.x1, c.y1), px(c.x2, c.y2));
        ASSERT_NE(chart->lastLine(), nullptr);
        ASSERT_EQ(plot->annotationCount(), 1);
        EXPECT_EQ(chart->selection().LASTSELECTED, 10);
        EXPECT_FALSE(chart->link().toolChecked(Bar, 106)); // unchecked and disabled while the line exists
        EXPECT_EQ(doc.statuses.last(), QStringLiteral("Right-Click to accept user-drawn line"));

        chart->AcceptUserLine();
        ASSERT_EQ(chart->lines()->Count(), 1);
        const ZelvanLine& made = *chart->lines()->list().first();
        // One pixel of the drag is the only error: on log axes about 0.005 decades a pixel.
        EXPECT_NEAR(made.slope(), c.slope, 0.05 * c.slope);
        EXPECT_NEAR(made.intercept(), c.intercept, c.log ? 0.1 * c.intercept : 0.1);
        EXPECT_EQ(chart->lastLine(), nullptr);
        EXPECT_EQ(plot->annotationCount(), 0);
        EXPECT_TRUE(chart->quickText().startsWith(QStringLiteral("Line 1\r\nSlope = ")));
        EXPECT_EQ(chart->QuickView(), 2);
        EXPECT_EQ(chart->traces()->list().last()->Category(), ZelvanTrace::scLine);
        chart->link().setToolChecked(Bar, 106, true);
        EXPECT_TRUE(chart->link().toolChecked(Bar, 106)); // enabled again
        plot->clearData();
        delete chart;
    }
    chart = nullptr;
}

TEST_F(ChartInteractionTest, AClickWithoutMovementMakesNoLine)
{
    chart->traces()->Add(256, &line(Tenths, 2), 0, 1);
    show();
    toggle(106, true);
    click(px(4, 8));
    EXPECT_EQ(chart->lastLine(), nullptr);
    EXPECT_EQ(plot->annotationCount(), 0);
    chart->link().setToolChecked(Bar, 106, true);
    EXPECT_TRUE(chart->link().toolChecked(Bar, 106)); // still enabled
}

TEST_F(ChartInteractionTest, LineCoordinatesAreWrittenWithAPointWhateverTheLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    chart->traces()->Add(256, &line(Tenths, 2), 0, 1);
    show();
    toggle(106, true);
    drag(px(1.5, 2.5), px(6.5, 12.5));
    QLocale::setDefault(before);
    ASSERT_EQ(plot->annotationCount(), 1);
    const QStringList numbers = plot->annotation(plot->annotationId(0))->text.split(QLatin1Char(','));
    ASSERT_EQ(numbers.size(), 4);
    for (const QString& n : numbers) {
        bool ok = false;
        QLocale::c().toDouble(n, &ok);
        EXPECT_TRUE(ok) << n.toStdString();
    }
    // Deleting the line with the control's own tools lets the user draw another.
    plot->removeAnnotation(plot->annotationId(0));
    EXPECT_EQ(chart->lastLine(), nullptr);
}

TEST_F(ChartInteractionTest, ZoomAndZoomOff)
{
    chart->traces()->Add(256, &line(Tenths, 2), 0, 1);
    show();
    const double xMin = plot->axisMin(ChartAxis::X), xMax = plot->axisMax(ChartAxis::X);
    toggle(29448, true);
    drag(px(2, 4), px(6, 12));
    ASSERT_TRUE(plot->zoomTool());
    const double tolerance = pixelUnits(ChartAxis::X);
    EXPECT_NEAR(plot->visibleRange(ChartAxis::X).first, 2, 2 * tolerance);
    EXPECT_NEAR(plot->visibleRange(ChartAxis::X).second, 6, 2 * tolerance);
    EXPECT_NEAR(chart->zoom().SPX, 2, 2 * tolerance);
    EXPECT_NEAR(chart->zoom().EPX, 6, 2 * tolerance);

    toggle(29448, false);
    EXPECT_FALSE(plot->zoomTool());
    EXPECT_DOUBLE_EQ(plot->visibleRange(ChartAxis::X).first, xMin);
    EXPECT_DOUBLE_EQ(plot->visibleRange(ChartAxis::X).second, xMax);
    EXPECT_DOUBLE_EQ(chart->zoom().SPX, xMin);
    EXPECT_DOUBLE_EQ(chart->zoom().EPX, xMax);
}

TEST_F(ChartInteractionTest, ATemplateSavedAndAppliedGivesTheLookBack)
{
    chart->traces()->Add(256, &line(Tenths, 2), 0, 1);
    show();
    ZelvanTrace& trace = *chart->traces()->at(0);
    trace.markers()->setColor(0x0000FF);
    trace.lines()->setWidth(3);
    trace.setGallery(4);
    plot->setBackgroundColor(QColor(10, 20, 30));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("look.ZTemplate"));
    CommonDialogService::setResponder([&](const CommonDialogService::Request&) {
        CommonDialogService::Answer a;
        a.accepted = true;
        a.paths = {path};
        return a;
    });
    chart->commands().run(109);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readLine().startsWith("ZTemplate 1"));

    trace.markers()->setColor(0);
    trace.lines()->setWidth(1);
    trace.setGallery(1);
    plot->setBackgroundColor(Qt::white);
    chart->commands().run(108);
    EXPECT_EQ(trace.markers()->Color(), 0x0000FF);
    EXPECT_EQ(trace.lines()->Width(), 3);
    EXPECT_EQ(trace.Gallery(), 4);
    EXPECT_EQ(plot->backgroundColor(), QColor(10, 20, 30));
    EXPECT_EQ(plot->seriesStyle(0).lineWidth, 3); // the chart was drawn again
}

TEST_F(ChartInteractionTest, ATemplateWithABadLineIsRefusedWhole)
{
    chart->traces()->Add(256, &line(Tenths, 2), 0, 1);
    show();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.ZTemplate"));
    CommonDialogService::setResponder([&](const CommonDialogService::Request&) {
        CommonDialogService::Answer a;
        a.accepted = true;
        a.paths = {path};
        return a;
    });
    QStringList messages;
    MessageService::setResponder([&](const MessageService::Message& m) {
        messages << m.text;
        return int(MessageService::Ok);
    });
    for (const QByteArray& bad : {QByteArray("Trace1.LineWidth=99"), QByteArray("Trace1.MarkerColor=red"),
                                  QByteArray("Trace0.Gallery=1"), QByteArray("Colour=#000000"), QByteArray("no equals sign"),
                                  QByteArray("Legend=yes"), QByteArray("TitleFont.Top=")}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("ZTemplate 1\nBackgroundColor=#102030\n" + bad + "\n");
        file.close();
        plot->setBackgroundColor(Qt::white);
        messages.clear();
        chart->commands().run(108);
        EXPECT_EQ(plot->backgroundColor(), QColor(Qt::white)) << bad.constData(); // nothing applied
        ASSERT_EQ(messages.size(), 1) << bad.constData();
        EXPECT_TRUE(messages[0].contains(QStringLiteral("line 3"))) << messages[0].toStdString();
    }
    QString error;
    EXPECT_FALSE(ChartTemplate::parse("Something else\n", &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("line 1")));
    EXPECT_TRUE(ChartTemplate::parse("ZTemplate 1\r\n# a comment\r\n\r\nTrace2.Y2.LineStyle=4\r\n", &error));
}

TEST_F(ChartInteractionTest, EveryCommandMarksTheDocumentChangedAndTakesItsSnapshot)
{
    chart->traces()->Add(256, &line(Tenths, 2), 0, 1);
    show();
    chart->commands().rightButtonDown(px(5, 10)); // a point: the target trace and row
    CommonDialogService::setResponder([](const CommonDialogService::Request&) { return CommonDialogService::Answer{}; });
    struct Case
    {
        int id;
        int snapshots;
    };
    for (const Case& c : {Case{102, 1}, Case{103, 1}, Case{104, 1}, Case{105, 1}, Case{106, 1}, Case{110, 1}, Case{1001, 1},
                          Case{1005, 1}, Case{1006, 1}, Case{1008, 1}, Case{1009, 1}, Case{1010, 1}, Case{1011, 1},
                          Case{1002, 1}, Case{101, 0}, Case{107, 0}, Case{108, 0}, Case{109, 0}, Case{1004, 0},
                          Case{1003, 0}, Case{1007, 0}, Case{29448, 0}, Case{29452, 1}}) {
        doc.dirty = false;
        doc.undoSnapshots = 0;
        chart->commands().run(c.id);
        EXPECT_TRUE(doc.dirty) << c.id;
        EXPECT_EQ(doc.undoSnapshots, c.snapshots) << c.id;
    }
}

TEST_F(ChartInteractionTest, EnablingAPortionTogglesTheRowsOfItsOwnTraceWithinItsTable)
{
    ZelvanTable& portionTable = line(Tenths, 2);
    ZelvanTable& other = line({0, 1, 2, 3, 4}, 1);
    chart->traces()->Add(256, &portionTable, 0, 1);
    chart->traces()->Add(256, &other, 0, 1);
    show();
    portionTable.Enabled(5, false);
    chart->setShowDisabledPoints(true);
    chart->Refresh();
    ASSERT_TRUE(chart->SetCurveSelectRegion(10, 3)); // chosen from row 10 (enabled): all are disabled
    const QList<int> menu = chart->commands().rightButtonDown(px(3, 3)); // a point of the other trace
    EXPECT_EQ(menu, (QList<int>{1001, 1002, 1006}));
    EXPECT_EQ(chart->commands().enablePointText(), QStringLiteral("&Disable Points"));
    chart->commands().run(1006);
    for (int row = 0; row < 11; ++row)
        EXPECT_EQ(portionTable.Enabled(row), row < 3) << row;
    for (int row = 0; row < 5; ++row)
        EXPECT_TRUE(other.Enabled(row)) << row;

    // One point: the row under the right click.
    chart->ClearSelection();
    chart->commands().rightButtonDown(px(4, 4));
    EXPECT_EQ(chart->commands().enablePointText(), QStringLiteral("&Disable Point"));
    chart->commands().run(1006);
    EXPECT_FALSE(other.Enabled(4));
    // Hiding disabled points ends a portion selection.
    chart->setShowDisabledPoints(false);
    ASSERT_TRUE(chart->SetCurveSelectRegion(1, 2));
    chart->commands().run(1006);
    EXPECT_EQ(chart->selection().LASTSELECTED, 0);
}

TEST_F(ChartInteractionTest, AnAxisRightClickPreparesLogScaleAndReversed)
{
    options.setAllowReversing(true);
    chart->traces()->Add(256, &line({1, 2, 5, 10}, 2), 0, 1);
    show();
    const QRect r = plot->plotRect();
    const QList<int> menu = chart->commands().rightButtonDown(QPoint(r.center().x(), r.bottom() + 8));
    ASSERT_EQ(menu, (QList<int>{1005, 1008}));
    EXPECT_EQ(chart->commands().targetAxis(), ZelvanAxis::X_AXIS);
    chart->commands().run(1005);
    EXPECT_TRUE(chart->axisObject(ZelvanAxis::X_AXIS)->isLog());
    EXPECT_EQ(plot->axisLogBase(ChartAxis::X), 10);
    chart->commands().run(1008);
    EXPECT_TRUE(chart->axisObject(ZelvanAxis::X_AXIS)->isReversed());
}

} // namespace

// The chart control's own commands and stored state, through a chart placed in a real document that is saved
// to ".ZData" and reopened by the program: colours, series styles, palette, axes, annotations, user lines,
// templates and exports.
#include "QuarroDocFixture.h"

#include "Application.h"
#include "OptionsGeneral.h"
#include "ZelvanOptions.h"
#include "Band.h"
#include "BandHost.h"
#include "BandTool.h"
#include "ChartAnnotationBar.h"
#include "ChartCommandIds.h"
#include "ChartContainer.h"
#include "ChartControl.h"
#include "ChartControlCommands.h"
#include "ChartControlLink.h"
#include "ChartPlotControl.h"
#include "ChartControlState.h"
#include "ChartTemplate.h"
#include "ChartEnvironment.h"
#include "CommonDialogService.h"
#include "OptionsChart.h"
#include "TraceMarkers.h"
#include "ZelvanAxis.h"
#include "ZelvanChart.h"
#include "ZelvanLine.h"
#include "ZelvanLines.h"
#include "ZelvanObject.h"
#include "ZelvanPage.h"
#include "ZelvanTable.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"
#include "ScriptProject.h"

#include <QApplication>
#include <QColorDialog>
#include <QPainter>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <cmath>
#include <limits>
#include <unistd.h>

namespace {

using namespace ChartControlCommandId;

class ChartControlCommandsTest : public QuarroDocTest
{
protected:
    void SetUp() override
    {
        // Registration comes before the base SetUp, so whatever the base fixture sets up already
        // finds the chart classes.
        registerChartClasses();
        QuarroDocTest::SetUp();
    }
    void TearDown() override
    {
        // Each responder is a static hook shared by all tests; clearing them here keeps one test's
        // canned answers from reaching the next.
        CommonDialogService::setResponder({});
        ChartControlCommands::setStyleResponder({});
        ChartControlCommands::setAxisResponder({});
        ChartAnnotationBar::setTextResponder({});
        QuarroDocTest::TearDown();
    }

    QString dataFolder()
    {
        // The folder comes from the frame and may not exist yet; mkpath creates it and is harmless
        // when it exists.
        const QString folder = frame().m_InitQuarroDir;
        QDir().mkpath(folder);
        return folder;
    }

    ZelvanTable* documentTable(QuarroDoc* doc)
    {
        // The first table with at least 3 columns and more than 10 rows counts as the document's
        // data table; with none, null is returned.
        for (ZelvanObject* entry : objects(doc).entries())
            if (auto* table = qobject_cast<ZelvanTable*>(objects(doc).ItemObject(entry->key())))
                if (table->Columns() >= 3 && table->Rows() > 10)
                    return table;
        return nullptr;
    }

    ZelvanChart* chartOf(QuarroDoc* doc)
    {
        // Every page is searched for the object tagged Chart1, the tag placeChart gives, so the
        // same chart is found again after a reopen.
        for (ZelvanPage* page : pages(doc).pages())
            for (ZelvanObject* entry : page->Objects()->entries())
                if (auto* chart = qobject_cast<ZelvanChart*>(entry->TheObject()); chart && chart->tag() == QLatin1String("Chart1"))
                    return chart;
        return nullptr;
    }

    // A null chart gives null, and so does a control that is not a ChartControl.
    static ChartControl* controlOf(ZelvanChart* chart) { return chart ? dynamic_cast<ChartControl*>(chart->ChartControl()) : nullptr; }

    // The test's chart with one trace of the document's table, laid out at a known size.
    ZelvanChart* placeChart(QuarroDoc* doc)
    {
        auto* chart = new ZelvanChart;
        // The tag is set before AddEx so chartOf can find the chart again later.
        chart->setProperty("Tag", QStringLiteral("Chart1"));
        if (!pages(doc).Item(1)->AddEx(chart, 9, true))
            return nullptr;
        ZelvanTable* table = documentTable(doc);
        // Adds one trace from the table's columns 1 and 2; a null table or a failed Add gives
        // nullptr.
        if (!table || !chart->traces()->Add(256, table, 1, 2))
            return nullptr;
        // Refresh builds the control's series from the traces before layOut paints them, so pixel
        // positions are known when a test starts.
        chart->Refresh();
        layOut(chart);
        return chart;
    }

    static void layOut(ZelvanChart* chart)
    {
        ChartControl* control = controlOf(chart);
        // 640 by 440 pixels gives every test the same plot rectangle; paintNow draws at once
        // instead of waiting for the event loop.
        control->widget()->resize(640, 440);
        control->paintNow();
    }

    // Colour choosers answer by their title.
    static void answerColours(std::map<QString, QColor> answers)
    {
        CommonDialogService::setResponder([answers](const CommonDialogService::Request& r) {
            CommonDialogService::Answer a;
            const auto it = answers.find(r.title);
            // A request is accepted only when it is a colour dialog whose title is in the map; any
            // other request or title answers as cancelled, so an empty map cancels every colour
            // dialog.
            a.accepted = r.kind == CommonDialogService::Kind::Colour && it != answers.end();
            if (a.accepted)
                a.colour = it->second;
            return a;
        });
    }

    // Draws a freehand line with the mouse over the plot, from a to b (pixels).
    static void drawFreehandLine(ZelvanChart* chart, QPoint a, QPoint b)
    {
        ChartControl* control = controlOf(chart);
        // The plot is drawn on the child widget under the control's centre, so mouse events must
        // go to that child.
        QWidget* surface = control->widget()->childAt(control->widget()->rect().center());
        // Triggering the command puts the chart into freehand drawing; the press, move and release
        // then give the line's two ends.
        chart->container()->command(ChartCommandId::DrawFreehandLine)->action()->trigger();
        QTest::mousePress(surface, Qt::LeftButton, {}, a);
        QTest::mouseMove(surface, b);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, b);
    }
};

TEST_F(ChartControlCommandsTest, ColoursMarkersGalleryAndBackgroundChangedInTheControlReachTheTracesAndSurviveASave)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    ZelvanChart* chart = placeChart(doc);
    ASSERT_NE(chart, nullptr);
    ChartControl* control = controlOf(chart);
    ASSERT_GE(control->seriesCount(), 1);
    ChartControlCommands& commands = chart->controlCommands();
    const QColor red(200, 20, 30), sky(210, 230, 250), sand(250, 240, 200);
    // The answers are keyed by dialog title, so each changeColour below gets its own colour.
    answerColours({{QStringLiteral("Series Colour"), red},
                   {QStringLiteral("Background Colour"), sky},
                   {QStringLiteral("Plot Area Colour"), sand}});
    EXPECT_TRUE(commands.changeColour(ChartControlCommands::ColourTarget::Series, 0));
    EXPECT_TRUE(commands.changeColour(ChartControlCommands::ColourTarget::Background));
    EXPECT_TRUE(commands.changeColour(ChartControlCommands::ColourTarget::Plot));
    // Marker commands are numbered FirstMarker plus the shape's value, one command per shape.
    EXPECT_TRUE(commands.seriesStyle(FirstMarker + int(ChartMarkerShape::Diamond), 0));
    EXPECT_TRUE(commands.seriesStyle(GalleryScatter, 0));
    // Both flags stay set until the next paint copies the control's styles into the trace.
    EXPECT_TRUE(chart->colorsChanged());
    EXPECT_TRUE(chart->stylesChanged());
    control->paintNow(); // the paint copies the control's styles into the trace
    EXPECT_FALSE(chart->colorsChanged());
    EXPECT_FALSE(chart->stylesChanged());
    ZelvanTrace* trace = chart->traces()->at(0);
    // The trace keeps colours as chartColorToRef values, so the QColor is converted the same way
    // before comparing.
    EXPECT_EQ(trace->markers()->Color(), int(chartColorToRef(red)));
    EXPECT_EQ(trace->markers()->Shape(), int(ChartMarkerShape::Diamond));
    EXPECT_EQ(trace->Gallery(), int(ChartGallery::Scatter));
    // A refresh hands the trace's styles back to the control: they are the user's now.
    chart->Refresh();
    EXPECT_EQ(control->seriesStyle(0).color, red);

    // The reopened document has a new chart and control, so every value checked below comes from
    // the saved file.
    QuarroDoc* back = saveAndReopen(doc, dataFolder() + QStringLiteral("/Restyled.ZData"));
    ASSERT_NE(back, nullptr);
    ZelvanChart* read = chartOf(back);
    ASSERT_NE(read, nullptr);
    // The reopened chart is laid out before its control is read, as the first chart was.
    layOut(read);
    ChartControl* readControl = controlOf(read);
    EXPECT_EQ(read->traces()->at(0)->markers()->Color(), int(chartColorToRef(red)));
    EXPECT_EQ(read->traces()->at(0)->Gallery(), int(ChartGallery::Scatter));
    const ChartSeriesStyle style = readControl->seriesStyle(0);
    EXPECT_EQ(style.color, red);
    EXPECT_EQ(style.markerShape, ChartMarkerShape::Diamond);
    EXPECT_EQ(style.gallery, int(ChartGallery::Scatter));
    EXPECT_EQ(readControl->backgroundColor(), sky);
    EXPECT_EQ(readControl->plotColor(), sand);
}

// A trace with a Y and a Y2 curve: the marker size the user gives one curve in "Series Style..." is that curve's
// own. It stays through the copy-back of every series, a refresh and a saved and reopened document, and is drawn
// (a marker of size s is 2s + 2 pixels wide); the other curve keeps its size.
TEST_F(ChartControlCommandsTest, AMarkerSizeGivenOneCurveOfATraceWithAY2CurveIsKeptAndDrawnThroughARefreshAndASave)
{
    // Runs once for the Y curve and once for the Y2 curve, each time on a freshly opened document.
    for (const bool y2 : {false, true}) {
        SCOPED_TRACE(y2 ? "the Y2 curve" : "the Y curve");
        QuarroDoc* doc = open(example);
        ASSERT_NE(doc, nullptr);
        auto* chart = new ZelvanChart;
        chart->setProperty("Tag", QStringLiteral("Chart1"));
        ASSERT_TRUE(pages(doc).Item(1)->AddEx(chart, 9, true));
        ZelvanTable* table = documentTable(doc);
        ASSERT_NE(table, nullptr);
        // With the fifth argument the trace gives two series, series 1 on the Y2 axis, as the two
        // checks below require.
        ASSERT_NE(chart->traces()->Add(256, table, 1, 2, 0), nullptr);
        chart->Refresh();
        layOut(chart);
        ChartControl* control = controlOf(chart);
        ASSERT_EQ(control->seriesCount(), 2);
        ASSERT_EQ(control->seriesStyle(1).axis, ::ChartAxis::Y2);
        // series is the curve that gets the new size; other is the curve that must keep its old
        // size.
        const int series = y2 ? 1 : 0, other = 1 - series;
        const int kept = control->seriesStyle(other).markerSize;
        // Five more than the current size, so the new size cannot be mistaken for the one already
        // there.
        const int wanted = control->seriesStyle(series).markerSize + 5;
        // The responder plays the part of the Series Style dialog and changes only the marker
        // size.
        ChartControlCommands::setStyleResponder([wanted](ChartSeriesStyle& style) {
            style.markerSize = wanted;
            return true;
        });
        ASSERT_TRUE(chart->controlCommands().seriesStyle(SeriesStyle, series));
        control->paintNow(); // copies every series' style back into its trace
        const auto expectSizes = [&](ZelvanChart* c) {
            ZelvanTrace* trace = c->traces()->at(0);
            EXPECT_EQ((y2 ? trace->markersY2() : trace->markers())->Size(), wanted);
            EXPECT_EQ((y2 ? trace->markers() : trace->markersY2())->Size(), kept);
            // The plot control is what draws, so markerPixels shows the size actually painted, not
            // only the one stored.
            auto* drawn = dynamic_cast<ChartPlotControl*>(controlOf(c));
            ASSERT_NE(drawn, nullptr);
            EXPECT_EQ(drawn->seriesStyle(series).markerSize, wanted);
            EXPECT_EQ(drawn->seriesStyle(other).markerSize, kept);
            EXPECT_EQ(drawn->markerPixels(series), 2.0 * wanted + 2);
            EXPECT_EQ(drawn->markerPixels(other), 2.0 * kept + 2);
        };
        // The paint before this copied the styles into the traces, and the refresh hands them
        // back, so the sizes must survive the round trip.
        chart->Refresh();
        control->paintNow();
        expectSizes(chart);

        QuarroDoc* back = saveAndReopen(doc, dataFolder() + (y2 ? QStringLiteral("/MarkerSizeY2.ZData")
                                                                : QStringLiteral("/MarkerSizeY.ZData")));
        ASSERT_NE(back, nullptr);
        ZelvanChart* read = chartOf(back);
        ASSERT_NE(read, nullptr);
        layOut(read);
        expectSizes(read);
        // Closing the reopened document ends this pass; the next pass opens the example again.
        ASSERT_TRUE(frame().closeDocumentWindow(back));
    }
}

TEST_F(ChartControlCommandsTest, EachCommandTakesOneUndoSnapshotAndACancelledDialogNone)
{
    ASSERT_TRUE(startWithDocuments());
    // With AllowUndo on, each command that changes the chart takes an undo snapshot.
    shell->application()->options().General()->setAllowUndo(true);
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    ZelvanChart* chart = placeChart(doc);
    ASSERT_NE(chart, nullptr);
    ChartControlCommands& commands = chart->controlCommands();
    answerColours({}); // every colour dialog cancelled
    // The dirty flag is cleared first so that only the commands below can set it.
    doc->setDirty(false);
    int before = doc->undoCount();
    // A cancelled dialog returns false and must leave both the undo count and the dirty flag as
    // they were.
    EXPECT_FALSE(commands.changeColour(ChartControlCommands::ColourTarget::Background));
    EXPECT_EQ(doc->undoCount(), before);
    EXPECT_FALSE(doc->isDirty());
    answerColours({{QStringLiteral("Background Colour"), QColor(Qt::yellow)}});
    EXPECT_TRUE(commands.changeColour(ChartControlCommands::ColourTarget::Background));
    // Each command adds one snapshot, but the count is expected never to pass 4: with before at 4
    // the count stays at 4.
    EXPECT_EQ(doc->undoCount(), std::min(4, before + 1));
    EXPECT_TRUE(doc->isDirty());
    before = doc->undoCount();
    EXPECT_TRUE(commands.seriesStyle(ThickerLine, 0));
    EXPECT_EQ(doc->undoCount(), std::min(4, before + 1));
    // There is no series 7, so the command returns false.
    EXPECT_FALSE(commands.seriesStyle(ThickerLine, 7)); // no such series
}

TEST_F(ChartControlCommandsTest, APaletteRecoloursTheSeriesAndTheControlKeepsIt)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    ZelvanChart* chart = placeChart(doc);
    ASSERT_NE(chart, nullptr);
    ChartControl* control = controlOf(chart);
    // An unknown palette name is refused with false.
    EXPECT_FALSE(chart->controlCommands().setPalette(QStringLiteral("No Such Palette")));
    ASSERT_TRUE(chart->controlCommands().setPalette(QStringLiteral("Fall")));
    // The paint copies the palette's colours into the traces, so the trace's marker colour is read
    // after it.
    control->paintNow();
    // Series 0 takes the palette's first colour.
    const QColor first = control->paletteColor(0);
    EXPECT_EQ(chart->traces()->at(0)->markers()->Color(), int(chartColorToRef(first)));
    QuarroDoc* back = saveAndReopen(doc, dataFolder() + QStringLiteral("/Fall.ZData"));
    ASSERT_NE(back, nullptr);
    ChartControl* readControl = controlOf(chartOf(back));
    ASSERT_NE(readControl, nullptr);
    // The reopened control keeps both the palette name and the series colour from the file.
    EXPECT_EQ(readControl->paletteName(), QStringLiteral("Fall"));
    EXPECT_EQ(readControl->seriesStyle(0).color, first);
}

TEST_F(ChartControlCommandsTest, TheAxisDialogSwitchesTheChartsAxisToLogarithmicAndClearsItsLines)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    ZelvanChart* chart = placeChart(doc);
    ASSERT_NE(chart, nullptr);
    // A one-point table, created with the chart as its parent, gives the chart one user line for
    // the switch to clear.
    auto* points = new ZelvanTable(chart);
    points->Init(QStringLiteral("P"), QStringLiteral("Line"), QStringList{"X", "Y"}, QStringList{"X", "Y"}, QStringList{"", ""});
    points->AddRow(QVariantList{1.0, 1.0});
    chart->lines()->Add(points, 1, 0);
    ASSERT_FALSE(chart->axisObject(ZelvanAxis::Y_AXIS)->isLog());
    // The responder plays the part of the axis dialog and turns on only the logarithmic scale.
    ChartControlCommands::setAxisResponder([](ChartControlCommands::AxisSettings& s) {
        s.logarithmic = true;
        return true;
    });
    // Axis 0 is the one whose Y axis object is checked next.
    ASSERT_TRUE(chart->controlCommands().axisDialog(0));
    EXPECT_TRUE(chart->axisObject(ZelvanAxis::Y_AXIS)->isLog());
    // Switching to logarithmic removes every user line: the count drops from 1 to 0.
    EXPECT_EQ(chart->lines()->Count(), 0);
    EXPECT_EQ(controlOf(chart)->axisLogBase(ChartAxis::Y), 10);
    // The same dialog without a change of scale leaves the lines alone.
    chart->lines()->Add(points, 1, 0);
    // The responder sets logarithmic again, but the axis already is logarithmic, so the scale does
    // not change and the line stays.
    ASSERT_TRUE(chart->controlCommands().axisDialog(0));
    EXPECT_EQ(chart->lines()->Count(), 1);
}

TEST_F(ChartControlCommandsTest, AFreehandLineNotYetAcceptedSurvivesASaveAndIsAcceptedAfterwards)
{
    using namespace ChartCommandId;
    ASSERT_TRUE(startWithDocuments());
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    ZelvanChart* chart = placeChart(doc);
    ASSERT_NE(chart, nullptr);
    const QRect plot = controlOf(chart)->plotRect();
    // a lies 90 pixels left of the centre and 50 below it, b 90 right and 50 above, since pixel y
    // grows downward.
    const QPoint a = plot.center() - QPoint(90, -50), b = plot.center() + QPoint(90, -50);
    drawFreehandLine(chart, a, b);
    ASSERT_NE(chart->lastLine(), nullptr);
    // While a drawn line waits to be accepted the draw command is disabled, so only one pending
    // line can exist.
    ASSERT_FALSE(chart->container()->command(DrawFreehandLine)->isEnabled());

    QuarroDoc* back = saveAndReopen(doc, dataFolder() + QStringLiteral("/Freehand.ZData"));
    ASSERT_NE(back, nullptr);
    ZelvanChart* read = chartOf(back);
    ASSERT_NE(read, nullptr);
    layOut(read);
    ChartControl* control = controlOf(read);
    // The pending line itself is saved: after the reopen the chart still has it and the command is
    // still off.
    ASSERT_NE(read->lastLine(), nullptr);
    EXPECT_FALSE(read->container()->command(DrawFreehandLine)->isEnabled());
    // The pending line is kept as the control's one annotation, with its ends in pixels.
    ASSERT_EQ(control->annotationCount(), 1);
    const ChartAnnotationLine line = *control->annotation(control->annotationId(0));
    EXPECT_EQ(line.start, a);
    EXPECT_EQ(line.end, b);
    // p is the value at the top-left corner of the box the two ends span and q the value at its
    // bottom-right. With y upward in values, p.y - q.y is the rise and q.x - p.x the run of the
    // line from a to b.
    const QPointF p = control->pixelToValue(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())));
    const QPointF q = control->pixelToValue(QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
    // Drawn from upper left... the ends a (left, lower) and b (right, upper): the slope is rise over run.
    const double expected = (p.y() - q.y()) / (q.x() - p.x());
    // Accepting turns the pending line into the chart's first user line and turns the draw command
    // back on.
    read->AcceptUserLine();
    ASSERT_EQ(read->lines()->Count(), 1);
    // The tolerance scales with the slope, so it holds for data of any size.
    EXPECT_NEAR(read->lines()->item(1)->slope(), expected, 1e-9 * std::abs(expected));
    EXPECT_TRUE(read->container()->command(DrawFreehandLine)->isEnabled());
    EXPECT_EQ(read->lastLine(), nullptr);
}

TEST_F(ChartControlCommandsTest, TwoAcceptedLinesSavedTwiceEachDrawTheirOwnPoints)
{
    ASSERT_TRUE(startWithDocuments());
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    ZelvanChart* chart = placeChart(doc);
    ASSERT_NE(chart, nullptr);
    const QRect plot = controlOf(chart)->plotRect();
    drawFreehandLine(chart, plot.center() - QPoint(100, 0), plot.center() + QPoint(60, -60));
    chart->AcceptUserLine();
    drawFreehandLine(chart, plot.center() - QPoint(60, 60), plot.center() + QPoint(100, 20));
    chart->AcceptUserLine();
    ASSERT_EQ(chart->lines()->Count(), 2);
    // Collects, for each trace of the line category, rows 0 and 1 of its table joined into one
    // list; each accepted line is drawn through such a trace.
    const auto pointsOf = [](ZelvanChart* c) {
        QList<QList<float>> all;
        for (ZelvanTrace* trace : c->traces()->list())
            if (trace->Category() == ZelvanTrace::scLine)
                if (auto* table = qobject_cast<ZelvanTable*>(trace->DataSource()))
                    all << (table->Row(0) + table->Row(1));
        return all;
    };
    const QList<QList<float>> drawn = pointsOf(chart);
    ASSERT_EQ(drawn.size(), 2);
    // Lines drawn at different places must give different points; equal lists would mean one
    // line's points were given to the other.
    ASSERT_NE(drawn[0], drawn[1]);

    const QString path = dataFolder() + QStringLiteral("/TwoLines.ZData");
    QuarroDoc* back = saveAndReopen(doc, path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(pointsOf(chartOf(back)), drawn);
    // Each save starts from the document reopened before it, three rounds over one path, so a save
    // of a loaded chart must also keep each line's own points.
    QuarroDoc* again = saveAndReopen(back, path);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(pointsOf(chartOf(again)), drawn);
    QuarroDoc* third = saveAndReopen(again, path);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(pointsOf(chartOf(third)), drawn);
}

TEST_F(ChartControlCommandsTest, AnAnnotationOfEachKindSurvivesASave)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    ZelvanChart* chart = placeChart(doc);
    ASSERT_NE(chart, nullptr);
    ChartAnnotationBar* bar = chart->annotationBar();
    ASSERT_NE(bar, nullptr);
    ChartAnnotationBar::setTextResponder([] { return std::optional<QString>(QStringLiteral("Passive region")); });
    using Kind = ChartAnnotationLine::Kind;
    const struct
    {
        Kind kind;
        QPoint from, to;
    } drawn[] = {{Kind::Text, {120, 80}, {120, 80}},
                 {Kind::Line, {150, 200}, {300, 120}},
                 {Kind::Rect, {320, 150}, {420, 230}},
                 {Kind::Arrow, {400, 100}, {330, 160}}};
    answerColours({{QStringLiteral("Annotation Colour"), QColor(0, 128, 0)}});
    for (const auto& d : drawn) {
        // The colour is chosen between the line and the rectangle. The line, still selected, takes
        // it along with the rectangle and arrow that follow, while the text placed earlier stays
        // blue.
        if (d.kind == Kind::Rect)
            bar->chooseColour();
        bar->setTool(d.kind);
        ASSERT_TRUE(bar->start(d.from));
        bar->moveTo(d.to);
        // finish gives a positive id for a placed object and 0 when nothing is made.
        EXPECT_GT(bar->finish(d.to), 0);
        EXPECT_FALSE(bar->tool().has_value()); // back to selecting
    }
    // A click with the line tool makes nothing.
    bar->setTool(Kind::Line);
    bar->start({10, 10});
    // A drag of one pixel counts as a click and makes no line.
    EXPECT_EQ(bar->finish({10, 11}), 0);
    bar->setTool(std::nullopt);
    ASSERT_EQ(controlOf(chart)->annotationCount(), 4);

    QuarroDoc* back = saveAndReopen(doc, dataFolder() + QStringLiteral("/Annotated.ZData"));
    ASSERT_NE(back, nullptr);
    ChartControl* control = controlOf(chartOf(back));
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control->annotationCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const ChartAnnotationLine a = *control->annotation(control->annotationId(i));
        EXPECT_EQ(a.kind, drawn[i].kind) << i;
        EXPECT_EQ(a.start, drawn[i].from) << i;
        if (drawn[i].kind != Kind::Text) {
            // A text object has only a start point, so its end is not compared.
            EXPECT_EQ(a.end, drawn[i].to) << i;
        }
        EXPECT_EQ(a.color, i >= 1 ? QColor(0, 128, 0) : QColor(Qt::blue)) << i; // the selected line took the colour too
    }
    EXPECT_EQ(control->annotation(control->annotationId(0))->caption, QStringLiteral("Passive region"));
    // Not the freehand line of the chart: the tool stays on.
    EXPECT_EQ(chartOf(back)->lastLine(), nullptr);
    EXPECT_TRUE(chartOf(back)->container()->command(ChartCommandId::DrawFreehandLine)->isEnabled());
}

// What a saved chart could not keep is refused when it is placed, with a message, instead of being cut when saved:
// a text longer than a record keeps (a character of three bytes at the bound), and an object past the most a chart
// holds, from the tool bar and as a freehand line.
TEST_F(ChartControlCommandsTest, AnAnnotationTheDocumentCouldNotKeepIsRefusedWhenPlaced)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    ZelvanChart* chart = placeChart(doc);
    ASSERT_NE(chart, nullptr);
    ChartAnnotationBar* bar = chart->annotationBar();
    ASSERT_NE(bar, nullptr);
    ChartControl* control = controlOf(chart);
    // MaxTextBytes - 2 ASCII bytes plus the three-byte euro sign make MaxTextBytes + 1 bytes in
    // UTF-8, one over the bound; the message gives 2049 against 2048.
    const QString tooLong = QString(ChartControlState::MaxTextBytes - 2, u'a') + QStringLiteral("€");
    ChartAnnotationBar::setTextResponder([tooLong] { return std::optional<QString>(tooLong); });
    messages.clear();
    bar->setTool(ChartAnnotationLine::Kind::Text);
    ASSERT_TRUE(bar->start({120, 80}));
    // finish gives 0, no object is added, and exactly one message says why.
    EXPECT_EQ(bar->finish({120, 80}), 0);
    EXPECT_EQ(control->annotationCount(), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.back().text, QStringLiteral("The text is 2049 bytes long; an annotation of a chart keeps at most "
                                                   "2048 bytes (UTF-8). Shorten it and place it again."));

    ChartAnnotationLine small;
    small.start = {10, 10};
    small.end = {20, 20};
    // Fills the control to MaxAnnotations, 500 by the message below, so any new object would be
    // one past the bound.
    const std::vector<ChartAnnotationLine> full(size_t(ChartControlState::MaxAnnotations), small);
    control->setAnnotationLines(full);
    messages.clear();
    bar->setTool(ChartAnnotationLine::Kind::Line);
    ASSERT_TRUE(bar->start({150, 200}));
    EXPECT_EQ(bar->finish({300, 120}), 0);
    // The freehand line is refused at the same bound, so no pending line is left behind.
    drawFreehandLine(chart, {150, 200}, {300, 120});
    EXPECT_EQ(control->annotationCount(), ChartControlState::MaxAnnotations);
    EXPECT_EQ(chart->lastLine(), nullptr);
    // One message comes from the tool bar's line and one from the freehand line.
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& m : messages)
        EXPECT_TRUE(m.text.startsWith(QStringLiteral("The chart holds 500 annotation objects, as many as it can keep.")))
            << m.text.toStdString();
}

TEST_F(ChartControlCommandsTest, ATemplatesBackgroundLegendAndPaletteSurviveASaveAndALoadKeepsThem)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    ZelvanChart* chart = placeChart(doc);
    ASSERT_NE(chart, nullptr);
    ChartControl* control = controlOf(chart);
    // The legend is set to the opposite of its current state, so the check can only pass if the
    // template took effect.
    const bool legend = !control->legendVisible();
    QString error;
    // A template is text: a "ZTemplate 1" header, then key=value lines. When parse fails it gives
    // no value and fills error, which the assertion prints.
    const std::optional<ChartTemplate> look = ChartTemplate::parse(
        QByteArrayLiteral("ZTemplate 1\nPalette=Spring\nBackgroundColor=#102030\nPlotColor=#f0f0e0\nLegend=")
            + (legend ? "1" : "0") + "\n",
        &error);
    ASSERT_TRUE(look) << error.toStdString();
    look->apply(*chart, *control);
    chart->InternalRefresh(false, false);

    const QString path = dataFolder() + QStringLiteral("/Template.ZData");
    const auto expectLook = [&](QuarroDoc* d) {
        ChartControl* c = d ? controlOf(chartOf(d)) : nullptr;
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->paletteName(), QStringLiteral("Spring"));
        EXPECT_EQ(c->backgroundColor(), QColor(0x10, 0x20, 0x30));
        EXPECT_EQ(c->plotColor(), QColor(0xf0, 0xf0, 0xe0));
        EXPECT_EQ(c->legendVisible(), legend);
    };
    QuarroDoc* back = saveAndReopen(doc, path);
    ASSERT_NE(back, nullptr);
    expectLook(back);
    expectLook(saveAndReopen(back, path)); // a load does not put the new chart's look back
}

TEST_F(ChartControlCommandsTest, TheChartExportsAsPngSvgAndPdf)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    ZelvanChart* chart = placeChart(doc);
    ASSERT_NE(chart, nullptr);
    const struct
    {
        const char* name;
        QByteArray start;
    } files[] = {{"chart.png", QByteArray("\x89PNG", 4)}, {"chart.svg", "<?xml"}, {"chart.pdf", "%PDF"}};
    for (const auto& f : files) {
        const QString path = dataFolder() + QLatin1Char('/') + QString::fromLatin1(f.name);
        // The format comes from the file's extension; an unknown one such as .doc gives no format.
        const std::optional<ChartExportFormat> format = ChartControlCommands::formatOfFile(path);
        ASSERT_TRUE(format) << f.name;
        ASSERT_TRUE(chart->controlCommands().exportChart(*format, path)) << f.name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith(f.start)) << f.name;
        // More than 1000 bytes rules out an empty file or one holding only a header.
        EXPECT_GT(bytes.size(), 1000) << f.name;
        // exporting() must be false again once each export has returned.
        EXPECT_FALSE(chart->exporting());
    }
    EXPECT_FALSE(ChartControlCommands::formatOfFile(QStringLiteral("chart.doc")));
}

// "Export..." of the background menu to a folder the user may not write: the user is told, with the file and the
// reason, and nothing is written. (The superuser, whom no permission binds, exports as another user here.)
TEST_F(ChartControlCommandsTest, AnExportToAFolderThatMayNotBeWrittenSaysSoWithTheFileAndTheReason)
{
    ASSERT_TRUE(startWithDocuments());
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    ZelvanChart* chart = placeChart(doc);
    ASSERT_NE(chart, nullptr);
    const QString folder = dataFolder() + QStringLiteral("/read-only");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Owner and others may read and enter the folder, but no one may write to it.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                  | QFileDevice::ExeOther));
    const QString target = folder + QStringLiteral("/chart.png");
    // The responder accepts only the Export Chart save dialog and answers it with the target path.
    CommonDialogService::setResponder([target](const CommonDialogService::Request& r) {
        CommonDialogService::Answer a;
        a.accepted = r.kind == CommonDialogService::Kind::SaveFile && r.title == QLatin1String("Export Chart");
        a.paths = {target};
        return a;
    });
    ChartControl* control = controlOf(chart);
    QWidget* surface = control->widget()->childAt(control->widget()->rect().center());
    // A right click at (4, 4) lands on the background outside the plot, which opens the background
    // menu that holds Export.
    QTest::mousePress(surface, Qt::RightButton, {}, QPoint(4, 4)); // the background, outside the plot
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* exportEntry = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QLatin1String("E&xport..."))
            exportEntry = a;
    ASSERT_NE(exportEntry, nullptr);
    messages.clear();
    {
        // Root ignores file permissions, so a test run as root drops its effective user id for the
        // export and takes it back right after. The assertions stop the test if either switch
        // fails.
        const bool superuser = ::geteuid() == 0;
        ASSERT_TRUE(!superuser || ::seteuid(65534) == 0);
        exportEntry->trigger();
        ASSERT_TRUE(!superuser || ::seteuid(0) == 0);
    }
    menu->close();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.back().title, QStringLiteral("Export Chart"));
    EXPECT_EQ(messages.back().text, QStringLiteral("The chart could not be exported to \"%1\": Permission denied.").arg(target));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(chart->exporting());
}

TEST_F(ChartControlCommandsTest, ThePointMenuCarriesTheSeriesColourGalleryAndMarkerEntries)
{
    ASSERT_TRUE(startWithDocuments());
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    ZelvanChart* chart = placeChart(doc);
    ASSERT_NE(chart, nullptr);
    ChartControl* control = controlOf(chart);
    QWidget* surface = control->widget()->childAt(control->widget()->rect().center());
    // The pixel of point 5 of series 0, so the right click lands on a point and opens the point
    // menu.
    const QPointF point = control->valueToPixel(control->pointX(0, 5), control->pointY(0, 5));
    QTest::mousePress(surface, Qt::RightButton, {}, point.toPoint());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << a->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Series &Colour..."))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("&Gallery")));
    EXPECT_TRUE(texts.contains(QStringLiteral("&Marker")));
    // Choosing "Bar" in the gallery restyles the clicked series.
    for (QAction* a : menu->actions())
        if (a->menu() && a->text() == QLatin1String("&Gallery"))
            for (QAction* g : a->menu()->actions())
                if (g->text() == QLatin1String("Bar"))
                    g->trigger();
    menu->close();
    // The control shows Bar at once; the trace gets it only at the next paint.
    EXPECT_EQ(control->seriesStyle(0).gallery, int(ChartGallery::Bar));
    control->paintNow();
    EXPECT_EQ(chart->traces()->at(0)->Gallery(), int(ChartGallery::Bar));
}

TEST_F(ChartControlCommandsTest, TheContainersGeometryIsTheChartsTopLeftHeightAndWidth)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    ZelvanChart* chart = placeChart(doc);
    ASSERT_NE(chart, nullptr);
    QuadrantRect before;
    ASSERT_TRUE(controlGeometry(chart->container(), before));
    // Chart geometry is kept in twips while the container stands on whole pixels, so the check
    // allows one pixel, 15 twips.
    EXPECT_NEAR(chart->Top(), before.top, 15); // the container stands on the pixel of the value put
    chart->setTop(300);
    chart->setLeft(450);
    chart->setWidth(6000);
    chart->setHeight(4500);
    // Each value reads back exactly as put, not as the pixel the container landed on.
    EXPECT_EQ(chart->Top(), 300);
    EXPECT_EQ(chart->Left(), 450);
    EXPECT_EQ(chart->Width(), 6000);
    EXPECT_EQ(chart->Height(), 4500);
    QuadrantRect after;
    ASSERT_TRUE(controlGeometry(chart->container(), after));
    EXPECT_NEAR(after.top, 300, 15);
    EXPECT_NEAR(after.width, 6000, 15);
    // Values between whole pixels (15 twips at 96 dpi) read back as put too; a container moved by other means
    // reads where it stands.
    chart->setTop(100);
    chart->setLeft(101);
    EXPECT_EQ(chart->Top(), 100);
    EXPECT_EQ(chart->Left(), 101);
    EXPECT_EQ(chart->Width(), 6000);
    // Moving the container 20 pixels by other means makes Top read where it now stands, 100 + 20 *
    // 15 = 400 twips.
    chart->container()->move(chart->container()->x(), chart->container()->y() + 20);
    EXPECT_NEAR(chart->Top(), 100 + 20 * 15, 15);
}

// A script puts the container's geometry: values within the bound (8,192 pixels of 15 twips either way) read back
// and move or size the container; a value beyond it, or not finite, is refused with "Invalid property value" and
// leaves the geometry as it stood.
TEST_F(ChartControlCommandsTest, AScriptPutsTheGeometryWithinItsBoundAndIsRefusedBeyondIt)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    ZelvanChart* chart = placeChart(doc);
    ASSERT_NE(chart, nullptr);
    ScriptProject* project = doc->GetTheProject();
    project->addHostItem(QStringLiteral("Chart"), chart);
    // Put gives [0] on success, or [number, description, source] taken from the script error.
    project->addModule(QStringLiteral("Geometry"), QStringLiteral(R"(
function Put(name, value) {
    try { Chart[name] = value; } catch (e) { return [e.number, e.description, e.source]; }
    return [0];
}
function Geometry() { return [Chart.Top, Chart.Left, Chart.Height, Chart.Width]; }
)"));
    const auto geometry = [&] { return project->run(QStringLiteral("Geometry"), QStringLiteral("Geometry")).toList(); };
    // 8192 pixels of 15 twips each is 122880 twips, the largest size either way that is taken.
    const int bound = 8192 * 15;
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        double value;
        int readBack; // -1: refused
    };
    // The cases run in order on one chart, each from the geometry the one before left. For
    // example, Top 100.5 becomes 100 and Left 101.5 becomes 102, and Width 122881 is one twip past
    // the bound.
    const QList<Case> cases = {
        {"Top", 300, 300},
        {"Left", -1500, -1500},
        {"Width", bound, bound},
        {"Width", 6000, 6000},
        {"Height", bound, bound},
        {"Height", 4500, 4500},
        {"Top", -bound, -bound},
        {"Top", 100.5, 100}, // the nearest whole number, halves to even
        {"Left", 101.5, 102},
        {"Width", bound + 1, -1},
        {"Height", -bound - 1, -1},
        {"Width", 300000, -1},
        {"Height", 1e6, -1},
        {"Top", 1e10, -1},
        {"Left", -1e10, -1},
        {"Width", std::nan(""), -1},
        {"Height", inf, -1},
        {"Top", -inf, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + std::to_string(c.value));
        const QVariantList before = geometry();
        const QVariantList answer =
            project->run(QStringLiteral("Geometry"), QStringLiteral("Put"), {QString::fromLatin1(c.name), c.value}).toList();
        ASSERT_FALSE(answer.isEmpty());
        // which is the property's index in the order Geometry() returns them.
        const int which = QStringList{QStringLiteral("Top"), QStringLiteral("Left"), QStringLiteral("Height"),
                                      QStringLiteral("Width")}.indexOf(QString::fromLatin1(c.name));
        QVariantList expected = before;
        if (c.readBack == -1) {
            ASSERT_EQ(answer.size(), 3);
            EXPECT_EQ(answer[0].toInt(), 380);
            EXPECT_EQ(answer[1].toString(), QStringLiteral("Invalid property value"));
            EXPECT_EQ(answer[2].toString(), QStringLiteral("ZelvanOrvalis.ZelvanChart.") + QLatin1String(c.name));
        } else {
            EXPECT_EQ(answer, QVariantList{0});
            expected[which] = c.readBack;
        }
        // Only the property put may change; a refused put leaves all four values as they were.
        EXPECT_EQ(geometry(), expected);
        QuadrantRect at;
        ASSERT_TRUE(controlGeometry(chart->container(), at));
        // In the same order as Geometry(): top, left, height, width. The container must stand
        // within 15 twips of the value read back.
        const float stands[] = {at.top, at.left, at.height, at.width};
        EXPECT_NEAR(stands[which], expected[which].toDouble(), 15);
    }
}

TEST_F(ChartControlCommandsTest, TheAnnotationBarFollowsTheOption)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    ZelvanChart* chart = placeChart(doc);
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(chart->annotationBar(), nullptr);
    ASSERT_NE(chart->container()->bands().band(ChartAnnotationBar::BandName), nullptr);
    // The bar is shown or hidden as the chart options' Annotation setting says.
    EXPECT_EQ(chart->annotationBar()->barVisible(), ChartEnvironment::options().Annotation());
    // With a tool chosen, the mouse over the plot draws the object.
    ChartControl* control = controlOf(chart);
    QWidget* surface = control->widget()->childAt(control->widget()->rect().center());
    chart->annotationBar()->setTool(ChartAnnotationLine::Kind::Rect);
    const QPoint a = control->plotRect().center(), b = a + QPoint(80, 50);
    // The press, move and release go through the plot widget, the same path a user's mouse takes.
    QTest::mousePress(surface, Qt::LeftButton, {}, a);
    QTest::mouseMove(surface, b);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, b);
    ASSERT_EQ(control->annotationCount(), 1);
    EXPECT_EQ(control->annotation(control->annotationId(0))->kind, ChartAnnotationLine::Kind::Rect);
    EXPECT_EQ(control->annotation(control->annotationId(0))->end, b);
    EXPECT_EQ(chart->selection().LASTSELECTED, 0); // the chart's own tools saw nothing
}

// Pictures for review, written only when ORVALIS_PICTURES names a folder:
//   ORVALIS_PICTURES=/tmp/pictures QT_QPA_PLATFORM=offscreen build/bin/document_window_tests
//       --gtest_filter='ChartControlCommandsTest.Pictures*'
TEST_F(ChartControlCommandsTest, PicturesOfThePointMenuColourDialogAnnotationBarAndARestyledChart)
{
    const QString folder = qEnvironmentVariable("ORVALIS_PICTURES");
    // Skipped unless the variable names a folder, so an ordinary test run writes no pictures.
    if (folder.isEmpty())
        GTEST_SKIP() << "ORVALIS_PICTURES is not set";
    QDir().mkpath(folder);
    ASSERT_TRUE(startWithDocuments());
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    ZelvanChart* chart = placeChart(doc);
    ASSERT_NE(chart, nullptr);
    ChartContainer* container = chart->container();
    // The container is enlarged and shown so the pictures hold a chart at a readable size.
    container->resize(900, 600);
    container->show();
    ChartControl* control = controlOf(chart);
    chart->Refresh();
    control->paintNow();

    // The point menu with its gallery open beside it.
    QWidget* surface = control->widget()->childAt(control->widget()->rect().center());
    const QPointF point = control->valueToPixel(control->pointX(0, 20), control->pointY(0, 20));
    QTest::mousePress(surface, Qt::RightButton, {}, point.toPoint());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QMenu* gallery = nullptr;
    for (QAction* a : menu->actions())
        if (a->menu() && a->text() == QLatin1String("&Gallery"))
            gallery = a->menu();
    ASSERT_NE(gallery, nullptr);
    menu->adjustSize();
    gallery->adjustSize();
    const QPixmap main = menu->grab(), sub = gallery->grab();
    // Both menus are drawn side by side, 4 pixels apart, on a white picture as tall as the taller
    // menu.
    QPixmap both(main.width() + sub.width() + 4, std::max(main.height(), sub.height()));
    both.fill(Qt::white);
    {
        QPainter p(&both);
        p.drawPixmap(0, 0, main);
        p.drawPixmap(main.width() + 4, 0, sub);
    }
    EXPECT_TRUE(both.save(folder + QStringLiteral("/point-menu.png")));
    menu->close();

    // The colour dialog the colour commands open.
    QColorDialog dialog(QColor(200, 20, 30));
    dialog.setWindowTitle(QStringLiteral("Series Colour"));
    // The non-native dialog is a Qt widget, so grab() can draw it.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.show();
    dialog.adjustSize();
    EXPECT_TRUE(dialog.grab().save(folder + QStringLiteral("/colour-dialog.png")));
    dialog.close();

    // A restyled chart: red diamonds as a scatter, a tinted background and plot, the Fall palette's second
    // colour for nothing else; annotations of every kind with the bar shown.
    answerColours({{QStringLiteral("Series Colour"), QColor(200, 20, 30)},
                   {QStringLiteral("Background Colour"), QColor(235, 240, 248)},
                   {QStringLiteral("Plot Area Colour"), QColor(255, 253, 240)}});
    ChartControlCommands& commands = chart->controlCommands();
    commands.changeColour(ChartControlCommands::ColourTarget::Series, 0);
    commands.changeColour(ChartControlCommands::ColourTarget::Background);
    commands.changeColour(ChartControlCommands::ColourTarget::Plot);
    commands.seriesStyle(FirstMarker + int(ChartMarkerShape::Diamond), 0);
    commands.seriesStyle(GalleryScatter, 0);
    control->paintNow();
    EXPECT_TRUE(container->grab().save(folder + QStringLiteral("/restyled-chart.png")));

    ChartAnnotationBar* bar = chart->annotationBar();
    bar->setBarVisible(true);
    ChartAnnotationBar::setTextResponder([] { return std::optional<QString>(QStringLiteral("Passive region")); });
    const QRect plot = control->plotRect();
    using Kind = ChartAnnotationLine::Kind;
    const struct
    {
        Kind kind;
        QPoint from, to;
    } drawn[] = {{Kind::Text, plot.topLeft() + QPoint(40, 30), plot.topLeft() + QPoint(200, 70)},
                 {Kind::Rect, plot.center() - QPoint(60, 40), plot.center() + QPoint(60, 40)},
                 {Kind::Arrow, plot.topLeft() + QPoint(120, 60), plot.center() - QPoint(60, 40)},
                 {Kind::Line, plot.bottomLeft() + QPoint(40, -40), plot.topRight() + QPoint(-40, 40)}};
    for (const auto& d : drawn) {
        bar->setTool(d.kind);
        bar->start(d.from);
        bar->moveTo(d.to);
        bar->finish(d.to);
    }
    // The selection is cleared before the grab so the picture shows no selection marks.
    control->clearAnnotationSelection();
    control->paintNow();
    // Pending events are handled before the grab so the newly shown bar is laid out in the
    // picture.
    QApplication::processEvents();
    EXPECT_TRUE(container->grab().save(folder + QStringLiteral("/annotation-bar.png")));
}

} // namespace

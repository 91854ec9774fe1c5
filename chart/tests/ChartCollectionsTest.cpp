#include "AutomationError.h"
#include "ChartPlotControl.h"
#include "ClassRegistry.h"
#include "ZelvanPage.h"
#include "ChartFixture.h"
#include "MessageService.h"
#include "TraceMarkers.h"
#include "ZelvanAxis.h"
#include "ZelvanFit.h"
#include "ZelvanFits.h"
#include "ZelvanLine.h"
#include "ZelvanLines.h"
#include "ZelvanObject.h"
#include "ZelvanPeak.h"
#include "ZelvanPeaks.h"
#include "ZelvanRegion.h"
#include "ZelvanRegions.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

QStringList legends(const ZelvanTraces& traces)
{
    QStringList texts;
    for (const ZelvanTrace* trace : traces.list())
        texts << trace->LegendText();
    return texts;
}

TEST_F(ChartTest, ANewChartHasTheStartValuesOfItsMembers)
{
    ZelvanChart chart;
    EXPECT_EQ(chart.Axis(0), chart.axisObject(ZelvanAxis::Y_AXIS));
    EXPECT_EQ(chart.Axis(1), chart.axisObject(ZelvanAxis::Y2_AXIS));
    EXPECT_EQ(chart.Axis(2), chart.axisObject(ZelvanAxis::X_AXIS));
    EXPECT_NE(chart.Axis(0), chart.Axis(2));
    EXPECT_EQ(chart.Axis(3), nullptr);
    EXPECT_EQ(chart.Axis(-1), nullptr);
    EXPECT_EQ(chart.CurrentTrace(), 1);
    EXPECT_EQ(chart.titleTrace(), -1);
    EXPECT_TRUE(chart.AllowPointDisabling());
    EXPECT_FALSE(chart.oneToOne() || chart.showDisabledPoints() || chart.property("Visible").toBool() || chart.autoScale());
    const ZelvanChart::Selection s = chart.selection();
    EXPECT_EQ(s.CURRENTACTION + s.LASTSELECTED + s.LPP1 + s.LPP2 + s.LPSERIES, 0);
    const ZelvanChart::ZoomWindow z = chart.zoom();
    EXPECT_EQ(QList<double>({z.SPX, z.SPY, z.EPX, z.EPY}), QList<double>({-1, -1, -1, -1}));
    EXPECT_EQ(chart.property("ProgID").toString(), QStringLiteral("ChartFX.Chart.4"));
    EXPECT_EQ(chart.property("SuperID").toString(), QStringLiteral("ZelvanOrvalis.ZelvanChart"));
    EXPECT_TRUE(chart.property("Derived").toBool());
    EXPECT_EQ(chart.property("AlternateIV").toInt(), 0);
}

TEST_F(ChartTest, TracesAddRefusesBadTablesAndColumnsWithTheScriptsError)
{
    ChartDocument document;
    ZelvanChart chart;
    chart.SetTheForm(&document);
    chart.setParent(nullptr);
    const auto t = table(QStringLiteral("CURVE"));
    const std::pair<QObject*, std::pair<int, int>> calls[] = {{nullptr, {0, 1}}, {&control, {0, 1}}, {t.get(), {-1, 1}},
                                                              {t.get(), {3, 1}}, {t.get(), {0, 3}}};
    const char* texts[] = {"Table object required.", "Table object required.", "X Column out of bounds.",
                           "X Column out of bounds.", "Y Column out of bounds."};
    for (size_t i = 0; i < std::size(calls); ++i) {
        int y2 = 2;
        try {
            chart.traces()->addTrace(256, calls[i].first, calls[i].second.first, calls[i].second.second, y2);
            FAIL() << texts[i];
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.description(), QString::fromLatin1(texts[i]));
            EXPECT_EQ(e.source(), QStringLiteral("Traces.Add"));
            EXPECT_EQ(e.number(), 1);
        }
        EXPECT_EQ(y2, 2);
    }
    EXPECT_EQ(document.runStops, 5);
    EXPECT_EQ(chart.traces()->Count(), 0);

    int y2 = 3; // the column count
    ZelvanTrace* trace = chart.traces()->addTrace(256, t.get(), 0, 1, y2);
    EXPECT_EQ(y2, -1);
    EXPECT_EQ(trace->Y2Column(), -1);
    EXPECT_EQ(trace->LegendText(), QStringLiteral("CURVE"));
    EXPECT_EQ(trace->LegendTextY2(), QStringLiteral("Y2 - CURVE"));
    EXPECT_TRUE(trace->Visible());
    EXPECT_EQ(trace->owner(), &chart);
}

TEST_F(ChartTest, ThePaletteRepeatsAfterSixteenTraces)
{
    ZelvanChart chart;
    const auto t = table(QStringLiteral("CURVE"));
    for (int i = 0; i < 17; ++i)
        chart.traces()->Add(256, t.get(), 0, 1);
    const auto colour = [&](int n) { return chart.traces()->at(n - 1)->markers()->Color(); };
    EXPECT_EQ(colour(1), colour(17));
    EXPECT_NE(colour(1), colour(2));
    EXPECT_EQ(chart.traces()->at(0)->markersY2()->Color(), colour(9));
    EXPECT_EQ(colour(1), chart.traces()->palette()[0]);
    chart.traces()->Clear();
    chart.traces()->Add(256, t.get(), 0, 1);
    EXPECT_EQ(colour(1), chart.traces()->palette()[0]);
}

TEST_F(ChartTest, LinesAreNumberedAgainWhenOneIsRemoved)
{
    ZelvanChart chart;
    const auto data = table(QStringLiteral("DATA"));
    const auto points = table(QStringLiteral("LINE"), 2, 2);
    chart.traces()->Add(256, data.get(), 0, 1);
    for (int i = 0; i < 3; ++i)
        chart.lines()->Add(points.get(), i + 1, 0);
    EXPECT_EQ(legends(*chart.traces()), QStringList({"DATA", "Line 1", "Line 2", "Line 3"}));
    const ZelvanTrace* lineTrace = chart.traces()->at(1);
    EXPECT_EQ(lineTrace->Category(), ZelvanTrace::scLine);
    EXPECT_EQ(lineTrace->markers()->Shape(), TraceMarkers::msNone);
    EXPECT_EQ(lineTrace->LegendTextY2(), QString());

    chart.traces()->at(3)->setLegendText(QStringLiteral("Tafel")); // keeps its own legend but still counts
    chart.lines()->Remove(2);
    EXPECT_EQ(legends(*chart.traces()), QStringList({"DATA", "Line 1", "Tafel"}));
    EXPECT_DOUBLE_EQ(chart.lines()->item(2)->slope(), 3);
    chart.lines()->Add(points.get(), 4, 0);
    EXPECT_EQ(legends(*chart.traces()), QStringList({"DATA", "Line 1", "Tafel", "Line 3"}));
    chart.lines()->Remove(9); // a bad position changes nothing
    EXPECT_EQ(chart.lines()->Count(), 3);

    chart.traces()->at(1)->setCategory(ZelvanTrace::scLine | ZelvanTrace::scModified);
    chart.lines()->Clear();
    EXPECT_EQ(chart.lines()->Count(), 0);
    EXPECT_EQ(legends(*chart.traces()), QStringList({"DATA", "Line 1"}));

    ZelvanLine line;
    line.setSlope(3);
    line.setIntercept(1);
    EXPECT_DOUBLE_EQ(line.Evaluate(2), 7);
}

// Lets the event loop run until the refresh the chart's collections asked for has been made (it waits up to
// four times what the last refresh cost, at most 2 s).
void settle(ZelvanChart& chart)
{
    QElapsedTimer clock;
    clock.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    while (chart.refreshPending() && clock.elapsed() < 60000);
}

TEST_F(ChartTest, PeaksSwitchMarkFoundPeaksAndRefresh)
{
    ZelvanChart chart;
    RecordingLink& link = bind(chart);
    chart.peaks()->Clear();
    EXPECT_EQ(link.tools, QStringList({"101/107 off"}));
    auto* peak = qobject_cast<ZelvanPeak*>(chart.peaks()->Add(1, 2, 0.5));
    ASSERT_NE(peak, nullptr);
    EXPECT_DOUBLE_EQ(peak->yBase(), 0.5);
    chart.peaks()->Add(3, 4, 0);
    chart.peaks()->Remove(1);
    chart.peaks()->Remove(5); // nothing
    chart.peaks()->Remove(1);
    EXPECT_EQ(link.tools, QStringList({"101/107 off", "101/107 on", "101/107 on", "101/107 off"}));
    // The changes are drawn by one refresh, once control is back in the event loop.
    EXPECT_EQ(link.refreshes, 0);
    settle(chart);
    EXPECT_EQ(link.refreshes, 1);
    chart.peaks()->Remove(1); // nothing to remove: no refresh
    settle(chart);
    EXPECT_EQ(link.refreshes, 1);
    // A refresh asked for meanwhile draws them at once, and nothing is left to refresh afterwards.
    chart.peaks()->Add(5, 6, 0);
    chart.Refresh();
    EXPECT_EQ(link.refreshes, 2);
    settle(chart);
    EXPECT_EQ(link.refreshes, 2);
}

TEST_F(ChartTest, FitsAddTheirTracesAndNumberThePartialOnesAgain)
{
    ZelvanChart chart;
    const auto data = table(QStringLiteral("DATA"));
    const auto curve = table(QStringLiteral("FIT"));
    chart.traces()->Add(256, data.get(), 0, 1);
    const QVariantList labels{QStringLiteral("Slope")}, values{2.5}, units{QStringLiteral("V")}, errors{0.1};
    auto* a = qobject_cast<ZelvanFit*>(chart.fits()->Add("A", ZelvanFits::fcPartial, labels, values, units, errors, curve.get(), 0, 1));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(chart.traces()->at(1)->LegendText(), QStringLiteral("Fit 1 [A]"));
    EXPECT_EQ(chart.traces()->at(1)->LegendTextY2(), QStringLiteral("Y2 - Fit 1 [A]"));
    EXPECT_EQ(chart.traces()->at(1)->Y2Column(), -1);
    chart.fits()->Add("B", ZelvanFits::fcFull, labels, values, units, errors, curve.get(), 0, 1);
    chart.fits()->Add("C", 7, labels, values, units, errors, curve.get(), 0, 2, 1);
    EXPECT_EQ(chart.traces()->at(2)->Category(), ZelvanTrace::scFit + ZelvanTrace::scNormal);
    EXPECT_EQ(chart.traces()->at(3)->Category(), ZelvanTrace::scFit);

    chart.fits()->Remove(4); // beyond Count: nothing
    EXPECT_EQ(chart.traces()->Count(), 4);
    chart.fits()->Remove(1);
    EXPECT_EQ(legends(*chart.traces()), QStringList({"DATA", "Fit 2 [B]", "Fit 1"}));
    EXPECT_EQ(chart.traces()->at(2)->LegendTextY2(), QStringLiteral("Y2 - Fit 1"));
    chart.fits()->Add("D", 1, labels, values, units, errors, curve.get(), 0, 1);
    EXPECT_EQ(chart.traces()->at(3)->LegendText(), QStringLiteral("Fit 3 [D]"));
    EXPECT_EQ(chart.fits()->Add("E", 1, labels, values, units, errors, nullptr, 0, 1), nullptr);
    EXPECT_EQ(chart.fits()->Count(), 3);

    chart.fits()->Clear();
    EXPECT_EQ(chart.fits()->Count(), 0);
    EXPECT_EQ(legends(*chart.traces()), QStringList({"DATA"}));
}

TEST_F(ChartTest, FitArraysAreCopiedFromArraysOnly)
{
    ZelvanFit fit;
    fit.setParamValues(QVariantList{1.5, 2.5});
    fit.setParamValues(QStringLiteral("not an array"));
    EXPECT_EQ(fit.ParamValues().toList(), QVariantList({1.5, 2.5}));
    EXPECT_FALSE(fit.ParamLabels().isValid());
}

TEST_F(ChartTest, RegionsRefreshTheChartWhenTheyChange)
{
    ZelvanChart chart;
    RecordingLink& link = bind(chart);
    auto* region = qobject_cast<ZelvanRegion*>(chart.regions()->Add(1, 10, 4));
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->endpoint(), 4); // may lie before the start
    settle(chart);
    EXPECT_EQ(link.refreshes, 1);
    chart.regions()->Remove(3);
    settle(chart);
    EXPECT_EQ(link.refreshes, 1);
    chart.regions()->Remove(1);
    chart.regions()->Clear();
    settle(chart);
    EXPECT_EQ(link.refreshes, 2);
    EXPECT_EQ(chart.regions()->Item(1), nullptr);
}

TEST_F(ChartTest, CurrentTraceKeepsAValueSetBeforeTheChartIsSetUp)
{
    ZelvanChart chart;
    chart.setCurrentTrace(3);
    EXPECT_EQ(chart.CurrentTrace(), 3);

    RecordingLink& link = bind(chart);
    ZelvanChart::Selection s = chart.selection();
    s.LASTSELECTED = 9;
    chart.setSelection(s);
    chart.setCurrentTrace(3); // unchanged: nothing happens
    EXPECT_EQ(link.repaints, 0);
    EXPECT_EQ(chart.selection().LASTSELECTED, 9);
    chart.setCurrentTrace(2);
    EXPECT_EQ(link.repaints, 1);
    EXPECT_EQ(link.checks, QStringList({"101/105 off"}));
    EXPECT_EQ(chart.selection().LASTSELECTED, 0);
    s.LASTSELECTED = 6;
    chart.setSelection(s);
    chart.setCurrentTrace(1);
    EXPECT_EQ(chart.selection().LASTSELECTED, 6);
}

TEST_F(ChartTest, RemoveSeriesKeepsTheLastTrace)
{
    QStringList shown;
    MessageService::setResponder([&](const MessageService::Message& m) {
        shown << m.text + QLatin1Char('|') + m.title;
        return int(MessageService::Ok);
    });
    ZelvanChart chart;
    RecordingLink& link = bind(chart);
    const auto t = table(QStringLiteral("CURVE"));
    chart.traces()->Add(256, t.get(), 0, 1);
    chart.RemoveSeries(1);
    EXPECT_EQ(chart.traces()->Count(), 1);
    EXPECT_EQ(shown, QStringList({"The graph must have at least one series.|Cannot Remove..."}));
    chart.traces()->Add(256, t.get(), 0, 2);
    chart.traces()->Add(256, t.get(), 1, 2);
    chart.RemoveSeries(5);
    EXPECT_EQ(chart.traces()->Count(), 3);
    EXPECT_EQ(link.refreshes, 0);
    chart.RemoveSeries(2);
    EXPECT_EQ(legends(*chart.traces()).size(), 2);
    EXPECT_EQ(chart.traces()->at(1)->XColumn(), 1);
    EXPECT_EQ(link.refreshes, 1);
    EXPECT_EQ(shown.size(), 1);
    MessageService::setResponder({});
}

TEST_F(ChartTest, UpdateObjectListListsEachTableOnceUnderTheDocumentsKey)
{
    ChartDocument document;
    document.firstFile = QStringLiteral("/data/first.dta");
    ZelvanChart chart;
    chart.SetTheForm(&document);
    chart.setParent(nullptr);
    const auto own = table(QStringLiteral("SMOOTHED"));
    const auto overlaid = table(QStringLiteral("CURVE"));
    overlaid->setParentText(QStringLiteral("/data/second.dta"));
    chart.traces()->Add(256, own.get(), 0, 1);
    chart.traces()->Add(256, overlaid.get(), 0, 1);
    chart.traces()->Add(256, own.get(), 0, 2);
    chart.traces()->at(2)->setDataSource(nullptr); // a trace without a table adds nothing; the next still counts
    chart.traces()->Add(256, overlaid.get(), 0, 2);
    for (int save = 0; save < 3; ++save)
        chart.UpdateObjectList();
    QStringList keys;
    for (const ZelvanObject* entry : document.objects.entries())
        keys << entry->key();
    EXPECT_EQ(keys, QStringList({"SMOOTHED", "/data/second.dta!CURVE"}));
}

TEST_F(ChartTest, ReversingAnAxisFollowsTheOption)
{
    ZelvanAxis axis;
    options.setAllowReversing(false);
    axis.setIsReversed(true);
    EXPECT_FALSE(axis.isReversed());
    options.setAllowReversing(true);
    axis.setIsReversed(true);
    EXPECT_TRUE(axis.isReversed());
}

TEST_F(ChartTest, TheTitleAndTheZeroLineReachTheControl)
{
    ZelvanChart chart;
    chart.setTitle(QStringLiteral("before"));
    options.setZeroLine(true);
    RecordingLink& link = bind(chart);
    chart.setTitle(QStringLiteral("Polarization"));
    EXPECT_EQ(link.titles, QStringList({"Polarization"}));
    EXPECT_EQ(link.zeroLines, QList<bool>({true}));
    EXPECT_EQ(chart.Title(), QStringLiteral("Polarization"));
}

TEST_F(ChartTest, RecalcNiceAxesOrdersTheZoomWindowAndScalesTheLinearAxes)
{
    ZelvanChart chart;
    RecordingLink& link = bind(chart);
    chart.setZoom({10, 0.87, 0, 0.13});
    chart.axisObject(ZelvanAxis::Y2_AXIS)->setMinWidth(50);
    chart.RecalcNiceAxes();
    EXPECT_DOUBLE_EQ(chart.zoom().SPX, 0);
    EXPECT_DOUBLE_EQ(chart.zoom().EPY, 0.87);
    EXPECT_EQ(link.scales, QStringList({"2: 0 10 2 0.5", "0: 0 1 0.2 0.05"}));
    chart.axisObject(ZelvanAxis::X_AXIS)->setIsLog(true);
    chart.axisObject(ZelvanAxis::Y_AXIS)->setMinWidth(3);
    link.scales.clear();
    chart.RecalcNiceAxes();
    EXPECT_EQ(link.scales, QStringList({"0: -2 3 1 0.2"})); // 0.13..0.87 widened to -1.37..2.37
    EXPECT_DOUBLE_EQ(chart.axisObject(ZelvanAxis::Y_AXIS)->minWidth(), 3);
    // The stored window keeps the widening.
    EXPECT_DOUBLE_EQ(chart.zoom().SPY, 0.13 - 1.5);
    EXPECT_DOUBLE_EQ(chart.zoom().EPY, 0.87 + 1.5);
}

TEST_F(ChartTest, TranslatePointSkipsDisabledRows)
{
    ZelvanChart chart;
    const auto t = table(QStringLiteral("CURVE"), 2, 6);
    t->setEnabled(1, false);
    t->setEnabled(2, false);
    EXPECT_EQ(chart.TranslatePointWithoutDisabled(t.get(), 0), 0);
    EXPECT_EQ(chart.TranslatePointWithoutDisabled(t.get(), 1), 3);
    EXPECT_EQ(chart.TranslatePointWithoutDisabled(t.get(), 3), 5);
    EXPECT_EQ(chart.TranslatePointWithoutDisabled(t.get(), 4), -1);
}

TEST_F(ChartTest, APageCreatesTheChartByItsProgIdAndPlacesItsControl)
{
    ChartDocument document;
    ZelvanPage page;
    page.setIndex(1);
    page.SetOwner(&document);
    std::unique_ptr<QObject> created(ClassRegistry::instance().create(QStringLiteral("ZelvanOrvalis.ZelvanChart")));
    auto* chart = qobject_cast<ZelvanChart*>(created.get());
    ASSERT_NE(chart, nullptr);
    chart->setProperty("Tag", QStringLiteral("Chart1"));
    QObject* control = page.AddEx(chart, QUADALL);
    ASSERT_NE(qobject_cast<ChartPlotControl*>(control), nullptr);
    EXPECT_EQ(control->objectName(), QStringLiteral("Chart1"));
    EXPECT_EQ(chart->ChartControl(), control);
    EXPECT_EQ(chart->TheForm(), &document);
    EXPECT_EQ(chart->parent(), &document); // the document owns the chart it shows
    created.release();
    ASSERT_EQ(page.Objects()->Count(), 1);
    EXPECT_EQ(page.Objects()->entries().first()->TheObject(), chart);
}

} // namespace

/*
 * Tests that drive the chart object model from script through a ScriptHost. Each test adds a
 * project, may give it a host item named ThisDocument, adds a JavaScript module, and has run()
 * call one named function. The array that function returns comes back as a QVariantList, which the
 * test checks entry by entry. The first test builds a chart entirely in script and passes it to
 * C++ through Keeper, then checks that the chart outlives the script's own references. The second
 * test binds an existing chart as ThisDocument and sets and reads its curve selection.
 */
#include "ChartFixture.h"
#include "ScriptHost.h"
#include "ScriptProject.h"
#include "TraceLines.h"
#include "TraceMarkers.h"
#include "ZelvanAxis.h"
#include "ZelvanLine.h"
#include "ZelvanLines.h"
#include "ZelvanPeak.h"
#include "ZelvanPeaks.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJSEngine>
#include <QPointer>

namespace {

// What a script hands back: the chart it built.
class Keeper : public QObject
{
    Q_OBJECT
public:
    // Stores the chart in a QPointer, so a chart deleted behind the test reads as null. Setting
    // C++ ownership stops the engine's garbage collector from deleting the chart once the script's
    // references are gone.
    Q_INVOKABLE void Keep(QObject* chart)
    {
        kept = chart;
        QJSEngine::setObjectOwnership(chart, QJSEngine::CppOwnership);
    }
    QPointer<QObject> kept;
};

TEST_F(ChartTest, AScriptBuildsAChartWithTwoTracesALineAndAPeak)
{
    QObject root;
    Keeper keeper;
    ScriptHost host;
    host.setRootObject(&root);
    host.setRunTimeLimit(5000);
    ScriptProject* project = host.addProject(QStringLiteral("Analysis"));
    project->addHostItem(QStringLiteral("ThisDocument"), &keeper);
    project->addModule(QStringLiteral("Main"), QStringLiteral(R"(
function table(tag, columns, rows) {
    var t = CreateObject('ZelvanAnalysisObjects.ZelvanTable');
    var tags = [], prompts = [], units = [];
    for (var c = 0; c < columns; c++) { tags.push('C' + c); prompts.push('Column ' + c); units.push('V'); }
    t.Init(tag, 'Curve', columns, tags, prompts, units);
    for (var r = 0; r < rows; r++) { var row = []; for (var c = 0; c < columns; c++) row.push(c * 10 + r); t.AddRow(row); }
    return t;
}
function Build() {
    var chart = CreateObject('ZelvanOrvalis.ZelvanChart');
    var data = table('CURVE', 3, 5);
    chart.Title = 'Polarization';
    var first = chart.Traces.Add(256, data, 0, 1, -1);
    chart.Traces.Add(512, data, 0, 2);
    first.Markers.Size = 5;
    first.Lines.Color = 255;
    chart.Axis(2).Units = 'V vs. Ref.';
    var line = chart.Lines.Add(table('LINE', 2, 2), 0.12, -3.5);
    var peak = chart.Peaks.Add(0.25, 1e-6, 2e-7);
    peak.Label = 'Ep';
    peak.BaseLine = 1;
    var refused;
    try { chart.Traces.Add(256, data, 7, 1); } catch (e) { refused = [e.number, e.source, e.description]; }
    ThisDocument.Keep(chart);
    return [chart.Traces.Count, chart.Traces.Item(3).LegendText, line.Evaluate(2), chart.Peaks.Item(1).Label,
            chart.Item === undefined, chart.Traces.Item(9) === null].concat(refused);
}
)"));
    // The nine entries are: trace count, legend of trace 3, line.Evaluate(2), label of peak 1,
    // whether chart.Item is undefined, whether Traces.Item(9) is null, and then the number, source
    // and description caught from the refused Add.
    const QVariantList answer = project->run(QStringLiteral("Main"), QStringLiteral("Build")).toList();
    ASSERT_EQ(answer.size(), 9);
    EXPECT_EQ(answer[0].toInt(), 3);
    EXPECT_EQ(answer[1].toString(), QStringLiteral("Line 1"));
    // Evaluate gives slope * x + intercept: 0.12 * 2 - 3.5 = -3.26.
    EXPECT_DOUBLE_EQ(answer[2].toDouble(), 0.12 * 2 - 3.5);
    EXPECT_EQ(answer[3].toString(), QStringLiteral("Ep"));
    EXPECT_TRUE(answer[5].toBool());
    EXPECT_EQ(answer[6].toInt(), 1);
    EXPECT_EQ(answer[7].toString(), QStringLiteral("Traces.Add"));
    EXPECT_EQ(answer[8].toString(), QStringLiteral("X Column out of bounds."));

    // The script's own references are gone: the chart, its items and the tables its traces show stay.
    host.engine()->collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* chart = qobject_cast<ZelvanChart*>(keeper.kept.data());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->Title(), QStringLiteral("Polarization"));
    ASSERT_EQ(chart->traces()->Count(), 3);
    ZelvanTrace* first = chart->traces()->at(0);
    EXPECT_EQ(first->markers()->Size(), 5);
    EXPECT_EQ(first->lines()->Color(), 255);
    // The first Add passed -1 explicitly as the Y2 column.
    EXPECT_EQ(first->Y2Column(), -1);
    auto* data = qobject_cast<ZelvanTable*>(first->DataSource());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Rows(), 5);
    // The second Add used category 512, which reads back as scOverlay.
    EXPECT_EQ(chart->traces()->at(1)->Category(), ZelvanTrace::scOverlay);
    EXPECT_NE(chart->traces()->at(2)->DataSource(), nullptr);
    // Axis(2) in the script addresses the X axis object.
    EXPECT_EQ(chart->axisObject(ZelvanAxis::X_AXIS)->units(), QStringLiteral("V vs. Ref."));
    ASSERT_EQ(chart->lines()->Count(), 1);
    EXPECT_DOUBLE_EQ(chart->lines()->item(1)->slope(), 0.12);
    ASSERT_EQ(chart->peaks()->Count(), 1);
    EXPECT_EQ(chart->peaks()->item(1)->baseLine().toInt(), 1);
    // Keep gave the chart C++ ownership, so the test deletes it itself.
    delete chart;
}


TEST_F(ChartTest, AScriptSetsAndReadsTheCurvePortion)
{
    QObject root;
    ScriptHost host;
    host.setRootObject(&root);
    host.setRunTimeLimit(5000);
    ZelvanChart chart;
    const auto data = table(QStringLiteral("CURVE"), 2, 6);
    chart.traces()->Add(256, data.get(), 0, 1);
    ScriptProject* project = host.addProject(QStringLiteral("Analysis"));
    project->addHostItem(QStringLiteral("ThisDocument"), &chart);
    project->addModule(QStringLiteral("Main"), QStringLiteral(R"(
function Select() {
    var chart = ThisDocument;
    var set = chart.SetCurveSelectRegion(4, 1);
    var portion = chart.CurveSelectRegion();
    var outside = chart.SetCurveSelectRegion(0, 6);
    var kept = chart.CurveSelectRegion();
    var cleared = chart.SetCurveSelectRegion(-1, 2);
    return [set, portion[0], portion[1], outside, kept[1], cleared, chart.CurveSelectRegion().length, chart.LowerSelect(9)];
}
)"));
    const QVariantList answer = project->run(QStringLiteral("Main"), QStringLiteral("Select")).toList();
    // SetCurveSelectRegion(4, 1) succeeds and reads back ordered as [1, 4]. (0, 6) on the six-row
    // table is refused and leaves 4 in place. (-1, 2) returns false but leaves no region (length
    // 0). LowerSelect(9) then gives 0.
    EXPECT_EQ(answer, (QVariantList{true, 1, 4, false, 4, false, 0, 0}));
}

} // namespace

#include "ChartScriptTest.moc"

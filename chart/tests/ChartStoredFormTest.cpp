/*
 * Tests for the chart's stored form: the property bag that toBag and writeBag produce, and the
 * block that WriteToStream and ReadFromStream move. roundTrip writes a chart followed by a text
 * marker, then reads a fresh chart bound to the fixture's document and expects the marker next.
 * Every round trip therefore also proves the reader consumed exactly the chart's block. The tests
 * cover which keys are left out when they match defaults, members and collections surviving one or
 * two trips, traces that refer to document tables by key, damaged or oversized input, quick views,
 * and the last line. Item-level bags for markers, lines, axes, traces, peaks, regions and fits are
 * covered as well.
 */
#include "AutomationError.h"
#include "ByteStream.h"
#include "ChartFixture.h"
#include "DocumentStream.h"
#include "PropertyBag.h"
#include "TraceLines.h"
#include "TraceMarkers.h"
#include "ZelvanGrid.h"
#include "ZelvanAxis.h"
#include "ZelvanFit.h"
#include "ZelvanFits.h"
#include "ZelvanLine.h"
#include "ZelvanLines.h"
#include "ZelvanPeak.h"
#include "ZelvanPeaks.h"
#include "ZelvanRegion.h"
#include "ZelvanRegions.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"

#include <QBuffer>

namespace {

// Writes the chart's block and a marker behind it, then reads a new chart from the block: the marker must
// follow the one value the chart wrote.
class StoredChartTest : public ChartTest
{
protected:
    // Reading on from the same stream after ReadFromStream is what exposes a reader that stops
    // short of, or runs past, the chart's block.
    std::unique_ptr<ZelvanChart> roundTrip(ZelvanChart& chart)
    {
        QByteArray bytes;
        {
            // The writer objects live in their own scope, so they are gone before the same bytes
            // are opened for reading.
            QBuffer out(&bytes);
            out.open(QIODevice::WriteOnly);
            chart.WriteToStream(&out);
            ByteStream stream(&out);
            DocumentStream::writeText(stream, QStringLiteral("next block"));
        }
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        auto read = std::make_unique<ZelvanChart>();
        read->SetTheForm(&document);
        // Clears any parent the form assignment gave, so the returned unique_ptr alone deletes the
        // chart.
        read->setParent(nullptr);
        read->ReadFromStream(&in);
        ByteStream stream(&in);
        EXPECT_EQ(DocumentStream::readText(stream), QStringLiteral("next block"));
        return read;
    }

    ChartDocument document;
};

// Returns the names writeBag emits. Since unchanged defaults are omitted, this shows which values
// count as different from their stored defaults.
QStringList storedKeys(const BagPersistable& object)
{
    PropertyBag bag;
    object.writeBag(bag);
    return bag.names();
}

TEST_F(StoredChartTest, ANewChartWithOneTraceStoresOnlyWhatDiffersFromTheDefaults)
{
    ZelvanChart chart;
    const auto t = table(QStringLiteral("CURVE"));
    chart.traces()->Add(256, t.get(), 0, 1);
    // A chart with one trace still writes its selection, zoom and axis keys, the selector, and
    // Trace1 with its count. names() is compared with a sorted list, so it must come back sorted.
    QStringList expected{"CURRENTACTION", "CurveSelector", "EPX", "EPY", "EnablePointMenu", "LASTSELECTED",
                         "LPP1", "LPP2", "LPSERIES", "NumberOfTraces", "QuickViewVisible", "SPX", "SPY",
                         "Trace1", "XAxis", "Y2Axis", "YAxis"};
    expected.sort();
    EXPECT_EQ(chart.toBag().names(), expected);
    EXPECT_EQ(chart.toBag().read(QStringLiteral("NumberOfTraces")).toInt(), 1);
}

TEST_F(StoredChartTest, TheChartsMembersSurviveARoundTrip)
{
    ZelvanChart chart;
    chart.setProperty("Tag", QStringLiteral("Chart1"));
    chart.setTitle(QStringLiteral("Polarization"));
    chart.setAllowPointDisabling(false);
    chart.setCurrentTrace(3);
    chart.setTitleTrace(2);
    chart.setShowDisabledPoints(true);
    chart.setProperty("OneToOne", true);
    // The five values read back as LPP1, LPP2, LPSERIES, CURRENTACTION and LASTSELECTED, in that
    // order.
    chart.setSelection({4, 17, 2, 0, 9});
    // The fourth value reads back as EPY.
    chart.setZoom({0.5, 1e-6, 1.5, 2e-6});
    chart.axisObject(ZelvanAxis::X_AXIS)->setUnits(QStringLiteral("V"));
    chart.axisObject(ZelvanAxis::Y_AXIS)->setIsLog(true);
    chart.axisObject(ZelvanAxis::Y2_AXIS)->setMinWidth(0.25);
    // Reversal is switched on only long enough to set it.
    options.setAllowReversing(true);
    chart.axisObject(ZelvanAxis::X_AXIS)->setIsReversed(true);
    options.setAllowReversing(false); // a stored reversal comes back whatever the option says now

    const auto read = roundTrip(chart);
    EXPECT_EQ(read->tag(), QStringLiteral("Chart1"));
    EXPECT_EQ(read->Title(), QStringLiteral("Polarization"));
    EXPECT_FALSE(read->AllowPointDisabling());
    EXPECT_EQ(read->CurrentTrace(), 3);
    EXPECT_EQ(read->titleTrace(), 2);
    EXPECT_TRUE(read->showDisabledPoints());
    EXPECT_TRUE(read->oneToOne());
    const ZelvanChart::Selection s = read->selection();
    EXPECT_EQ(QList<int>({s.LPP1, s.LPP2, s.LPSERIES, s.CURRENTACTION, s.LASTSELECTED}), QList<int>({4, 17, 2, 0, 9}));
    EXPECT_DOUBLE_EQ(read->zoom().EPY, 2e-6);
    EXPECT_EQ(read->axisObject(ZelvanAxis::X_AXIS)->units(), QStringLiteral("V"));
    EXPECT_TRUE(read->axisObject(ZelvanAxis::X_AXIS)->isReversed());
    EXPECT_TRUE(read->axisObject(ZelvanAxis::Y_AXIS)->isLog());
    EXPECT_DOUBLE_EQ(read->axisObject(ZelvanAxis::Y2_AXIS)->minWidth(), 0.25);
    // Axis(0) returns the same object as the Y axis, not a copy.
    EXPECT_EQ(read->Axis(0), read->axisObject(ZelvanAxis::Y_AXIS));
}

TEST_F(StoredChartTest, EveryCollectionSurvivesARoundTrip)
{
    ZelvanChart chart;
    const auto data = table(QStringLiteral("CURVE"));
    const auto points = table(QStringLiteral("LINE"), 2, 2);
    // Add reports success rather than returning the trace, so the trace is fetched by index.
    ZelvanTrace* trace = chart.traces()->Add(256, data.get(), 0, 1) ? chart.traces()->at(0) : nullptr;
    ASSERT_NE(trace, nullptr);
    // An empty Y2 legend must survive the trip. A trace read without one derives "Y2 - " plus its
    // legend instead, as trace 2 shows below.
    trace->setLegendTextY2(QString()); // an empty Y2 legend stays empty
    trace->markers()->setSize(7);
    trace->linesY2()->setStyle(TraceLines::lsDashDot);
    trace->setGalleryY2(3);
    chart.traces()->Add(512, data.get(), 0, 2, 1);
    chart.lines()->Add(points.get(), 2.5, -1);
    auto* peak = qobject_cast<ZelvanPeak*>(chart.peaks()->Add(0.3, 1e-5, 2e-6));
    peak->setProperty("Label", QStringLiteral("Ep"));
    peak->setProperty("BaseLine", 1);
    chart.fits()->Add(QStringLiteral("Tafel"), ZelvanFits::fcFull, QVariantList{"ba", "bc", "Icorr"},
                      QVariantList{0.12, 0.0, 1e-6}, QVariantList{"V", "V", "A"}, QVariantList{0.01, 0.02, 0.0},
                      data.get(), 0, 2);
    // Arguments are trace number 1, start point 1 and end point 3.
    auto* region = qobject_cast<ZelvanRegion*>(chart.regions()->Add(1, 1, 3));
    region->setProperty("Label", QStringLiteral("Q"));
    region->setProperty("Area", 4.5);
    region->setProperty("TimeColumn", 2);

    const auto read = roundTrip(chart);
    ASSERT_EQ(read->traces()->Count(), 4);
    const ZelvanTrace* first = read->traces()->at(0);
    EXPECT_EQ(first->LegendText(), QStringLiteral("CURVE"));
    EXPECT_EQ(first->LegendTextY2(), QString());
    EXPECT_EQ(first->markers()->Size(), 7);
    EXPECT_EQ(first->markers()->Color(), chart.traces()->at(0)->markers()->Color());
    EXPECT_EQ(first->linesY2()->Style(), TraceLines::lsDashDot);
    EXPECT_EQ(first->GalleryY2(), 3);
    EXPECT_EQ(read->traces()->at(1)->Y2Column(), 1);
    EXPECT_EQ(read->traces()->at(1)->LegendTextY2(), QStringLiteral("Y2 - CURVE"));
    EXPECT_EQ(read->traces()->at(2)->LegendText(), QStringLiteral("Line 1"));
    EXPECT_EQ(read->traces()->at(3)->LegendText(), QStringLiteral("Fit 1 [Tafel]"));
    // The tables travel whole: the document does not list them.
    auto* stored = qobject_cast<ZelvanTable*>(read->traces()->at(0)->DataSource());
    ASSERT_NE(stored, nullptr);
    // The trace's table comes back from the block itself with its 4 rows and cell values.
    EXPECT_EQ(stored->Rows(), 4);
    EXPECT_FLOAT_EQ(stored->cell(1, 3), 103);

    ASSERT_EQ(read->lines()->Count(), 1);
    EXPECT_DOUBLE_EQ(read->lines()->item(1)->slope(), 2.5);
    EXPECT_DOUBLE_EQ(read->lines()->item(1)->intercept(), -1);
    ASSERT_EQ(read->peaks()->Count(), 1);
    EXPECT_EQ(read->peaks()->item(1)->label(), QStringLiteral("Ep"));
    EXPECT_EQ(read->peaks()->item(1)->baseLine().toInt(), 1);
    EXPECT_DOUBLE_EQ(read->peaks()->item(1)->yBase(), 2e-6);
    ASSERT_EQ(read->fits()->Count(), 1);
    const ZelvanFit* fit = read->fits()->item(1);
    EXPECT_EQ(fit->name(), QStringLiteral("Tafel"));
    EXPECT_EQ(fit->ParamLabels().toList(), QVariantList({"ba", "bc", "Icorr"}));
    EXPECT_EQ(fit->ParamValues().toList(), QVariantList({0.12, 0.0, 1e-6}));
    EXPECT_EQ(fit->ParamErrors().toList(), QVariantList({0.01, 0.02, 0.0}));
    EXPECT_EQ(fit->ParamUnits().toList(), QVariantList({"V", "V", "A"}));
    ASSERT_EQ(read->regions()->Count(), 1);
    const ZelvanRegion* r = read->regions()->item(1);
    EXPECT_EQ(QList<int>({r->traceNumber(), r->startPoint(), r->endpoint(), r->timeColumn()}), QList<int>({1, 1, 3, 2}));
    EXPECT_EQ(r->label(), QStringLiteral("Q"));
    EXPECT_DOUBLE_EQ(r->property("Area").toDouble(), 4.5);

    // Lines and fits are matched to their traces by order, so a second trip keeps the pairing.
    const auto again = roundTrip(*read);
    EXPECT_EQ(again->traces()->Count(), 4);
    EXPECT_EQ(again->lines()->Count(), 1);
    EXPECT_EQ(again->fits()->Count(), 1);
}

// Covers a trace whose table lives in the document's object list. Its key is the table's parent
// text, "!", and its tag: "/data/run.dta" and "CURVE" give "/data/run.dta!CURVE".
TEST_F(StoredChartTest, ATraceWhoseTableIsUnsetStoresItsKeyAndTheWriteGoesOn)
{
    ZelvanChart chart;
    chart.SetTheForm(&document);
    chart.setParent(nullptr);
    const auto listed = table(QStringLiteral("CURVE"));
    listed->setParentText(QStringLiteral("/data/run.dta"));
    document.objects.Add(listed.get());
    chart.traces()->Add(256, listed.get(), 0, 1);
    const auto points = table(QStringLiteral("L"), 2, 2);
    chart.lines()->Add(points.get(), 1, 0);

    // A new trace stores its table whole at its first save, and by key once it was read back.
    const auto once = roundTrip(chart);
    EXPECT_NE(once->traces()->at(0)->table(), nullptr);
    EXPECT_EQ(once->traces()->at(0)->dataSourceKey(), QStringLiteral("/data/run.dta!CURVE"));
    // A trace that was read back is stored by key only, so after a second trip table() is null and
    // the key alone finds the data.
    const auto twice = roundTrip(*once);
    ZelvanTrace* trace = twice->traces()->at(0);
    EXPECT_EQ(trace->table(), nullptr);
    EXPECT_EQ(trace->dataSourceKey(), QStringLiteral("/data/run.dta!CURVE"));

    document.objects.Clear(); // the table is gone from the document: the trace cannot find it
    EXPECT_EQ(trace->DataSource(), nullptr);
    // Writing a trace whose table cannot be found still stores its key. The trip keeps both traces
    // (the trace and the line's trace) and the line.
    const auto again = roundTrip(*twice);
    ASSERT_EQ(again->traces()->Count(), 2);
    EXPECT_EQ(again->traces()->at(0)->dataSourceKey(), QStringLiteral("/data/run.dta!CURVE"));
    EXPECT_EQ(again->lines()->Count(), 1);

    document.objects.Add(listed.get()); // and it finds the table by its key once it is back
    EXPECT_EQ(again->traces()->at(0)->DataSource(), listed.get());
}

// Puts a text value where a bag is expected. Reading throws, yet the chart must keep every default
// rather than being left half read.
TEST_F(StoredChartTest, ABlockThatIsNoByteArrayLeavesTheDefaultsAndSaysSo)
{
    QByteArray bytes;
    {
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        ByteStream stream(&out);
        DocumentStream::writeText(stream, QStringLiteral("not a bag"));
    }
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    ZelvanChart chart;
    QObject* xAxis = chart.Axis(2);
    EXPECT_THROW(chart.ReadFromStream(&in), AutomationError); // the document names what it left out
    EXPECT_EQ(chart.tag(), QString());
    EXPECT_EQ(chart.CurrentTrace(), 1);
    EXPECT_EQ(chart.titleTrace(), -1);
    const ZelvanChart::Selection s = chart.selection();
    EXPECT_EQ(QList<int>({s.LPP1, s.LPP2, s.LPSERIES}), QList<int>({-1, -1, -1}));
    EXPECT_DOUBLE_EQ(chart.zoom().SPX, -1);
    EXPECT_EQ(chart.traces()->Count(), 0);
    // The failed read does not replace the axis objects: Axis(2) is still the same pointer.
    EXPECT_EQ(chart.Axis(2), xAxis);
}

// The bag claims three traces. Trace2 holds a ZelvanLine, so it is skipped and Trace1 and Trace3
// are read, giving two traces with "three" at index 1.
TEST_F(StoredChartTest, AbsentOrDamagedItemsArePassedOver)
{
    PropertyBag bag;
    bag.write(QStringLiteral("NumberOfTraces"), 3);
    ZelvanTrace first, third;
    first.setLegendText(QStringLiteral("one"));
    third.setLegendText(QStringLiteral("three"));
    bag.writeObject(QStringLiteral("Trace1"), &first);
    bag.writeObject(QStringLiteral("Trace3"), &third);
    ZelvanLine notATrace;
    bag.writeObject(QStringLiteral("Trace2"), &notATrace);
    // A count larger than the number of keys in the bag is refused as a whole, so not one peak is
    // read.
    bag.write(QStringLiteral("NumberOfPeaks"), 40000); // more than the bag holds keys: none read
    ZelvanChart chart;
    chart.restore(PropertyBag::fromBytes(bag.toBytes()));
    ASSERT_EQ(chart.traces()->Count(), 2);
    EXPECT_EQ(chart.traces()->at(1)->LegendText(), QStringLiteral("three"));
    EXPECT_EQ(chart.peaks()->Count(), 0);
}

TEST_F(StoredChartTest, ACollectionBeyondA16BitCountIsStoredWhole)
{
    // Cutting the items at 32767 lost the rest while the save reported success: every item is stored.
    ZelvanChart chart;
    // 32770 is three past 32767, the largest value a signed 16-bit count holds.
    for (int i = 0; i < 32770; ++i)
        chart.peaks()->AddExisting(new ZelvanPeak);
    const PropertyBag bag = chart.toBag();
    EXPECT_EQ(bag.read(QStringLiteral("NumberOfPeaks")).toInt(), 32770);
    // Item keys are numbered from 1, so the last peak is "Peak32770".
    EXPECT_TRUE(bag.contains(QStringLiteral("Peak32770")));
    ZelvanChart read;
    read.restore(PropertyBag::fromBytes(bag.toBytes()));
    EXPECT_EQ(read.peaks()->Count(), 32770);
}

TEST_F(StoredChartTest, TheTextQuickViewComesBackShownTheGridQuickViewHidden)
{
    ZelvanChart chart;
    chart.SetQuickText(QStringLiteral("Ecorr = 1.235 mV"));
    chart.setQuickView(ZelvanChart::qvText);
    auto read = roundTrip(chart);
    EXPECT_TRUE(read->quickViewShown());
    EXPECT_EQ(read->QuickView(), ZelvanChart::qvText);
    EXPECT_EQ(read->quickText(), QStringLiteral("Ecorr = 1.235 mV"));
    // Binding the read chart to a control reports the text quick view to the link as shown.
    read->PostInitialize(&control, true);
    EXPECT_EQ(lastLink->quickViews, QList<int>({ZelvanChart::qvText}));

    ZelvanGrid grid;
    grid.setProperty("Tag", QStringLiteral("Grid1"));
    ZelvanChart withGrid;
    withGrid.SetQuickGrid(&grid);
    withGrid.setQuickView(ZelvanChart::qvGrid);
    // A grid quick view is stored by the grid's tag.
    EXPECT_EQ(withGrid.toBag().read(QStringLiteral("QuickViewGrid")).toString(), QStringLiteral("Grid1"));
    read = roundTrip(withGrid);
    // A grid quick view comes back selected but hidden. Saving it again writes QuickViewVisible
    // false and no grid tag.
    EXPECT_FALSE(read->quickViewShown());
    EXPECT_EQ(read->QuickView(), ZelvanChart::qvGrid);
    const PropertyBag again = read->toBag();
    EXPECT_FALSE(again.read(QStringLiteral("QuickViewVisible")).toBool());
    EXPECT_FALSE(again.contains(QStringLiteral("QuickViewGrid")));

    ZelvanChart hidden;
    hidden.SetQuickText(QStringLiteral("x"));
    hidden.setQuickView(ZelvanChart::qvText);
    // 7 is not an accepted quick view, and the chart falls back to 0. A chart saved that way reads
    // back with nothing shown.
    hidden.setQuickView(7);
    EXPECT_EQ(hidden.QuickView(), 0);
    EXPECT_FALSE(roundTrip(hidden)->quickViewShown());
}

TEST_F(StoredChartTest, TheLastLineIsStoredByItsPlaceInTheAnnotationList)
{
    QObject first, drawn;
    ZelvanChart chart;
    RecordingLink& link = bind(chart);
    link.annotations = {&first, &drawn};
    EXPECT_FALSE(chart.toBag().contains(QStringLiteral("LastLine")));
    // LastLine is stored as the 1-based place of the object in the link's annotation list: drawn
    // is second, so 2.
    chart.setLastLine(&drawn);
    EXPECT_EQ(chart.toBag().read(QStringLiteral("LastLine")).toInt(), 2);

    auto read = roundTrip(chart);
    EXPECT_EQ(read->lastLine(), nullptr); // until its control is bound
    // Before binding, the read chart keeps the stored place and writes it out again unchanged.
    EXPECT_EQ(read->toBag().read(QStringLiteral("LastLine")).toInt(), 2);
    QObject loadedControl, loadedFirst, loadedDrawn; // as the control's own block restores its annotations
    // Initialize, then the annotation list, then PostInitialize: place 2 is resolved against the
    // list only at PostInitialize.
    read->Initialize(&loadedControl);
    lastLink->annotations = {&loadedFirst, &loadedDrawn};
    read->PostInitialize(&loadedControl, true);
    EXPECT_EQ(read->lastLine(), &loadedDrawn);
    // Deleting the last line clears it, and the key is no longer written.
    read->DeleteLastLine(false);
    EXPECT_EQ(read->lastLine(), nullptr);
    EXPECT_FALSE(read->toBag().contains(QStringLiteral("LastLine")));
}

TEST(ChartItemForms, StylesWriteWhatDiffersFromTheirStoredDefaults)
{
    TraceMarkers markers;
    // A new TraceMarkers writes Shape and Size, so its constructed values differ from its stored
    // defaults. Once size 3 and shape msNone are set, nothing is written.
    EXPECT_EQ(storedKeys(markers), QStringList({"Shape", "Size"}));
    markers.setSize(3);
    markers.setShape(TraceMarkers::msNone);
    EXPECT_TRUE(storedKeys(markers).isEmpty());
    TraceMarkers fromEmpty;
    fromEmpty.readBag(PropertyBag());
    // An empty bag gives spacing 1, size 3, color 0 and shape 0.
    EXPECT_EQ(QList<int>({fromEmpty.Spacing(), fromEmpty.Size(), fromEmpty.Color(), fromEmpty.Shape()}),
              QList<int>({1, 3, 0, 0}));
    TraceLines lines;
    EXPECT_TRUE(storedKeys(lines).isEmpty());
    lines.setStyle(TraceLines::lsTransparent);
    // lsTransparent is not accepted, so the style stays lsSolid.
    EXPECT_EQ(lines.Style(), TraceLines::lsSolid);
    lines.setWidth(-4); // stored unchanged
    EXPECT_EQ(storedKeys(lines), QStringList({"Width"}));

    ZelvanAxis axis;
    EXPECT_TRUE(storedKeys(axis).isEmpty());
    ZelvanTrace trace;
    // -1 is written as a Y2 column, while 0 is left out as the stored default.
    trace.setY2Column(-1);
    EXPECT_TRUE(storedKeys(trace).contains(QStringLiteral("Y2Column")));
    trace.setY2Column(0);
    EXPECT_FALSE(storedKeys(trace).contains(QStringLiteral("Y2Column")));
    ZelvanTrace fromBag;
    PropertyBag bag;
    bag.write(QStringLiteral("LegendText"), QStringLiteral("CURVE"));
    fromBag.readBag(bag);
    // Without a stored Y2 legend, the trace derives one from its legend: "CURVE" gives "Y2 -
    // CURVE". Visibility defaults to false when absent.
    EXPECT_EQ(fromBag.LegendTextY2(), QStringLiteral("Y2 - CURVE"));
    EXPECT_FALSE(fromBag.Visible());

    ZelvanPeak peak;
    peak.setProperty("BaseLine", 0);
    EXPECT_FALSE(storedKeys(peak).contains(QStringLiteral("BaseLine")));
    ZelvanRegion region;
    // Trace 1, start 2, end 3 all differ from their defaults, so all three keys are written.
    region.setRange(1, 2, 3);
    EXPECT_EQ(storedKeys(region), QStringList({"EndPoint", "StartPoint", "TraceNumber"}));
    ZelvanRegion readRegion;
    readRegion.readBag(PropertyBag());
    EXPECT_EQ(readRegion.property("BaseLine").toInt(), 0);
}

TEST(ChartItemForms, ADeeplyNestedStoredFormIsRefused)
{
    // Traces whose table is again a trace, 40 levels deep: the bytes are well formed, the nesting is not.
    std::vector<std::unique_ptr<ZelvanTrace>> chain;
    // One innermost trace plus 40 wrappers gives 41 traces, each the data source of the next.
    chain.push_back(std::make_unique<ZelvanTrace>());
    for (int level = 0; level < 40; ++level) {
        auto outer = std::make_unique<ZelvanTrace>();
        outer->setDataSource(chain.back().get());
        chain.push_back(std::move(outer));
    }
    PropertyBag bag;
    chain.back()->writeBag(bag);
    ZelvanTrace top;
    // Reading refuses the depth with AutomationError rather than recursing through every level.
    EXPECT_THROW(top.readBag(bag), AutomationError);
}

TEST(ChartItemForms, FitsBoundCheckTheirParameterArrays)
{
    ZelvanFit fit;
    fit.setParamLabels(QVariantList{"a", "b", "c"});
    fit.setParamValues(QVariantList{1.0, 0});
    fit.setParamErrors(QVariantList{0.5});
    PropertyBag bag;
    // The bag gets ParamCount 2, all three labels, only ParamValue0 (ParamValue1 is 0, a default)
    // and ParamError0.
    fit.writeBag(bag); // the shorter arrays give their defaults
    EXPECT_EQ(bag.read(QStringLiteral("ParamCount")).toInt(), 2);
    EXPECT_EQ(bag.names(), QStringList({"ParamCount", "ParamError0", "ParamLabel0", "ParamLabel1", "ParamLabel2",
                                        "ParamValue0"}));
    ZelvanFit read;
    read.readBag(bag);
    // Reading uses the three labels and fills missing values with 0.0 and missing units with empty
    // strings.
    EXPECT_EQ(read.ParamValues().toList(), QVariantList({1.0, 0.0, 0.0}));
    EXPECT_EQ(read.ParamUnits().toList(), QVariantList({"", "", ""}));

    ZelvanFit none; // no labels: no parameters, and none come back
    PropertyBag empty;
    none.writeBag(empty);
    ZelvanFit noneRead;
    noneRead.readBag(empty);
    EXPECT_FALSE(noneRead.ParamLabels().isValid());

    // A negative count and one beyond the keys present both read as no parameters.
    for (const int count : {-7, 40000}) {
        PropertyBag damaged;
        damaged.write(QStringLiteral("ParamCount"), count);
        ZelvanFit from;
        from.readBag(damaged);
        EXPECT_FALSE(from.ParamLabels().isValid()) << count;
    }
    ZelvanFit single;
    single.setParamLabels(QVariantList{"R"});
    PropertyBag one;
    single.writeBag(one);
    // With one label, no ParamCount key is written.
    EXPECT_FALSE(one.contains(QStringLiteral("ParamCount")));
}

} // namespace

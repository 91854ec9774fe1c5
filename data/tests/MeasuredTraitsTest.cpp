// The family analyses on examples that carry the traits of measured files (tools/make_examples.py): a cycling
// record of 1-s time resolution that repeats a time stamp at every step start, a single voltammetric cycle whose
// last segment has three points, and a polarization scan that runs into a diffusion plateau and hydrogen
// evolution. Each opens in the program with its family's script, runs its commands as menu clicks, and gives
// what the generator put into it (data/examples/ExampleTruth.json); a selection on the chart changes the part of
// the curve an analysis works on. The program itself runs each command headless in QC mode.
#include "ExamplesFixture.h"
#include "ProgramRunFixture.h"
#include "BandTool.h"
#include "ChartCommandIds.h"
#include "ChartContainer.h"
#include "ChartControl.h"
#include "ZelvanAxis.h"
#include "ZelvanFits.h"
#include "ZelvanPage.h"
#include "ZelvanPeak.h"
#include "ZelvanPages.h"
#include "ZelvanPeaks.h"
#include "ZelvanScript.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QTest>

#include <cmath>

namespace {

class MeasuredTraitsTest : public ExamplesTest
{
protected:
    // An X region on the chart from a to b, as a release of the X-region tool leaves it.
    static void selectXRegion(ZelvanChart* c, double a, double b)
    {
        ZelvanChart::ZoomWindow zoom = c->zoom();
        zoom.SPX = a;
        zoom.EPX = b;
        c->setZoom(zoom);
        ZelvanChart::Selection s = c->selection();
        s.LASTSELECTED = 6;
        s.CURRENTACTION = 0;
        c->setSelection(s);
    }
};

// Every cycle's charge and discharge capacity, coulombic efficiency and energies within 0.01 % of the
// generator's integrals over the time the record's clock counts, although each step's first row repeats the time
// stamp before it: the energies integrate the voltage by the trapezoid rule (the voltage at each interval's end
// is 0.02 % off). The capacity chart's axis names both series it draws, the pages of the further cycles plot
// voltage against time, and the summary gives every cycle.
TEST_F(MeasuredTraitsTest, RepeatedTimeStampsAddNoCharge)
{
    const QJsonArray cycles = truth("BatteryCyclingRepeatedTimes").value(QStringLiteral("Cycles")).toArray();
    ASSERT_EQ(cycles.size(), 3);
    for (const char* file : {"BatteryCyclingRepeatedTimes.DTA", "BatteryCyclingRepeatedTimes3.DTA"}) {
        QuarroDoc* doc = open(QString::fromLatin1(file));
        ASSERT_NE(doc, nullptr) << texts();
        // The trait itself: time stamps that repeat at the step starts, and a first row at the start.
        ZelvanTable* first = table(doc, QStringLiteral("CYCLE1"));
        ASSERT_NE(first, nullptr);
        const QList<float> t = first->Column(1);
        int repeated = 0;
        for (int k = 1; k < t.size(); ++k)
            repeated += t[k] == t[k - 1] ? 1 : 0;
        // the rest, the discharge and the second rest start on a repeated time; a rest's end sample 0.3 s after
        // its last periodic one repeats it too
        EXPECT_EQ(repeated, 5) << file;
        EXPECT_EQ(t.value(0), 0.0f);
        ASSERT_NO_FATAL_FAILURE(click("miBattCapacity"));
        ZelvanTable* r = result(doc, "CycleCapacity");
        ASSERT_NE(r, nullptr) << file;
        ASSERT_EQ(r->Rows(), 3);
        for (int c = 0; c < 3; ++c) {
            const QJsonObject want = cycles[c].toObject();
            for (const char* column : {"Charge", "Discharge", "ChargeEnergy", "DischargeEnergy"}) {
                const double expected = want.value(QLatin1String(column)).toDouble();
                EXPECT_NEAR(cell(r, column, c), expected, 1e-4 * expected) << file << " cycle " << c + 1 << " " << column;
            }
            EXPECT_NEAR(cell(r, "Efficiency", c), want.value(QStringLiteral("Efficiency")).toDouble(), 0.01)
                << file << " cycle " << c + 1;
            EXPECT_TRUE(doc->Notify().contains(QStringLiteral("cycle %1 charge").arg(c + 1))) << doc->Notify().toStdString();
        }
        ZelvanChart* capacity = chart(doc, 5, "CapacityChart");
        ASSERT_NE(capacity, nullptr);
        ASSERT_EQ(capacity->traces()->Count(), 2);
        auto* yAxis = qobject_cast<ZelvanAxis*>(capacity->Axis(0));
        ASSERT_NE(yAxis, nullptr);
        const QString axis = yAxis->title();
        EXPECT_TRUE(axis.contains(QStringLiteral("Charge")) && axis.contains(QStringLiteral("Discharge"))) << axis.toStdString();
        for (int page = 2; page <= 3; ++page) {
            const QString name = QStringLiteral("CYCLE%1").arg(page);
            ZelvanChart* cycle = chart(doc, page, (name + QStringLiteral("Chart")).toLatin1().constData());
            ASSERT_NE(cycle, nullptr) << name.toStdString();
            ASSERT_GE(cycle->traces()->Count(), 1);
            EXPECT_EQ(cycle->traces()->list().first()->XColumn(), 1) << "time";
            EXPECT_EQ(cycle->traces()->list().first()->YColumn(), 2) << "voltage";
        }
        EXPECT_TRUE(messages.empty()) << texts();
        if (std::string(file) == "BatteryCyclingRepeatedTimes.DTA")
            screenshots(doc, QStringLiteral("battery-repeated-times"));
        ASSERT_TRUE(closeUnsaved(doc));
    }
}

// A single cycle that ends three points after its second vertex: the background subtraction leaves out that
// segment, says so, and corrects the rest; smoothing and the peaks go on from there.
TEST_F(MeasuredTraitsTest, BackgroundSubtractionLeavesOutAShortLastSegment)
{
    const QJsonObject t = truth("CyclicVoltammetryShortSegment");
    const int rows = t.value(QStringLiteral("Rows")).toInt();
    const int tail = t.value(QStringLiteral("LastSegmentPoints")).toInt();
    const double cdl = t.value(QStringLiteral("Cdl")).toDouble();
    for (const char* file : {"CyclicVoltammetryShortSegment.DTA", "CyclicVoltammetryShortSegment3.DTA"}) {
        QuarroDoc* doc = open(QString::fromLatin1(file));
        ASSERT_NE(doc, nullptr) << texts();
        ASSERT_NO_FATAL_FAILURE(click("miCVBackground"));
        EXPECT_TRUE(doc->Notify().contains(QStringLiteral("CURVE1 segment 3 (3 points)"))) << doc->Notify().toStdString();
        ZelvanTable* background = result(doc, "CVBackground");
        ASSERT_NE(background, nullptr) << file;
        EXPECT_NEAR(cell(background, "Cdl"), cdl, 0.06 * cdl) << file;
        ZelvanTable* corrected = result(doc, "CURVE1Corrected");
        ASSERT_NE(corrected, nullptr) << file;
        EXPECT_EQ(corrected->Rows(), rows - tail);
        ASSERT_NO_FATAL_FAILURE(click("miCVSmooth"));
        ASSERT_NO_FATAL_FAILURE(click("miCVPeaks"));
        ZelvanTable* peaks = result(doc, "CVPeaks");
        ASSERT_NE(peaks, nullptr) << file;
        EXPECT_NEAR(cell(peaks, "EHalf"), t.value(QStringLiteral("E0")).toDouble(), 0.003) << file;
        EXPECT_NEAR(cell(peaks, "DeltaEp"), t.value(QStringLiteral("PeakSeparation")).toDouble(), 0.004) << file;
        EXPECT_TRUE(messages.empty()) << texts();
        if (std::string(file) == "CyclicVoltammetryShortSegment.DTA")
            screenshots(doc, QStringLiteral("voltammetry-short-segment"));
        ASSERT_TRUE(closeUnsaved(doc));
    }
}

// The background's charging current is found only where the current is capacitive, on single cycles that start
// at either end of the window, in the double-layer region or in a peak's tail: a Cdl within 5 % of the
// generator's or a refusal that names the cycle and changes nothing; never a Cdl that is not positive. The
// blank's sweeps are flat everywhere and give it from both; a window set in the script options on a faradaic
// part of the curve is refused too.
TEST_F(MeasuredTraitsTest, BackgroundOnlyWhereTheCurrentIsCapacitive)
{
    for (const char* name : {"CyclicVoltammetry", "CyclicVoltammetryReduction", "CyclicVoltammetryBlank",
                             "CyclicVoltammetryPeakTail", "CyclicVoltammetryReductionTail"}) {
        const QJsonObject t = truth(name);
        const double cdl = t.value(QStringLiteral("Cdl")).toDouble();
        ASSERT_GT(cdl, 0) << name;
        const bool doubleLayer = t.value(QStringLiteral("Region")).toString() != QLatin1String("peak tail");
        for (const QString& file : {QLatin1String(name) + QStringLiteral(".DTA"), QLatin1String(name) + QStringLiteral("3.DTA")}) {
            QuarroDoc* doc = open(file);
            ASSERT_NE(doc, nullptr) << texts();
            ASSERT_NO_FATAL_FAILURE(click("miCVBackground"));
            ZelvanTable* background = result(doc, "CVBackground");
            const std::string notice = doc->Notify().toStdString();
            if (background) {
                EXPECT_NEAR(cell(background, "Cdl"), cdl, 0.05 * cdl) << file.toStdString() << ": " << notice;
                EXPECT_NE(result(doc, "CURVE1Corrected"), nullptr);
            } else {
                EXPECT_FALSE(doubleLayer) << file.toStdString() << ": " << notice;
                EXPECT_TRUE(doc->Notify().startsWith(QStringLiteral("Background not subtracted: no double-layer region in CURVE1: ")))
                    << notice;
                EXPECT_EQ(result(doc, "CURVE1Corrected"), nullptr);
            }
            if (std::string(name) == "CyclicVoltammetryBlank") {
                EXPECT_TRUE(doc->Notify().contains(QStringLiteral("from both sweeps of CURVE1"))) << notice;
            }
            EXPECT_TRUE(messages.empty()) << texts();
            ASSERT_TRUE(closeUnsaved(doc));
        }
    }
    // The script options' window, over the first 30 mV of the example's cycle: both sweeps, the falling one
    // still in the reduction's tail there. Refused, naming the window; then over the double-layer start alone.
    QuarroDoc* doc = open(QStringLiteral("CyclicVoltammetry.DTA"));
    ASSERT_NE(doc, nullptr) << texts();
    auto* script = qobject_cast<ZelvanScript*>(doc->ZelvanScript());
    ASSERT_NE(script, nullptr);
    script->SetOption(QStringLiteral("BaselineLow"), QStringLiteral("-0.1"), false);
    script->SetOption(QStringLiteral("BaselineHigh"), QStringLiteral("-0.07"), false);
    ASSERT_NO_FATAL_FAILURE(click("miCVBackground"));
    EXPECT_EQ(result(doc, "CVBackground"), nullptr);
    EXPECT_TRUE(doc->Notify().contains(QStringLiteral("CURVE1 from -0.1000 to -0.07"))) << doc->Notify().toStdString();
    EXPECT_TRUE(doc->Notify().contains(QStringLiteral("faradaic"))) << doc->Notify().toStdString();
    script->SetOption(QStringLiteral("BaselineLow"), QString(), false);
    script->SetOption(QStringLiteral("BaselineHigh"), QString(), false);
    ASSERT_TRUE(closeUnsaved(doc));
}

// A scan with a diffusion plateau and hydrogen evolution: the Tafel fit over its default window about Ecorr
// recovers the generator's slopes within 5 mV/decade; the fitted curve and both Tafel lines are drawn with their
// legend entries and Ecorr/Icorr is marked.
TEST_F(MeasuredTraitsTest, TafelFitOverItsWindowIgnoresThePlateau)
{
    const QJsonObject t = truth("PolarizationPlateau");
    const double betaA = t.value(QStringLiteral("BetaA")).toDouble(), betaC = t.value(QStringLiteral("BetaC")).toDouble();
    const double ecorr = t.value(QStringLiteral("Ecorr")).toDouble(), icorr = t.value(QStringLiteral("Icorr")).toDouble();
    for (const char* file : {"PolarizationPlateau.DTA", "PolarizationPlateau3.DTA"}) {
        QuarroDoc* doc = open(QString::fromLatin1(file));
        ASSERT_NE(doc, nullptr) << texts();
        ASSERT_NO_FATAL_FAILURE(click("miPolTafelFit"));
        ZelvanTable* tafel = result(doc, "TafelResults");
        ASSERT_NE(tafel, nullptr) << file;
        EXPECT_NEAR(cell(tafel, "BetaA"), betaA, 0.005) << file;
        EXPECT_NEAR(cell(tafel, "BetaC"), betaC, 0.005) << file;
        EXPECT_NEAR(cell(tafel, "Ecorr"), ecorr, 0.003) << file;
        EXPECT_NEAR(cell(tafel, "Icorr"), icorr, 0.1 * icorr) << file;
        // the window: 50 to 250 mV on each side of Ecorr, 2 mV steps
        EXPECT_NEAR(cell(tafel, "Lowest"), ecorr - 0.250, 0.003) << file;
        EXPECT_NEAR(cell(tafel, "Highest"), ecorr + 0.250, 0.003) << file;
        EXPECT_NEAR(cell(tafel, "Points"), 202, 2) << file;
        ZelvanChart* plot = chart(doc, 1, "TafelChart");
        ASSERT_NE(plot, nullptr);
        EXPECT_EQ(plot->fits()->Count(), 1);
        QStringList legends;
        for (ZelvanTrace* trace : plot->traces()->list()) {
            legends << trace->LegendText();
            // drawn: the plot hides a trace whose units are not those of the scan's axes
            EXPECT_TRUE(trace->Visible()) << trace->LegendText().toStdString();
        }
        EXPECT_TRUE(legends.contains(QStringLiteral("Butler-Volmer fit"))) << legends.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(legends.filter(QStringLiteral("Tafel line")).size(), 2) << legends.join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(plot->peaks()->Count(), 1);
        EXPECT_TRUE(messages.empty()) << texts();
        if (std::string(file) == "PolarizationPlateau.DTA")
            screenshots(doc, QStringLiteral("polarization-plateau"));
        ASSERT_TRUE(closeUnsaved(doc));
    }
}

// What the user selects on the chart is the part of the curve the analysis uses: a curve portion (as the
// keyboard panel sets it) on the Tafel plot, an X region of potentials on the voltammogram and of times on the
// transient; points disabled on the chart are left out.
TEST_F(MeasuredTraitsTest, ASelectionOnTheChartChoosesTheWindow)
{
    QuarroDoc* doc = open(QStringLiteral("PolarizationPlateau.DTA"));
    ASSERT_NE(doc, nullptr) << texts();
    ZelvanChart* plot = chart(doc, 1, "TafelChart");
    ASSERT_NE(plot, nullptr);
    auto* shown = qobject_cast<ZelvanTable*>(plot->traces()->list().first()->DataSource());
    ASSERT_NE(shown, nullptr);
    // the rows of the plot from 150 mV below to 150 mV above Ecorr
    const double ecorr = truth("PolarizationPlateau").value(QStringLiteral("Ecorr")).toDouble();
    const QList<float> e = shown->Column(2);
    int from = -1, to = -1;
    for (int k = 0; k < e.size(); ++k)
        if (std::abs(e[k] - ecorr) <= 0.150 + 1e-4) {
            from = from < 0 ? k : from;
            to = k;
        }
    ASSERT_GT(to - from, 100);
    plot->setCurrentTrace(1);
    ASSERT_TRUE(plot->SetCurveSelectRegion(to, from));
    shown->Enabled(to, false); // the last point of the portion disabled on the plot
    ASSERT_NO_FATAL_FAILURE(click("miPolTafelFit"));
    ZelvanTable* tafel = result(doc, "TafelResults");
    ASSERT_NE(tafel, nullptr);
    EXPECT_EQ(cell(tafel, "Points"), to - from);
    EXPECT_NEAR(cell(tafel, "Lowest"), e[from], 1e-5);
    EXPECT_NEAR(cell(tafel, "Highest"), e[to - 1], 1e-5);
    EXPECT_TRUE(doc->Notify().contains(QStringLiteral("selected curve portion"))) << doc->Notify().toStdString();
    // The polarization resistance over the same portion: its points, not the 10 mV about Ecorr.
    ASSERT_NO_FATAL_FAILURE(click("miPolResistance"));
    ZelvanTable* rp = result(doc, "PolarizationResistance");
    ASSERT_NE(rp, nullptr);
    EXPECT_EQ(cell(rp, "Points"), to - from);
    // Cleared, the default window again.
    plot->SetCurveSelectRegion(-1, -1);
    ASSERT_NO_FATAL_FAILURE(click("miPolTafelFit"));
    EXPECT_NEAR(cell(tafel, "Lowest"), ecorr - 0.250, 0.003);
    ASSERT_NO_FATAL_FAILURE(click("miPolResistance"));
    EXPECT_EQ(cell(rp, "Points"), 11);
    // A portion of the anodic branch alone, 50 to 200 mV above Ecorr: its Tafel line, extrapolated to the scan's
    // Ecorr for Icorr; no cathodic slope.
    const QJsonObject t = truth("PolarizationPlateau");
    int anodicFrom = -1, anodicTo = -1;
    for (int k = 0; k < e.size(); ++k)
        if (e[k] - ecorr >= 0.050 - 1e-4 && e[k] - ecorr <= 0.200 + 1e-4) {
            anodicFrom = anodicFrom < 0 ? k : anodicFrom;
            anodicTo = k;
        }
    ASSERT_TRUE(plot->SetCurveSelectRegion(anodicFrom, anodicTo));
    ASSERT_NO_FATAL_FAILURE(click("miPolTafelFit"));
    EXPECT_NEAR(cell(tafel, "BetaA"), t.value(QStringLiteral("BetaA")).toDouble(), 0.005);
    EXPECT_TRUE(std::isnan(cell(tafel, "BetaC")));
    EXPECT_NEAR(cell(tafel, "Icorr"), t.value(QStringLiteral("Icorr")).toDouble(), 0.15 * t.value(QStringLiteral("Icorr")).toDouble());
    EXPECT_TRUE(doc->Notify().contains(QStringLiteral("anodic branch alone"))) << doc->Notify().toStdString();
    // An X region on the log current axis: the enabled points of both branches whose |I| lies within it.
    selectXRegion(plot, 3e-3, 3e-5);
    int within = 0;
    const QList<float> current = shown->AbsColumn(3);
    const QList<bool> enabled = shown->EnabledColumn();
    for (int k = 0; k < current.size(); ++k)
        within += enabled[k] && current[k] >= 3e-5 && current[k] <= 3e-3 ? 1 : 0;
    ASSERT_NO_FATAL_FAILURE(click("miPolTafelFit"));
    EXPECT_EQ(cell(tafel, "Points"), within);
    EXPECT_GT(within, 100);
    EXPECT_TRUE(doc->Notify().contains(QStringLiteral("selected X region"))) << doc->Notify().toStdString();
    ASSERT_TRUE(closeUnsaved(doc));

    // The peaks of the voltammogram within an X region that holds only the anodic wave's rising foot: the
    // largest current there lies at the region's upper end, which is no peak; the earlier peaks stay.
    doc = open(QStringLiteral("CyclicVoltammetry.DTA"));
    ASSERT_NE(doc, nullptr) << texts();
    ASSERT_NO_FATAL_FAILURE(click("miCVPeaks"));
    ZelvanTable* peaks = result(doc, "CVPeaks");
    ASSERT_NE(peaks, nullptr);
    const double epa = cell(peaks, "Epa");
    EXPECT_GT(epa, 0.2);
    ZelvanChart* cv = chart(doc, 1, "CVChart");
    ASSERT_NE(cv, nullptr);
    selectXRegion(cv, 0.15, -0.05);
    ASSERT_NO_FATAL_FAILURE(click("miCVPeaks"));
    EXPECT_EQ(cell(peaks, "Epa"), epa);
    EXPECT_TRUE(doc->Notify().contains(QStringLiteral("selected X region"))) << doc->Notify().toStdString();
    EXPECT_TRUE(doc->Notify().contains(QStringLiteral("no anodic peak in CURVE1"))) << doc->Notify().toStdString();
    // An X region about the anodic peak alone: that peak, and no cathodic one (the falling sweep's current
    // there only falls).
    selectXRegion(cv, 0.2, 0.3);
    ASSERT_NO_FATAL_FAILURE(click("miCVPeaks"));
    EXPECT_NEAR(cell(peaks, "Epa"), epa, 0.004);
    EXPECT_TRUE(std::isnan(cell(peaks, "Epc")));
    EXPECT_TRUE(std::isnan(cell(peaks, "DeltaEp")));
    EXPECT_TRUE(doc->Notify().contains(QStringLiteral("no cathodic peak in CURVE1"))) << doc->Notify().toStdString();
    // and the charging current over a curve portion before the wave: the first 31 points of the first sweep
    cv->setCurrentTrace(1);
    ASSERT_TRUE(cv->SetCurveSelectRegion(0, 30));
    ASSERT_NO_FATAL_FAILURE(click("miCVBackground"));
    ZelvanTable* background = result(doc, "CVBackground");
    ASSERT_NE(background, nullptr);
    const double cdl = truth("CyclicVoltammetry").value(QStringLiteral("Cdl")).toDouble();
    EXPECT_NEAR(cell(background, "Cdl"), cdl, 0.06 * cdl);
    EXPECT_EQ(cell(background, "Points"), 31);
    ASSERT_TRUE(closeUnsaved(doc));

    // The Cottrell line over an X region of times dragged with the mouse's X-region tool: from about 2 s to
    // about 6 s after the step at 1 s.
    doc = open(QStringLiteral("Chronoamperometry.DTA"));
    ASSERT_NE(doc, nullptr) << texts();
    ZelvanChart* transient = chart(doc, 1, "ChronoChart");
    ASSERT_NE(transient, nullptr);
    ChartContainer* container = transient->container();
    ASSERT_NE(container, nullptr);
    auto* control = dynamic_cast<ChartControl*>(transient->ChartControl());
    ASSERT_NE(control, nullptr);
    control->widget()->resize(640, 440);
    control->paintNow();
    QWidget* surface = control->widget()->childAt(control->widget()->rect().center());
    ASSERT_NE(surface, nullptr);
    container->command(ChartCommandId::SelectXRegion)->action()->trigger();
    const double middle = control->pixelToValue(control->plotRect().center()).y();
    const QPoint press = control->valueToPixel(3.0, middle).toPoint(), release = control->valueToPixel(7.0, middle).toPoint();
    QTest::mousePress(surface, Qt::LeftButton, {}, press);
    QTest::mouseMove(surface, release);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, release);
    ASSERT_EQ(transient->selection().LASTSELECTED, 6);
    const double lower = transient->LowerSelect(2), upper = transient->UpperSelect(2);
    EXPECT_NEAR(lower, 3.0, 0.1);
    EXPECT_NEAR(upper, 7.0, 0.1);
    int inside = 0;
    for (float t : table(doc, QStringLiteral("CURVE"))->Column(1))
        inside += double(t) >= lower && double(t) <= upper ? 1 : 0;
    ASSERT_NO_FATAL_FAILURE(click("miChronoCottrell"));
    ZelvanTable* cottrell = result(doc, "CottrellResults");
    ASSERT_NE(cottrell, nullptr);
    EXPECT_EQ(cell(cottrell, "Points"), inside);
    EXPECT_NEAR(inside, 400, 25);
    const double slope = truth("Chronoamperometry").value(QStringLiteral("CottrellSlope")).toDouble();
    EXPECT_NEAR(cell(cottrell, "Slope"), slope, 0.03 * slope);
    // the line runs over the window only: from t^-1/2 of its last point to that of its first
    ZelvanTable* line = result(doc, "CottrellLine");
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->Column(0).value(0), 1 / std::sqrt(lower - 1.0), 0.01);
    ASSERT_TRUE(closeUnsaved(doc));
}

// Find Peaks alone, run by the program headless in QC mode on single- and three-cycle voltammograms, read back
// from the document the run saved. Each peak's height is measured from the current its sweep would carry there
// without it, and its dotted line starts there: on the example the cathodic peak stands on the anodic peak's
// decaying tail, and both heights are the Randles-Sevcik current of the generator's couple. A record that starts
// in a peak's tail has its peaks where the reversible couple puts them (E0 -/+ half of 2.218 RT/nF), not at its
// first point; a blank has no peak, and the run ends with the reason instead of a made-up number.
TEST_F(MeasuredTraitsTest, PeaksStandOnTheirOwnBaseLinesAndClearOfTheNoise)
{
    const ProgramRunFixture program;
    ASSERT_TRUE(program.isValid());
    const QJsonObject cv = truth("CyclicVoltammetry");
    const double peakCurrent = cv.value(QStringLiteral("PeakCurrent")).toDouble();
    const double charging = cv.value(QStringLiteral("Cdl")).toDouble() * cv.value(QStringLiteral("A")).toDouble() *
                            cv.value(QStringLiteral("ScanRate")).toDouble();
    const struct
    {
        const char* example;
        const char* family; // its truth
        bool peaks;
    } runs[] = {
        {"CyclicVoltammetry.DTA", "CyclicVoltammetry", true},
        {"CyclicVoltammetryPeakTail.DTA", "CyclicVoltammetryPeakTail", true},
        {"CyclicVoltammetryPeakTail3.DTA", "CyclicVoltammetryPeakTail", true},
        {"CyclicVoltammetryReductionTail.DTA", "CyclicVoltammetryReductionTail", true},
        {"CyclicVoltammetryReductionTail3.DTA", "CyclicVoltammetryReductionTail", true},
        {"CyclicVoltammetryBlank.DTA", "CyclicVoltammetryBlank", false},
        {"CyclicVoltammetryBlank3.DTA", "CyclicVoltammetryBlank", false},
    };
    for (const auto& r : runs) {
        const QString name = QLatin1String(r.example);
        const QString file = program.data() + QLatin1Char('/') + name;
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(example(name), file));
        const ProgramRunFixture::Result run = program.runProgram(
            {QStringLiteral("/QC %1|%2/Scripts/CyclicVoltammetry.ZScript|3").arg(file, program.appData())});
        ASSERT_TRUE(run.finished) << r.example;
        if (!r.peaks) {
            EXPECT_NE(run.status, 0) << r.example << "\n" << run.log.toStdString();
            EXPECT_TRUE(run.log.contains(QStringLiteral("Peaks: no peak within the whole cycle stands clear of the noise "
                                                        "(no anodic peak in CURVE1, no cathodic peak in CURVE1)")))
                << run.log.toStdString();
            EXPECT_FALSE(run.log.contains(QStringLiteral("Epa ="))) << run.log.toStdString();
            continue;
        }
        ASSERT_EQ(run.status, 0) << r.example << "\n" << run.log.toStdString();
        // The report says what the heights are measured from, as the status does.
        const QString zero = run.log.section(QStringLiteral("; zero level of the bases: "), 1).section(QLatin1Char('\n'), 0, 0);
        ASSERT_FALSE(zero.isEmpty()) << r.example << "\n" << run.log.toStdString();
        const QString report = ProgramRunFixture::printedText(program.data() + QLatin1Char('/') +
                                                              QFileInfo(file).completeBaseName() + QStringLiteral(".pdf"));
        EXPECT_TRUE(report.contains(QStringLiteral("Zero level of the bases: ") + zero.simplified()))
            << r.example << ": " << zero.toStdString() << "\n" << report.toStdString();
        // the saved document, opened from the documents folder (whose scripts run without asking)
        QDir().mkpath(frame().m_InitQuarroDir);
        const QString saved = frame().m_InitQuarroDir + QLatin1Char('/') + QFileInfo(file).completeBaseName() +
                              QStringLiteral(".ZData");
        QFile::remove(saved);
        ASSERT_TRUE(QFile::copy(program.data() + QLatin1Char('/') + QFileInfo(file).completeBaseName() +
                                    QStringLiteral(".ZData"),
                                saved))
            << r.example << "\n" << run.log.toStdString();
        QuarroDoc* doc = openPath(saved);
        ASSERT_NE(doc, nullptr) << r.example << " " << texts();
        ZelvanTable* peaks = result(doc, "CVPeaks");
        ASSERT_NE(peaks, nullptr) << r.example;
        const QJsonObject t = truth(r.family);
        // E0 -/+ 1.109 RT/nF, the half of the reversible separation
        const double half = 1.109 * 8.314462618 * t.value(QStringLiteral("Temperature")).toDouble() /
                            (t.value(QStringLiteral("Electrons")).toDouble() * 96485.33212);
        const double e0 = t.value(QStringLiteral("E0")).toDouble();
        ASSERT_GT(half, 0.025) << r.family;
        EXPECT_NEAR(cell(peaks, "Epa"), e0 + half, 0.030) << r.example;
        EXPECT_NEAR(cell(peaks, "Epc"), e0 - half, 0.030) << r.example;
        EXPECT_LT(cell(peaks, "DeltaEp"), 0.100) << r.example;
        EXPECT_GT(cell(peaks, "DeltaEp"), 0) << r.example;
        const double ipa = cell(peaks, "Ipa"), ipc = cell(peaks, "Ipc");
        EXPECT_NEAR(-ipc, ipa, 0.1 * ipa) << r.example;
        // The dotted lines: each peak's base is its current less its height.
        ZelvanChart* voltammogram = chart(doc, 1, "CVChart");
        ASSERT_NE(voltammogram, nullptr);
        const QList<ZelvanPeak*> marks = voltammogram->peaks()->list();
        ASSERT_GE(marks.size(), 2) << r.example;
        EXPECT_NEAR(marks[0]->yLocation() - marks[0]->yBase(), ipa, 1e-3 * ipa) << r.example;
        EXPECT_NEAR(marks[1]->yLocation() - marks[1]->yBase(), ipc, 1e-3 * ipa) << r.example;
        if (std::string(r.example) == "CyclicVoltammetry.DTA") {
            ASSERT_EQ(peaks->Rows(), 3);
            EXPECT_NEAR(ipa, peakCurrent, 0.1 * peakCurrent);
            EXPECT_NEAR(-ipc, peakCurrent, 0.1 * peakCurrent);
            // the anodic peak stands on the charging current of the rising sweep, the cathodic one on the
            // anodic tail, which has decayed below the current at the turn
            EXPECT_NEAR(marks[0]->yBase(), charging, 0.1 * charging);
            ASSERT_FALSE(voltammogram->traces()->list().isEmpty());
            auto* first = qobject_cast<ZelvanTable*>(voltammogram->traces()->list().first()->DataSource());
            ASSERT_NE(first, nullptr);
            const QList<float> current = first->Column(3); // the first cycle
            EXPECT_GT(marks[1]->yBase(), 0.5 * current.value(299));
            EXPECT_LT(marks[1]->yBase(), current.value(299));
            EXPECT_TRUE(run.log.contains(QStringLiteral("; cycle 3 Epa = "))) << run.log.toStdString();
        }
        EXPECT_TRUE(messages.empty()) << texts();
        ASSERT_TRUE(closeUnsaved(doc));
    }
}

// The program headless in QC mode on the new examples: every command runs without a dialog and without a failure.
TEST(MeasuredTraitsQcRun, EveryCommandRunsOnTheMeasuredTraits)
{
    const ProgramRunFixture program;
    ASSERT_TRUE(program.isValid());
    const struct
    {
        const char* example;
        const char* script;
        int commands;
    } runs[] = {
        {"PolarizationPlateau3.DTA", "Polarization.ZScript", 2},
        {"CyclicVoltammetryShortSegment.DTA", "CyclicVoltammetry.ZScript", 3},
        {"BatteryCyclingRepeatedTimes.DTA", "BatteryCycling.ZScript", 1},
    };
    for (const auto& r : runs)
        for (int k = 1; k <= r.commands; ++k) {
            const QString file = program.data() + QLatin1Char('/') + QLatin1String(r.example);
            QFile::remove(file);
            ASSERT_TRUE(QFile::copy(TestSupport::sourcePath(QStringLiteral("data/examples/") + QLatin1String(r.example)), file));
            const ProgramRunFixture::Result run = program.runProgram(
                {QStringLiteral("/QC %1|%2/Scripts/%3|%4").arg(file, program.appData(), QLatin1String(r.script)).arg(k)});
            ASSERT_TRUE(run.finished) << r.example << " " << k;
            const QString& text = run.log;
            EXPECT_EQ(run.status, 0) << r.example << " " << k << "\n" << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("Message box:"))) << r.example << " " << k << "\n" << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("Script run failed"))) << r.example << " " << k << "\n"
                                                                             << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("is not registered"))) << r.example << " " << k;
        }
}

// Background subtraction on the blank, whose current is the charging current alone, in either dialect: the
// corrected current is noise about 0 at its turn as beside it. The turn's row carries the current of the sweep
// after it (the generator takes the charging current's sign from the potential's slope there), so it takes that
// sweep's charging current: no step is left at the turn.
TEST_F(MeasuredTraitsTest, TheCorrectedBlankMakesNoStepAtItsTurn)
{
    const ProgramRunFixture program;
    ASSERT_TRUE(program.isValid());
    for (const char* name : {"CyclicVoltammetryBlank.DTA", "CyclicVoltammetryBlank3.DTA"}) {
        const QString file = program.data() + QLatin1Char('/') + QLatin1String(name);
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(example(QLatin1String(name)), file));
        const ProgramRunFixture::Result run = program.runProgram(
            {QStringLiteral("/QC %1|%2/Scripts/CyclicVoltammetry.ZScript|1").arg(file, program.appData())});
        ASSERT_TRUE(run.finished) << name;
        ASSERT_EQ(run.status, 0) << name << "\n" << run.log.toStdString();
        // the saved document, opened from the documents folder (whose scripts run without asking)
        QDir().mkpath(frame().m_InitQuarroDir);
        const QString stem = QFileInfo(file).completeBaseName() + QStringLiteral(".ZData");
        const QString saved = frame().m_InitQuarroDir + QLatin1Char('/') + stem;
        QFile::remove(saved);
        ASSERT_TRUE(QFile::copy(program.data() + QLatin1Char('/') + stem, saved)) << name;
        QuarroDoc* doc = openPath(saved);
        ASSERT_NE(doc, nullptr) << name << " " << texts();
        ZelvanTable* corrected = result(doc, "CURVE1Corrected");
        ASSERT_NE(corrected, nullptr) << name;
        const QList<float> e = corrected->Column(2), i = corrected->Column(3);
        const qsizetype turn = std::min_element(e.begin(), e.end()) - e.begin(); // the blank turns at its lowest
        ASSERT_GT(turn, 20) << name;
        ASSERT_LT(turn + 20, e.size()) << name;
        double sum = 0, squares = 0;
        int n = 0;
        for (qsizetype k = turn - 20; k <= turn + 20; ++k)
            if (k != turn) {
                sum += i[k];
                squares += double(i[k]) * i[k];
                ++n;
            }
        const double mean = sum / n, noise = std::sqrt(squares / n - mean * mean);
        EXPECT_LT(std::fabs(i[turn] - mean), 4 * noise) << name << ": " << i[turn] << " A at the turn, " << mean
                                                        << " +- " << noise << " A beside it";
        EXPECT_LT(noise, 50e-9) << name;
        ASSERT_TRUE(closeUnsaved(doc));
    }
}

} // namespace

// The shipped examples: every experiment family opens in both dialects in the program, with the shipped
// databases and analysis scripts, into its grids and set-up views; and the analysis classes, called by a
// script through the program's script host, recover from the examples what the generator put into them
// (data/examples/ExampleTruth.json, written by tools/make_examples.py).
#include "ExamplesFixture.h"
#include "ZelvanObject.h"
#include "ZelvanObjects.h"
#include "ZelvanPages.h"

#include <map>

namespace {

struct Family
{
    const char* name; // the file names NAME.DTA (older dialect) and NAME3.DTA (version 3)
    const char* tag;
    QStringList tables;
    int rows; // of each table
};

const Family Families[] = {
    {"Polarization", "POTENTIODYNAMIC", {"CURVE"}, 251},
    {"CyclicVoltammetry", "CV", {"CURVE1", "CURVE2", "CURVE3"}, 600},
    {"Impedance", "EISPOT", {"ZCURVE"}, 61},
    {"Chronoamperometry", "CHRONOA", {"CURVE"}, 2100},
    {"BatteryCycling", "BATTCYCLE", {"CYCLE1", "CYCLE2", "CYCLE3"}, 432},
    // with the traits of measured files
    {"PolarizationPlateau", "POTENTIODYNAMIC", {"CURVE"}, 601},
    {"CyclicVoltammetryShortSegment", "CV", {"CURVE1"}, 604},
    {"BatteryCyclingRepeatedTimes", "BATTCYCLE", {"CYCLE1", "CYCLE2", "CYCLE3"}, 284},
};

class ExampleFamilyTest : public ExamplesTest, public ::testing::WithParamInterface<Family>
{
};

TEST_P(ExampleFamilyTest, BothDialectsOpenIntoTheSameGridsAndSetUp)
{
    const Family& f = GetParam();
    EXPECT_EQ(truth(f.name).value(QStringLiteral("Tag")).toString(), QLatin1String(f.tag));
    QStringList names[2];
    int k = 0;
    for (const QString& file : {QLatin1String(f.name) + QStringLiteral(".DTA"), QLatin1String(f.name) + QStringLiteral("3.DTA")}) {
        messages.clear();
        QuarroDoc* doc = open(file);
        ASSERT_NE(doc, nullptr) << file.toStdString() << texts();
        EXPECT_TRUE(messages.empty()) << file.toStdString() << texts();
        EXPECT_EQ(doc->AnalysisTag(), QLatin1String(f.tag)) << file.toStdString();
        auto& pages = *qobject_cast<ZelvanPages*>(doc->Pages());
        EXPECT_EQ(pages.Count(), f.tables.size() + 1) << file.toStdString(); // a page per table and "Set-up"
        for (const QString& t : f.tables) {
            ZelvanTable* curve = table(doc, t);
            ASSERT_NE(curve, nullptr) << file.toStdString() << " " << t.toStdString();
            EXPECT_EQ(curve->Rows(), f.rows) << file.toStdString() << " " << t.toStdString();
        }
        for (ZelvanObject* entry : qobject_cast<ZelvanObjects*>(doc->Objects())->entries()) {
            EXPECT_TRUE(entry->loaded()) << entry->key().toStdString();
            names[k] << entry->key().section(QLatin1Char('!'), 1);
        }
        ++k;
    }
    names[0].sort();
    names[1].sort();
    EXPECT_EQ(names[0].join(QLatin1Char(' ')).toStdString(), names[1].join(QLatin1Char(' ')).toStdString());
    EXPECT_GE(names[0].size(), f.tables.size() + 6); // the set-up lines came along
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleFamilyTest, ::testing::ValuesIn(Families),
                         [](const auto& info) { return std::string(info.param.name); });

// Every example data file the repository ships is staged in the documents folder, where ./run and the open
// dialog find it, with the same bytes.
TEST(ExamplesStaged, EveryExampleFileIsInTheDocumentsFolder)
{
    const QDir examples(TestSupport::sourcePath(QStringLiteral("data/examples")));
    const QStringList names = examples.entryList({QStringLiteral("*.DTA")}, QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    const QDir staged(TestSupport::stageDocumentsPath(QStringLiteral("My Zelvan Data")));
    for (const QString& name : names) {
        QFile source(examples.filePath(name)), copy(staged.filePath(name));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_TRUE(copy.open(QIODevice::ReadOnly)) << name.toStdString() << " is not in " << staged.path().toStdString();
        if (copy.isOpen()) {
            EXPECT_TRUE(copy.readAll() == source.readAll()) << name.toStdString();
        }
    }
}

// The default of the impedance analysis: a simplex search from the model's start values, then
// Levenberg-Marquardt from its result, both weighted by 1/|Z|^2.
const char* const EisScript = R"JS(
function Fit(model) {
  var f = Curve.Column(2), re = Curve.Column(3), im = Curve.Column(4), mod = Curve.Column(6);
  var zsig = [], use = [];
  for (var k = 0; k < f.length; ++k) { zsig.push(1); use.push(true); }
  var simplex = CreateObject('ZelvanAnalysisUtilities.ZelvanSimplexFit');
  simplex.LoadModel(model);
  var locks = simplex.ParamInits().map(function () { return false; });
  var first = simplex.Fit(f, re, im, mod, zsig, use, simplex.ParamInits(), locks, simplex.ParamLLTests(),
                          simplex.ParamULTests(), simplex.ParamLLValues(), simplex.ParamULValues(), false, 5000,
                          1e-9, 0);
  var lm = CreateObject('ZelvanAnalysisUtilities.ZelvanEisFit');
  lm.LoadModel(model);
  var result = lm.Fit(f, re, im, mod, zsig, use, first.ParamValue, locks, lm.ParamLLTests(), lm.ParamULTests(),
                      lm.ParamLLValues(), lm.ParamULValues(), 200, 0);
  return [lm.ParamLabels(), result.ParamValue];
}
)JS";

TEST_F(ExamplesTest, TheImpedanceFitRecoversEveryCircuitParameterWithinTwoPercent)
{
    const QJsonObject t = truth("Impedance");
    // The model's parameters by their labels, in the generator's names.
    const std::map<QString, QString> generatorName{
        {"R1", "Rs"}, {"Yo2", "Yo"}, {"a3", "a"}, {"R4", "Rct"}, {"W5", "W"}};
    for (const char* file : {"Impedance.DTA", "Impedance3.DTA"}) {
        QuarroDoc* doc = open(QString::fromLatin1(file));
        ASSERT_NE(doc, nullptr) << texts();
        const QVariantList r = runScript(QString::fromLatin1(EisScript), table(doc, QStringLiteral("ZCURVE")),
                                         QStringLiteral("Fit"), {appData + QStringLiteral("/Models/RandlesCpeWarburg.MDL")})
                                   .toList();
        ASSERT_EQ(r.size(), 2) << file << texts();
        const QStringList labels = r[0].toStringList();
        const QVariantList values = r[1].toList();
        ASSERT_EQ(labels.size(), 5);
        ASSERT_EQ(values.size(), 5);
        for (int i = 0; i < 5; ++i) {
            const double expected = t.value(generatorName.at(labels[i])).toDouble();
            EXPECT_NEAR(values[i].toDouble(), expected, 0.02 * expected) << file << " " << labels[i].toStdString();
        }
    }
}

// The Kramers-Kronig test of the impedance example, with 4 time constants per decade over the measured
// range and a decade beyond each end: the largest residual relative to |Z| of either part.
const char* const KramersKronigScript = R"JS(
function Test() {
  var f = Curve.Column(2), w = [];
  for (var k = 0; k < f.length; ++k) w.push(1);
  var tcs = [];
  for (var e = -7; e <= 1.01; e += 0.25) tcs.push(Math.pow(10, e));
  var kk = CreateObject('ZelvanAnalysisUtilities.ZelvanKramersKronig');
  var result = kk.Calculate(Curve.Column(3), Curve.Column(4), f, w, tcs, 'ohm');
  var worst = 0, re = result.Column(6), im = result.Column(7);
  for (var k = 0; k < re.length; ++k) worst = Math.max(worst, Math.abs(re[k]), Math.abs(im[k]));
  return [worst, re.length, result.ColumnPrompts()[6]];
}
)JS";

TEST_F(ExamplesTest, TheImpedanceExamplePassesTheKramersKronigTest)
{
    QuarroDoc* doc = open(QStringLiteral("Impedance.DTA"));
    ASSERT_NE(doc, nullptr) << texts();
    const QVariantList r = runScript(QString::fromLatin1(KramersKronigScript), table(doc, QStringLiteral("ZCURVE")),
                                     QStringLiteral("Test"), {})
                               .toList();
    ASSERT_EQ(r.size(), 3) << texts();
    EXPECT_EQ(r[1].toInt(), 61);
    EXPECT_EQ(r[2].toString(), QStringLiteral("Residuals Zreal"));
    // The generator's noise (a fraction of |Z| on each part) is all that remains: within five of its deviations.
    EXPECT_LT(r[0].toDouble(), 5 * truth("Impedance").value(QStringLiteral("NoiseFraction")).toDouble());
}

// The first cycle of the voltammogram: a reversible couple has its half-wave potential at the formal
// potential, its peaks about 2.22 RT/F apart and the Randles-Sevcik peak current.
const char* const PeaksScript = R"JS(
function Peaks() {
  var e = Curve.Column(2), i = Curve.Column(3), top = 0, bottom = 0;
  for (var k = 1; k < i.length; ++k) {
    if (i[k] > i[top]) top = k;
    if (i[k] < i[bottom]) bottom = k;
  }
  return [e[top], e[bottom], i[top]];
}
)JS";

TEST_F(ExamplesTest, TheVoltammogramHasTheReversibleCouplesPeaks)
{
    const QJsonObject t = truth("CyclicVoltammetry");
    QuarroDoc* doc = open(QStringLiteral("CyclicVoltammetry3.DTA"));
    ASSERT_NE(doc, nullptr) << texts();
    const QVariantList r =
        runScript(QString::fromLatin1(PeaksScript), table(doc, QStringLiteral("CURVE1")), QStringLiteral("Peaks"), {})
            .toList();
    ASSERT_EQ(r.size(), 3) << texts();
    const double anodic = r[0].toDouble(), cathodic = r[1].toDouble();
    EXPECT_NEAR((anodic + cathodic) / 2, t.value(QStringLiteral("E0")).toDouble(), 0.005);
    // the potential step is 2 mV and the charging current shifts both peaks outwards a little
    EXPECT_NEAR(anodic - cathodic, t.value(QStringLiteral("PeakSeparation")).toDouble(), 0.006);
    const double peak = t.value(QStringLiteral("PeakCurrent")).toDouble();
    EXPECT_NEAR(r[2].toDouble(), peak, 0.03 * peak);
}

const char* const TafelScript = R"JS(
function Fit() {
  var fit = CreateObject('ZelvanAnalysisUtilities.ZelvanTafelFit');
  var e = Curve.Column(2);
  fit.Fit(e, Curve.Column(3), 'V', 'A', 0, e.length - 1, 200, false, 1);
  return [fit.BetaA, fit.BetaC, fit.Ecorr, fit.Icorr, e.length];
}
)JS";

TEST_F(ExamplesTest, TheTafelFitRecoversTheSlopesWithinFiveMillivoltsPerDecade)
{
    const QJsonObject t = truth("Polarization");
    for (const char* file : {"Polarization.DTA", "Polarization3.DTA"}) {
        QuarroDoc* doc = open(QString::fromLatin1(file));
        ASSERT_NE(doc, nullptr) << texts();
        const QVariantList r =
            runScript(QString::fromLatin1(TafelScript), table(doc, QStringLiteral("CURVE")), QStringLiteral("Fit"), {})
                .toList();
        ASSERT_EQ(r.size(), 5) << file << texts();
        EXPECT_NEAR(r[0].toDouble(), t.value(QStringLiteral("BetaA")).toDouble(), 0.005) << file;
        EXPECT_NEAR(r[1].toDouble(), t.value(QStringLiteral("BetaC")).toDouble(), 0.005) << file;
        EXPECT_NEAR(r[2].toDouble(), t.value(QStringLiteral("Ecorr")).toDouble(), 0.002) << file;
        EXPECT_NEAR(r[3].toDouble(), t.value(QStringLiteral("Icorr")).toDouble(),
                    0.05 * t.value(QStringLiteral("Icorr")).toDouble()) << file;
        EXPECT_EQ(r[4].toInt(), 251);
    }
}

// The Cottrell plot: the current against t^-1/2 after the step, whose slope is nFAC*sqrt(D/pi).
const char* const CottrellScript = R"JS(
function Slope(stepTime) {
  var t = Curve.Column(1), i = Curve.Column(3);
  var plot = CreateObject('ZelvanAnalysisObjects.ZelvanTable');
  plot.Init('Cottrell', 'Cottrell plot', 2, ['x', 'i'], ['t^-1/2', 'Im'], ['s^-1/2', 'A']);
  var rows = 0;
  for (var k = 0; k < t.length; ++k)
    if (t[k] > stepTime + 1e-6) {
      plot.AddRow([1 / Math.sqrt(t[k] - stepTime), i[k]]);
      ++rows;
    }
  var fit = CreateObject('ZelvanAnalysisUtilities.ZelvanLinFit');
  fit.SetDataSource(plot, 0, 1, false, false);
  fit.Fit(0, rows - 1);
  return [fit.Slope, rows];
}
)JS";

TEST_F(ExamplesTest, TheCottrellSlopeIsRecoveredWithinTwoPercent)
{
    const QJsonObject t = truth("Chronoamperometry");
    for (const char* file : {"Chronoamperometry.DTA", "Chronoamperometry3.DTA"}) {
        QuarroDoc* doc = open(QString::fromLatin1(file));
        ASSERT_NE(doc, nullptr) << texts();
        const QVariantList r = runScript(QString::fromLatin1(CottrellScript), table(doc, QStringLiteral("CURVE")),
                                         QStringLiteral("Slope"), {t.value(QStringLiteral("StepTime")).toDouble()})
                                   .toList();
        ASSERT_EQ(r.size(), 2) << file << texts();
        EXPECT_EQ(r[1].toInt(), 2000) << file;
        const double slope = t.value(QStringLiteral("CottrellSlope")).toDouble();
        EXPECT_NEAR(r[0].toDouble(), slope, 0.02 * slope) << file;
    }
}

} // namespace

// The analysis classes as real scripts use them, through the program's script host: result tables that scripts
// drop are freed, tables in variant-table cells live on, and tables reach scripts as arrays.
#include "AnalysisRegistration.h"
#include "AutomationError.h"
#include "TestSupport.h"
#include "ClassRegistry.h"
#include "ScriptHost.h"
#include "ScriptProject.h"
#include "ZelvanTable.h"

#include <QFile>
#include <QTemporaryDir>
#include <QJSEngine>
#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace {

// What scripts reach besides the analysis classes: a source table of the program's, the collector and the
// count of live script objects.
class Probe : public QObject
{
    Q_OBJECT
public:
    // Holds the host by reference, so a Probe must not outlive the ScriptHost it was built with.
    explicit Probe(ScriptHost& host) : m_host(host) {}
    Q_INVOKABLE void Collect()
    {
        // The engine collects first so that wrappers freed in this pass are already dropped when
        // the host releases dropped objects. Tests call Collect() after each step to measure what
        // really stays alive.
        m_host.engine()->collectGarbage();
        m_host.releaseDroppedObjects();
    }
    // Scripts and tests read this count as the number of live script objects. The scripted tests
    // expect it to fall to 0 once everything is dropped and collected.
    Q_INVOKABLE int Live() { return m_host.scriptObjectCount(); }
    Q_INVOKABLE double ResidentMiB() const
    {
        // Linux only: the second field of /proc/self/statm is the resident size in pages. For
        // example, 25600 pages × 4096 bytes / 2^20 gives 100 MiB. An unreadable file or a missing
        // field yields 0.
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> fields = statm.readAll().split(' ');
        return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
    }

private:
    ScriptHost& m_host;
};

// A table of the program's (never a script's): x = 0, 1, ..., y = 2x + 1 with a ripple.
std::unique_ptr<ZelvanTable> sourceTable(int rows)
{
    auto table = std::make_unique<ZelvanTable>();
    // C++ ownership keeps the engine's collector from deleting the table. The unique_ptr stays its
    // only owner, so scripts can drop Source without freeing it.
    QJSEngine::setObjectOwnership(table.get(), QJSEngine::CppOwnership);
    table->Init(QStringLiteral("Src"), QStringLiteral("Source"), QStringList{QStringLiteral("x"), QStringLiteral("y")},
                QStringList{QStringLiteral("X"), QStringLiteral("Y")}, QStringList{QStringLiteral("s"), QStringLiteral("A")});
    // Indexed at(column, row): column 0 is x, column 1 is y.
    FloatArray2D data(2, rows);
    for (int r = 0; r < rows; ++r) {
        data.at(0, r) = float(r);
        // Odd rows get +0.25 and even rows −0.25. Row 3 holds 7.25 and row 0 holds 0.75, the
        // values the variant-cell test reads back. Over 1000 rows this ripple moves a
        // least-squares slope off 2 by about 1.5e-6.
        data.at(1, r) = float(2 * r + 1 + (r % 2 ? 0.25 : -0.25));
    }
    table->AddArray(data);
    return table;
}

// Each test gets a fresh host with the analysis classes registered and a Probe as the root object.
class ScriptedAnalysis : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registration must precede any script's CreateObject of an analysis class.
        registerAnalysisClasses();
        // With the probe as root object, scripts call Collect(), Live() and ResidentMiB() as bare
        // globals.
        host.setRootObject(&probe);
    }

    // Every project has one module, Main. The given table is exposed as the host item Source,
    // which the scripts name directly. The table stays owned by the caller's unique_ptr.
    ScriptProject* project(const QString& source, const std::unique_ptr<ZelvanTable>& table)
    {
        ScriptProject* p = host.addProject(QStringLiteral("P"));
        p->addModule(QStringLiteral("Main"), source);
        p->addHostItem(QStringLiteral("Source"), table.get());
        return p;
    }

    // Declared before probe, because probe's initializer binds to it. Members are destroyed in
    // reverse order, so probe goes first.
    ScriptHost host;
    Probe probe{host};
};

TEST_F(ScriptedAnalysis, TwoHundredFitsLeaveNoResultTablesBehind)
{
    const auto source = sourceTable(1000);
    // Collect() after each step frees whatever that step dropped, so most records the peak number
    // of live objects within one iteration. Dropped results piling up would push it into the
    // hundreds.
    ScriptProject* p = project(QStringLiteral(
        "function Fits() {\n"
        "  var most = 0, sum = 0;\n"
        "  for (var i = 0; i < 200; ++i) {\n"
        "    var fit = CreateObject('ZelvanAnalysisUtilities.ZelvanLinFit'); Collect();\n"
        "    fit.SetDataSource(Source, 0, 1, false, false); Collect();\n"
        "    var line = fit.Fit(0, 999); Collect();\n"
        "    sum += line.Rows + fit.Slope; most = Math.max(most, Live());\n"
        "    fit = line = null; Collect();\n"
        "  }\n"
        "  return [most, Live(), sum];\n"
        "}"), source);
    // The script returns a JavaScript array, which arrives as a QVariantList of most, live-at-end
    // and sum.
    const QVariantList r = p->run(QStringLiteral("Main"), QStringLiteral("Fits")).toList();
    ASSERT_EQ(r.size(), 3);
    // a fit and its line, and one the engine's registers may still hold while the run goes on: never hundreds
    EXPECT_LE(r[0].toInt(), 3);
    // After the loop both variables are null. At most one object may linger in the engine's
    // registers until the run ends.
    EXPECT_LE(r[1].toInt(), 1);
    // Each fit adds line.Rows (2, its two ends) plus a slope of about 2, so 200 fits give 800. The
    // ripple shifts the total by about 3e-4, inside 1e-3.
    EXPECT_NEAR(r[2].toDouble(), 200 * (2 + 2.0), 1e-3);
    // With the run over, nothing can hold a register, so one more collection must leave no script
    // object at all.
    probe.Collect();
    EXPECT_EQ(host.scriptObjectCount(), 0);
    EXPECT_EQ(source->Rows(), 1000); // the program's table is untouched
}

TEST_F(ScriptedAnalysis, TwoHundredSmoothingsKeepTheResidentMemoryFlat)
{
#if defined(ORVALIS_ADDRESS_SANITIZER)
    // Under the sanitizer, freed blocks stay mapped, so resident size would grow with every
    // dropped table.
    GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine";
#endif
    const auto source = sourceTable(100000); // each smoothed copy holds 800 kB of cells
    ScriptProject* p = project(QStringLiteral(
        "function Smooth(n) {\n"
        "  var filter = CreateObject('ZelvanAnalysisUtilities.ZelvanSGFilter');\n"
        "  for (var i = 0; i < n; ++i) { var t = filter.Smooth(Source, 1, 2, 5, 2, 2, 0); t = null; }\n"
        "  Collect();\n"
        "  return ResidentMiB();\n"
        "}"), source);
    // The run of 20 brings the allocator and engine up to their working size. Only the growth from
    // it to the run of 200 is judged, not the absolute size.
    const double warm = p->run(QStringLiteral("Main"), QStringLiteral("Smooth"), {20}).toDouble();
    const double after = p->run(QStringLiteral("Main"), QStringLiteral("Smooth"), {200}).toDouble();
    // 60 MiB is well under the cost of keeping every table, yet above ordinary allocator drift.
    EXPECT_LT(after - warm, 60.0) << "kept, the 200 tables would take 160 MiB";
}

TEST_F(ScriptedAnalysis, ATableInAVariantCellLivesOnAndTablesReachScriptsAsArrays)
{
    // The fit in Store spans rows 0 to 3 of this 4-row table.
    const auto source = sourceTable(4);
    ScriptProject* p = project(QStringLiteral(
        "var keep;\n"
        "function Store() {\n"
        "  keep = CreateObject('ZelvanAnalysisObjects.ZelvanVariantTable');\n"
        "  keep.Init('V', 'Cells', 2, ['what', 'n'], ['What', 'N'], ['', '']);\n"
        "  var fit = CreateObject('ZelvanAnalysisUtilities.ZelvanLinFit');\n"
        "  fit.SetDataSource(Source, 0, 1, false, false);\n"
        "  keep.AddRow([fit.Fit(0, 3), 1]); fit = null; Collect();\n"
        "  return Live();\n"
        "}\n"
        "function Read() {\n"
        "  Collect();\n"
        "  var line = keep.Column(0)[0], a = line.Array(), g = Source.Grid(), c = Source.Column(1);\n"
        "  return [Array.isArray(a), a.length, a[0].length, a[0][1], Array.isArray(g), g[1][3], Array.isArray(c), c[0],\n"
        "          keep.Array()[1][0]];\n"
        "}\n"
        "function Drop() { keep.Clear(); keep = null; }"), source);
    // The fit itself has been dropped and collected. Only the variant table in keep and the line
    // in its cell remain.
    EXPECT_EQ(p->run(QStringLiteral("Main"), QStringLiteral("Store")).toInt(), 2); // the table and its line
    // A collection between runs, while no script variable holds the line, shows that the variant
    // cell alone keeps it alive.
    host.engine()->collectGarbage();
    host.releaseDroppedObjects();
    // Read reaches the line through keep.Column(0)[0]. Array(), Grid() and Column() arrive as
    // plain arrays indexed [column][row].
    const QVariantList r = p->run(QStringLiteral("Main"), QStringLiteral("Read")).toList();
    ASSERT_EQ(r.size(), 9);
    EXPECT_TRUE(r[0].toBool());
    EXPECT_EQ(r[1].toInt(), 2);       // columns
    EXPECT_EQ(r[2].toInt(), 2);       // the line's two ends
    // The fit covered rows 0 to 3, so the upper end's x is 3.
    EXPECT_EQ(r[3].toDouble(), 3.0);  // x of its upper end
    EXPECT_TRUE(r[4].toBool());
    // From sourceTable: 2 × 3 + 1 + 0.25.
    EXPECT_EQ(r[5].toDouble(), 7.25); // y of row 3
    EXPECT_TRUE(r[6].toBool());
    // Row 0 of column 1: 1 − 0.25.
    EXPECT_EQ(r[7].toDouble(), 0.75);
    // Column 1, row 0 of the variant table: the n value 1 given to AddRow.
    EXPECT_EQ(r[8].toInt(), 1);
    // Drop empties the cell before releasing keep, so after the collection neither the line nor
    // the variant table should remain.
    p->run(QStringLiteral("Main"), QStringLiteral("Drop"));
    probe.Collect();
    EXPECT_EQ(host.scriptObjectCount(), 0);
}

// A user's script calling the compiled methods with arguments they cannot take: each call fails with a script
// error naming the argument, never a crash, a read past an array or a result as if nothing were wrong. The
// helpers: a Butler-Volmer curve of n points from -0.3 V to 0.3 V (Ecorr 0), Region on it, the window 50 to
// 250 mV with further settings, and a table of 40 rows: x = k mV, y = a sine with one lone row, t = k s.
const char* const BadCallHelpers = R"(
function curve(n) {
  var e = [], i = [];
  for (var k = 0; k < n; ++k) {
    var v = -0.3 + 0.6 * k / (n - 1);
    e.push(v); i.push(1e-6 * (Math.pow(10, v / 0.06) - Math.pow(10, -v / 0.12)));
  }
  return [e, i];
}
function inWindow(more) { return Object.assign({ Ecorr: 0, Inner: 0.05, Outer: 0.25 }, more); }
function region(settings, n) {
  var c = curve(n || 200);
  return CreateObject('ZelvanAnalysisUtilities.ZelvanTafelFit').Region(c[0], c[1], null, settings);
}
function tafel(lower, upper, iterations) {
  var c = curve(200);
  return CreateObject('ZelvanAnalysisUtilities.ZelvanTafelFit').Fit(c[0], c[1], 'V', 'A', lower, upper, iterations,
                                                                     false, 1);
}
function table() {
  var x = [], y = [], t = [];
  for (var k = 0; k < 40; ++k) { x.push(k / 1000); y.push(Math.sin(k / 5) + (k == 20 ? 3 : 0)); t.push(k); }
  var table = CreateObject('ZelvanAnalysisObjects.ZelvanTable');
  table.Init('T', 'Table', 3, ['x', 'y', 't'], ['X', 'Y', 'T'], ['V', 'A', 's']);
  table.AddArray([x, y, t]);
  return table;
}
function create(name) { return CreateObject('ZelvanAnalysisUtilities.' + name); }
function spectrum(change) {
  var re = [1, 2, 3, 4], im = [-1, -2, -1, -0.5], f = [1000, 100, 10, 1], w = [1, 1, 1, 1], tcs = [1e-3, 1e-2];
  change({ re: re, im: im, f: f, w: w, tcs: tcs });
  return create('ZelvanKramersKronig').Calculate(re, im, f, w, tcs, 'ohm');
}
// A circuit fit of a 10 uF capacitor's spectrum (10 points, 1 Hz to 31.6 kHz) from 20 uF, the model in modelPath;
// change alters the arguments, tail: the arguments after the limits.
function circuit(name, change, tail) {
  var a = { f: [], re: [], im: [], mod: [], zsig: [], use: [], values: [2e-5], locks: [0], ll: [0], ul: [0],
            llv: [0], ulv: [0] };
  for (var k = 0; k < 10; ++k) {
    var hz = Math.pow(10, k / 2), z = 1 / (2 * Math.PI * hz * 1e-5);
    a.f.push(hz); a.re.push(0); a.im.push(-z); a.mod.push(z); a.zsig.push(1); a.use.push(1);
  }
  change(a);
  var fit = create(name);
  fit.LoadModel(modelPath);
  return fit.Fit(a.f, a.re, a.im, a.mod, a.zsig, a.use, a.values, a.locks, a.ll, a.ul, a.llv, a.ulv, ...tail);
}
// What a call that should have failed answered, in a few words.
function summary(r) {
  if (r === undefined || r === null || typeof r !== 'object')
    return String(r);
  if (Array.isArray(r.ParamValue))
    return 'ParamValue ' + JSON.stringify(r.ParamValue);
  if (Array.isArray(r.Rows))
    return r.Rows.length + ' rows kept, LeftOut ' + r.LeftOut + ', ends ' + r.AnodicEnd + ' and ' + r.CathodicEnd + ' V';
  if (Array.isArray(r.rows))
    return 'rows ' + JSON.stringify(r.rows);
  if (typeof r.rows === 'number')
    return 'a course of ' + r.rows + ' rows';
  return 'a table of ' + r.Rows + ' rows, first ' + JSON.stringify(r.Row(0));
}
)";

// One case of the parameterized bad-call suite. name becomes the test's suffix, so each name must
// be unique and made only of letters, digits and underscores.
struct BadCall
{
    const char* name;
    const char* call;     // a JavaScript expression
    const char* failure;  // the script error's description
};

// Each description is compared exactly, including how the number is printed: nan, inf, -inf, 0.5,
// 10000000000. Messages beginning "Type mismatch" name the argument's position and name and report
// a conversion to a whole number. The others carry the class and method that reject the value.
const BadCall BadCalls[] = {
    // ZelvanTafelFit.Region: every setting out of its range (a negative SlopeSpan read past the branch's points)
    {"SlopeSpanNegative", "region(inWindow({ SlopeSpan: -0.04 }))",
     "CZelvanTafelFit:Region - The setting SlopeSpan must be finite and above 0."},
    {"SlopeSpanMinusInfinity", "region(inWindow({ SlopeSpan: -Infinity }))",
     "CZelvanTafelFit:Region - The setting SlopeSpan must be finite and above 0."},
    {"SlopeSpanMinusInfinityOn100000Points", "region(inWindow({ SlopeSpan: -Infinity }), 100000)",
     "CZelvanTafelFit:Region - The setting SlopeSpan must be finite and above 0."},
    {"SlopeSpanNaN", "region(inWindow({ SlopeSpan: NaN }))", "CZelvanTafelFit:Region - The setting SlopeSpan is not a number."},
    {"SlopeSpanZero", "region(inWindow({ SlopeSpan: 0 }))",
     "CZelvanTafelFit:Region - The setting SlopeSpan must be finite and above 0."},
    {"SlopeSpanInfinity", "region(inWindow({ SlopeSpan: Infinity }))",
     "CZelvanTafelFit:Region - The setting SlopeSpan must be finite and above 0."},
    {"EcorrInfinity", "region(inWindow({ Ecorr: Infinity }))", "CZelvanTafelFit:Region - The setting Ecorr must be finite."},
    {"EcorrNaN", "region(inWindow({ Ecorr: NaN }))", "CZelvanTafelFit:Region - The setting Ecorr is not a number."},
    {"EcorrMissing", "region({ Inner: 0.05 })", "CZelvanTafelFit:Region - The setting Ecorr is missing."},
    {"InnerNegative", "region(inWindow({ Inner: -0.05 }))",
     "CZelvanTafelFit:Region - The setting Inner must be finite and not negative."},
    {"InnerMinusInfinity", "region(inWindow({ Inner: -Infinity }))",
     "CZelvanTafelFit:Region - The setting Inner must be finite and not negative."},
    {"InnerInfinity", "region(inWindow({ Inner: Infinity, Outer: Infinity }))",
     "CZelvanTafelFit:Region - The setting Inner must be finite and not negative."},
    {"InnerNaN", "region(inWindow({ Inner: NaN }))", "CZelvanTafelFit:Region - The setting Inner is not a number."},
    {"OuterMinusInfinity", "region(inWindow({ Outer: -Infinity }))",
     "CZelvanTafelFit:Region - The setting Outer must not be less than Inner."},
    {"OuterBelowInner", "region(inWindow({ Outer: 0.01 }))",
     "CZelvanTafelFit:Region - The setting Outer must not be less than Inner."},
    {"OuterNegative", "region(inWindow({ Inner: 0, Outer: -0.1 }))",
     "CZelvanTafelFit:Region - The setting Outer must not be less than Inner."},
    {"OuterNaN", "region(inWindow({ Outer: NaN }))", "CZelvanTafelFit:Region - The setting Outer is not a number."},
    {"BendNegative", "region(inWindow({ Bend: -0.7 }))", "CZelvanTafelFit:Region - The setting Bend must lie above 0 and not above 1."},
    {"BendZero", "region(inWindow({ Bend: 0 }))", "CZelvanTafelFit:Region - The setting Bend must lie above 0 and not above 1."},
    {"BendAboveOne", "region(inWindow({ Bend: 1.5 }))", "CZelvanTafelFit:Region - The setting Bend must lie above 0 and not above 1."},
    {"BendInfinity", "region(inWindow({ Bend: Infinity }))",
     "CZelvanTafelFit:Region - The setting Bend must lie above 0 and not above 1."},
    {"BendNaN", "region(inWindow({ Bend: NaN }))", "CZelvanTafelFit:Region - The setting Bend is not a number."},
    {"LoneDecadesNegative", "region(inWindow({ LoneDecades: -0.5 }))",
     "CZelvanTafelFit:Region - The setting LoneDecades must be finite and above 0."},
    {"LoneDecadesZero", "region(inWindow({ LoneDecades: 0 }))",
     "CZelvanTafelFit:Region - The setting LoneDecades must be finite and above 0."},
    {"LoneDecadesMinusInfinity", "region({ Ecorr: 0, LoneDecades: -Infinity })",
     "CZelvanTafelFit:Region - The setting LoneDecades must be finite and above 0."},
    {"LoneDecadesNaN", "region(inWindow({ LoneDecades: NaN }))",
     "CZelvanTafelFit:Region - The setting LoneDecades is not a number."},
    {"MisspeltSetting", "region(inWindow({ slopeSpan: 0.02 }))",
     "CZelvanTafelFit:Region - There is no setting slopeSpan (the settings: Ecorr, Inner, Outer, SlopeSpan, Bend, "
     "LoneDecades)."},
    {"RowsNaN", "create('ZelvanTafelFit').Region([0, 1], [1, 2], [0, NaN], { Ecorr: 0 })",
     "CZelvanTafelFit:Region - Rows holds nan, no row of the 2 values."},
    {"RowsBeyond", "create('ZelvanTafelFit').Region([0, 1], [1, 2], [2], { Ecorr: 0 })",
     "CZelvanTafelFit:Region - Rows holds 2, no row of the 2 values."},
    {"RowsFraction", "create('ZelvanTafelFit').Region([0, 1], [1, 2], [0.5], { Ecorr: 0 })",
     "CZelvanTafelFit:Region - Rows holds 0.5, no row of the 2 values."},
    {"LengthsDiffer", "create('ZelvanTafelFit').Region([0, 1, 2], [1, 2], null, { Ecorr: 0 })",
     "CZelvanTafelFit:Region - Vdata holds 3 values and Idata 2."},
    // ZelvanTafelFit.Fit: finite numbers in range for the limits and the count of iterations; a fraction is
    // rounded as a late-bound call converts it (199.5 to 200, past the last row)
    {"FitUpperLimitRoundedPastTheRows", "tafel(0, 199.5, 200)", "ZelvanTafelFit:Fit - Invalid Upper Limit."},
    {"FitLowerLimitNaN", "tafel(NaN, 199, 200)", "Type mismatch in argument 5 (LowerLimit) of Fit: NaN is not a whole number."},
    {"FitIterMaxInfinity", "tafel(0, 199, Infinity)",
     "Type mismatch in argument 7 (IterMax) of Fit: Infinity is not a whole number."},
    {"FitUpperLimitHuge", "tafel(0, 1e10, 200)",
     "Type mismatch in argument 6 (UpperLimit) of Fit: 10000000000 lies beyond -2147483648 to 2147483647."},
    {"FitIterMaxNegative", "tafel(0, 199, -5)", "ZelvanTafelFit:Fit - IterMax must not be negative."},
    {"ELogIEcorrNaN", "create('ZelvanELogIFit').Fit(curve(50)[0], curve(50)[1], 'V', 'A', 0, 49, NaN, true)",
     "ZelvanELogIFit:Fit - Ecorr must be finite."},
    {"ELogIEcorrInfinity", "create('ZelvanELogIFit').Fit(curve(50)[0], curve(50)[1], 'V', 'A', 0, 49, -Infinity, true)",
     "ZelvanELogIFit:Fit - Ecorr must be finite."},
    // ZelvanTable.MovingCourse, Course and LoneCandidates
    {"MovingCourseTimeNaN", "table().MovingCourse(0, NaN)", "CZelvanTable:MovingCourse - The time column is not a number."},
    {"MovingCourseColumnNaN", "table().MovingCourse(NaN)", "CZelvanTable:MovingCourse - Invalid column specifier."},
    {"MovingCourseTimeFraction", "table().MovingCourse(0, 1.5)", "CZelvanTable:MovingCourse - Invalid column specifier."},
    {"MovingCourseTimeBeyond", "table().MovingCourse(0, 3)", "CZelvanTable:MovingCourse - Column out of bounds."},
    {"CourseTimeNaN", "table().Course(0, NaN)", "CZelvanTable:Course - The time column is not a number."},
    {"CourseAfterNaN", "table().Course(0, 2, NaN)", "CZelvanTable:Course - after is not a number."},
    {"CourseUntilNaN", "table().Course(0, 2, 0, NaN)", "CZelvanTable:Course - until is not a number."},
    {"LoneStepsNaN", "table().LoneCandidates(0, 1, NaN, 20)",
     "CZelvanTable:LoneCandidates - steps must be finite and not negative."},
    {"LoneStepsNegative", "table().LoneCandidates(0, 1, -1, 20)",
     "CZelvanTable:LoneCandidates - steps must be finite and not negative."},
    {"LoneStepsInfinity", "table().LoneCandidates(0, 1, Infinity, 20)",
     "CZelvanTable:LoneCandidates - steps must be finite and not negative."},
    {"LoneNoiseNaN", "table().LoneCandidates(0, 1, 10, NaN)",
     "CZelvanTable:LoneCandidates - noise must be finite and not negative."},
    {"LoneNoiseMinusInfinity", "table().LoneCandidates(0, 1, 10, -Infinity)",
     "CZelvanTable:LoneCandidates - noise must be finite and not negative."},
    {"LoneColumnFraction", "table().LoneCandidates(0, 1.5, 10, 20)", "CZelvanTable:LoneCandidates - Invalid column specifier."},
    {"LoneColumnBeyond", "table().LoneCandidates(0, 7, 10, 20)", "CZelvanTable:LoneCandidates - Column out of bounds."},
    {"CopyRowsStartNaN", "table().CopyRows('C', NaN, 0)",
     "Type mismatch in argument 2 (startRow) of CopyRows: NaN is not a whole number."},
    // the older classes
    {"LinFitCalcNaN", "(function () { var f = create('ZelvanLinFit'); f.SetDataSource(table(), 0, 1, false, false); "
                      "return f.FitEx(0, 39, NaN, 1); })()",
     "CZelvanLinFit:Fit - Calc1 and Calc2 must be finite."},
    {"LinFitColumnInfinity", "create('ZelvanLinFit').SetDataSource(table(), Infinity, 1, false, false)",
     "Type mismatch in argument 2 (XColumn) of SetDataSource: Infinity is not a whole number."},
    {"SGFilterSideHuge", "create('ZelvanSGFilter').Smooth(table(), 1, 2, 2147483647, 2147483646, 1, 0)",
     "CZelvanSGFilter:Smooth - nl and nr must not exceed 262144."},
    {"SGFilterOrderHuge", "create('ZelvanSGFilter').Smooth(table(), 1, 200000, 400001, 200000, 200000, 0)",
     "CZelvanSGFilter:Smooth - Order must not exceed 64."},
    {"SWFilterWidthNaN", "create('ZelvanSWFilter').Smooth(table(), 1, NaN)",
     "Type mismatch in argument 3 (nPoints) of Smooth: NaN is not a whole number."},
    {"SWFilterWidthHuge", "create('ZelvanSWFilter').Smooth(table(), 1, 2000000000)",
     "CZelvanSWFilter:Smooth - nPoints must not exceed 262144."},
    {"InterpolateNaN", "(function () { var p = create('ZelvanInterpolator'); p.DataSource = table(); p.XColumn = 0; "
                       "p.YColumn = 1; return p.Interpolate(NaN); })()",
     "CZelvanInterpolator:Interpolate - XValue must be finite."},
    {"InterpolatorColumnInfinity", "(function () { var p = create('ZelvanInterpolator'); p.DataSource = table(); "
                                   "p.XColumn = -Infinity; })()",
     "Type mismatch in XColumn: -Infinity is not a whole number."},
    {"KramersKronigFrequencyZero", "spectrum(function (s) { s.f[2] = 0; })",
     "CZelvanKramersKronig:Calculate - Zfreq holds 0 at index 2; its values must be finite and above 0."},
    {"KramersKronigRealNaN", "spectrum(function (s) { s.re[1] = NaN; })",
     "CZelvanKramersKronig:Calculate - Zreal holds nan at index 1; its values must be finite."},
    {"KramersKronigTimeConstantNegative", "spectrum(function (s) { s.tcs[0] = -1e-3; })",
     "CZelvanKramersKronig:Calculate - Tcs holds -0.001 at index 0; its values must be finite and above 0."},
    {"EisFitFrequencyNaN", "circuit('ZelvanEisFit', function (a) { a.f[1] = NaN; }, [20, 0])",
     "CZelvanEisFit:Fit - Frequency holds nan at index 1; a point the fit uses must be finite."},
    {"EisFitImaginaryInfinity", "circuit('ZelvanEisFit', function (a) { a.im[4] = -Infinity; }, [20, 1])",
     "CZelvanEisFit:Fit - Imaginary holds -inf at index 4; a point the fit uses must be finite."},
    {"EisFitModulusZero", "circuit('ZelvanEisFit', function (a) { a.mod[2] = 0; }, [20, 0])",
     "CZelvanEisFit:Fit - Modulus holds 0 at index 2; the weight of a point the fit uses must be finite."},
    {"EisFitStartInfinity", "circuit('ZelvanEisFit', function (a) { a.values[0] = Infinity; }, [20, 0])",
     "CZelvanEisFit:Fit - Invalid starting point."},
    {"EisFitLimitNaN", "circuit('ZelvanEisFit', function (a) { a.ulv[0] = NaN; }, [20, 0])",
     "CZelvanEisFit:Fit - ParamULValue holds nan at index 0; limits must be numbers."},
    {"EisFitIterationsNaN", "circuit('ZelvanEisFit', function () {}, [NaN, 0])",
     "Type mismatch in argument 13 (NumberOfIterations) of Fit: NaN is not a whole number."},
    {"SimplexFitRealNaN", "circuit('ZelvanSimplexFit', function (a) { a.re[0] = NaN; }, [false, 200, 1e-6, 0])",
     "CZelvanSimplexFit:Fit - Real holds nan at index 0; a point the fit uses must be finite."},
    {"SimplexFitZsigNaN", "circuit('ZelvanSimplexFit', function (a) { a.zsig[3] = NaN; }, [false, 200, 1e-6, 2])",
     "CZelvanSimplexFit:Fit - psaZsig holds nan at index 3; the weight of a point the fit uses must be finite."},
    {"SimplexFitToleranceNaN", "circuit('ZelvanSimplexFit', function () {}, [false, 200, NaN, 0])",
     "CZelvanSimplexFit:Fit - Tolerance must be a number not below 0."},
    {"SimplexFitToleranceNegative", "circuit('ZelvanSimplexFit', function () {}, [false, 200, -1, 0])",
     "CZelvanSimplexFit:Fit - Tolerance must be a number not below 0."},
    {"FFTDataNaN", "create('ZelvanFFT').Calculate([1, 2, NaN, 4, 5, 6, 7, 8])",
     "CZelvanFFT:Calculate - Data holds nan at index 2; its values must be finite."},
    {"KramersKronigWeightInfinity", "spectrum(function (s) { s.w[3] = Infinity; })",
     "CZelvanKramersKronig:Calculate - W holds inf at index 3; its values must be finite."},
};

// The model of the circuit cases, a capacitor, in a folder that lasts the program run; as a line of script.
QString modelLine()
{
    // The static folder lasts until the program ends, and the static path is written only on the
    // first call. Every parameterized case then shares one model file.
    static QTemporaryDir folder;
    static const QString path = TestSupport::writeFile(folder.filePath(QStringLiteral("capacitor.mdl")),
                                                       "ParamList 1\n C 1e-5 1 0 0 0 F F\nCheqList 1\n Ccap 0 0 0 0 0\n");
    // The declaration is placed before the helpers, so circuit() finds modelPath as a global.
    return QStringLiteral("var modelPath = '%1';\n").arg(path);
}

// The fixture's host and Probe, with one BadCall as the test parameter.
class ScriptedBadCall : public ScriptedAnalysis, public ::testing::WithParamInterface<BadCall>
{
};

TEST_P(ScriptedBadCall, FailsWithAScriptErrorNamingTheArgument)
{
    const BadCall& c = GetParam();
    // The calls build their own tables and curves. Source is passed only because project()
    // requires a host item.
    const auto source = sourceTable(4);
    // The call is wrapped in summary(), so a call that wrongly answers is reported in a few words
    // instead of as an opaque object.
    ScriptProject* p = project(modelLine() + QString::fromLatin1(BadCallHelpers) +
                                   QStringLiteral("function Call() { return summary(%1); }\n").arg(QLatin1String(c.call)),
                               source);
    // An answer of any kind is a failure. Only an AutomationError passes, and then only with
    // exactly the expected description. Any other exception escapes the test body and gtest
    // reports it as uncaught.
    try {
        const QVariant answer = p->run(QStringLiteral("Main"), QStringLiteral("Call"));
        ADD_FAILURE() << c.call << " gave an answer: " << answer.toString().toStdString();
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.description().toStdString(), c.failure) << c.call;
    }
}

// Tests are named Calls/ScriptedBadCall.FailsWithAScriptErrorNamingTheArgument/<name>.
INSTANTIATE_TEST_SUITE_P(Calls, ScriptedBadCall, ::testing::ValuesIn(BadCalls),
                         [](const ::testing::TestParamInfo<BadCall>& info) { return std::string(info.param.name); });

// Where the checks must not fire: the calls at the edges of their ranges answer as they did.
TEST_F(ScriptedAnalysis, CallsAtTheEdgesOfTheirRangesAnswer)
{
    const auto source = sourceTable(4);
    // Each of the fourteen entries sits on a range's edge or in a legal odd case. The order of the
    // array fixes the indexes checked below.
    ScriptProject* p = project(modelLine() + QString::fromLatin1(BadCallHelpers) + QStringLiteral(
        "function Edges() {\n"
        "  var t = table();\n"
        "  return [region({ Ecorr: 0, Outer: Infinity }).Rows.length, region(inWindow({ Outer: 0.05 })).Rows.length,\n"
        "          region(inWindow({ Bend: 1, LoneDecades: 1e300, SlopeSpan: 1e300 })).Rows.length,\n"
        "          t.MovingCourse(0, -1).rows, t.MovingCourse(0, -Infinity).rows, t.MovingCourse(0, 't').rows,\n"
        "          t.Course(0, 2, -Infinity, Infinity).rows, t.LoneCandidates(0, 1, 0, 0).rows.length,\n"
        "          t.LoneCandidates(0, 1, 10, 20).rows[0], tafel(200 / 2 - 100, 199.0, 200).Rows,\n"
        "          create('ZelvanSGFilter').Smooth(t, 1, 2, 5, 2.0, 2, 0).Rows,\n"
        "          create('ZelvanSGFilter').Smooth(t, 1, 2, 5, 1.6, 2.4, 0).Rows, tafel(0.4, 198.6, 200).Rows,\n"
        "          circuit('ZelvanEisFit', function (a) { a.f[5] = NaN; a.mod[5] = 0; a.use[5] = 0; }, [20, 0]).ParamValue[0]];\n"
        "}\n"), source);
    const QVariantList r = p->run(QStringLiteral("Main"), QStringLiteral("Edges")).toList();
    // On the 200-point curve the step is 0.6/199 V, about 3.015 mV, and row k lies at −0.3 +
    // 0.003015k V. Rows 117 to 182 lie 50 to 250 mV above Ecorr and rows 17 to 82 lie below it: 66
    // on each side, 132 in all. 50 mV falls between rows, so the window 50 to 50 mV holds none.
    ASSERT_EQ(r.size(), 14);
    EXPECT_EQ(r[0].toInt(), 200); // no window: every row (none is lone on a smooth curve)
    // Outer = Inner: the rows 50 mV from Ecorr on each side, none on a grid of 0.6/199 V steps
    EXPECT_EQ(r[1].toInt(), 0);
    // a window 50 to 250 mV on each side: 2 × 66 rows of the 200 (a slope over the whole branch never bends)
    EXPECT_EQ(r[2].toInt(), 132);
    // A negative, minus-infinite or non-numeric time column is accepted as none, and every one of
    // the 40 rows is kept.
    EXPECT_EQ(r[3].toInt(), 40);
    EXPECT_EQ(r[4].toInt(), 40);
    EXPECT_EQ(r[5].toInt(), 40);
    // Infinite after and until limits keep every row.
    EXPECT_EQ(r[6].toInt(), 40);
    EXPECT_GE(r[7].toInt(), 1); // thresholds of 0: every row off its cubic
    EXPECT_EQ(r[8].toInt(), 20); // the lone row
    // 200 / 2 − 100 is 0, so the fit spans rows 0 to 199 of the 200.
    EXPECT_EQ(r[9].toInt(), 200);
    // 2.0 is accepted as the whole number 2.
    EXPECT_EQ(r[10].toInt(), 40);
    // fractions for whole-number arguments are rounded to the nearest, as a late-bound call converts them
    EXPECT_EQ(r[11].toInt(), 40);
    // 0.4 rounds to 0 and 198.6 to 199, the full curve.
    EXPECT_EQ(r[12].toInt(), 200);
    EXPECT_NEAR(r[13].toDouble(), 1e-5, 1e-9); // a point the fit does not use may hold anything
}

// A row whose potential is not a number lies on neither branch: it is left out, with a window or without.
TEST_F(ScriptedAnalysis, RowsWithoutAPotentialAreLeftOutOfTheTafelRegion)
{
    // Unused: project() needs a table for Source.
    const auto source = sourceTable(4);
    ScriptProject* p = project(QString::fromLatin1(BadCallHelpers) + QStringLiteral(
        "function Gaps(settings) {\n"
        "  var c = curve(200);\n"
        "  c[0][30] = NaN; c[0][170] = NaN;\n"
        "  var gapped = CreateObject('ZelvanAnalysisUtilities.ZelvanTafelFit').Region(c[0], c[1], null, settings);\n"
        "  c = curve(200);\n"
        "  var without = CreateObject('ZelvanAnalysisUtilities.ZelvanTafelFit').Region(c[0], c[1], null, settings);\n"
        "  return [gapped.Rows, without.Rows];\n"
        "}\n"), source);
    // The window 50 to 250 mV around Ecorr 0, passed as a settings map.
    const QVariantList windowed =
        p->run(QStringLiteral("Main"), QStringLiteral("Gaps"), {QVariantMap{{QStringLiteral("Ecorr"), 0.0},
                                                                            {QStringLiteral("Inner"), 0.05},
                                                                            {QStringLiteral("Outer"), 0.25}}})
            .toList();
    ASSERT_EQ(windowed.size(), 2);
    QVariantList expected = windowed[1].toList(); // the same curve without the gaps: rows 30 and 170 inside
    // Row 30 lies near −0.2095 V and row 170 near 0.2126 V, both inside the window. Without this
    // check the gaps could fall outside it and the comparison would prove nothing.
    ASSERT_TRUE(expected.contains(30) && expected.contains(170));
    expected.removeAll(30);
    expected.removeAll(170);
    // The gapped answer must equal the ungapped one with exactly those two rows removed, in the
    // same order.
    EXPECT_EQ(windowed[0].toList(), expected);
    // Ecorr alone sets no window, so every row with a potential is kept.
    const QVariantList all = p->run(QStringLiteral("Main"), QStringLiteral("Gaps"),
                                    {QVariantMap{{QStringLiteral("Ecorr"), 0.0}}}).toList();
    ASSERT_EQ(all.size(), 2);
    // The 200 rows less the two whose potential is NaN.
    EXPECT_EQ(all[0].toList().size(), 198);
    EXPECT_EQ(all[1].toList().size(), 200);
}

} // namespace

#include "ScriptedAnalysisTest.moc"

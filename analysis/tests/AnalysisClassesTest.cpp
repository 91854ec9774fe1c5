// The analysis classes as scripts use them: creation by ProgID, error texts and sources, result tables.
#include "AnalysisRegistration.h"
#include "ReferenceData.h"
#include "ZelvanBackgroundSubtract.h"
#include "ZelvanELogIFit.h"
#include "ZelvanFFT.h"
#include "ZelvanInterpolator.h"
#include "ZelvanKramersKronig.h"
#include "ZelvanLinFit.h"
#include "ZelvanSGFilter.h"
#include "ZelvanSWFilter.h"
#include "ZelvanTable.h"
#include "ZelvanTafelFit.h"
#include "numeric/SavitzkyGolay.h"

#include "ClassRegistry.h"
#include "MemberCall.h"

#include <QJSEngine>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using TablePtr = std::unique_ptr<ZelvanTable>;

// A table of the given columns (equal lengths), tagged "Src", prompts "P<i>" and units "U<i>".
TablePtr makeTable(const std::vector<std::vector<float>>& columns)
{
    auto table = std::make_unique<ZelvanTable>();
    QStringList tags, prompts, units;
    for (size_t c = 0; c < columns.size(); ++c) {
        tags << QStringLiteral("C%1").arg(c);
        prompts << QStringLiteral("P%1").arg(c);
        units << QStringLiteral("U%1").arg(c);
    }
    table->Init(QStringLiteral("Src"), QStringLiteral("Source"), tags, prompts, units);
    FloatArray2D data(int(columns.size()), int(columns.front().size()));
    for (size_t c = 0; c < columns.size(); ++c)
        for (size_t r = 0; r < columns[c].size(); ++r)
            data.at(int(c), int(r)) = columns[c][r];
    table->AddArray(data);
    return table;
}

std::vector<float> column(const ZelvanTable& table, int c)
{
    const QList<float> values = table.Column(QVariant(c));
    return std::vector<float>(values.begin(), values.end());
}

QVariant floats(const std::vector<float>& values)
{
    return QVariant::fromValue(QList<float>(values.begin(), values.end()));
}

// The description of the AutomationError that f throws (and that its source is the class's ProgID).
QString failure(const QString& className, const std::function<void()>& f)
{
    try {
        f();
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.source(), QStringLiteral("ZelvanAnalysisUtilities.%1.1").arg(className));
        return e.description();
    }
    return QStringLiteral("(no failure)");
}

TEST(AnalysisLibrary, EveryClassByVersionedAndPlainProgId)
{
    registerAnalysisClasses();
    registerAnalysisClasses(); // idempotent
    const char* classes[] = {"ZelvanInterpolator", "ZelvanBackgroundSubtract", "ZelvanLinFit",
                             "ZelvanSGFilter",     "ZelvanSWFilter",           "ZelvanTafelFit",
                             "ZelvanELogIFit",     "ZelvanFFT",                "ZelvanKramersKronig"};
    for (const char* name : classes) {
        const QString plain = QStringLiteral("ZelvanAnalysisUtilities.") + QLatin1String(name);
        std::unique_ptr<QObject> a(ClassRegistry::instance().create(plain + QStringLiteral(".1")));
        std::unique_ptr<QObject> b(ClassRegistry::instance().create(plain));
        EXPECT_STREQ(a->metaObject()->className(), name);
        EXPECT_STREQ(b->metaObject()->className(), name);
    }
    std::unique_ptr<QObject> byId(ClassRegistry::instance().create(QStringLiteral("{ADEC7744-EEB0-430E-9B01-3245344DD7D0}")));
    EXPECT_STREQ(byId->metaObject()->className(), "ZelvanFFT");
}

TEST(AnalysisLibrary, ScriptsCallTheClassesByName)
{
    registerAnalysisClasses();
    // Late-bound call with a list of numbers, as the script host passes arrays.
    std::unique_ptr<QObject> fft(ClassRegistry::instance().create(QStringLiteral("ZelvanAnalysisUtilities.ZelvanFFT")));
    const auto result = MemberCall::call(fft.get(), QStringLiteral("Calculate"), QVariantList{QVariant(QVariantList{1.0, 3.0})});
    ASSERT_TRUE(result.ok()) << result.error.description().toStdString();
    std::unique_ptr<ZelvanTable> table(result.value.value<ZelvanTable*>());
    ASSERT_TRUE(table) << result.value.typeName();
    EXPECT_EQ(table->cell(0, 0), 2.0f);
    const auto failed = MemberCall::call(fft.get(), QStringLiteral("Calculate"), QVariantList{QVariant(QVariantList{1.0})});
    EXPECT_EQ(failed.status, MemberCall::Status::Failed);

    // A JavaScript array reaches the same member, and the out values are read as properties.
    QJSEngine engine;
    ZelvanLinFit fit;
    auto source = makeTable({{1, 2, 3, 4}, {3, 5, 7, 9}});
    for (QObject* owned : {static_cast<QObject*>(&fit), static_cast<QObject*>(source.get()), fft.get()})
        QJSEngine::setObjectOwnership(owned, QJSEngine::CppOwnership);
    engine.globalObject().setProperty(QStringLiteral("fit"), engine.newQObject(&fit));
    engine.globalObject().setProperty(QStringLiteral("src"), engine.newQObject(source.get()));
    engine.globalObject().setProperty(QStringLiteral("fft"), engine.newQObject(fft.get()));
    const QJSValue v = engine.evaluate(QStringLiteral(
        "fit.SetDataSource(src, 0, 1, false, false); var t = fit.Fit(0, 3);"
        "[fit.Slope, fit.ICept, t.Rows, fft.Calculate([1, 3, 5, 7]).Rows]"));
    ASSERT_FALSE(v.isError()) << v.toString().toStdString();
    EXPECT_DOUBLE_EQ(v.property(0).toNumber(), 2);
    EXPECT_DOUBLE_EQ(v.property(1).toNumber(), 1);
    EXPECT_EQ(v.property(2).toInt(), 2);
    EXPECT_EQ(v.property(3).toInt(), 2);
}

TEST(ZelvanLinFit, MatchesLinregressAndDrawsTheRangeEnds)
{
    const ReferenceData data = readReference("linfit_data.csv");
    const ReferenceData ref = readReference("linfit_result.csv");
    auto source = makeTable({data.floats("x"), data.floats("y")});
    const int lo = int(ref["lower"][0]), hi = int(ref["upper"][0]);

    ZelvanLinFit fit;
    EXPECT_EQ(failure("ZelvanLinFit", [&] { fit.Fit(lo, hi); }), "CZelvanLinFit:Fit - Datasource X Data not set.");
    fit.SetDataSource(source.get(), 0, 1, QVariant(1), QVariant(0)); // 1 is not True: a linear axis
    TablePtr line(fit.Fit(lo, hi));
    EXPECT_TRUE(nearRelative(fit.Slope(), ref["slope"][0], 1e-9));
    EXPECT_TRUE(nearRelative(fit.ICept(), ref["intercept"][0], 1e-9));
    EXPECT_TRUE(nearRelative(fit.r(), ref["r"][0], 1e-9));
    EXPECT_EQ(line->Tag(), "Line");
    EXPECT_EQ(line->ColumnTags(), (QStringList{"COL0", "COL1"}));
    EXPECT_EQ(line->ColumnPrompts(), (QStringList{"P0", "P1"}));
    ASSERT_EQ(line->Rows(), 2);
    EXPECT_EQ(line->cell(0, 0), float(data["x"][size_t(lo)]));
    EXPECT_EQ(line->cell(0, 1), float(data["x"][size_t(hi)]));

    fit.SetDataSource(source.get(), 0, 1, QVariant(-1), QVariant(false));
    TablePtr logLine(fit.FitEx(lo, hi, 8.0, 2.0));
    EXPECT_TRUE(nearRelative(fit.Slope(), ref["log_slope"][0], 1e-9));
    EXPECT_TRUE(nearRelative(fit.r(), ref["log_r"][0], 1e-9));
    EXPECT_EQ(logLine->cell(0, 0), 8.0f); // descending when Calc1 > Calc2
    EXPECT_EQ(logLine->cell(0, 1), 2.0f);
    EXPECT_EQ(failure("ZelvanLinFit", [&] { fit.FitEx(lo, hi, 0.0, 2.0); }),
              "CZelvanLinFit:Fit - Cannot calculate zeros on a Log scale.");
}

TEST(ZelvanLinFit, LogarithmicYGivesDecadesAndTheInterceptValue)
{
    // y = 10^(2x + 1): a straight line in decades.
    auto source = makeTable({{0, 0.5f, 1, 1.5f}, {10, 100, 1000, 10000}});
    ZelvanLinFit fit;
    fit.SetDataSource(source.get(), 0, 1, false, true);
    TablePtr line(fit.Fit(0, 3));
    EXPECT_NEAR(fit.Slope(), 2, 1e-6);
    EXPECT_NEAR(fit.ICept(), 10, 1e-5);
    EXPECT_NEAR(line->cell(1, 1), 10000, 0.01);
}

TEST(ZelvanLinFit, RefusesRangesWithoutXSpread)
{
    auto source = makeTable({{1, 1, 1, 2}, {1, 2, 3, 4}});
    ZelvanLinFit fit;
    fit.SetDataSource(source.get(), 0, 1, false, true);
    TablePtr first(fit.Fit(1, 3));
    const double slope = fit.Slope(), r = fit.r();
    for (auto range : {std::pair{2, 2}, std::pair{0, 2}})
        EXPECT_EQ(failure("ZelvanLinFit", [&] { fit.Fit(range.first, range.second); }),
                  "CZelvanLinFit:Fit - X values of the range must not all be equal.");
    EXPECT_EQ(fit.Slope(), slope); // a failed fit leaves the results as they were
    EXPECT_EQ(fit.r(), r);

    struct Case { int lo, hi; const char* text; };
    for (const Case c : {Case{-1, 2, "CZelvanLinFit:Fit - Invalid LowerLimit."}, Case{2, 1, "CZelvanLinFit:Fit - Invalid UpperLimit."},
                         Case{0, 4, "CZelvanLinFit:Fit - Invalid UpperLimit."}})
        EXPECT_EQ(failure("ZelvanLinFit", [&] { fit.Fit(c.lo, c.hi); }), c.text);
    EXPECT_EQ(failure("ZelvanLinFit", [&] { fit.SetDataSource(source.get(), 0, 2, false, false); }),
              "CZelvanLinFit:SetDataSource - Invalid Y Column.");
    EXPECT_EQ(failure("ZelvanLinFit", [&] { fit.SetDataSource(nullptr, 0, 1, false, false); }),
              "CZelvanLinFit:SetDataSource - Table not available.");
}

TEST(ZelvanELogIFit, BothBranchesMatchPolyfit)
{
    const ReferenceData data = readReference("polarisation.csv");
    const ReferenceData ref = readReference("elogi_result.csv");
    const QVariant e = floats(data.floats("e")), i = floats(data.floats("i"));
    for (size_t r = 0; r < ref.rows; ++r) {
        ZelvanELogIFit fit;
        // Limits given high to low fit the same rows.
        TablePtr curve(fit.Fit(e, i, "V", "A", int(ref["upper"][r]), int(ref["lower"][r]), ref["ecorr"][r],
                               QVariant(ref["positive"][r] != 0 ? 1 : 0)));
        EXPECT_TRUE(nearRelative(fit.Beta(), ref["beta"][r], 1e-9));
        EXPECT_TRUE(nearRelative(fit.Icorr(), ref["icorr"][r], 1e-9));
        EXPECT_EQ(curve->Rows(), int(data.rows));
        EXPECT_EQ(curve->ColumnUnits(), (QStringList{"V", "A"}));
        EXPECT_EQ(curve->cell(1, 0) < 0, ref["positive"][r] == 0); // cathodic currents come out negative
    }
}

TEST(ZelvanELogIFit, ThresholdAndFailures)
{
    const QVariant e = floats({0.1f, 0.2f, 0.3f});
    ZelvanELogIFit fit;
    TablePtr t(fit.Fit(e, floats({1e-12f, 1e-11f, 9.9e-13f}), "V", "A", 0, 2, 0.0, true)); // rows 0 and 1
    EXPECT_NEAR(fit.Beta(), 2.302585 * 0.1 / std::log(10.0f), 1e-5);
    EXPECT_EQ(failure("ZelvanELogIFit", [&] { fit.Fit(e, floats({9.9e-13f, 0, 0}), "", "", 0, 2, 0, true); }),
              "ZelvanELogIFit:Fit - Ndata cannot equal zero.");
    EXPECT_EQ(failure("ZelvanELogIFit", [&] { fit.Fit(e, floats({1, 1}), "", "", 0, 1, 0, true); }),
              "ZelvanELogIFit:Fit - Incorrect 'Idata' array size.");
    EXPECT_EQ(failure("ZelvanELogIFit", [&] { fit.Fit(e, floats({1, 1, 1}), "", "", 0, 3, 0, true); }),
              "ZelvanELogIFit:Fit - Invalid Upper Limit.");
    EXPECT_EQ(failure("ZelvanELogIFit", [&] { fit.Fit(floats({1, 1, 1}), floats({1, 2, 3}), "", "", 0, 2, 0, true); }),
              "ZelvanELogIFit:Fit - St2 cannot equal zero.");
}

TEST(ZelvanTafelFit, PropertiesAndLimits)
{
    ZelvanTafelFit fit;
    EXPECT_DOUBLE_EQ(fit.BetaA(), 0.001);
    EXPECT_DOUBLE_EQ(fit.BetaC(), 0.001);
    EXPECT_EQ(fit.ChiSq(), 0);
    fit.setBetaA(0);
    EXPECT_DOUBLE_EQ(fit.BetaA(), 0.0001);

    const ReferenceData data = readReference("polarisation.csv");
    const QVariant e = floats(data.floats("e")), i = floats(data.floats("i"));
    const int n = int(data.rows);
    EXPECT_EQ(failure("ZelvanTafelFit", [&] { fit.Fit(e, i, "V", "A", 0, n, 50, false, 1); }),
              "ZelvanTafelFit:Fit - Invalid Upper Limit.");
    TablePtr whole(fit.Fit(e, i, "V", "A", n - 1, 0, 50, false, 1));
    TablePtr part(fit.Fit(e, i, "V", "A", 20, 60, 50, true, 2));
    EXPECT_EQ(part->Rows(), n); // the curve covers every point, not only the range
    EXPECT_EQ(part->Tag(), "Fit");
    EXPECT_EQ(part->Prompt(), "Tafel Fit");
    EXPECT_NEAR(fit.Ecorr(), -0.45, 0.01);
    EXPECT_NEAR(fit.BetaA(), 0.06, 0.01);
    EXPECT_NEAR(fit.BetaC(), 0.12, 0.02);
}

TEST(ZelvanTafelFit, EstimateOnlyAndNonFiniteStarts)
{
    ZelvanTafelFit fit;
    const QVariant e = floats({0.1f, 0.2f, 0.3f, 0.4f, 0.5f});
    TablePtr curve(fit.Fit(e, floats({1e-6f, 2e-6f, 4e-6f, 8e-6f, 16e-6f}), "V", "A", 0, 4, 0, false, 1));
    EXPECT_EQ(fit.Icorr(), -1); // only anodic currents: the fallback estimate, unchanged by zero iterations
    EXPECT_EQ(fit.Ecorr(), 0);
    EXPECT_GT(fit.ChiSq(), 0);
    EXPECT_EQ(curve->Rows(), 5);

    const QVariant flat = floats(std::vector<float>(8, 0.2f));
    const QVariant signs = floats({-3e-6f, -2e-6f, -1e-6f, -1e-7f, 1e-7f, 1e-6f, 2e-6f, 3e-6f});
    const double before = fit.ChiSq();
    EXPECT_EQ(failure("ZelvanTafelFit", [&] { fit.Fit(flat, signs, "V", "A", 0, 7, 10, false, 1); }),
              "CZelvanTafelFit:Fit - Unable to estimate a starting point.");
    fit.setIcorr(std::nan(""));
    EXPECT_EQ(failure("ZelvanTafelFit", [&] { fit.Fit(e, signs, "V", "A", 0, 4, 10, true, 1); }),
              "ZelvanTafelFit:Fit - Incorrect 'Idata' array size.");
    EXPECT_EQ(failure("ZelvanTafelFit", [&] { fit.Fit(e, floats({1, 2, 3, 4, 5}), "V", "A", 0, 4, 10, true, 1); }),
              "CZelvanTafelFit:Fit - Unable to estimate a starting point.");
    EXPECT_EQ(fit.ChiSq(), before);
}

// The rows a Tafel fit takes: an anodic branch in 2 mV steps whose current a limit L bends (I = a / (1 + a/L), a on
// the Tafel line of 60 mV/decade from 1e-6 A at Ecorr 0) and one row read 10x high. The local Tafel slope is
// (1/beta) / (1 + a/L): it falls to 70 % of its start where a = 0.43 L, at 60 mV * log10(0.43 L / 1e-6 A).
TEST(ZelvanTafelFit, RegionLeavesOutLoneRowsAndEndsABentBranch)
{
    const double limit = 1e-3;
    std::vector<float> e, i;
    for (int k = 0; k <= 150; ++k) {
        const double eta = 0.002 * k, a = 1e-6 * std::pow(10, eta / 0.06);
        e.push_back(float(eta));
        i.push_back(float(a / (1 + a / limit) * (k == 60 ? 10 : 1)));
    }
    ZelvanTafelFit fit;
    const QVariantMap settings{{QStringLiteral("Ecorr"), 0.0}, {QStringLiteral("Inner"), 0.05}, {QStringLiteral("Outer"), 0.25}};
    const QVariantMap r = fit.Region(floats(e), floats(i), QVariant(), settings);
    EXPECT_EQ(r.value(QStringLiteral("LeftOut")).toInt(), 1);
    const QList<int> rows = r.value(QStringLiteral("Rows")).value<QList<int>>();
    EXPECT_FALSE(rows.contains(60));
    const double end = r.value(QStringLiteral("AnodicEnd")).toDouble();
    EXPECT_NEAR(end, 0.06 * std::log10(0.43 * limit / 1e-6), 0.01);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first(), 25); // 50 mV
    EXPECT_NEAR(e[size_t(rows.last())], end, 1e-6);
    EXPECT_EQ(rows.size(), std::lround(end / 0.002) - 25 + 1 - 1); // from 50 mV to the end, less the lone row
    EXPECT_EQ(r.value(QStringLiteral("CathodicEnd")).toDouble(), 0.25); // no cathodic branch: none bends

    // The rows given (a subset, in order) are the ones judged; without Outer no window: every row but the lone one.
    const QVariantMap all = fit.Region(floats(e), floats(i), floats({58, 59, 60, 61, 62}), {{QStringLiteral("Ecorr"), 0.0}});
    EXPECT_EQ(all.value(QStringLiteral("Rows")).value<QList<int>>(), QList<int>({58, 59, 61, 62}));
    EXPECT_TRUE(std::isnan(all.value(QStringLiteral("AnodicEnd")).toDouble()));

    // What the script gives is checked.
    const auto refused = [&](const QVariant& v, const QVariant& c, const QVariant& rowsGiven, const QVariantMap& s) {
        return failure("ZelvanTafelFit", [&] { fit.Region(v, c, rowsGiven, s); });
    };
    EXPECT_EQ(refused(floats(e), floats({1, 2}), QVariant(), settings),
              "CZelvanTafelFit:Region - Vdata holds 151 values and Idata 2.");
    EXPECT_EQ(refused(QStringLiteral("no"), floats(i), QVariant(), settings),
              "CZelvanTafelFit:Region - Vdata and Idata must be arrays of numbers.");
    for (const float bad : {151.0f, -1.0f, 2.5f})
        EXPECT_EQ(refused(floats(e), floats(i), floats({0, bad}), settings),
                  QStringLiteral("CZelvanTafelFit:Region - Rows holds %1, no row of the 151 values.").arg(double(bad)));
    EXPECT_EQ(refused(floats(e), floats(i), QVariant(), {{QStringLiteral("Inner"), 0.05}}),
              "CZelvanTafelFit:Region - The setting Ecorr is missing.");
    EXPECT_EQ(refused(floats(e), floats(i), QVariant(), {{QStringLiteral("Ecorr"), QStringLiteral("x")}}),
              "CZelvanTafelFit:Region - The setting Ecorr is not a number.");
}

TEST(ZelvanTafelFit, SingularSystemFailsTheFit)
{
    // From a new object's seed (Icorr 0) only the Icorr derivative is non-zero: the system is singular.
    ZelvanTafelFit fit;
    const QVariant e = floats({-0.1f, -0.05f, 0.0f, 0.05f, 0.1f}), i = floats({-2e-6f, -1e-6f, 0, 1e-6f, 2e-6f});
    EXPECT_EQ(failure("ZelvanTafelFit", [&] { fit.Fit(e, i, "V", "A", 0, 4, 5, true, 2); }),
              "CZelvanTafelFit:Fit - Singular Matrix.");
    EXPECT_EQ(fit.ChiSq(), 0);
}

TEST(ZelvanSGFilter, FivePointQuadraticKeepsTheEdgeRows)
{
    std::vector<float> y{1, 4, 2, 8, 5, 7, 3, 6, 9, 0};
    auto source = makeTable({std::vector<float>(y.size(), 1.0f), y});
    ZelvanSGFilter filter;
    TablePtr out(filter.Smooth(source.get(), 1, 2, 5, 2, 2, 0));
    EXPECT_EQ(out->Tag(), "Src");
    EXPECT_EQ(out->Prompt(), "Source");
    EXPECT_EQ(out->ColumnUnits(), source->ColumnUnits());
    const std::vector<float> s = column(*out, 1);
    for (size_t j = 0; j < y.size(); ++j) {
        if (j < 2 || j + 2 >= y.size()) {
            EXPECT_EQ(s[j], y[j]);
            continue;
        }
        const double expected = (-3 * y[j - 2] + 12 * y[j - 1] + 17 * y[j] + 12 * y[j + 1] - 3 * y[j + 2]) / 35.0;
        EXPECT_NEAR(s[j], expected, 1e-5);
    }
    EXPECT_EQ(column(*out, 0), column(*source, 0));
}

TEST(ZelvanSGFilter, LopsidedWindowsAndArgumentChecks)
{
    const ReferenceData ref = readReference("sg_smooth.csv");
    auto source = makeTable({ref.floats("y")});
    ZelvanSGFilter filter;
    // nPoints larger than the window: the weighted sum is still that of the window.
    TablePtr out(filter.Smooth(source.get(), 0, 2, 9, 4, 1, 0));
    const std::vector<float> s = column(*out, 0);
    for (size_t j = 0; j < s.size(); ++j) // stored as 32-bit floats
        EXPECT_TRUE(nearRelative(s[j], ref["lopsided_4_1_2"][j], 1e-6, 1.0)) << j;

    struct Case { int order, nPoints, nl, nr, ld; const char* text; };
    for (const Case c : {Case{2, 5, -1, 2, 0, "CZelvanSGFilter:Smooth - Invalid Order."},
                         Case{0, 5, 2, 2, 0, "CZelvanSGFilter:Smooth - Invalid Order."},
                         Case{2, 5, -1, 4, 0, "CZelvanSGFilter:Smooth - nl and nr must be positive."},
                         Case{2, 4, 2, 2, 0, "CZelvanSGFilter:Smooth - nl+nr+1 must be less than number of data points."},
                         Case{2, 5, 2, 2, 3, "CZelvanSGFilter:Smooth - ld must be > 0 and < Order."}})
        EXPECT_EQ(failure("ZelvanSGFilter", [&] { filter.Smooth(source.get(), 0, c.order, c.nPoints, c.nl, c.nr, c.ld); }),
                  c.text);
    TablePtr derivative(filter.Smooth(source.get(), 0, 2, 5, 2, 2, 2)); // ld = Order is accepted
    EXPECT_EQ(failure("ZelvanSGFilter", [&] { filter.Smooth(source.get(), 1, 2, 5, 2, 2, 0); }),
              "CZelvanSGFilter:Smooth - Invalid Column.");
}

TEST(SmoothingFilters, EnabledOnlyTablesGiveTheirEnabledRows)
{
    auto source = makeTable({{1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7}});
    source->setEnabled(3, false);
    source->setEnabledOnly(-1);
    ZelvanSGFilter sg;
    ZelvanSWFilter sw;
    TablePtr a(sg.Smooth(source.get(), 1, 2, 5, 2, 2, 0));
    TablePtr b(sw.Smooth(source.get(), 1, 2));
    EXPECT_EQ(a->Rows(), 6);
    EXPECT_EQ(b->Rows(), 6);
}

// The table path gives, as floats, the bare filter's values over the rows it keeps; the other columns and
// the source stay as they were.
TEST(SmoothingFilters, TablePathGivesTheBareFiltersValues)
{
    std::vector<float> x, y, z;
    for (int i = 0; i < 40; ++i) {
        x.push_back(float(i));
        y.push_back(float(std::sin(0.3 * i) + 0.1 * ((i * 7) % 5)));
        z.push_back(float(-i));
    }
    auto source = makeTable({x, y, z});
    source->setEnabled(6, false);
    source->setEnabled(30, false);
    for (const qint16 enabledOnly : {qint16(0), qint16(-1)}) {
        source->setEnabledOnly(enabledOnly);
        std::vector<double> kept;
        std::vector<float> keptX, keptZ;
        for (int r = 0; r < 40; ++r)
            if (enabledOnly != -1 || source->Enabled(r)) {
                kept.push_back(y[size_t(r)]);
                keptX.push_back(x[size_t(r)]);
                keptZ.push_back(z[size_t(r)]);
            }
        const auto weights = SavitzkyGolay::coefficients(3, 2, 2, 0);
        const std::vector<double> bare = SavitzkyGolay::apply(kept, *weights, 3, 2);
        ZelvanSGFilter filter;
        TablePtr out(filter.Smooth(source.get(), 1, 2, 6, 3, 2, 0));
        ASSERT_EQ(out->Rows(), int(kept.size()));
        const std::vector<float> smoothed = column(*out, 1);
        for (size_t j = 0; j < kept.size(); ++j)
            EXPECT_EQ(smoothed[j], float(bare[j])) << j;
        EXPECT_EQ(column(*out, 0), keptX);
        EXPECT_EQ(column(*out, 2), keptZ);
        for (int r = 0; r < out->Rows(); ++r)
            EXPECT_TRUE(out->Enabled(r));
    }
    source->setEnabledOnly(0);
    EXPECT_EQ(column(*source, 1), y);
}

TEST(ZelvanSWFilter, WidthZeroAndShortColumns)
{
    const ReferenceData ref = readReference("sw_smooth.csv");
    auto source = makeTable({ref.floats("y")});
    ZelvanSWFilter filter;
    TablePtr same(filter.Smooth(source.get(), 0, 0));
    const std::vector<float> y = ref.floats("y"), unchanged = column(*same, 0);
    for (size_t j = 0; j < y.size(); ++j)
        EXPECT_NEAR(unchanged[j], y[j], 1e-5);
    TablePtr smoothed(filter.Smooth(source.get(), 0, 8));
    const std::vector<float> s = column(*smoothed, 0);
    for (size_t j = 0; j < s.size(); ++j)
        EXPECT_TRUE(nearRelative(s[j], ref["smoothed"][j], 1e-6, 1.0)) << j;

    auto one = makeTable({{2.5f}});
    EXPECT_EQ(failure("ZelvanSWFilter", [&] { filter.Smooth(one.get(), 0, 3); }),
              "CZelvanSWFilter:Smooth - At least two data points are needed.");
    EXPECT_EQ(failure("ZelvanSWFilter", [&] { filter.Smooth(nullptr, 0, 3); }),
              "CZelvanSWFilter:Smooth - Table not available.");
}

TEST(ZelvanFFT, LengthsRowsAndReference)
{
    ZelvanFFT fft;
    for (auto [n, rows] : {std::pair{1024, 512}, std::pair{1400, 700}, std::pair{101, 50}, std::pair{2, 1}}) {
        TablePtr t(fft.Calculate(floats(std::vector<float>(size_t(n), 1.0f))));
        EXPECT_EQ(t->Rows(), rows) << n;
        EXPECT_EQ(t->ColumnTags(), (QStringList{"REAL", "IMAG"}));
    }
    TablePtr two(fft.Calculate(floats({1.0f, 4.0f})));
    EXPECT_EQ(two->cell(0, 0), 2.5f);
    EXPECT_EQ(two->cell(1, 0), 0.0f);

    // 100 values make a 128-point transform: the work array is padded with zeros.
    for (const char* name : {"fft_1400.csv", "fft_100.csv"}) {
        const ReferenceData ref = readReference(name);
        TablePtr t(fft.Calculate(floats(ref.floats("x"))));
        for (int k = 0; k < t->Rows(); ++k) {
            EXPECT_TRUE(nearRelative(t->cell(0, k), ref["real"][size_t(k)], 1e-6, 0.1)) << name << " " << k;
            EXPECT_TRUE(nearRelative(t->cell(1, k), ref["imag"][size_t(k)], 1e-6, 0.1)) << name << " " << k;
        }
    }
    EXPECT_EQ(failure("ZelvanFFT", [&] { fft.Calculate(floats({1.0f})); }),
              "CZelvanFFT:Calculate - Unable to perform fft due to failed memory allocation .");
    EXPECT_EQ(failure("ZelvanFFT", [&] { fft.Calculate(QVariant(QStringLiteral("abc"))); }),
              "CZelvanFFT:Calculate - Unable to access number of arguments (Data).");
}

TEST(ZelvanInterpolator, ColumnsPolynomialAndFailures)
{
    ZelvanInterpolator interpolator;
    EXPECT_EQ(interpolator.XColumn(), -1);
    EXPECT_EQ(interpolator.YColumn(), -1);
    EXPECT_EQ(failure("ZelvanInterpolator", [&] { interpolator.setXColumn(0); }),
              "CZelvanInterpolator:put_XColumn - DataSource not yet set.");
    auto line = makeTable({{1, 3}, {2, 6}, {5, 5}});
    interpolator.setDataSource(line.get());
    interpolator.setXColumn(0);
    EXPECT_EQ(failure("ZelvanInterpolator", [&] { interpolator.Interpolate(1); }),
              "CZelvanInterpolator:Interpolate - YColumn not yet set.");
    interpolator.setYColumn(1);
    EXPECT_FLOAT_EQ(interpolator.Interpolate(10), 20);
    EXPECT_EQ(interpolator.DataSource(), line.get());

    // Columns copied from sources of different lengths never pair up.
    auto longer = makeTable({{0, 1, 2}, {0, 1, 4}});
    interpolator.setDataSource(longer.get());
    interpolator.setYColumn(1);
    EXPECT_EQ(failure("ZelvanInterpolator", [&] { interpolator.Interpolate(1); }),
              "CZelvanInterpolator:Interpolate - XColumn and YColumn hold different numbers of points.");
    EXPECT_EQ(failure("ZelvanInterpolator", [&] { interpolator.setXColumn(2); }),
              "CZelvanInterpolator:put_XColumn - Invalid column.");
    interpolator.setXColumn(0);
    EXPECT_FLOAT_EQ(interpolator.Interpolate(3), 9); // the parabola through all three points

    auto twins = makeTable({{0, 1, 1}, {0, 1, 2}});
    interpolator.setDataSource(twins.get());
    interpolator.setXColumn(0);
    interpolator.setYColumn(1);
    EXPECT_EQ(failure("ZelvanInterpolator", [&] { interpolator.Interpolate(0.5f); }),
              "CZelvanInterpolator:Interpolate - Error calculating interpolated value.");
}

TEST(ZelvanBackgroundSubtract, ScanMinusItselfIsZero)
{
    std::vector<float> x, y, other;
    for (int i = 0; i <= 30; ++i) x.push_back(-0.5f + 0.05f * float(i));
    for (int i = 29; i >= 0; --i) x.push_back(-0.5f + 0.05f * float(i) + 0.025f);
    for (int i = 1; i <= 30; ++i) x.push_back(-0.5f + 0.05f * float(i));
    for (size_t i = 0; i < x.size(); ++i) {
        y.push_back(std::exp(x[i]) + (i > 30 && i < 61 ? -1.0f : 0.0f));
        other.push_back(float(i));
    }
    auto scan = makeTable({other, x, y});
    ZelvanBackgroundSubtract subtract;
    EXPECT_EQ(failure("ZelvanBackgroundSubtract", [&] { subtract.Subtract(scan.get(), 1, 2, 31, 61); }),
              "CZelvanBackgroundSubtract:Subtract - Background X Data not set.");
    subtract.SetBackground(scan.get(), 1, 2, 31, 61);
    TablePtr out(subtract.Subtract(scan.get(), 1, 2, 31, 61));
    EXPECT_EQ(out->Tag(), "Src");
    EXPECT_EQ(out->Columns(), 3);
    EXPECT_EQ(column(*out, 0), other);
    EXPECT_EQ(column(*out, 1), x);
    for (float v : column(*out, 2))
        EXPECT_EQ(v, 0.0f);

    struct Case { int v1, v2; const char* text; };
    for (const Case c : {Case{-1, 5, "CZelvanBackgroundSubtract:SetBackground - Invalid Vertex1 value."},
                         Case{10, 5, "CZelvanBackgroundSubtract:SetBackground - Invalid Vertex1 value."},
                         Case{10, 92, "CZelvanBackgroundSubtract:SetBackground - Invalid Vertex2 value."},
                         Case{2, 61, "CZelvanBackgroundSubtract:SetBackground - Background segment 1 has fewer than four points."}})
        EXPECT_EQ(failure("ZelvanBackgroundSubtract", [&] { subtract.SetBackground(scan.get(), 1, 2, c.v1, c.v2); }),
                  c.text);
    // The failed calls kept the background: it still subtracts to zero.
    TablePtr again(subtract.Subtract(scan.get(), 1, 2, 31, 61));
    EXPECT_EQ(column(*again, 2), column(*out, 2));

    // A forward-only background has no segment for the reverse data segment.
    subtract.SetBackground(scan.get(), 1, 2, 31, 31);
    auto forward = makeTable({std::vector<float>(x.begin(), x.begin() + 31), std::vector<float>(y.begin(), y.begin() + 31)});
    subtract.SetBackground(forward.get(), 0, 1, 31, 31);
    EXPECT_EQ(failure("ZelvanBackgroundSubtract", [&] { subtract.Subtract(scan.get(), 1, 2, 31, 61); }),
              "CZelvanBackgroundSubtract:Subtract - No background segment runs in the direction of data segment 2.");
}

TEST(ZelvanKramersKronig, TableColumnsAndFailures)
{
    const ReferenceData s = readReference("kk_impedance.csv");
    const QVariant zr = floats(s.floats("zreal")), zi = floats(s.floats("zimag")), f = floats(s.floats("freq")),
                   w = floats(s.floats("weight"));
    const QVariant tcs = floats(readReference("kk_tcs.csv").floats("tau"));
    ZelvanKramersKronig kk;
    EXPECT_EQ(kk.ChiSq(), 0);
    TablePtr t(kk.Calculate(zr, zi, f, w, tcs, QStringLiteral("ohm")));
    EXPECT_TRUE(nearRelative(kk.ChiSq(), readReference("kk_result.csv")["chisq"][0], 1e-3));
    EXPECT_EQ(t->Tag(), "KK");
    EXPECT_EQ(t->Prompt(), "Kramers-Kronig");
    EXPECT_EQ(t->ColumnUnits(), (QStringList{"Hz", "ohm", "ohm", "ohm", "ohm", QStringLiteral("\u00B0"), "", ""}));
    EXPECT_EQ(t->ColumnPrompts().at(7), "Residuals Zimag");
    ASSERT_EQ(t->Rows(), int(s.rows));
    for (int i = 0; i < t->Rows(); ++i) {
        EXPECT_EQ(t->cell(0, i), float(s["freq"][size_t(i)]));
        EXPECT_EQ(t->cell(3, i), -t->cell(2, i));
        EXPECT_NEAR(t->cell(4, i), std::hypot(t->cell(1, i), t->cell(2, i)), 1e-5 * t->cell(4, i));
    }

    const double chi = kk.ChiSq();
    const QVariant twins = floats({1e-3f, 1e-3f});
    const QString singular = failure("ZelvanKramersKronig", [&] { kk.Calculate(zr, zi, f, w, twins, "ohm"); });
    EXPECT_TRUE(singular.startsWith("CZelvanKramersKronig:Calculate - Error solving linear equations. (")) << singular.toStdString();
    EXPECT_EQ(kk.ChiSq(), chi);
    EXPECT_EQ(failure("ZelvanKramersKronig", [&] { kk.Calculate(zr, zi, floats({1, 2}), w, tcs, "ohm"); }),
              "CZelvanKramersKronig:Calculate - Incorrect 'Zfreq' array size.");
    TablePtr rcl(kk.Calculate(zr, zi, f, w, floats({}), "ohm")); // no time constants: R, C and L alone
    EXPECT_EQ(rcl->Rows(), int(s.rows));
}

} // namespace

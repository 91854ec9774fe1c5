// The numeric cores on their own, against closed forms and against the numpy/scipy fixtures.
#include "ReferenceData.h"
#include "numeric/BackgroundCurve.h"
#include "numeric/ButlerVolmerFit.h"
#include "numeric/FftSmoothing.h"
#include "numeric/FourierTransform.h"
#include "numeric/IndexedArrays.h"
#include "numeric/KramersKronigFit.h"
#include "numeric/LineRegression.h"
#include "numeric/NevilleInterpolation.h"
#include "numeric/SavitzkyGolay.h"
#include "numeric/TafelRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace {

std::string weightColumn(size_t k)
{
    std::string name = std::to_string(k);
    name.insert(name.begin(), 'c');
    return name;
}

TEST(SavitzkyGolay, CoefficientsMatchScipy)
{
    const ReferenceData ref = readReference("sg_coefficients.csv");
    ASSERT_GT(ref.rows, 0u);
    for (size_t r = 0; r < ref.rows; ++r) {
        const int nl = int(ref["nl"][r]), nr = int(ref["nr"][r]), order = int(ref["order"][r]), ld = int(ref["ld"][r]);
        const auto c = SavitzkyGolay::coefficients(nl, nr, order, ld);
        ASSERT_TRUE(c.has_value());
        ASSERT_EQ(c->size(), size_t(nl + nr + 1));
        double scale = 0;
        for (size_t k = 0; k < c->size(); ++k)
            scale = std::max(scale, std::fabs(ref[weightColumn(k)][r]));
        // Same least-squares problem; scipy solves it by lstsq, here by LU on the normal equations, whose
        // conditioning (up to ~1e7 for order 4 over 11 points) allows a few 1e-10 of the largest weight.
        for (size_t k = 0; k < c->size(); ++k)
            EXPECT_TRUE(nearRelative((*c)[k], ref[weightColumn(k)][r], 1e-9, scale))
                << "case " << r << " weight " << k;
    }
}

TEST(SavitzkyGolay, ClassicFivePointQuadratic)
{
    const auto c = SavitzkyGolay::coefficients(2, 2, 2, 0);
    ASSERT_TRUE(c.has_value());
    const double expected[] = {-3, 12, 17, 12, -3};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR((*c)[size_t(k)], expected[k] / 35, 1e-14);
    EXPECT_FALSE(SavitzkyGolay::coefficients(1, 0, 2, 0)); // nl + nr below the order
    EXPECT_FALSE(SavitzkyGolay::coefficients(2, 2, 2, 3)); // ld above the order
}

// In place on a float column inside a table's rows: the same values as apply on the column, over lengths
// that end inside, at and past the blocks the sums run in, with windows wider on either side.
TEST(SavitzkyGolay, InPlaceOnAColumnGivesWhatApplyGives)
{
    struct Window { int nl, nr; };
    for (const size_t n : {size_t(9), size_t(1024), size_t(1034), size_t(3001)})
        for (const Window w : {Window{5, 5}, Window{6, 1}, Window{0, 4}, Window{3, 0}})
            for (const size_t stride : {size_t(1), size_t(2), size_t(3), size_t(4), size_t(7)}) {
                // The column smoothed is the last of each row; the cell before it (if any) must stay.
                std::vector<float> rows(n * stride);
                std::vector<double> column(n);
                for (size_t j = 0; j < n; ++j) {
                    rows[j * stride] = -float(j);
                    rows[j * stride + stride - 1] = float(std::sin(0.01 * double(j)) + 0.1 * double((j * 7919) % 13));
                    column[j] = rows[j * stride + stride - 1];
                }
                const auto c = SavitzkyGolay::coefficients(w.nl, w.nr, 2, 0);
                ASSERT_TRUE(c.has_value());
                const std::vector<double> expected = SavitzkyGolay::apply(column, *c, w.nl, w.nr);
                SavitzkyGolay::applyToColumn(rows.data() + stride - 1, stride, n, *c, w.nl, w.nr);
                for (size_t j = 0; j < n; ++j) {
                    ASSERT_EQ(rows[j * stride + stride - 1], float(expected[j]))
                        << n << " rows, stride " << stride << ", " << w.nl << "/" << w.nr << ", row " << j;
                    if (stride > 1) {
                        ASSERT_EQ(rows[j * stride], -float(j));
                    }
                }
            }
}

TEST(SavitzkyGolay, SymmetricAndLopsidedWindowsGiveTheWeightedSum)
{
    const ReferenceData ref = readReference("sg_smooth.csv");
    const std::vector<double>& y = ref["y"];
    struct Window { int nl, nr, order; const char* column; };
    for (const Window w : {Window{3, 3, 2, "symmetric_3_3_2"}, Window{4, 1, 2, "lopsided_4_1_2"}}) {
        const auto c = SavitzkyGolay::coefficients(w.nl, w.nr, w.order, 0);
        ASSERT_TRUE(c.has_value());
        const std::vector<double> s = SavitzkyGolay::apply(y, *c, w.nl, w.nr);
        for (size_t j = 0; j < y.size(); ++j)
            EXPECT_TRUE(nearRelative(s[j], ref[w.column][j], 1e-9, 1.0)) << w.column << " row " << j;
    }
}

TEST(FourierTransform, RealTransformMatchesNumpy)
{
    for (const char* name : {"fft_1400.csv", "fft_100.csv", "fft_2.csv"}) {
        const ReferenceData ref = readReference(name);
        const std::vector<double>& x = ref["x"];
        const size_t n = x.size();
        const size_t length = n == 1400 ? 1024 : n == 100 ? 128 : 2;
        std::vector<double> work(length, 0.0);
        for (size_t j = 0; j < std::min(n, length); ++j)
            work[j] = x[j];
        const auto half = FourierTransform::realForward(work);
        for (size_t k = 0; k < n / 2; ++k) {
            const auto v = (k <= length / 2 ? half[k] : std::conj(half[length - k])) / double(length);
            EXPECT_TRUE(nearRelative(v.real(), ref["real"][k], 1e-9, 0.1)) << name << " bin " << k;
            EXPECT_TRUE(nearRelative(v.imag(), ref["imag"][k], 1e-9, 0.1)) << name << " bin " << k;
        }
    }
}

TEST(FourierTransform, InverseUndoesForward)
{
    std::mt19937 random(1);
    std::normal_distribution<double> normal;
    std::vector<double> x(4096);
    for (double& v : x)
        v = normal(random);
    const auto back = FourierTransform::realInverse(FourierTransform::realForward(x));
    for (size_t j = 0; j < x.size(); ++j)
        EXPECT_NEAR(back[j], x[j], 1e-12);

    std::vector<FourierTransform::Complex> c(256);
    for (auto& v : c)
        v = {normal(random), normal(random)};
    auto copy = c;
    FourierTransform::transform(copy, false);
    FourierTransform::transform(copy, true);
    for (size_t j = 0; j < c.size(); ++j)
        EXPECT_NEAR(std::abs(copy[j] - c[j]), 0, 1e-12);
}

TEST(FftSmoothing, MatchesNumpyAndKeepsStraightLines)
{
    const ReferenceData ref = readReference("sw_smooth.csv");
    const auto s = FftSmoothing::smooth(ref["y"], 8);
    ASSERT_TRUE(s.has_value());
    for (size_t j = 0; j < s->size(); ++j)
        EXPECT_TRUE(nearRelative((*s)[j], ref["smoothed"][j], 1e-9, 1.0)) << j;

    std::vector<double> line(37);
    for (size_t j = 0; j < line.size(); ++j)
        line[j] = 3 - 0.25 * double(j);
    for (int width : {0, 1, 5, 40}) {
        const auto smoothed = FftSmoothing::smooth(line, width);
        ASSERT_TRUE(smoothed.has_value());
        for (size_t j = 0; j < line.size(); ++j)
            EXPECT_NEAR((*smoothed)[j], line[j], 1e-12) << "width " << width;
    }
    EXPECT_FALSE(FftSmoothing::smooth(std::vector<double>{1.0}, 3)); // fewer than two points
    EXPECT_FALSE(FftSmoothing::smooth(std::vector<double>{}, 3));
    EXPECT_FALSE(FftSmoothing::smooth(line, -1));
}

TEST(LineRegression, MatchesLinregressAndRefusesNoSpread)
{
    const ReferenceData data = readReference("linfit_data.csv");
    const ReferenceData ref = readReference("linfit_result.csv");
    const size_t lo = size_t(ref["lower"][0]), count = size_t(ref["upper"][0]) - lo + 1;
    const auto line = LineRegression::fit(std::span(data["x"]).subspan(lo, count), std::span(data["y"]).subspan(lo, count));
    ASSERT_TRUE(line.has_value());
    EXPECT_TRUE(nearRelative(line->slope, ref["slope"][0], 1e-9));
    EXPECT_TRUE(nearRelative(line->intercept, ref["intercept"][0], 1e-9));
    EXPECT_TRUE(nearRelative(line->r, ref["r"][0], 1e-9));
    EXPECT_TRUE(nearRelative(line->slope, ref["polyfit_slope"][0], 1e-9));

    const std::vector<double> same{2, 2, 2}, y{1, 2, 3};
    EXPECT_FALSE(LineRegression::fit(same, y));
    EXPECT_FALSE(LineRegression::fit(std::vector<double>{1}, std::vector<double>{1}));
}

TEST(NevilleInterpolation, MatchesBarycentricPolynomial)
{
    const ReferenceData points = readReference("neville_points.csv");
    const ReferenceData values = readReference("neville_values.csv");
    for (size_t i = 0; i < values.rows; ++i) {
        const auto v = NevilleInterpolation::interpolate(points["x"], points["y"], values["at"][i]);
        ASSERT_TRUE(v.has_value());
        // Same polynomial, different evaluation scheme (barycentric): agreement to rounding.
        EXPECT_TRUE(nearRelative(*v, values["value"][i], 1e-9, 1.0)) << values["at"][i];
    }
    const std::vector<double> twoX{1, 3}, twoY{2, 6};
    EXPECT_DOUBLE_EQ(*NevilleInterpolation::interpolate(twoX, twoY, 10), 20); // the line through both
    EXPECT_DOUBLE_EQ(*NevilleInterpolation::interpolate(std::vector<double>{4}, std::vector<double>{7}, -3), 7);
    const std::vector<double> twice{0, 1, 1, 2};
    EXPECT_FALSE(NevilleInterpolation::interpolate(twice, twice, 0.5)); // two points share an x
    EXPECT_FALSE(NevilleInterpolation::interpolate(std::vector<double>{}, std::vector<double>{}, 0.5));
}

TEST(KramersKronigFit, MatchesLstsqOfTheDesignMatrix)
{
    const ReferenceData s = readReference("kk_impedance.csv");
    const std::vector<float> tcs = readReference("kk_tcs.csv").floats("tau");
    const std::vector<float> zr = s.floats("zreal"), zi = s.floats("zimag"), f = s.floats("freq"), w = s.floats("weight");
    const auto fit = KramersKronigFit::fit({zr, zi, f, w}, tcs);
    ASSERT_EQ(fit.solverInfo, 0);
    // numpy solves the weighted least squares by SVD, here the normal equations go to dgesv; with 20 time
    // constants over eight decades their condition amplifies rounding, and the fits are kept as floats.
    for (size_t i = 0; i < zr.size(); ++i) {
        const double modulus = std::hypot(s["fit_real"][i], s["fit_imag"][i]);
        EXPECT_TRUE(nearRelative(fit.fittedReal[i], s["fit_real"][i], 1e-5, modulus)) << i;
        EXPECT_TRUE(nearRelative(fit.fittedImaginary[i], s["fit_imag"][i], 1e-5, modulus)) << i;
    }
    EXPECT_TRUE(nearRelative(fit.chiSquare, readReference("kk_result.csv")["chisq"][0], 1e-3));
}

TEST(KramersKronigFit, ExactCircuitAndSingularSystems)
{
    // R = 5, C = 1e-3 (x1 = 1000), one RC of 20 Ω at τ = 0.01, L = 1e-6: reproduced to rounding.
    std::vector<float> f, zr, zi, w;
    for (int i = 0; i < 30; ++i) {
        const double hz = std::pow(10.0, -1 + 0.2 * i);
        const double omega = 6.283185307179586 * float(hz);
        const double wt = omega * 0.01;
        f.push_back(float(hz));
        zr.push_back(float(5 + 20 / (1 + wt * wt)));
        zi.push_back(float(-1000 / omega - 20 * wt / (1 + wt * wt) + omega * 1e-6));
        w.push_back(1.0f);
    }
    const std::vector<float> tcs{0.01f};
    const auto fit = KramersKronigFit::fit({zr, zi, f, w}, tcs);
    ASSERT_EQ(fit.solverInfo, 0);
    EXPECT_NEAR(fit.unknowns[0], 5, 1e-3);
    EXPECT_NEAR(fit.unknowns[2], 20, 1e-3);
    for (size_t i = 0; i < f.size(); ++i)
        EXPECT_NEAR(fit.fittedReal[i], zr[i], 1e-4 * std::fabs(zr[i]));

    const std::vector<float> twins{0.01f, 0.01f};
    EXPECT_GT(KramersKronigFit::fit({zr, zi, f, w}, twins).solverInfo, 0);
    const std::vector<float> zero(f.size(), 0.0f);
    EXPECT_GT(KramersKronigFit::fit({zr, zi, f, zero}, tcs).solverInfo, 0);
}

TEST(ButlerVolmerFit, ConvergesToTheScipyLeastSquaresMinimum)
{
    const ReferenceData data = readReference("polarisation.csv");
    const ReferenceData ref = readReference("tafel_result.csv");
    const std::vector<float> e = data.floats("e"), i = data.floats("i");
    const ButlerVolmerFit::Range range{e, i, int(ref["lower"][0]), int(ref["upper"][0])};
    const auto start = ButlerVolmerFit::estimateStart(range);
    ASSERT_TRUE(start.finite());
    const auto result = ButlerVolmerFit::fit(range, start, 200, ButlerVolmerFit::Weighting::Relative);
    // Different optimiser and stopping rule (here: an improvement below 1e-5 of χ²), same minimum.
    EXPECT_TRUE(nearRelative(result.parameters.icorr, ref["icorr"][0], 1e-3));
    EXPECT_TRUE(nearRelative(result.parameters.ecorr, ref["ecorr"][0], 1e-4));
    EXPECT_TRUE(nearRelative(result.parameters.bc, ref["bc"][0], 1e-3));
    EXPECT_TRUE(nearRelative(result.parameters.ba, ref["ba"][0], 1e-3));
    EXPECT_TRUE(nearRelative(result.chiSquare, ref["chisq"][0], 1e-3));
}

TEST(ButlerVolmerFit, EstimateFromOneSignedBranchIsTheFallback)
{
    const std::vector<float> e{0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, i{1e-6f, 2e-6f, 4e-6f, 8e-6f, 16e-6f};
    const auto p = ButlerVolmerFit::estimateStart({e, i, 0, 4});
    EXPECT_EQ(p.icorr, -1);
    EXPECT_EQ(p.ecorr, 0);
    EXPECT_EQ(p.ba, 0);
    EXPECT_EQ(p.bc, 0);
    // All potentials equal: the estimate divides by a zero span, which callers must see as not finite.
    const std::vector<float> flat(8, 0.2f), signs{-3e-6f, -2e-6f, -1e-6f, -1e-7f, 1e-7f, 1e-6f, 2e-6f, 3e-6f};
    EXPECT_FALSE(ButlerVolmerFit::estimateStart({flat, signs, 0, 7}).finite());
}

TEST(IndexedArrays, RangesAndLayout)
{
    auto empty = IndexedArrays::FloatVector::allocate(1, 0);
    EXPECT_TRUE(empty.has_value());
    auto v = IndexedArrays::DoubleVector::allocate(-2, 3);
    ASSERT_TRUE(v.has_value());
    (*v)[-2] = 1;
    (*v)[3] = 6;
    EXPECT_EQ(v->block()[1], 1); // one spare element ahead of the first index
    EXPECT_EQ(v->block()[6], 6);
    auto m = IndexedArrays::FloatMatrix::allocate(1, 3, 1, 3);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(&(*m)(2, 2) - &(*m)(1, 2), 3);
    EXPECT_FALSE(IndexedArrays::IntVector::allocate(5, 2));
    EXPECT_FALSE(IndexedArrays::FloatMatrix::allocate(1, 2'000'000'000, 1, 2'000'000'000));
}

TEST(BackgroundCurve, SortedSearchAgreesWithTheScan)
{
    std::mt19937 random(42);
    std::uniform_int_distribution<int> coarse(-40, 40);
    std::uniform_real_distribution<float> fine(-1.0f, 1.0f);
    for (int trial = 0; trial < 4; ++trial) {
        std::vector<float> x(500), y(500, 0.0f);
        for (float& v : x) // coarse values repeat, so ties and equal runs are common
            v = trial % 2 ? float(coarse(random)) * 0.25f : fine(random) * 1e3f;
        const BackgroundCurve::Segment segment(x, y);
        for (int probe = 0; probe < 2000; ++probe) {
            const float at = trial % 2 ? float(coarse(random)) * 0.125f : fine(random) * 1.2e3f;
            const auto sorted = segment.nearest(at);
            const auto scanned = segment.nearestByScan(at);
            ASSERT_TRUE(sorted && scanned);
            ASSERT_EQ(sorted->index, scanned->index) << "at " << at;
        }
    }
    EXPECT_FALSE(BackgroundCurve::Segment({}, {}).nearest(1.0f));
}

TEST(BackgroundCurve, ForwardReverseForwardScanSubtractsItselfToZero)
{
    std::vector<float> x, y;
    for (int i = 0; i <= 20; ++i) x.push_back(float(i) * 0.1f);        // forward
    for (int i = 19; i >= 0; --i) x.push_back(float(i) * 0.1f + 0.05f); // reverse
    for (int i = 1; i <= 20; ++i) x.push_back(float(i) * 0.1f);         // forward again
    for (size_t i = 0; i < x.size(); ++i)
        y.push_back(std::sin(x[i]) + (i > 20 && i < 41 ? 0.5f : 0.0f));
    const auto background = BackgroundCurve::cut(x, y, 21, 41);
    const auto out = BackgroundCurve::subtract(background, x, y, 21, 41);
    ASSERT_TRUE(out.failure.empty()) << out.failure;
    for (float v : out.y)
        EXPECT_EQ(v, 0.0f);

    // A background that runs only forward has nothing for a reverse data segment.
    const auto forwardOnly = BackgroundCurve::cut(std::span(x).first(21), std::span(y).first(21), 21, 21);
    EXPECT_FALSE(BackgroundCurve::subtract(forwardOnly, x, y, 21, 41).failure.empty());
    // A data segment of one point has no direction.
    EXPECT_FALSE(BackgroundCurve::subtract(background, x, y, 1, 41).failure.empty());
}

TEST(BackgroundCurve, WindowWithSharedXLeavesTheValueAlone)
{
    const BackgroundCurve::Segment segment({0, 1, 1, 2, 3}, {5, 6, 7, 8, 9});
    EXPECT_EQ(BackgroundCurve::valueNear(segment, 2, 1.5f), 0.0);
    EXPECT_EQ(BackgroundCurve::valueNear(segment, 3, 2.0f), 8.0); // an exact hit takes the point's y
    const BackgroundCurve::Segment shortSegment({0, 1}, {0, 2});
    EXPECT_DOUBLE_EQ(BackgroundCurve::valueNear(shortSegment, 1, 0.5f), 1.0); // never reads past the segment
}

// ---- TafelRegion: the part of a polarisation curve a Tafel fit takes about Ecorr ----------------------------------

// A scan about Ecorr 0 from `from` to `to` (V) in steps of `step`: its potentials and the currents current(eta).
struct Scan
{
    std::vector<float> e, i;
    std::vector<int> rows;
    Scan(double from, double to, double step, const std::function<double(double)>& current)
    {
        const int n = int(std::lround((to - from) / step));
        for (int k = 0; k <= n; ++k) {
            const double eta = from + step * k;
            e.push_back(float(eta));
            i.push_back(float(current(eta)));
            rows.push_back(k);
        }
    }
};

TafelRegion::Settings window()
{
    TafelRegion::Settings s;
    s.inner = 0.05;
    s.outer = 0.25;
    return s;
}

// The rows of the scan within the window (50 to 250 mV from Ecorr 0, on either side).
std::vector<int> windowRows(const Scan& scan)
{
    std::vector<int> in;
    for (const int k : scan.rows)
        if (std::fabs(scan.e[size_t(k)]) >= 0.05 - 1e-6 && std::fabs(scan.e[size_t(k)]) <= 0.25 + 1e-6)
            in.push_back(k);
    return in;
}

// A Tafel line in steps of 30 mV at 55 mV/decade: 0.55 decades a step, so each branch's last point lies 0.55 decades
// from the median of it and its two neighbours. Every point is kept; a point two decades off is still left out (the
// median of its window lies a step from its line, 1.45 decades from it, beyond 0.5 + 0.55).
TEST(TafelRegion, CoarseStepsKeepEveryPointAndALoneOneIsStillLeftOut)
{
    const auto line = [](double eta) { return 1e-6 * (std::pow(10, eta / 0.055) - std::pow(10, -eta / 0.055)); };
    const Scan coarse(-0.27, 0.27, 0.03, line);
    const TafelRegion::Result all = TafelRegion::of(coarse.e, coarse.i, coarse.rows, window());
    EXPECT_EQ(all.leftOut, 0);
    EXPECT_EQ(all.kept, windowRows(coarse)); // positions: the rows are 0, 1, 2 ...
    EXPECT_EQ(all.anodicHow, TafelRegion::End::Outer);

    Scan glitch = coarse;
    const int off = int(std::lround((0.15 + 0.27) / 0.03)); // +150 mV
    glitch.i[size_t(off)] *= 100;
    const TafelRegion::Result r = TafelRegion::of(glitch.e, glitch.i, glitch.rows, window());
    EXPECT_EQ(r.leftOut, 1);
    std::vector<int> expected = windowRows(glitch);
    expected.erase(std::find(expected.begin(), expected.end(), off));
    EXPECT_EQ(r.kept, expected);
}

// An anodic branch that breaks away upward (pitting: a decade every 10 mV from 150 mV, three decades in all) ends
// before the rise, within the half slope span (20 mV) in which the local slope's window first reaches it, and says
// so; a cathodic branch bent by a limiting current ends as bending. What is kept lies on the Tafel lines.
TEST(TafelRegion, ABranchThatBreaksAwayUpwardEnds)
{
    const double limit = 3e-5;
    const auto current = [&](double eta) {
        const double a = 1e-6 * std::pow(10, eta / 0.06) * std::pow(10, std::clamp((eta - 0.15) / 0.01, 0.0, 3.0));
        const double c = 1e-6 * std::pow(10, -eta / 0.12);
        return a - c / (1 + c / limit);
    };
    const Scan scan(-0.3, 0.3, 0.002, current);
    const TafelRegion::Result r = TafelRegion::of(scan.e, scan.i, scan.rows, window());
    EXPECT_EQ(r.anodicHow, TafelRegion::End::Rises);
    EXPECT_GE(r.anodicEnd, 0.13 - 1e-6);
    EXPECT_LT(r.anodicEnd, 0.15);
    EXPECT_EQ(r.cathodicHow, TafelRegion::End::Bends);
    for (const int k : r.kept)
        EXPECT_LT(scan.e[size_t(k)], 0.15) << k;
    // the largest current kept: on the Tafel line where the branch ends
    EXPECT_NEAR(r.anodicLargest, current(r.anodicEnd), 1e-3 * r.anodicLargest);
    EXPECT_EQ(r.leftOut, 0);
}

// Points whose current or potential is no reading (not a number, infinite: a value written beyond a float) are in
// no branch: never kept, never judged lone, and not the largest current.
TEST(TafelRegion, PointsWithoutAReadingAreNeitherKeptNorJudged)
{
    const Scan clean(-0.3, 0.3, 0.002, [](double eta) { return 1e-6 * (std::pow(10, eta / 0.06) - std::pow(10, -eta / 0.12)); });
    Scan scan = clean;
    const auto at = [&](double eta) { return size_t(std::lround((eta + 0.3) / 0.002)); };
    scan.i[at(0.1)] = std::numeric_limits<float>::quiet_NaN();
    scan.i[at(0.25)] = std::numeric_limits<float>::infinity();
    scan.i[at(-0.15)] = -std::numeric_limits<float>::infinity();
    scan.e[at(-0.2)] = std::numeric_limits<float>::quiet_NaN();
    for (const bool windowed : {true, false}) {
        SCOPED_TRACE(windowed);
        TafelRegion::Settings s = window();
        if (!windowed)
            s.outer = std::numeric_limits<double>::infinity(); // every point but lone ones (judged from 50 mV on)
        const TafelRegion::Result r = TafelRegion::of(scan.e, scan.i, scan.rows, s);
        EXPECT_EQ(r.leftOut, 0);
        std::vector<int> expected = windowed ? windowRows(clean) : clean.rows;
        for (const double eta : {0.1, 0.25, -0.15, -0.2})
            expected.erase(std::find(expected.begin(), expected.end(), int(at(eta))));
        EXPECT_EQ(r.kept, expected);
        EXPECT_FLOAT_EQ(float(r.anodicLargest), scan.i[windowed ? at(0.248) : at(0.3)]);
    }
}

} // namespace

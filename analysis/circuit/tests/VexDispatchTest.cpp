// The VEX-encoded and the baseline builds of the circuit numerics give the same bits: every built-in
// element with its derivatives, and whole Levenberg-Marquardt and simplex fits.
#include "CircuitTestSupport.h"
#include "LevenbergMarquardt.h"
#include "ReferenceFixture.h"
#include "SimplexSearch.h"
#include "StandardElements.h"
#include "VexDispatch.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

using namespace CircuitTest;

namespace {

class VexDispatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!VexDispatch::available())
            GTEST_SKIP() << "the processor has no AVX2: only the baseline build runs";
    }
    // setEnabled is a static, process-wide switch, so it is turned back on after each test,
    // whatever state the test left it in.
    void TearDown() override { VexDispatch::setEnabled(true); }
};

// Compares object representations byte for byte, so −0 and +0 differ, as do NaNs with different
// payloads. memcmp needs a trivially copyable type, hence the static check.
template <typename T>
bool sameBits(const T& a, const T& b)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

struct ElementResult
{
    std::array<double, 2> z{};
    std::array<std::array<double, 2>, 10> dz{};
};

// Points parameter k at params[k] and derivative output k at dz[k] for the record's ParamCount
// parameters, leaving the rest null. params must hold at least ParamCount values, and ParamCount
// may be at most 10.
ElementResult evaluate(const ComponentRecord& r, const std::vector<double>& params, double f)
{
    ElementResult out;
    std::array<const double*, 10> p{};
    std::array<double*, 10> d{};
    for (size_t k = 0; k < r.ParamCount; ++k) {
        p[k] = &params[k];
        d[k] = out.dz[k].data();
    }
    r.Function(1, f, p.data(), out.z.data(), d.data());
    return out;
}

TEST_F(VexDispatchTest, ElementsGiveTheSameBitsInBothBuilds)
{
    // Parameters that take each element through its branches: both sides of the diffusion clamp,
    // a CPE exponent below and at 1, a biquad near its resonance.
    const std::vector<std::vector<double>> params[] = {
        {{47.0}}, {{2e-6}}, {{3e-3}}, {{0.02}}, {{3e-5, 0.83}, {1e-6, 1.0}},
        {{0.01, 0.3}, {0.01, 90.0}}, {{0.01, 0.3}, {0.01, -90.0}}, {{0.05, 40.0}},
        {{5.0, 1e-3, 2e-7, 3e-3, 4e-7}},
    };
    const double frequencies[] = {1e-3, 0.37, 7.0, 123.0, 4.5e4, 1e6};
    // params is indexed in StandardCompLib order, one list of parameter sets per element, so it
    // needs an entry for each of the StandardComponentCount elements.
    for (int i = 0; i < StandardComponentCount; ++i) {
        const ComponentRecord& r = StandardCompLib[i];
        for (const auto& values : params[i])
            for (double f : frequencies) {
                // The switch flips between two evaluations of the same record, values and
                // frequency, so any bit difference comes from the build alone.
                VexDispatch::setEnabled(true);
                const ElementResult vex = evaluate(r, values, f);
                VexDispatch::setEnabled(false);
                const ElementResult baseline = evaluate(r, values, f);
                EXPECT_TRUE(sameBits(vex, baseline)) << r.Name << " at " << f << " Hz";
            }
    }
}

struct FitResult
{
    std::array<double, ZelvanModel::MaxParams> values{}, errors{};
    double chiSquare = 0.0;
    int iterations = 0;
};

FitResult fit(bool vex, const std::vector<double>& start, bool simplex)
{
    VexDispatch::setEnabled(vex);
    // The fixture is read once, on the first call, and shared by every later fit; each fit starts
    // from a fresh model built from the given start values.
    static const ReferenceFixture ref = readReferenceFixture(CircuitTest::testDataPath("randles_cpe_reference.txt"));
    ZelvanModel model;
    EXPECT_TRUE(model.ReadText(randlesCpeModel(start[0], start[1], start[2], start[3])));
    model.ResetWork();
    FitResult out;
    if (simplex) {
        CircuitFit::SimplexSearch search;
        const auto outcome = search.run(model, ref.data, {false, 20000, 1e-10});
        out.chiSquare = outcome.chiSquare;
        out.iterations = outcome.iterations;
    } else {
        const auto outcome = CircuitFit::levenbergMarquardt(model, ref.data, 200);
        out.chiSquare = outcome.chiSquare;
        out.iterations = outcome.iterations;
    }
    out.values = model.ParamValues;
    out.errors = model.ParamErrors;
    return out;
}

TEST_F(VexDispatchTest, FitsGiveTheSameBitsInBothBuilds)
{
    const std::vector<double> starts[] = {{24.0, 300.0, 2.4e-5, 0.8}, {100.0, 1000.0, 1e-4, 0.6}};
    for (const auto& start : starts)
        for (bool simplex : {false, true}) {
            const FitResult vex = fit(true, start, simplex), baseline = fit(false, start, simplex);
            // More than one iteration shows the fit actually moved, so equal bits compare two real
            // runs.
            EXPECT_GT(vex.iterations, 1);
            EXPECT_TRUE(sameBits(vex.values, baseline.values)) << (simplex ? "simplex" : "LM") << " from " << start[0];
            EXPECT_TRUE(sameBits(vex.errors, baseline.errors));
            EXPECT_TRUE(sameBits(vex.chiSquare, baseline.chiSquare));
            EXPECT_EQ(vex.iterations, baseline.iterations);
        }
}

} // namespace

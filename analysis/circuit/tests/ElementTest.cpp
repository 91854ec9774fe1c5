// Element impedances against closed forms, and their derivatives against central differences.
#include "CircuitTestSupport.h"
#include "ComplexMath.h"
#include "CircuitFault.h"
#include "ComponentRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

using CircuitTest::cplx;

namespace {

// Angular frequency ω = 2πf.
constexpr double W(double f) { return 2.0 * M_PI * f; }
cplx jw(double f) { return {0.0, W(f)}; }

// One element checked at one frequency against a formula written out in the test.
struct ElementCase
{
    const char* label;
    const char* element;
    std::vector<double> params;
    double freq;
    // Takes the parameter list and the frequency in Hz, and returns the expected impedance.
    std::function<cplx(const std::vector<double>&, double)> closedForm;
    // Relative: the allowed error is tolerance times |expected|.
    double tolerance = 1e-12;
    bool derivatives = true; // the limit cases check the impedance only
};

// gtest prints the parameter through this in failure messages, so the label is shown instead of
// raw bytes.
void PrintTo(const ElementCase& c, std::ostream* os) { *os << c.label; }

// Calls the element the way the registry's interface requires. Parameters go in as pointers into
// p, and derivatives come back through one two-double row per parameter. p must hold at least
// ParamCount values.
cplx evaluate(const ComponentRecord& r, const std::vector<double>& p, double f, int32_t derivs = 0,
              std::vector<cplx>* d = nullptr)
{
    // Zero-filled, so slots past ParamCount stay null.
    const double* refs[ComponentMaxParams] = {};
    double dz[ComponentMaxParams][2] = {};
    double* drefs[ComponentMaxParams] = {};
    for (uint32_t k = 0; k < r.ParamCount; ++k) {
        refs[k] = &p[k];
        drefs[k] = dz[k];
    }
    double z[2] = {};
    r.Function(derivs, f, refs, z, drefs);
    if (d) {
        d->clear();
        for (uint32_t k = 0; k < r.ParamCount; ++k)
            d->push_back({dz[k][0], dz[k][1]});
    }
    return {z[0], z[1]};
}

cplx cpe(double yo, double a, double f) { return 1.0 / (yo * std::pow(jw(f), a)); }
cplx parallelRCpe(double r, double yo, double a, double f) { return 1.0 / (1.0 / r + 1.0 / cpe(yo, a, f)); }

// p[0] is the length L and p[1] the series term chi. The shunt term zeta is R || CPE from p[2..4].
// Z0 = sqrt(chi·zeta) and γL = sqrt(chi/zeta)·L; the short end uses tanh(γL) and the open end uses
// coth(γL).
cplx finiteLine(const std::vector<double>& p, double f, bool shortEnd)
{
    const cplx chi = p[1], zeta = parallelRCpe(p[2], p[3], p[4], f);
    const cplx gl = std::sqrt(chi / zeta) * p[0];
    return std::sqrt(chi * zeta) * (shortEnd ? std::tanh(gl) : 1.0 / std::tanh(gl));
}

const std::vector<double> LineParams{0.8, 30.0, 400.0, 2e-4, 0.9};

// Labels become test names, so they may hold only letters, digits and underscores.
const ElementCase Cases[] = {
    {"Cres", "Cres", {47.0}, 10.0, [](auto& p, double) { return cplx(p[0]); }},
    {"Ccap", "Ccap", {2e-6}, 123.0, [](auto& p, double f) { return 1.0 / (jw(f) * p[0]); }},
    {"Cind", "Cind", {3e-3}, 456.0, [](auto& p, double f) { return jw(f) * p[0]; }},
    {"Cwar", "Cwar", {0.02}, 7.0, [](auto& p, double f) { return 1.0 / (p[0] * std::sqrt(jw(f))); }},
    {"Ccpe", "Ccpe", {3e-5, 0.83}, 31.0, [](auto& p, double f) { return cpe(p[0], p[1], f); }},
    {"Ctanhyp", "Ctanhyp", {0.01, 0.3}, 2.0,
     [](auto& p, double f) { return 1.0 / (p[0] * std::sqrt(jw(f)) * std::tanh(p[1] * std::sqrt(jw(f)))); }},
    {"Ccothyp", "Ccothyp", {0.01, 0.3}, 2.0,
     [](auto& p, double f) { return std::tanh(p[1] * std::sqrt(jw(f))) / (p[0] * std::sqrt(jw(f))); }},
    {"Cger", "Cger", {0.05, 40.0}, 9.0, [](auto& p, double f) { return 1.0 / (p[0] * std::sqrt(p[1] + jw(f))); }},
    {"Cbiquad", "Cbiquad", {5.0, 1e-3, 2e-7, 3e-3, 4e-7}, 80.0,
     [](auto& p, double f) {
         const cplx x = jw(f);
         return p[0] * (1.0 + p[1] * x + p[2] * x * x) / (1.0 + p[3] * x + p[4] * x * x);
     }},
    {"Resistor", "Resistor", {5.0}, 1e3, [](auto& p, double) { return cplx(p[0]); }},
    {"Voight", "Voight", {120.0, 1e-3}, 50.0, [](auto& p, double f) { return p[0] / (1.0 + jw(f) * p[1]); }},
    {"Jonscher", "Jonscher", {1e-4, 0.7, 5e-3, 0.4}, 20.0,
     [](auto& p, double f) { return cpe(p[0], p[1], f) + cpe(p[2], p[3], f); }},
    {"BTS", "BTS", LineParams, 15.0, [](auto& p, double f) { return finiteLine(p, f, true); }},
    {"BTO", "BTO", LineParams, 15.0, [](auto& p, double f) { return finiteLine(p, f, false); }},
    // The transmission-line limits: short and open end at small and large gamma L.
    {"BTS_small_line_is_chi_L", "BTS", {1e-4, 30.0, 400.0, 2e-4, 0.9}, 15.0,
     [](auto& p, double) { return cplx(p[1] * p[0]); }, 1e-7, false},
    {"BTO_small_line_is_zeta_over_L", "BTO", {1e-4, 30.0, 400.0, 2e-4, 0.9}, 15.0,
     [](auto& p, double f) { return parallelRCpe(p[2], p[3], p[4], f) / p[0] + p[1] * p[0] / 3.0; }, 1e-7, false},
    {"BTS_long_line_is_Z0", "BTS", {200.0, 30.0, 400.0, 2e-4, 0.9}, 15.0,
     [](auto& p, double f) { return std::sqrt(p[1] * parallelRCpe(p[2], p[3], p[4], f)); }},
    {"BTO_long_line_is_Z0", "BTO", {200.0, 30.0, 400.0, 2e-4, 0.9}, 15.0,
     [](auto& p, double f) { return std::sqrt(p[1] * parallelRCpe(p[2], p[3], p[4], f)); }},
    {"BTS_very_long_line_stays_finite", "BTS", {1e4, 30.0, 400.0, 2e-4, 0.9}, 1e5,
     [](auto& p, double f) { return std::sqrt(p[1] * parallelRCpe(p[2], p[3], p[4], f)); }},
    {"UTL_without_boundaries_is_channels_in_parallel", "UTL",
     {0.7, 20.0, 60.0, 300.0, 1e-4, 0.8, 1e-3, 1e-14, 0.9, 0.0}, 25.0,
     [](auto& p, double) { return cplx(p[1] * p[2] * p[0] / (p[1] + p[2])); }, 1e-9, false},
};

class ElementTest : public ::testing::TestWithParam<ElementCase>
{
protected:
    // Runs once per suite, so the user elements are registered before any lookup; the derivative
    // suite inherits it.
    static void SetUpTestSuite() { CircuitTest::useStagedPlugins(); }
};

TEST_P(ElementTest, ImpedanceMatchesClosedForm)
{
    const ElementCase& c = GetParam();
    const ComponentRecord* r = ComponentRegistry::FindComponent(c.element);
    ASSERT_NE(r, nullptr) << c.element;
    const cplx z = evaluate(*r, c.params, c.freq);
    const cplx expected = c.closedForm(c.params, c.freq);
    ASSERT_TRUE(std::isfinite(z.real()) && std::isfinite(z.imag()));
    EXPECT_LE(std::abs(z - expected), c.tolerance * std::abs(expected)) << z << " vs " << expected;
}

class ElementDerivativeTest : public ElementTest
{
};

// Keeps only the cases that check derivatives; the limit cases are left out.
std::vector<ElementCase> derivativeCases()
{
    std::vector<ElementCase> out;
    for (const ElementCase& c : Cases)
        if (c.derivatives)
            out.push_back(c);
    return out;
}

TEST_P(ElementDerivativeTest, MatchCentralDifferences)
{
    const ElementCase& c = GetParam();
    const ComponentRecord* r = ComponentRegistry::FindComponent(c.element);
    ASSERT_NE(r, nullptr);
    // Only elements that report derivative support in the low byte are checked.
    ASSERT_EQ(r->LMCompatible & 0xff, 1u);
    std::vector<cplx> d;
    const cplx z = evaluate(*r, c.params, c.freq, 1, &d);
    for (uint32_t k = 0; k < r->ParamCount; ++k) {
        // The step is relative to the parameter, with a floor: for 2e-7 it becomes 1e-9 instead of
        // 2e-13.
        const double h = 1e-6 * std::max(std::fabs(c.params[k]), 1e-3);
        auto up = c.params, down = c.params;
        up[k] += h;
        down[k] -= h;
        const cplx numeric = (evaluate(*r, up, c.freq) - evaluate(*r, down, c.freq)) / (2.0 * h);
        // A floor of 1e-6·|Z|/|p| stops a near-zero derivative from demanding an absolute match
        // against zero.
        const double scale = std::max(std::abs(numeric), 1e-6 * std::abs(z) / std::max(std::fabs(c.params[k]), 1e-3));
        EXPECT_LE(std::abs(d[k] - numeric), 2e-5 * scale) << "parameter " << k << ": " << d[k] << " vs " << numeric;
    }
}

INSTANTIATE_TEST_SUITE_P(Elements, ElementTest, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.label); });
// A different suite from the impedance checks, with the same labels as test names.
INSTANTIATE_TEST_SUITE_P(Elements, ElementDerivativeTest, ::testing::ValuesIn(derivativeCases()),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ElementContract, NoDerivativesWrittenUnlessAskedOrSupplied)
{
    CircuitTest::useStagedPlugins();
    for (const char* name : {"Cres", "Ccpe", "Cger", "Resistor", "Jonscher", "BTS", "UTL"}) {
        const ComponentRecord* r = ComponentRegistry::FindComponent(name);
        ASSERT_NE(r, nullptr);
        // Every parameter is set to 0.5; only whether the derivative rows get written matters
        // here.
        std::vector<double> p(r->ParamCount, 0.5);
        const double* refs[ComponentMaxParams] = {};
        double dz[ComponentMaxParams][2];
        double* drefs[ComponentMaxParams] = {};
        for (uint32_t k = 0; k < r->ParamCount; ++k) {
            refs[k] = &p[k];
            drefs[k] = dz[k];
            // A sentinel: any derivative the element writes will overwrite 777.
            dz[k][0] = dz[k][1] = 777.0;
        }
        double z[2];
        r->Function(0x100, 10.0, refs, z, drefs); // only the low byte counts
        // UTL does not claim derivative support, so even a request for derivatives must leave the
        // rows untouched.
        if (std::string(name) == "UTL")
            r->Function(1, 10.0, refs, z, drefs);
        for (uint32_t k = 0; k < r->ParamCount; ++k)
            EXPECT_EQ(dz[k][0], 777.0) << name;
    }
}

TEST(ElementContract, DiffusionClampAtOneHundred)
{
    const ComponentRecord* tanh = ComponentRegistry::FindComponent("Ctanhyp");
    const double f = 1.0, w = W(f);
    // At this B, B·sqrt(2ω) equals 100; at f = 1 Hz, B is about 28.2.
    const double atClamp = 100.0 / std::sqrt(2.0 * w);
    const cplx z100 = evaluate(*tanh, {0.01, atClamp}, f);
    // Tripling B past that point must give exactly the same impedance, so the element holds its
    // argument at the bound.
    EXPECT_EQ(evaluate(*tanh, {0.01, atClamp * 3.0}, f), z100);
    const cplx zNeg = evaluate(*tanh, {0.01, -0.2}, f);
    EXPECT_TRUE(std::isfinite(zNeg.real()));
}

// Both finite-diffusion elements are odd in B: far past the clamp on the negative side they give minus the value
// at the positive clamp, not NaN.
TEST(ElementContract, DiffusionClampHoldsForNegativeArguments)
{
    // Same bound as above; the loop goes up to 1000 times past it on the negative side.
    const double f = 1.0, atClamp = 100.0 / std::sqrt(2.0 * W(f));
    for (const char* name : {"Ctanhyp", "Ccothyp"}) {
        const ComponentRecord* r = ComponentRegistry::FindComponent(name);
        ASSERT_NE(r, nullptr);
        const cplx positive = evaluate(*r, {0.01, atClamp}, f);
        for (double factor : {1.0, 3.0, 1e3}) {
            const cplx negative = evaluate(*r, {0.01, -atClamp * factor}, f);
            EXPECT_EQ(negative, -positive) << name << " x -" << factor;
        }
    }
}

// The unified line against its formula evaluated in 50-digit arithmetic (tools/reference/
// transmission_line_reference.py), from short lines to lines whose sinh and cosh overflow a double.
TEST(ElementContract, UnifiedLineMatchesHighPrecisionReference)
{
    CircuitTest::useStagedPlugins();
    const ComponentRecord* r = ComponentRegistry::FindComponent("UTL");
    ASSERT_NE(r, nullptr);
    // Each data line holds the frequency, the ten UTL parameters, then the real and imaginary
    // parts; lines starting with # are skipped.
    std::ifstream in(CircuitTest::testDataPath("utl_reference.txt"));
    ASSERT_TRUE(in.good());
    int cases = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        double f = 0.0, re = 0.0, im = 0.0;
        std::vector<double> p(10);
        fields >> f;
        for (double& v : p)
            fields >> v;
        fields >> re >> im;
        // A line with too few numbers fails here, instead of being compared with zeros.
        ASSERT_FALSE(fields.fail()) << line;
        const cplx z = evaluate(*r, p, f), expected(re, im);
        ASSERT_TRUE(std::isfinite(z.real()) && std::isfinite(z.imag())) << line;
        EXPECT_LE(std::abs(z - expected), 1e-9 * std::abs(expected)) << line << ": " << z;
        ++cases;
    }
    // Requires exactly five cases, so a shortened data file fails.
    EXPECT_EQ(cases, 5);
}

TEST(ComplexMath, DivisionBySmithAndZeroDivisor)
{
    double a[2] = {3.0, 4.0};
    const double b[2] = {1.0, -1.0};
    // Output aliases the first input. (3+4i)/(1−i) = (3+4i)(1+i)/2 = (−1+7i)/2 = −0.5+3.5i.
    ComplexDiv(a, b, a); // into an operand
    EXPECT_DOUBLE_EQ(a[0], -0.5);
    EXPECT_DOUBLE_EQ(a[1], 3.5);
    const double zero[2] = {0.0, 0.0};
    double r[2];
    try {
        // A zero divisor raises CircuitFaultError with MathError instead of returning a value.
        ComplexDiv(a, zero, r);
        FAIL() << "no fault";
    } catch (const CircuitFaultError& e) {
        EXPECT_EQ(e.code, CircuitFault::MathError);
    }
    double m[2] = {1.0, 2.0};
    // All three arguments alias: (1+2i)² = 1+4i−4 = −3+4i.
    ComplexMul(m, m, m);
    EXPECT_DOUBLE_EQ(m[0], -3.0);
    EXPECT_DOUBLE_EQ(m[1], 4.0);
}

} // namespace

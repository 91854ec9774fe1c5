// TafelRegion on scans with odd rows: a short transient off a branch's Tafel line and back, a current of 0 or of
// the other sign, and a scan cut short of the window; and where none of these must be found (a breakaway that
// stays, a passivation peak, a run of the other sign).
#include "numeric/TafelRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// A scan about Ecorr 0 from `from` to `to` (V) in 2 mV steps: its potentials and the currents current(eta).
struct Scan
{
    std::vector<float> e, i;
    std::vector<int> rows;
    Scan(double from, double to, const std::function<double(double)>& current)
    {
        const int n = int(std::lround((to - from) / 0.002));
        for (int k = 0; k <= n; ++k) {
            const double eta = from + 0.002 * k;
            e.push_back(float(eta));
            i.push_back(float(current(eta)));
            rows.push_back(k);
        }
    }
    size_t at(double eta) const { return size_t(std::lround((eta - e.front()) / 0.002)); }
};

// Butler-Volmer: Icorr 1 uA, Beta A 60 mV, Beta C 120 mV.
double butlerVolmer(double eta)
{
    return 1e-6 * (std::pow(10, eta / 0.06) - std::pow(10, -eta / 0.12));
}

TafelRegion::Settings window()
{
    TafelRegion::Settings s;
    s.inner = 0.05;
    s.outer = 0.25;
    return s;
}

// The rows of the scan within the window (50 to 250 mV from Ecorr 0, on either side), less these.
std::vector<int> windowRows(const Scan& scan, const std::vector<size_t>& less = {})
{
    std::vector<int> in;
    for (const int k : scan.rows)
        if (std::fabs(scan.e[size_t(k)]) >= 0.05 - 1e-6 && std::fabs(scan.e[size_t(k)]) <= 0.25 + 1e-6 &&
            std::find(less.begin(), less.end(), size_t(k)) == less.end())
            in.push_back(k);
    return in;
}

// A run of one to three rows off the Tafel line with the current back on it after (a metastable pit: 10, 30, 10
// times; a range's rows read 10 times low) is left out and counted as a transient, and the branch goes on to the
// window's end. Before, the three-row pit ended the branch 104 mV from Ecorr as breaking away upward.
TEST(TafelOddRows, ATransientOffTheLineAndBackIsLeftOut)
{
    const Scan clean(-0.3, 0.3, butlerVolmer);
    const struct
    {
        const char* name;
        double at; // V from Ecorr of the run's first row
        std::vector<double> factors;
    } cases[] = {
        {"metastable pit, anodic", 0.12, {10, 30, 10}},
        {"metastable pit, cathodic", -0.15, {10, 30, 10}},
        {"three rows 10 times low", 0.2, {0.1, 0.1, 0.1}},
        {"three rows 4 times high", -0.1, {4, 4, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scan scan = clean;
        std::vector<size_t> off;
        for (size_t k = 0; k < c.factors.size(); ++k) {
            off.push_back(scan.at(c.at) + k);
            scan.i[off.back()] *= float(c.factors[k]);
        }
        const TafelRegion::Result r = TafelRegion::of(scan.e, scan.i, scan.rows, window());
        EXPECT_EQ(r.anodicHow, TafelRegion::End::Outer);
        EXPECT_EQ(r.cathodicHow, TafelRegion::End::Outer);
        EXPECT_EQ(r.leftOut, 3);
        EXPECT_EQ(r.kept, windowRows(scan, off));
    }
}

// Where the current stays off its line, or falls to another level after its peak, there is no course to return to:
// pitting (a decade every 10 mV from 150 mV, three in all) still breaks away; so does a current that steps up
// 30 times from 150 mV and stays (another reaction), and one up 30 times for four rows and back (longer than a
// transient); an active peak that falls two decades to a passive plateau bends. Nothing is left out.
TEST(TafelOddRows, ACurrentThatStaysOffItsLineIsNoTransient)
{
    const struct
    {
        const char* name;
        std::function<double(double)> current;
        TafelRegion::End how;
    } cases[] = {
        {"pitting", [](double eta) { return butlerVolmer(eta) * std::pow(10, std::clamp((eta - 0.15) / 0.01, 0.0, 3.0)); },
         TafelRegion::End::Rises},
        {"a step up 30 times that stays", [](double eta) { return butlerVolmer(eta) * (eta > 0.149 ? 30 : 1); },
         TafelRegion::End::Rises},
        {"four rows 30 times and back",
         [](double eta) { return butlerVolmer(eta) * (eta > 0.149 && eta < 0.157 ? 30 : 1); }, TafelRegion::End::Rises},
        {"an active peak and a passive plateau two decades below",
         [](double eta) { return eta < 0.15 ? butlerVolmer(eta) : butlerVolmer(0.15) * (eta < 0.156 ? 1 : 0.01); },
         TafelRegion::End::Bends},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Scan scan(-0.3, 0.3, c.current);
        const TafelRegion::Result r = TafelRegion::of(scan.e, scan.i, scan.rows, window());
        EXPECT_EQ(r.anodicHow, c.how);
        EXPECT_LT(r.anodicEnd, 0.15);
        EXPECT_EQ(r.transient, 0);
        EXPECT_EQ(r.leftOut, 0);
    }
}

// A current of 0 (a cell read as no number; 1e-320, below a float) or of the other sign among a branch's rows is
// as far off them as a reading can be: left out, with or without a window. Nearer Ecorr than Inner it is not
// judged, and a run of rows of the other sign (most of the five about each) is no part of the branch: kept, as
// before, and nothing left out.
TEST(TafelOddRows, ACurrentOfZeroOrOfTheOtherSignIsALoneRow)
{
    const Scan clean(-0.3, 0.3, butlerVolmer);
    for (const double eta : {0.12, -0.15}) {
        for (const float value : {0.0f, float(1e-320), float(-1e-5 * (eta > 0 ? 1 : -1))}) {
            SCOPED_TRACE(testing::Message() << eta << " " << value);
            Scan scan = clean;
            scan.i[scan.at(eta)] = value;
            const TafelRegion::Result r = TafelRegion::of(scan.e, scan.i, scan.rows, window());
            EXPECT_EQ(r.leftOut, 1);
            EXPECT_EQ(r.transient, 0);
            EXPECT_EQ(r.kept, windowRows(scan, {scan.at(eta)}));
            TafelRegion::Settings all = window();
            all.outer = std::numeric_limits<double>::infinity();
            EXPECT_EQ(TafelRegion::of(scan.e, scan.i, scan.rows, all).leftOut, 1);
        }
    }
    Scan near = clean;
    near.i[near.at(0.03)] = 0;
    EXPECT_EQ(TafelRegion::of(near.e, near.i, near.rows, window()).leftOut, 0);
    Scan run = clean; // ten rows of cathodic current 100 to 118 mV above Ecorr
    for (size_t k = run.at(0.1); k <= run.at(0.118); ++k)
        run.i[k] = -1e-6f;
    const TafelRegion::Result r = TafelRegion::of(run.e, run.i, run.rows, window());
    EXPECT_EQ(r.leftOut, 0);
    EXPECT_EQ(r.kept, windowRows(run));
}

// Each side's reach: the window's outer end where the scan goes on beyond it, the farthest row kept where the scan
// ends short of it, where the branch ends where it ends early; NaN without a window.
TEST(TafelOddRows, EachSideReachesAsFarAsItsRowsKept)
{
    const Scan cut(-0.3, 0.1, butlerVolmer);
    const TafelRegion::Result r = TafelRegion::of(cut.e, cut.i, cut.rows, window());
    EXPECT_NEAR(r.anodicReach, 0.1, 1e-6);
    EXPECT_DOUBLE_EQ(r.cathodicReach, 0.25);
    const Scan pitting(-0.3, 0.3, [](double eta) {
        return butlerVolmer(eta) * std::pow(10, std::clamp((eta - 0.15) / 0.01, 0.0, 3.0));
    });
    const TafelRegion::Result p = TafelRegion::of(pitting.e, pitting.i, pitting.rows, window());
    EXPECT_DOUBLE_EQ(p.anodicReach, p.anodicEnd);
    const Scan near(-0.04, 0.3, butlerVolmer); // no row 50 mV below Ecorr
    EXPECT_TRUE(std::isnan(TafelRegion::of(near.e, near.i, near.rows, window()).cathodicReach));
    TafelRegion::Settings all = window();
    all.outer = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isnan(TafelRegion::of(cut.e, cut.i, cut.rows, all).anodicReach));
}

} // namespace

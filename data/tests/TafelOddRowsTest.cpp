// Polarization scans with one or a few odd rows, through the program itself headless in QC mode: a metastable pit's
// transient, a current read as 0, a reading far off (60 A, 3e38) or an overload marker, a scan cut short of the
// Tafel window; and the records where no rule of these must fire (pitting that stays, a plateau). Each scan is
// made from a closed-form Butler-Volmer model (Ecorr, Icorr and both Tafel slopes known; Rp = 1 / (Icorr ln 10
// (1/Beta A + 1/Beta C))), on a grid that misses Ecorr by 1 mV as a real scan's does, so that no row holds a
// current of exactly 0 but an odd one.
#include "InstrumentRecord.h"
#include "RecordRunFixture.h"
#include "TestSupport.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using StatusLine::said;

struct Model
{
    double ecorr = -0.5, icorr = 1e-6, betaA = 0.06, betaC = 0.12;
    double pitting = 0;     // V where pits start: the anodic current up a decade every 10 mV, three in all; 0: none
    double cathodicLimit = 0; // A; 0: none

    double current(double e) const
    {
        double a = icorr * std::pow(10, (e - ecorr) / betaA), c = icorr * std::pow(10, -(e - ecorr) / betaC);
        if (pitting != 0)
            a *= std::pow(10, std::clamp((e - pitting) / 0.01, 0.0, 3.0));
        if (cathodicLimit > 0)
            c = c / (1 + c / cathodicLimit);
        return a - c;
    }
    double rp() const { return 1 / (icorr * std::log(10.0) * (1 / betaA + 1 / betaC)); }
};

// A cell's text in place of a row's current.
struct Cell
{
    double eta; // V from Ecorr of the row
    QByteArray text;
};

// A scan of the model from `below` under Ecorr to `above` it in 2 mV steps, 1 mV off Ecorr, at 1 mV/s with 0.5 %
// noise (the same every run); each row of `factors` (V from Ecorr, factor) its current times the factor, each of
// `cells` its current cell written as given.
QByteArray scan(const Model& m, double below, double above, const std::vector<std::pair<double, double>>& factors = {},
                const std::vector<Cell>& cells = {})
{
    InstrumentRecord r;
    r.tag = "POTENTIODYNAMIC";
    r.quantity("SCANRATE", 1);
    r.quantity("AREA", 1);
    r.quantity("BETAA", m.betaA);
    r.quantity("BETAC", m.betaC);
    RecordTable& t = r.table(QStringLiteral("CURVE"), {"Pt", "T", "Vf", "Im"}, {"#", "s", "V vs. Ref.", "A"});
    quint32 state = 2026121600;
    const int n = int(std::lround((below + above) / 0.002)) - 1;
    for (int k = 0; k <= n; ++k) {
        const double e = m.ecorr - below + 0.001 + 0.002 * k;
        state = state * 1664525u + 1013904223u;
        double i = m.current(e) * (1 + 0.005 * (2.0 * (state >> 8) / double(1u << 24) - 1));
        for (const auto& [eta, factor] : factors)
            if (std::fabs(e - m.ecorr - eta) < 1e-6)
                i *= factor;
        t.rows.push_back({double(k), 2.0 * k, e, i});
    }
    QByteArray bytes = r.bytes();
    for (const Cell& c : cells) {
        const int row = int(std::lround((c.eta + below - 0.001) / 0.002));
        bytes = withCell(bytes, "CURVE", row, 3, c.text);
    }
    return bytes;
}

// The three rows of a metastable pit from `eta` on (V from Ecorr): 10, 30 and 10 times the Tafel current.
std::vector<std::pair<double, double>> pit(double eta)
{
    return {{eta, 10}, {eta + 0.002, 30}, {eta + 0.004, 10}};
}

class TafelOddRowsTest : public RecordRunFixture
{
};

const QString Transient = QStringLiteral("3 rows off the Tafel line and back left out");
const QString Lone = QStringLiteral("1 row far off its neighbours left out");
const QString NoReading = QStringLiteral("1 row whose potential or current is not a finite number within a cell's range "
                                         "left out");
const QString BreaksAway = QStringLiteral("the anodic current breaks away upward from its Tafel line");

// Tafel Fit on each record gives the model's Ecorr within 1 mV, Icorr and both slopes within 3 % (5 mV and 25 %
// where a plateau bends a branch), says what the case says and names none of the others. Before: the pit at
// 120 mV "breaks away upward ... fitted only up to there" at 104 mV (150 mV of the branch dropped), the one at
// -150 mV "breaks away" at 128 mV with the fit "uncertain"; a current of 0 at 120 mV refused ("no Tafel lines fit
// ... Beta A = 1.581e+39"), one at -150 mV taken for Ecorr (127 points fitted, no word); +60 A on the cathodic
// branch fitted without a word; the scan cut 100 mV from Ecorr "fitted over 50 to 250 mV".
TEST_F(TafelOddRowsTest, OddRowsAreLeftOutAndNamedAndTheSpanFittedIsSaid)
{
    const Model clean;
    Model pitting; // up three decades from 150 mV above Ecorr, staying up
    pitting.pitting = clean.ecorr + 0.15;
    Model limited; // an oxygen-limited cathodic plateau 30 times Icorr
    limited.cathodicLimit = 3e-5;
    const struct
    {
        const char* name;
        Model model;
        QByteArray bytes;
        QString says;     // in the status and (a short part) the report
        QString window = QStringLiteral("fitted over 50 to 250 mV from Ecorr (");
        double tolerance = 0.03; // relative; Ecorr within tolerance / 30 V
    } cases[] = {
        {"metastable pit 120 mV above Ecorr", clean, scan(clean, 0.25, 0.25, pit(0.121)), Transient},
        {"metastable pit 150 mV below Ecorr", clean, scan(clean, 0.25, 0.25, pit(-0.151)), Transient},
        {"current read as 0 (no number) 120 mV above Ecorr", clean, scan(clean, 0.25, 0.25, {}, {{0.121, "---"}}), Lone},
        {"current read as 0 (1e-320) 150 mV below Ecorr", clean, scan(clean, 0.25, 0.25, {}, {{-0.151, "1e-320"}}), Lone},
        {"60 A 120 mV above Ecorr", clean, scan(clean, 0.25, 0.25, {}, {{0.121, "60"}}), Lone},
        {"3e38 A 120 mV above Ecorr", clean, scan(clean, 0.25, 0.25, {}, {{0.121, "3e38"}}), Lone},
        {"+60 A 150 mV below Ecorr", clean, scan(clean, 0.25, 0.25, {}, {{-0.151, "60"}}), Lone},
        {"overload marker 9.9e37", clean, scan(clean, 0.25, 0.25, {}, {{0.121, "9.9e37"}}), NoReading},
        {"no-reading marker 9.91e37", clean, scan(clean, 0.25, 0.25, {}, {{-0.151, "9.91e37"}}), NoReading},
        {"cut 100 mV from Ecorr", clean, scan(clean, 0.1, 0.1), QStringLiteral("fitted over 50 to 100 mV from Ecorr ("),
         QStringLiteral("fitted over 50 to 100 mV from Ecorr (")},
        {"anodic branch cut 100 mV from Ecorr", clean, scan(clean, 0.25, 0.1),
         QStringLiteral("fitted over 50 to 250 mV from Ecorr (anodic to 100 mV, cathodic to 250 mV, where the scan ends)"),
         QStringLiteral("fitted over 50 to 250 mV from Ecorr (anodic to 100 mV")},
        // where no rule of these must fire
        {"clean", clean, scan(clean, 0.25, 0.25), QString()},
        {"pitting from 150 mV above Ecorr", pitting, scan(pitting, 0.25, 0.25), BreaksAway,
         QStringLiteral("fitted over 50 to 250 mV from Ecorr (anodic to 1")},
        {"limiting plateau", limited, scan(limited, 0.4, 0.25), QStringLiteral("bends off its Tafel line"),
         QStringLiteral("fitted over 50 to 250 mV from Ecorr (anodic to 250 mV, cathodic to 1"), 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString tafel = analysed(c.name, c.bytes, 1);
        const Model& m = c.model;
        EXPECT_NEAR(said(tafel, QStringLiteral("Ecorr")), m.ecorr, c.tolerance / 30) << tafel.toStdString();
        EXPECT_NEAR(said(tafel, QStringLiteral("Icorr")), m.icorr, 2 * c.tolerance * m.icorr) << tafel.toStdString();
        EXPECT_NEAR(said(tafel, QStringLiteral("Beta A")), m.betaA, c.tolerance * m.betaA) << tafel.toStdString();
        EXPECT_NEAR(said(tafel, QStringLiteral("Beta C")), m.betaC, c.tolerance * m.betaC) << tafel.toStdString();
        EXPECT_TRUE(tafel.contains(c.says)) << tafel.toStdString();
        EXPECT_TRUE(tafel.contains(c.window)) << tafel.toStdString();
        for (const QString& other : {Transient, Lone, NoReading, BreaksAway})
            EXPECT_EQ(tafel.contains(other), other == c.says) << other.toStdString() << "\n" << tafel.toStdString();
        if (c.says == Transient)
            EXPECT_TRUE(report.contains(QStringLiteral("off the Tafel line and back"))) << report.toStdString();
        if (c.says == Lone)
            EXPECT_TRUE(report.contains(QStringLiteral("neighbours left out"))) << report.toStdString();
        if (c.says.startsWith(QStringLiteral("fitted over"))) // the Results page's notes, in the report
            EXPECT_TRUE(report.contains(QStringLiteral("Fitted over ") + c.says.mid(12, 20))) << report.toStdString();
    }
}

// Polarization Resistance gives the clean scan's Rp (itself within 5 % of the closed form) within 1 % where one
// current reads 60 A or 3e38 within 10 mV of Ecorr (left out and said; before: Rp = 0.00011 ohm without a word,
// and "no resistance to report" with Rp = -1.467e-41) and where a current read as 0 lies 150 mV from Ecorr (before,
// taken for Ecorr: Rp = 431.3 ohm for 1.743e4, without a word).
TEST_F(TafelOddRowsTest, PolarizationResistanceLeavesOutACurrentFarOffTheRest)
{
    const Model m;
    const QString clean = analysed("clean", scan(m, 0.25, 0.25), 2);
    const double rp = said(clean, QStringLiteral("Rp"));
    EXPECT_NEAR(rp, m.rp(), 0.05 * m.rp()) << clean.toStdString();
    EXPECT_FALSE(clean.contains(QStringLiteral("left out"))) << clean.toStdString();
    const QString farOff = QStringLiteral("1 row far off its neighbours left out");
    const struct
    {
        const char* name;
        Cell cell;
        QString says;
    } cases[] = {
        {"60 A 5 mV above Ecorr", {0.005, "60"}, farOff},
        {"3e38 A 5 mV below Ecorr", {-0.005, "3e38"}, farOff},
        {"current read as 0 150 mV below Ecorr", {-0.151, "1e-320"}, QString()},
        {"current read as 0 (no number) 120 mV above Ecorr", {0.121, "---"}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString status = analysed(c.name, scan(m, 0.25, 0.25, {}, {c.cell}), 2);
        EXPECT_NEAR(said(status, QStringLiteral("Rp")), rp, 0.01 * rp) << status.toStdString();
        EXPECT_EQ(status.contains(QStringLiteral("left out")), !c.says.isEmpty()) << status.toStdString();
        EXPECT_TRUE(status.contains(c.says)) << status.toStdString();
    }
}

} // namespace

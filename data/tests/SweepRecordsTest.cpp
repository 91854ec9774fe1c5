// Polarization scans and voltammograms as instruments write them every day, with the traits of real measurements
// (plateaus, an open-circuit curve or rest before the sweep, a pause at a vertex, coarse or absent time stamps,
// noise), through the program itself headless in QC mode: each is analysed (exit 0) and its numbers match the
// model it was made from. A galvanostatic record tagged as a voltammogram is still refused.
#include "SweepRecord.h"

namespace sweeps {
namespace {

// ---- polarization scans ------------------------------------------------------------------------------------------

// A corroding metal: Butler-Volmer about Ecorr, each branch bent towards its limit where it has one (an
// oxygen-limited cathodic current, an anodic current that the passive film holds), a transpassive rise, and pitting.
struct Corrosion
{
    double ecorr = -0.5, icorr = 1e-6, betaA = 0.06, betaC = 0.12;
    double anodicLimit = 0, cathodicLimit = 0; // A; 0: none
    double transpassive = 0;                   // V where the transpassive current reaches the passive one; 0: none
    double pitting = 0; // V where pits start: the anodic current rises a decade every 10 mV, three in all; 0: none

    double current(double e) const
    {
        double a = icorr * std::pow(10, (e - ecorr) / betaA), c = icorr * std::pow(10, -(e - ecorr) / betaC);
        if (anodicLimit > 0)
            a = a / (1 + a / anodicLimit);
        if (cathodicLimit > 0)
            c = c / (1 + c / cathodicLimit);
        if (transpassive != 0)
            a += anodicLimit * std::pow(10, (e - transpassive) / 0.05);
        if (pitting != 0)
            a *= std::pow(10, std::clamp((e - pitting) / 0.01, 0.0, 3.0));
        return a - c;
    }
    // Rp by its closed form: the slope of E against I at Ecorr.
    double rp() const
    {
        const double h = 1e-6;
        return 2 * h / (current(ecorr + h) - current(ecorr - h));
    }
};

// The rows of a scan from `from` to `to` (V) in steps of `step` (V) at 1 mV/s, the current with relative noise,
// appended after the rows there are (time and point number go on).
void addSweep(RecordTable& t, const Corrosion& m, double from, double to, double noise, Noise& random,
              double step = 0.002)
{
    const int n = int(std::lround(std::fabs(to - from) / step));
    step = to > from ? step : -step;
    for (int k = 0; k <= n; ++k) {
        const double row = double(t.rows.size()), e = from + step * k;
        t.rows.push_back({row, t.rows.empty() ? 0 : t.rows.back()[1] + std::fabs(step) * 1000, e,
                          m.current(e) * (1 + noise * random.next())});
    }
}

InstrumentRecord polarizationRecord(const Corrosion& m)
{
    InstrumentRecord r = tagged("POTENTIODYNAMIC");
    r.quantity("SCANRATE", 1);
    r.quantity("AREA", 1);
    r.quantity("BETAA", m.betaA);
    r.quantity("BETAC", m.betaC);
    return r;
}

// A scan of the model from `below` under Ecorr to `above` it in steps of `step`, after `before` (which may add
// tables or rows first).
QByteArray scanRecord(const Corrosion& m, double below, double above, double noise,
                      const std::function<void(InstrumentRecord&, RecordTable*&)>& before = {}, double step = 0.002)
{
    InstrumentRecord r = polarizationRecord(m);
    RecordTable* curve = nullptr;
    if (before)
        before(r, curve);
    if (!curve)
        curve = &r.table(QStringLiteral("CURVE"), ScanColumns, ScanUnits);
    Noise random;
    addSweep(*curve, m, m.ecorr - below, m.ecorr + above, noise, random, step);
    return r.bytes();
}

// A clean scan (0.5 % noise, +-250 mV) with a current written beyond what a cell holds (1e39, read as infinite) at
// each of these potentials from Ecorr (V), with the sign of its branch.
QByteArray unreadRecord(const Corrosion& m, const std::vector<double>& at)
{
    InstrumentRecord r = polarizationRecord(m);
    RecordTable& curve = r.table(QStringLiteral("CURVE"), ScanColumns, ScanUnits);
    Noise random;
    addSweep(curve, m, m.ecorr - 0.25, m.ecorr + 0.25, 0.005, random);
    for (std::vector<double>& row : curve.rows)
        for (const double eta : at)
            if (std::fabs(row[2] - m.ecorr - eta) < 1e-9)
                row[3] = eta > 0 ? 1e39 : -1e39;
    return r.bytes();
}

// A scan as an autoranging potentiostat writes it: 1 % noise, and where the model's current crosses a decade (1e-5,
// 1e-4 A ...; not where it changes sign), the first row of the new decade read off as the range changes, by the
// factor of its branch (cathodic, anodic). Only the crossing `only` (in row order) when it is not negative. rows:
// the rows per 2 mV. offRows: the potentials of the rows read off.
QByteArray glitchRecord(const Corrosion& m, const double (&factor)[2], int only, int rows, std::vector<double>& offRows)
{
    InstrumentRecord r = polarizationRecord(m);
    RecordTable& curve = r.table(QStringLiteral("CURVE"), ScanColumns, ScanUnits);
    Noise random;
    addSweep(curve, m, m.ecorr - 0.25, m.ecorr + 0.25, 0.01, random, 0.002 / rows);
    int crossing = 0;
    for (std::size_t k = 1; k < curve.rows.size(); ++k) {
        const double before = m.current(curve.rows[k - 1][2]), now = m.current(curve.rows[k][2]);
        if (before * now <= 0 || std::floor(std::log10(std::fabs(before))) == std::floor(std::log10(std::fabs(now))))
            continue;
        if (only < 0 || crossing++ == only) {
            curve.rows[k][3] *= factor[curve.rows[k][2] > m.ecorr ? 1 : 0];
            offRows.push_back(curve.rows[k][2]);
        }
    }
    return r.bytes();
}

// An open-circuit curve of four columns before the scan (its last column the potential again, or the current).
QByteArray afterOpenCircuitTable(const Corrosion& m, const char* fourth, const char* units)
{
    return scanRecord(m, 0.25, 0.25, 0, [&](InstrumentRecord& r, RecordTable*&) {
        RecordTable& oc = r.table(QStringLiteral("OCCURVE"), {"Pt", "T", "Vf", fourth}, {"#", "s", "V vs. Ref.", units});
        for (int k = 0; k < 60; ++k) {
            const double e = m.ecorr + 0.02 * std::exp(-k / 15.0);
            oc.rows.push_back({double(k), 2.0 * k, e, QByteArray(fourth) == "Im" ? 1e-12 : e});
        }
    });
}

// The scan's own table begins with 30 rows at open circuit (the potential drifting by 1 mV), then jumps to the
// sweep's start.
QByteArray afterOpenCircuitRest(const Corrosion& m)
{
    return scanRecord(m, 0.25, 0.25, 0, [&](InstrumentRecord& r, RecordTable*& curve) {
        curve = &r.table(QStringLiteral("CURVE"), ScanColumns, ScanUnits);
        for (int k = 0; k < 30; ++k)
            curve->rows.push_back({double(k), 2.0 * k, m.ecorr + 0.001 * k / 30, 2e-10});
    });
}

// ---- voltammograms ----------------------------------------------------------------------------------------------

// A galvanostatic record over a narrow range of charge (a cell in the middle of its plateau, no resistive jump):
// +-20 mA held, the potential following the cell's Nernstian curve between 30 % and 70 % of its charge; its time
// column all zeros when the time is not kept.
QByteArray narrowGalvanostatic(bool timeKept = true)
{
    InstrumentRecord r = tagged("CV");
    const double charge = 0.4 * 3600; // C per half cycle ...
    const double current = 0.02, dt = 10;
    const int n = int(charge / 0.5 / current / dt);
    double t = 0;
    for (int c = 1; c <= 3; ++c) {
        RecordTable& cycle = r.table(QStringLiteral("CYCLE%1").arg(c), ScanColumns, {"#", "s", "V", "A"});
        for (int half = 0; half < 2; ++half)
            for (int k = 0; k < n; ++k) {
                const double q = half == 0 ? 0.3 + 0.4 * k / n : 0.7 - 0.4 * k / n;
                cycle.rows.push_back({double(cycle.rows.size()), timeKept ? t : 0.0, 3.7 + 0.0257 * std::log(q / (1 - q)),
                                      half == 0 ? current : -current});
                t += dt;
            }
    }
    return r.bytes();
}

class SweepRecordsTest : public SweepRecordsFixture
{
};

// Tafel Fit finds Ecorr and both Tafel slopes within the tolerances of the case: 1 mV and 3 % on a clean scan;
// where a plateau bends a branch within a decade or so of Icorr (a limiting current 30 times Icorr, a passive
// current 100 times Icorr), the Tafel region left is short and already a little bent: 5 mV and 25 % (a fit over
// the plateau was 50 to 90 % off). Polarization Resistance finds Rp within 5 % of its closed form (the plateaus
// bend the current within 10 mV of Ecorr by less than that).
// A current written beyond what a cell holds (1e39, read as infinite; one in the anodic Tafel window, one within
// 10 mV of Ecorr) is left out of both commands, which say so; before, Tafel Fit was refused with "too few points on
// the anodic branch" and Polarization Resistance with an error of the line fit's own. Pitting 150 mV above Ecorr
// (the anodic current up three decades within 30 mV) ends the anodic branch, which the status and the report say;
// fitted on, it gave Ecorr 73 mV high, Icorr 78 % low and Beta A 63 % low without a word. A short passive plateau
// with a transpassive rise after it within the window bends the branch: not said to break away.
TEST_F(SweepRecordsTest, PolarizationScansAreAnalysedAsTheirModel)
{
    Corrosion clean;
    Corrosion limited = clean; // an oxygen-limited cathodic plateau
    limited.cathodicLimit = 3e-5;
    Corrosion passive; // a passive metal: the oxygen-limited current below Ecorr, the passive one above
    passive.icorr = 1e-7;
    passive.cathodicLimit = 5e-6;
    passive.anodicLimit = 1e-5;
    Corrosion transpassive = passive;
    transpassive.transpassive = passive.ecorr + 0.55;
    Corrosion pitting;
    pitting.pitting = pitting.ecorr + 0.15;
    Corrosion shortPassive; // passive 300 times Icorr from about 130 mV, transpassive from 230 mV
    shortPassive.anodicLimit = 3e-4;
    shortPassive.transpassive = shortPassive.ecorr + 0.23;
    const QString unread = QStringLiteral("2 rows whose potential or current is not a finite number within a cell's "
                                          "range left out");
    const QString rises = QStringLiteral("the anodic current breaks away upward from its Tafel line");
    const struct
    {
        const char* name;
        Corrosion model;
        QByteArray bytes;
        double ecorrTolerance; // V
        double slopeTolerance; // relative
        QString says = {};     // in the status of both commands (of Tafel Fit alone where it names the Tafel line)
    } cases[] = {
        {"clean scan", clean, scanRecord(clean, 0.25, 0.25, 0), 0.001, 0.03},
        {"open-circuit table (Vf, Vm) first", clean, afterOpenCircuitTable(clean, "Vm", "V"), 0.001, 0.03},
        {"open-circuit table (Vf, Im) first", clean, afterOpenCircuitTable(clean, "Im", "A"), 0.001, 0.03},
        {"open-circuit rest in the scan's table", clean, afterOpenCircuitRest(clean), 0.001, 0.03},
        {"passive, both plateaus", passive, scanRecord(passive, 0.5, 0.5, 0), 0.005, 0.25},
        {"limiting plateau, 0.5 % noise", limited, scanRecord(limited, 0.4, 0.25, 0.005), 0.005, 0.25},
        {"limiting plateau, 2 % noise", limited, scanRecord(limited, 0.4, 0.25, 0.02), 0.005, 0.25},
        {"passive with a transpassive rise", transpassive, scanRecord(transpassive, 0.5, 0.7, 0.005), 0.005, 0.25},
        {"currents beyond a cell", clean, unreadRecord(clean, {0.12, -0.004}), 0.001, 0.03, unread},
        {"pitting 150 mV above Ecorr", pitting, scanRecord(pitting, 0.25, 0.25, 0.005), 0.001, 0.03, rises},
        {"short passive plateau, transpassive within the window", shortPassive, scanRecord(shortPassive, 0.25, 0.25, 0.005),
         0.005, 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString tafel = analysed(c.name, c.bytes, 1);
        // the fit drawn on the scan's Tafel plot, after an open-circuit curve's page too
        EXPECT_TRUE(report.contains(QStringLiteral("Anodic Tafel line")) && report.contains(QStringLiteral("Tafel Fit: Ecorr")))
            << report.toStdString();
        EXPECT_NEAR(said(tafel, QStringLiteral("Ecorr")), c.model.ecorr, c.ecorrTolerance) << tafel.toStdString();
        EXPECT_NEAR(said(tafel, QStringLiteral("Beta A")), c.model.betaA, c.slopeTolerance * c.model.betaA)
            << tafel.toStdString();
        EXPECT_NEAR(said(tafel, QStringLiteral("Beta C")), c.model.betaC, c.slopeTolerance * c.model.betaC)
            << tafel.toStdString();
        EXPECT_TRUE(tafel.contains(c.says)) << tafel.toStdString();
        // the Tafel fit's notes in the report (a short part: the report wraps its lines)
        if (!c.says.isEmpty())
            EXPECT_TRUE(report.contains(QLatin1String(c.says == rises ? "breaks away upward" : "number within a cell")))
                << report.toStdString();
        EXPECT_EQ(tafel.contains(QStringLiteral("breaks away")), c.says == rises) << tafel.toStdString();
        EXPECT_EQ(tafel.contains(QStringLiteral("left out")), c.says == unread) << tafel.toStdString();
        const QString rp = analysed(c.name, c.bytes, 2);
        EXPECT_NEAR(said(rp, QStringLiteral("Rp")), c.model.rp(), 0.05 * c.model.rp()) << rp.toStdString();
        EXPECT_EQ(rp.contains(unread), c.says == unread) << rp.toStdString();
    }
}

// ---- polarization scans: range changes and plateaus near Icorr ---------------------------------------------------

// Where an autoranging potentiostat reads one row a decade off at each range change, the rows far off their
// neighbours neither end a branch nor enter the fit, and the status and the report say how many were left out
// (those 50 to 250 mV from Ecorr, the default window): Ecorr within 1 mV, Icorr and both slopes within 5 % of the
// model, and no bend, plateau or doubt said. Before, rows high on one branch and low on the other gave Icorr 63 %
// low and Beta A 63 % low, rows all low no fit at all, and one glitch row alone ended the cathodic branch at
// 128 mV with "where a plateau bends the Tafel line"; the dense scan (10,001 rows) is read in one pass.
TEST_F(SweepRecordsTest, RangeChangeGlitchesAreLeftOutOfTheTafelFit)
{
    const Corrosion m;
    const struct
    {
        const char* name;
        double factor[2]; // cathodic, anodic
        int only;         // the one crossing read off, or -1: all
        int rows; // per 2 mV
    } cases[] = {
        {"every decade's first row 10x high", {10, 10}, -1, 1},
        {"every decade's first row 10x low", {0.1, 0.1}, -1, 1},
        {"cathodic decades' first rows 10x high, anodic ones 10x low", {10, 0.1}, -1, 1},
        {"one row 10x high where the cathodic current crosses 1e-5 A", {10, 10}, 1, 1},
        {"10,001 rows, every decade's first row 10x high", {10, 10}, -1, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> off;
        const QByteArray bytes = glitchRecord(m, c.factor, c.only, c.rows, off);
        const auto inWindow = std::count_if(off.begin(), off.end(), [&](double e) {
            return std::fabs(e - m.ecorr) >= 0.05 && std::fabs(e - m.ecorr) <= 0.25;
        });
        ASSERT_GT(inWindow, 0);
        const QString tafel = analysed(c.name, bytes, 1);
        EXPECT_NEAR(said(tafel, QStringLiteral("Ecorr")), m.ecorr, 0.001) << tafel.toStdString();
        EXPECT_NEAR(said(tafel, QStringLiteral("Icorr")), m.icorr, 0.05 * m.icorr) << tafel.toStdString();
        EXPECT_NEAR(said(tafel, QStringLiteral("Beta A")), m.betaA, 0.05 * m.betaA) << tafel.toStdString();
        EXPECT_NEAR(said(tafel, QStringLiteral("Beta C")), m.betaC, 0.05 * m.betaC) << tafel.toStdString();
        const QString leftOut = inWindow == 1 ? QStringLiteral("1 row far off its neighbours left out")
                                              : QStringLiteral("%1 rows far off their neighbours left out").arg(inWindow);
        EXPECT_TRUE(tafel.contains(leftOut)) << leftOut.toStdString() << "\n" << tafel.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("neighbours left out"))) << report.toStdString(); // "off": a ligature
        for (const char* untrue : {"plateau", "bends", "uncertain"})
            EXPECT_FALSE(tafel.contains(QLatin1String(untrue))) << tafel.toStdString();
    }
}

// A limiting or passive current within about 1.5 decades of Icorr bends a branch before its Tafel line can be told
// (the fits come out with slopes up to twice the model's): Tafel Fit keeps its numbers, and its status, the Tafel
// plot's title and the report's results say that Icorr and the slopes are uncertain, naming each branch that spans
// fewer than 1.5 decades of current above Icorr, where it ends and how many decades up. So does a scan that ends
// before then: the scan with the limiting current cut to 100 mV about Ecorr no longer reaches the bend, and its
// fit is as far off (Beta C 14 % high); before, only a branch that bent was judged. A plateau three decades above
// Icorr, a scan without one, and the same clean scan in steps of 30 mV (half a decade of anodic current a step,
// whose last row of each branch lies a step from its neighbours' median; before, one was left out as far off
// them) leave a Tafel line long enough: no doubt said, and no row left out.
TEST_F(SweepRecordsTest, TafelLinesBentNearIcorrAreSaidUncertain)
{
    Corrosion limited; // an oxygen-limited cathodic current 30 times Icorr
    limited.cathodicLimit = 3e-5;
    Corrosion passive; // both branches held 20 times Icorr
    passive.icorr = 1e-7;
    passive.cathodicLimit = 2e-6;
    passive.anodicLimit = 2e-6;
    Corrosion far = limited; // three decades above Icorr
    far.cathodicLimit = 1e-3;
    const struct
    {
        const char* name;
        Corrosion model;
        double below, above; // V from Ecorr
        QStringList bent;    // the branches said to be short, each with how it ends
        double step = 0.002; // V
    } cases[] = {
        {"limiting current 30 times Icorr", limited, 0.4, 0.25, {QStringLiteral("cathodic bends")}},
        {"passive, both currents 20 times Icorr", passive, 0.5, 0.25,
         {QStringLiteral("anodic bends"), QStringLiteral("cathodic bends")}},
        {"limiting current 30 times Icorr, cut to 100 mV about Ecorr", limited, 0.1, 0.1, {QStringLiteral("cathodic ends")}},
        {"limiting current 1000 times Icorr", far, 0.4, 0.25, {}},
        {"no plateau", Corrosion{}, 0.25, 0.25, {}},
        {"no plateau, 30 mV steps", Corrosion{}, 0.25, 0.25, {}, 0.03},
    };
    const QRegularExpression bend(QStringLiteral("the (anodic|cathodic) branch(?: (bends) off its Tafel line|'s points "
                                                 "(end)) (\\d+) mV from Ecorr, ([0-9.]+) decades of current above Icorr"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString tafel = analysed(c.name, scanRecord(c.model, c.below, c.above, 0.005, {}, c.step), 1);
        // the fit and its numbers are kept
        EXPECT_NEAR(said(tafel, QStringLiteral("Ecorr")), c.model.ecorr, 0.01) << tafel.toStdString();
        EXPECT_GT(said(tafel, QStringLiteral("Icorr")), 0) << tafel.toStdString();
        const bool uncertain = !c.bent.isEmpty();
        EXPECT_EQ(tafel.contains(QStringLiteral("Icorr and the Tafel slopes are uncertain")), uncertain) << tafel.toStdString();
        EXPECT_EQ(report.contains(QStringLiteral("Icorr and the Tafel slopes are uncertain")), uncertain) << report.toStdString();
        EXPECT_EQ(report.contains(QStringLiteral("(uncertain")), uncertain) << report.toStdString();
        QStringList named;
        for (auto m = bend.globalMatch(tafel); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            named << match.captured(1) + QLatin1String(match.captured(2).isEmpty() ? " ends" : " bends");
            EXPECT_LT(match.captured(5).toDouble(), 1.5) << tafel.toStdString();
            EXPECT_GT(match.captured(5).toDouble(), 0) << tafel.toStdString();
        }
        EXPECT_EQ(named, c.bent) << tafel.toStdString();
        EXPECT_FALSE(tafel.contains(QStringLiteral("left out"))) << tafel.toStdString();
    }
}

// A scan whose current follows no Tafel line (held at a plateau on both branches from Ecorr on) is a scan, and
// Tafel Fit says in its own words that no Tafel lines fit, with no number beyond a table's range and no error
// text of the fit's own; Polarization Resistance still fits its line.
TEST_F(SweepRecordsTest, TafelFitSaysWhyNoTafelLinesFit)
{
    InstrumentRecord r = polarizationRecord(Corrosion{});
    RecordTable& curve = r.table(QStringLiteral("CURVE"), ScanColumns, ScanUnits);
    for (int k = 0; k <= 250; ++k) {
        const double eta = -0.25 + 0.002 * k;
        curve.rows.push_back({double(k), 2.0 * k, -0.5 + eta, 1e-6 * std::tanh(eta / 0.005) * (1 + 0.01 * std::fabs(eta))});
    }
    const Result run = runQcOn(QStringLiteral("Record.DTA"), r.bytes(), 1, QStringLiteral("Tafel Fit, no Tafel lines"));
    EXPECT_EQ(run.status, 1) << run.log.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("Tafel Fit: no Tafel lines fit the current over 50 to 250 mV from Ecorr")))
        << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(QStringLiteral("CZelvan"))) << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(QStringLiteral("not a polarization scan"))) << run.errors.toStdString();
    QFile::remove(data() + QStringLiteral("/Record.DTA"));
    EXPECT_TRUE(analysed("scan without Tafel lines", r.bytes(), 2).startsWith(QStringLiteral("Polarization Resistance: Rp = ")));
}

// Find Peaks finds both peaks of every cycle within 2 mV of the model's, and Subtract Background runs. A staircase
// whose potential is recorded as measured, wobbling about each step, is taken per step as one that repeats it
// exactly (before, with 2 rows a step no peak stood clear of the noise; with 4 the cathodic peaks were missed, the
// turns found in the wobble); a sweep of one row a step with its potential's noise is no staircase. A row whose
// potential or current lies beyond a cell's range (1e39, read as infinite) is left out of both commands, which say so
// (before, both ran on without end).
TEST_F(SweepRecordsTest, VoltammogramsAreAnalysedAsTheirModel)
{
    const Voltammogram clean;
    Voltammogram pause = clean; // 0.5 s at the vertex at 100 mV/s
    pause.vertexPause = 0.5;
    Voltammogram hold = clean; // a tenth of a sweep
    hold.vertexPause = 0.8;
    Voltammogram measuredHold = hold; // the held potential as measured, with its noise
    measuredHold.potentialNoise = 0.0005;
    Voltammogram seconds = clean;
    seconds.stamp = [](double t) { return std::floor(t); };
    Voltammogram zero = clean;
    zero.stamp = [](double) { return 0.0; };
    Voltammogram epoch = clean;
    epoch.stamp = [](double t) { return 1781568000.0 + t; };
    // Staircases as a staircase instrument records them: peaks of 8e-5 A, 2e-8 A of noise, and after each 2 mV step
    // a charging spike of 1e-5 A and a faradaic current 30 % high, both decaying within the step.
    Voltammogram twoASteps = clean;
    twoASteps.peak = 8e-5;
    twoASteps.samplesPerStep = 2;
    twoASteps.stepSpike = 1e-5;
    twoASteps.currentNoise = 3.5e-8; // uniform: a standard deviation of 2e-8 A
    Voltammogram fourASteps = twoASteps;
    fourASteps.samplesPerStep = 4;
    // One row near the anodic peak 10 times too large, as an autoranging instrument writes one at a range change.
    Voltammogram glitch = clean;
    glitch.currentNoise = 3.5e-8;
    glitch.glitchRow = 235;
    // The staircases with their potential as measured: within 0.25 mV of each step.
    Voltammogram measuredTwo = twoASteps;
    measuredTwo.potentialNoise = 0.00025;
    Voltammogram measuredFour = fourASteps;
    measuredFour.potentialNoise = 0.00025;
    // A sweep of one row a step whose potential wobbles as much: no staircase.
    Voltammogram noisySweep = glitch;
    noisySweep.glitchRow = -1;
    noisySweep.potentialNoise = 0.00025;
    // An export's overflow in one row: a potential, a current beyond a 32-bit cell.
    Voltammogram farPotential = clean;
    farPotential.unreadRow = 100;
    farPotential.unreadValue = 1e39;
    Voltammogram farCurrent = clean;
    farCurrent.unreadRow = 300;
    farCurrent.unreadColumn = 3;
    farCurrent.unreadValue = -1e39;
    const struct
    {
        const char* name;
        Voltammogram model;
        double tolerance; // V
        const char* says; // in the status of Find Peaks
    } cases[] = {
        {"clean voltammogram", clean, 0.002, ""},
        {"0.5 s pause at the vertex", pause, 0.002, ""},
        {"hold of a tenth of a sweep", hold, 0.002, ""},
        {"the hold, its potential measured with 0.5 mV of noise", measuredHold, 0.002, ""},
        {"whole-second stamps", seconds, 0.002, ""},
        {"a time column of zeros", zero, 0.002, ""},
        {"time since 1970", epoch, 0.002, ""},
        // a step or two: the potential moves in 2 mV steps
        {"staircase, 2 rows a step", twoASteps, 0.004, "taken per step of its potential (a staircase)"},
        {"staircase, 4 rows a step", fourASteps, 0.004, "taken per step of its potential (a staircase)"},
        {"one row 10 times too large", glitch, 0.002, "left out, far off its neighbours: 1 point (CURVE1 point 235)"},
        {"staircase as measured, 2 rows a step", measuredTwo, 0.004, "taken per step of its potential (a staircase)"},
        {"staircase as measured, 4 rows a step", measuredFour, 0.004, "taken per step of its potential (a staircase)"},
        {"sweep with 0.25 mV of noise on its potential", noisySweep, 0.002, ""},
        {"a potential of 1e39", farPotential, 0.002,
         "; 1 row whose potential or current is not a finite number within a cell's range left out (CURVE1 data row 101)"},
        {"a current of -1e39", farCurrent, 0.002,
         "; 1 row whose potential or current is not a finite number within a cell's range left out (CURVE1 data row 301)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = c.model.bytes();
        const QString background = analysed(c.name, bytes, 1);
        const QString peaks = analysed(c.name, bytes, 3);
        EXPECT_NEAR(said(peaks, QStringLiteral("Epa")), c.model.peakPotential(1), c.tolerance) << peaks.toStdString();
        EXPECT_NEAR(said(peaks, QStringLiteral("Epc")), c.model.peakPotential(-1), c.tolerance) << peaks.toStdString();
        EXPECT_EQ(peaks.count(QStringLiteral("Epa =")), c.model.cycles) << peaks.toStdString();
        EXPECT_EQ(peaks.count(QStringLiteral("Epc =")), c.model.cycles) << peaks.toStdString();
        EXPECT_TRUE(peaks.contains(QLatin1String(c.says))) << peaks.toStdString();
        // each rule only where the case says it: broad peaks keep the parabola of 7 points
        const QString says = QLatin1String(c.says);
        EXPECT_EQ(peaks.contains(QStringLiteral("(a staircase)")), says.contains(QStringLiteral("(a staircase)")))
            << peaks.toStdString();
        const bool unread = says.contains(QStringLiteral("not a finite number"));
        EXPECT_EQ(peaks.contains(QStringLiteral("not a finite number")), unread) << peaks.toStdString();
        EXPECT_EQ(background.contains(QStringLiteral("not a finite number")), unread) << background.toStdString();
        if (unread) {
            EXPECT_TRUE(background.contains(says)) << background.toStdString();
        }
        EXPECT_FALSE(peaks.contains(QStringLiteral("fitted through fewer"))) << peaks.toStdString();
    }
}

// Without a scan rate in the set-up, Subtract Background finds it from the rows' time: on a staircase from step to
// step, the potential held between (before, from the rows where the potential moved only: 4 rows a step gave 4 times
// the scan rate, and Cdl a quarter of the model's), with its potential repeated exactly or as measured. Cdl is the
// charging current over the scan rate (an area of 1 cm^2): the rate it gives lies within 1 % of the model's, on a
// sweep of one row a step too.
TEST_F(SweepRecordsTest, AStaircaseScanRateIsFoundStepByStep)
{
    Voltammogram sweep;
    sweep.scanRateInSetup = false;
    Voltammogram staircase = sweep;
    staircase.samplesPerStep = 4;
    staircase.stepSpike = 1e-6;
    Voltammogram measured = staircase;
    measured.potentialNoise = 0.00025;
    const struct
    {
        const char* name;
        Voltammogram model;
    } cases[] = {{"sweep", sweep}, {"staircase, 4 rows a step", staircase}, {"the staircase as measured", measured}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(scanRateTaken(c.name, c.model.bytes()), c.model.rate, 0.01 * c.model.rate);
    }
}

// Narrow peaks sampled coarsely (stripping peaks 22 and 30 mV wide at half height, sampled every 10 and 20 mV, none
// on a row): a parabola through the 7 points about a peak spans 60 to 120 mV, far more than the peak, and its vertex
// lay 20 to 48 % below the highest sampled current. Each height lies no lower than the model's highest sampled
// current less the noise, and no higher than the model's peak; the peak potential within half a step of the
// model's, and the notice says which peaks were fitted through fewer points. A peak as narrow sampled every 1 mV
// keeps its 7 points and its height within 1 % of the model's.
TEST_F(SweepRecordsTest, NarrowPeaksSampledCoarselyKeepTheirHeight)
{
    const Voltammogram tenMillivolts = strippingPeak(0.022, 0.01, 0.003); // the peaks between rows
    const Voltammogram twentyMillivolts = strippingPeak(0.030, 0.02, 0.007);
    const Voltammogram fine = strippingPeak(0.025, 0.001, 0.0003);
    const struct
    {
        const char* name;
        Voltammogram model;
        bool fewer; // fitted through fewer points than 7
    } cases[] = {
        {"22 mV wide, every 10 mV", tenMillivolts, true},
        {"30 mV wide, every 20 mV", twentyMillivolts, true},
        {"25 mV wide, every 1 mV", fine, false},
    };
    const double allowance = 5e-8; // the noise (3 standard deviations of 0.58e-8 A) and the zero level's error
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString peaks = analysed(c.name, c.model.bytes(), 3);
        const Voltammogram& m = c.model;
        for (const int direction : {1, -1}) {
            const double height = direction * said(peaks, QLatin1String(direction > 0 ? "Ipa" : "Ipc"));
            EXPECT_GE(height, m.sampledPeak(direction) - allowance) << peaks.toStdString();
            EXPECT_LE(height, m.peak + allowance) << peaks.toStdString();
            if (!c.fewer) {
                EXPECT_NEAR(height, m.peak, 0.01 * m.peak) << peaks.toStdString();
            }
            EXPECT_NEAR(said(peaks, QLatin1String(direction > 0 ? "Epa" : "Epc")), m.peakPotential(direction),
                        std::max(m.step / 2, 0.001))
                << peaks.toStdString();
        }
        EXPECT_EQ(peaks.contains(QStringLiteral("the anodic peak of CURVE1 through 3 points")), c.fewer) << peaks.toStdString();
        EXPECT_EQ(peaks.contains(QStringLiteral("the cathodic peak of CURVE1 through 3 points")), c.fewer) << peaks.toStdString();
    }
}

// The shipped scan and voltammogram with one current cell written "nan" or "inf", as instruments and export filters
// write a reading they could not take: the row is left out, the status says so, and the numbers are the clean
// example's within what one point fewer moves them. Read as 0 A before, the cell made Polarization Resistance take
// that row for Ecorr (Rp 79.2 ohm for 2050) and entered the peak search without a word.
TEST_F(SweepRecordsTest, ACurrentCellThatHoldsNoReadingIsLeftOutAndSaid)
{
    const struct
    {
        const char* example;
        const char* table;
        int row;
        const char* cell;
        int command;
        const char* number; // the number of the status compared with the clean example's
        double tolerance;   // relative
    } cases[] = {
        {"Polarization.DTA", "CURVE", 124, "nan", 2, "Rp", 0.02},      // within 10 mV of Ecorr
        {"Polarization3.DTA", "CURVE", 117, "-inf", 1, "Icorr", 0.05}, // in the cathodic Tafel window
        {"CyclicVoltammetry.DTA", "CURVE1", 147, "NaN", 3, "Ipa", 0.02},    // the first cycle's
    };
    for (const auto& c : cases) {
        const QByteArray bytes = withCell(exampleBytes(c.example), c.table, c.row, 3, c.cell);
        ASSERT_FALSE(bytes.isEmpty()) << c.example;
        const QString clean = analysed(c.example, exampleBytes(c.example), c.command);
        const QString flawed = analysed(c.example, bytes, c.command);
        EXPECT_TRUE(flawed.contains(QStringLiteral("1 row whose potential or current is not a finite number within a "
                                                   "cell's range left out")))
            << c.example << ": " << flawed.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("left out"))) << c.example;
        const double expected = said(clean, QLatin1String(c.number)), got = said(flawed, QLatin1String(c.number));
        EXPECT_NEAR(got, expected, c.tolerance * std::fabs(expected)) << c.example << ": " << flawed.toStdString();
    }
}

// The shipped voltammogram with one row of its first cycle written 10 times too large, as an autoranging instrument
// writes a row at a range change: near the anodic peak, the peaks are those of the file as shipped, and the row is
// named as left out; at the start of the first sweep (the double-layer region the charging current is taken from),
// the charging current stays within 1 % of the shipped file's.
TEST_F(SweepRecordsTest, ALoneRowFarOffItsNeighboursIsNoPeakNorBackground)
{
    QFile file(TestSupport::sourcePath(QStringLiteral("data/examples/CyclicVoltammetry.DTA")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray shipped = file.readAll();
    // the file with the current of point `row` of CURVE1 times 10
    const auto glitched = [&](int row) {
        QList<QByteArray> lines = shipped.split('\n');
        bool inFirst = false;
        for (QByteArray& line : lines) {
            if (line.startsWith("CURVE"))
                inFirst = line.startsWith("CURVE1\t");
            QList<QByteArray> fields = line.trimmed().split('\t');
            if (inFirst && fields.size() == 4 && fields[0] == QByteArray::number(row)) {
                fields[3] = QByteArray::number(10 * fields[3].toDouble(), 'E', 6);
                line = "\t" + fields.join('\t') + "\r";
            }
        }
        return lines.join('\n');
    };
    const struct
    {
        int row;
        int command;
        const char* says;
    } cases[] = {
        {150, 3, "; left out, far off its neighbours: 1 point (CURVE1 point 150)"},
        {5, 1, "; 1 point far off its neighbours left out)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const QByteArray bytes = glitched(c.row);
        ASSERT_NE(bytes, shipped);
        const QString asShipped = analysed("shipped voltammogram", shipped, c.command);
        const QString status = analysed("one row 10 times too large", bytes, c.command);
        EXPECT_TRUE(status.contains(QLatin1String(c.says))) << status.toStdString();
        if (c.command == 3) {
            EXPECT_EQ(status, asShipped + QLatin1String(c.says));
        } else {
            const double charging = said(asShipped, QStringLiteral("charging current"));
            EXPECT_NEAR(said(status, QStringLiteral("charging current")), charging, 0.01 * charging) << status.toStdString();
        }
    }
}

// Voltammograms with the traits above, tagged as cycling records, are still refused by Cycle Capacity: their
// potential is a ramp where it moves (a pause at a vertex, or time stamps that cannot tell, take nothing from that).
TEST_F(SweepRecordsTest, VoltammogramsTaggedAsCyclingRecordsAreRefused)
{
    Voltammogram hold;
    hold.tag = "BATTCYCLE";
    hold.vertexPause = 0.8;
    Voltammogram seconds = hold;
    seconds.vertexPause = 0;
    seconds.stamp = [](double t) { return std::floor(t); };
    Voltammogram staircase = hold; // four rows a step
    staircase.vertexPause = 0;
    staircase.samplesPerStep = 4;
    staircase.stepSpike = 1e-5;
    const struct
    {
        const char* name;
        Voltammogram model;
        const char* how;
    } cases[] = {{"hold of a tenth of a sweep", hold, "as a ramp in time"},
                 {"whole-second stamps", seconds, "at a steady rate from row to row"},
                 {"staircase, 4 rows a step", staircase, "as a ramp in time"}};
    for (const auto& c : cases) {
        const Result run = runQcOn(QStringLiteral("Record.DTA"), c.model.bytes(), 1, QLatin1String(c.name));
        EXPECT_EQ(run.status, 1) << c.name << "\n" << run.log.toStdString();
        EXPECT_TRUE(run.errors.contains(QStringLiteral("this is not a cycling record"))) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QLatin1String(c.how))) << c.name << "\n" << run.errors.toStdString();
        EXPECT_EQ(dataFiles(), QStringList({QStringLiteral("Record.DTA")})) << "a refused run writes nothing";
    }
}

// A galvanostatic record over a narrow range of charge, tagged as a voltammogram, is refused by every command
// with what its current does; with a time column that cannot tell a ramp, by its uneven steps from row to row,
// and no message says that its potential departs from a ramp.
TEST_F(SweepRecordsTest, GalvanostaticRecordTaggedAsVoltammogramIsRefused)
{
    const struct
    {
        bool timeKept;
        int commands;
        const char* how;
    } cases[] = {{true, 3, "not as a ramp in time"}, {false, 1, "in uneven steps from row to row"}};
    for (const auto& c : cases) {
        const QByteArray bytes = narrowGalvanostatic(c.timeKept);
        for (int k = 1; k <= c.commands; ++k) {
            const Result run = runQcOn(QStringLiteral("Record.DTA"), bytes, k, QStringLiteral("galvanostatic as CV"));
            EXPECT_EQ(run.status, 1) << k << "\n" << run.log.toStdString();
            EXPECT_TRUE(run.errors.contains(QStringLiteral("this is not a voltammogram"))) << run.errors.toStdString();
            EXPECT_TRUE(run.errors.contains(QStringLiteral("the current of CYCLE1 to CYCLE3 is held in steps")))
                << run.errors.toStdString();
            EXPECT_TRUE(run.errors.contains(QLatin1String(c.how))) << run.errors.toStdString();
            if (!c.timeKept) {
                EXPECT_FALSE(run.errors.contains(QStringLiteral("ramp"))) << run.errors.toStdString();
            }
            EXPECT_EQ(dataFiles(), QStringList({QStringLiteral("Record.DTA")})) << "a refused run writes nothing";
        }
    }
}

} // namespace
} // namespace sweeps

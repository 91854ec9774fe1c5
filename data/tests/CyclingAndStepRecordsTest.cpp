// Records that cyclers and potentiostats write every day, made by small generators from a model as the
// instruments log them (InstrumentRecord), each run through the program headless in QC mode: CC-CV charges whose
// constant-voltage tail outlasts the constant-current part, constant-power and constant-resistance discharges, a
// noisy current, discharge-only records, a rate test and GITT pulses with rests, a capacitor cycled at a held
// current, rests not logged, a discharge-only export, a log on change with long intervals inside steps, a set-up
// that signs the charge negative, currents beyond a cell's range, a time, a voltage and a current beyond a 32-bit
// cell, a pause mid-discharge, discharge pulses exported without their rests, a CC-CV tail logged every 600 s under
// noise, a flat plateau logged on a change of 5 mV, a charge above the set-up's capacity, a time stamp dated back,
// cycles whose clock starts again; a double potential step and steps under a noisy potential. Each is analysed,
// and the numbers of its summary ("Notify: ...") are those of the closed form of its model.
#include "InstrumentRecord.h"
#include "ProgramRunFixture.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// A reproducible noise source: uniform in [-1, 1), or normal of unit deviation (Box-Muller).
class Noise
{
public:
    double uniform()
    {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return 2.0 * double(m_state >> 11) / double(1ull << 53) - 1.0;
    }
    double normal()
    {
        const double u = 0.5 * (uniform() + 1.0) + 1e-12, w = 0.5 * (uniform() + 1.0);
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * M_PI * w);
    }

private:
    quint64 m_state = 2026121600;
};

// ---- cycling records ---------------------------------------------------------------------------------------------

using Course = std::function<double(double)>; // of the time since the step's start (s)

// How a step's first row follows the row before.
enum class Start
{
    First,       // the record's first row, at 0 s
    AfterRest,   // one period after a rest's last row, and the step runs from its first row
    AfterSwitch, // one period after the last row of the step before, which ended (and this one began) there
};

// A cycler's log: rows every `period` seconds into the table it is given (a cycle's table after another's keeps
// the clock). The courses of a step are of the time since the step began.
class CyclerLog
{
public:
    explicit CyclerLog(double period) : m_period(period) {}

    void into(RecordTable& table) { m_table = &table; }

    // A step of this duration (s) under current(x) (A) with voltage(x) (V): the charge it passes is the integral
    // of current(x) over [0, duration].
    void step(Start start, double duration, const Course& current, const Course& voltage)
    {
        std::vector<double> at;
        for (int k = start == Start::AfterSwitch ? 1 : 0, last = int(std::lround(duration / m_period)); k <= last; ++k)
            at.push_back(k * m_period);
        step(start, at, current, voltage);
    }

    // A step logged at these times since its start (a cycler that logs on a change as well as on time), the last
    // its end.
    void step(Start start, const std::vector<double>& at, const Course& current, const Course& voltage)
    {
        const double begin = start == Start::First ? 0 : m_t + (start == Start::AfterRest ? m_period : 0);
        for (const double x : at)
            m_table->rows.push_back({double(m_table->rows.size()), begin + x, voltage(x), current(x)});
        m_t = begin + at.back();
    }

    // Time that passes without a row (a rest the cycler did not log, steps an export left out).
    void unlogged(double seconds) { m_t += seconds; }

private:
    RecordTable* m_table = nullptr;
    double m_period;
    double m_t = 0;
};

Course constant(double value) { return [value](double) { return value; }; }
// A value running from a to b over the duration along a gently bent curve (a cell's voltage on charge or discharge).
Course bent(double a, double b, double duration)
{
    return [=](double x) { const double s = x / duration; return a + (b - a) * (0.7 * s + 0.3 * s * s * s); };
}

InstrumentRecord cycling(double period, double capacity = 0.1)
{
    InstrumentRecord r;
    r.tag = "BATTCYCLE";
    r.quantity("SAMPLETIME", period);
    r.quantity("CAPACITY", capacity);
    return r;
}

RecordTable& cycle(InstrumentRecord& r, int n)
{
    return r.table(QStringLiteral("CYCLE%1").arg(n), {"Pt", "T", "Vf", "Im"}, {"#", "s", "V", "A"});
}

struct CycleExpected
{
    double charge;    // Ah
    double discharge; // Ah, 0 for none
};

struct CyclingCase
{
    const char* what;
    QByteArray bytes;
    std::vector<CycleExpected> cycles;
    double tolerance;    // relative, of each capacity
    QString says = {};   // what the summary says after the cycles (gaps, signs, rows left out); empty: nothing
};

const double Hour = 3600;

// A CC-CV charge: current i0 until the voltage reaches 4.2 V at `cc` s, then 4.2 V held while the current decays
// as i0 exp(-x / tau) down to i0 / cut; a rest of 10 periods, and a discharge at i0 for `discharge` s after it.
CyclingCase ccCv(const char* what, double i0, double cc, double tau, double cut, double discharge, double period)
{
    InstrumentRecord r = cycling(period);
    CyclerLog log(period);
    log.into(cycle(r, 1));
    log.step(Start::First, cc, constant(i0), bent(3.6, 4.2, cc));
    const double tail = std::floor(tau * std::log(cut) / period) * period;
    log.step(Start::AfterSwitch, tail, [=](double x) { return i0 * std::exp(-x / tau); }, constant(4.2));
    log.step(Start::AfterRest, 10 * period, constant(0), bent(4.15, 4.1, 10 * period));
    log.step(Start::AfterRest, discharge, constant(-i0), bent(4.05, 3.2, discharge));
    const double charge = i0 * cc + i0 * tau * (1 - std::exp(-tail / tau));
    return {what, r.bytes(), {{charge / Hour, i0 * discharge / Hour}}, 1e-4};
}

// Three cycles logged every `period` s, each a step at current `a` for `up` s, then one at current `b` for `down`
// s right after it (no rest); the voltage rises from 3.4 to 4.1 V over the first, falls from 4.0 to 3.3 V over the
// second.
void backToBack(InstrumentRecord& r, double period, double a, double up, double b, double down)
{
    CyclerLog log(period);
    for (int n = 1; n <= 3; ++n) {
        log.into(cycle(r, n));
        log.step(n == 1 ? Start::First : Start::AfterSwitch, up, constant(a), bent(3.4, 4.1, up));
        log.step(Start::AfterSwitch, down, constant(b), bent(4.0, 3.3, down));
    }
}

std::vector<CyclingCase> cyclingCases()
{
    std::vector<CyclingCase> cases;
    // CC-CV at 1C to C/20, and at C/2 with a long tail to C/50: the tail has more rows than the CC part.
    cases.push_back(ccCv("CC-CV 1C to C/20", 0.1, 2400, 1000, 20, 3000, 10));
    cases.push_back(ccCv("CC-CV C/2 to C/50", 0.05, 4800, 2000, 50, 6000, 20));
    {
        // A constant-power discharge of 0.17 W after a CC charge and a rest: the current drifts from 44 to 55 mA
        // (linear in time here, V = P / I).
        InstrumentRecord r = cycling(10);
        CyclerLog log(10);
        log.into(cycle(r, 1));
        log.step(Start::First, 6000, constant(0.05), bent(3.5, 4.1, 6000));
        log.step(Start::AfterRest, 300, constant(0), constant(4.0));
        auto i = [](double x) { return -(0.044 + 0.011 * x / 6000); };
        log.step(Start::AfterRest, 6000, i, [i](double x) { return 0.17 / -i(x); });
        cases.push_back({"constant-power discharge", r.bytes(), {{0.05 * 6000 / Hour, 0.0495 * 6000 / Hour}}, 1e-4});
    }
    {
        // A constant-resistance discharge through 80 ohm: V = 4 exp(-x / tau) from 4.0 to 3.0 V, I = V / R.
        const double tau = 3600 / std::log(4.0 / 3.0);
        InstrumentRecord r = cycling(10);
        CyclerLog log(10);
        log.into(cycle(r, 1));
        log.step(Start::First, 3600, constant(0.04), bent(3.5, 4.1, 3600));
        log.step(Start::AfterRest, 300, constant(0), constant(4.05));
        auto v = [tau](double x) { return 4.0 * std::exp(-x / tau); };
        log.step(Start::AfterRest, 3600, [v](double x) { return -v(x) / 80; }, v);
        cases.push_back({"constant-resistance discharge", r.bytes(),
                         {{0.04 * 3600 / Hour, 4.0 / 80 * tau * (1 - 0.75) / Hour}}, 1e-4});
    }
    {
        // Three cycles at 50 mA with a normal noise of 3 % of the level on the current, charge and discharge one
        // after the other without a rest. The noise of 180 rows averages to within 0.5 % of the level.
        Noise noise;
        auto noisy = [&noise](double level) { return [&noise, level](double) { return level * (1 + 0.03 * noise.normal()); }; };
        InstrumentRecord r = cycling(30);
        CyclerLog log(30);
        std::vector<CycleExpected> want;
        for (int n = 1; n <= 3; ++n) {
            log.into(cycle(r, n));
            log.step(n == 1 ? Start::First : Start::AfterSwitch, 5400, noisy(0.05), bent(3.4, 4.1, 5400));
            log.step(Start::AfterSwitch, 5400, noisy(-0.05), bent(4.0, 3.3, 5400));
            want.push_back({0.05 * 5400 / Hour, 0.05 * 5400 / Hour});
        }
        cases.push_back({"current noise of 3 %", r.bytes(), want, 5e-3});
    }
    {
        // A primary cell of 0.2 Ah discharged at 20 mA to its end: one sign only.
        InstrumentRecord r = cycling(60, 0.2);
        CyclerLog log(60);
        log.into(cycle(r, 1));
        log.step(Start::First, 36000, constant(-0.02), bent(1.55, 1.0, 36000));
        cases.push_back({"discharge only", r.bytes(), {{0, 0.02 * 36000 / Hour}}, 1e-4});
    }
    {
        // A rate test: a rest, then a discharge at 20, 50 and 100 mA, one cycle each.
        InstrumentRecord r = cycling(10);
        CyclerLog log(10);
        std::vector<CycleExpected> want;
        const double currents[] = {0.02, 0.05, 0.1}, durations[] = {3600, 1400, 650};
        for (int n = 0; n < 3; ++n) {
            log.into(cycle(r, n + 1));
            log.step(n ? Start::AfterRest : Start::First, 600, constant(0), constant(3.9));
            log.step(Start::AfterRest, durations[n], constant(-currents[n]), bent(3.85 - 0.05 * n, 3.0, durations[n]));
            want.push_back({0, currents[n] * durations[n] / Hour});
        }
        cases.push_back({"rate test", r.bytes(), want, 1e-4});
    }
    {
        // GITT: five charge pulses of 10 mA for 600 s, each followed by a rest of 1800 s; the voltage jumps by
        // I R at each pulse and relaxes in each rest.
        InstrumentRecord r = cycling(10);
        CyclerLog log(10);
        log.into(cycle(r, 1));
        for (int n = 0; n < 5; ++n) {
            const double ocv = 3.70 + 0.01 * n;
            log.step(n ? Start::AfterRest : Start::First, 600, constant(0.01), bent(ocv + 0.02, ocv + 0.03, 600));
            log.step(Start::AfterRest, 1800, constant(0), bent(ocv + 0.012, ocv + 0.01, 1800));
        }
        cases.push_back({"GITT pulses", r.bytes(), {{5 * 0.01 * 600 / Hour, 0}}, 1e-4});
    }
    {
        // A 10 F capacitor cycled at 0.1 A between 0 and 2.5 V: its voltage is a ramp in time, but its current is
        // held in steps.
        InstrumentRecord r = cycling(1);
        CyclerLog log(1);
        std::vector<CycleExpected> want;
        for (int n = 1; n <= 3; ++n) {
            log.into(cycle(r, n));
            log.step(n == 1 ? Start::First : Start::AfterSwitch, 250, constant(0.1), [](double x) { return 0.01 * x; });
            log.step(Start::AfterSwitch, 250, constant(-0.1), [](double x) { return 2.5 - 0.01 * x; });
            want.push_back({0.1 * 250 / Hour, 0.1 * 250 / Hour});
        }
        cases.push_back({"capacitor at a held current", r.bytes(), want, 1e-4});
    }
    {
        // Rests the cycler did not log: an hour without rows before each step but the first, each step's first row
        // one period after its start. Five gaps of 3,630 s, each counted as one period.
        InstrumentRecord r = cycling(30);
        CyclerLog log(30);
        std::vector<CycleExpected> want;
        for (int n = 1; n <= 3; ++n) {
            log.into(cycle(r, n));
            if (n > 1)
                log.unlogged(Hour);
            log.step(n == 1 ? Start::First : Start::AfterSwitch, 6480, constant(0.05), bent(3.4, 4.1, 6480));
            log.unlogged(Hour);
            log.step(Start::AfterSwitch, 6480, constant(-0.05), bent(4.0, 3.3, 6480));
            want.push_back({0.05 * 6480 / Hour, 0.05 * 6480 / Hour});
        }
        cases.push_back({"rests not logged", r.bytes(), want, 1e-4, "5 gaps in the record, 1.815e+4 s in all"});
    }
    {
        // A discharge-only export that left out the charges: each cycle's first row 6,510 s after the last row
        // before it, the voltage a volt higher; the set-up gives no sample period, so the usual interval is that
        // of the rows either side.
        InstrumentRecord r;
        r.tag = "BATTCYCLE";
        r.quantity("CAPACITY", 0.1);
        CyclerLog log(30);
        std::vector<CycleExpected> want;
        for (int n = 1; n <= 3; ++n) {
            log.into(cycle(r, n));
            if (n > 1)
                log.unlogged(6480);
            log.step(n == 1 ? Start::First : Start::AfterSwitch, 6450, constant(-0.05), bent(4.05, 3.0, 6450));
            want.push_back({0, 0.05 * 6450 / Hour});
        }
        cases.push_back({"discharge-only export", r.bytes(), want, 1e-4, "2 gaps in the record, 1.302e+4 s in all"});
    }
    {
        // A cycler that logs every 60 s and on a change: over the flat middle of each step it logs every 500 s.
        // A charge at 50 mA and a constant-power discharge (the current drifting linearly from 44 to 55 mA), two
        // cycles: the long intervals carry current and count whole; there is no gap.
        auto loggedOnChange = [](bool first) {
            std::vector<double> at;
            for (double x = first ? 0 : 60; x <= 1800; x += 60)
                at.push_back(x);
            for (double x = 2300; x <= 5300; x += 500)
                at.push_back(x);
            for (double x = 5360; x <= 7220; x += 60)
                at.push_back(x);
            return at;
        };
        InstrumentRecord r = cycling(60);
        CyclerLog log(60);
        std::vector<CycleExpected> want;
        auto i = [](double x) { return -(0.044 + 0.011 * x / 7220); };
        for (int n = 1; n <= 2; ++n) {
            log.into(cycle(r, n));
            log.step(n == 1 ? Start::First : Start::AfterSwitch, loggedOnChange(n == 1), constant(0.05),
                     bent(3.4, 4.1, 7220));
            log.step(Start::AfterSwitch, loggedOnChange(false), i, bent(4.0, 3.3, 7220));
            want.push_back({0.05 * 7220 / Hour, 0.0495 * 7220 / Hour});
        }
        cases.push_back({"logged on a change, 500 s intervals", r.bytes(), want, 1e-4});
    }
    {
        // A set-up whose sample period (1 s) is shorter than the log's (30 s): charge and discharge one after the
        // other, three cycles. Each reversal's interval is the rows' usual one, no gap.
        InstrumentRecord r = cycling(1);
        backToBack(r, 30, 0.05, 5400, -0.05, 5400);
        cases.push_back({"logged less often than the set-up's sample period", r.bytes(),
                         std::vector<CycleExpected>(3, {0.05 * 5400 / Hour, 0.05 * 5400 / Hour}), 1e-4});
    }
    {
        // A cycler that signs the charge negative, its currents so: a charge of 5,400 s, then a discharge of 5,130 s
        // (95 %), three cycles. Where its set-up says so (ICHARGE -0.05 A, IDISCHARGE 0.05 A), the currents are read
        // that way; where it does not, they are read charge positive, and the summary says that the voltage
        // moved against them.
        for (const bool said : {true, false}) {
            InstrumentRecord r = cycling(30);
            if (said) {
                r.quantity("ICHARGE", -0.05);
                r.quantity("IDISCHARGE", 0.05);
            }
            backToBack(r, 30, -0.05, 5400, 0.05, 5130);
            const CycleExpected each = {0.05 * (said ? 5400 : 5130) / Hour, 0.05 * (said ? 5130 : 5400) / Hour};
            cases.push_back({said ? "charge signed negative by the set-up" : "charge signed negative, no set-up",
                             r.bytes(), std::vector<CycleExpected>(3, each), 1e-4,
                             said ? "negative currents are read as charge" : "may be signed the other way round"});
        }
    }
    {
        // Four rows of each cycle whose current is beyond a cell's range (+-1e308, an export's overflow) inside
        // steps of 50 mA: they are left out, and the steps keep their capacity.
        InstrumentRecord r = cycling(30);
        backToBack(r, 30, 0.05, 5400, -0.05, 5400);
        for (RecordTable& table : r.tables)
            for (const int row : {20, 100, 200, 300})
                table.rows[size_t(row)][3] = row < 180 ? 1e308 : -1e308;
        cases.push_back({"currents beyond a cell's range", r.bytes(),
                         std::vector<CycleExpected>(3, {0.05 * 5400 / Hour, 0.05 * 5400 / Hour}), 1e-4,
                         "12 rows whose time, voltage or current is not a finite number"});
    }
    {
        // A time, a voltage and a current beyond a 32-bit cell (1e39, read as infinite), one row each in cycle 2:
        // left out, counted and named; the steps keep their capacity.
        InstrumentRecord r = cycling(30);
        backToBack(r, 30, 0.05, 5400, -0.05, 5400);
        r.tables[1].rows[50][1] = 1e39;
        r.tables[1].rows[120][2] = -1e39;
        r.tables[1].rows[250][3] = 1e39;
        cases.push_back({"a time, a voltage and a current of 1e39", r.bytes(),
                         std::vector<CycleExpected>(3, {0.05 * 5400 / Hour, 0.05 * 5400 / Hour}), 1e-4,
                         "3 rows whose time, voltage or current is not a finite number within a cell's range left out "
                         "(CYCLE2 data row 51, CYCLE2 data row 121, CYCLE2 data row 251)"});
    }
    {
        // A cycler paused for an hour in the middle of cycle 2's discharge (at 3,000 s of its 6,150 s), the same
        // current before and after: at the restart the voltage stands 22 mV above the row before the pause (the
        // cell relaxed), 2 % of the record's voltage range, and falls back over 5 minutes. The pause is a gap.
        InstrumentRecord r = cycling(30);
        CyclerLog log(30);
        for (int n = 1; n <= 2; ++n) {
            log.into(cycle(r, n));
            log.step(n == 1 ? Start::First : Start::AfterSwitch, 6480, constant(0.05), bent(3.0, 4.2, 6480));
            const Course down = bent(4.1, 3.0, 6150);
            if (n == 1) {
                log.step(Start::AfterSwitch, 6150, constant(-0.05), down);
                continue;
            }
            log.step(Start::AfterSwitch, 3000, constant(-0.05), down);
            log.unlogged(Hour);
            const double lift = 0.022 + down(3000) - down(3030);
            log.step(Start::AfterSwitch, 3150, constant(-0.05),
                     [=](double x) { return down(3000 + x) + lift * std::exp(-(x - 30) / 300); });
        }
        cases.push_back({"paused an hour mid-discharge", r.bytes(),
                         std::vector<CycleExpected>(2, {0.05 * 6480 / Hour, 0.05 * 6150 / Hour}), 1e-4,
                         "a gap in the record, 3630 s in all"});
    }
    {
        // GITT discharge pulses exported without their rests: after a charge and a logged rest, nine pulses of
        // 50 mA for 720 s, each 1,800 s after the one before ended (its first row one period later); the voltage
        // relaxed 20 mV up in each rest, 3 % of the range. Two cycles, eight gaps in each.
        InstrumentRecord r = cycling(10);
        CyclerLog log(10);
        for (int n = 1; n <= 2; ++n) {
            log.into(cycle(r, n));
            log.step(n == 1 ? Start::First : Start::AfterSwitch, 6480, constant(0.05), bent(3.4, 4.1, 6480));
            log.step(Start::AfterRest, 600, constant(0), bent(4.05, 4.02, 600));
            for (int k = 0; k < 9; ++k) {
                const double from = 4.0 - 0.03 * k;
                if (k)
                    log.unlogged(1800);
                log.step(k ? Start::AfterSwitch : Start::AfterRest, 720, constant(-0.05), bent(from, from - 0.05, 720));
            }
        }
        cases.push_back({"discharge pulses exported without their rests", r.bytes(),
                         std::vector<CycleExpected>(2, {0.05 * 6480 / Hour, 9 * 0.05 * 720 / Hour}), 1e-4,
                         "16 gaps in the record"});
    }
    {
        // A CC-CV charge whose constant-voltage tail a cycler logs every 600 s (on time; its constant-current part
        // every 30 s), the current falling from 50 to 2.5 mA (linearly here), three cycles; the voltage carries a
        // uniform noise of 1 mV, at its worst across the first interval of each tail (4.201 V, then 4.199 V:
        // 2 mV against the charge, twice the cycler's resolution). The tails' long first intervals count whole.
        Noise noise;
        InstrumentRecord r = cycling(30);
        CyclerLog log(30);
        std::vector<double> tail;
        for (double x = 600; x <= 9000; x += 600)
            tail.push_back(x);
        for (int n = 1; n <= 3; ++n) {
            RecordTable& table = cycle(r, n);
            log.into(table);
            log.step(n == 1 ? Start::First : Start::AfterSwitch, 1800, constant(0.05), bent(3.6, 4.2, 1800));
            table.rows.back()[2] = 4.201;
            const size_t first = table.rows.size();
            log.step(Start::AfterSwitch, tail, [](double x) { return 0.05 - 0.0475 * x / 9000; },
                     [&noise](double) { return 4.2 + 0.001 * noise.uniform(); });
            table.rows[first][2] = 4.199;
            log.step(Start::AfterRest, 300, constant(0), constant(4.1));
            log.step(Start::AfterRest, 6000, constant(-0.05), bent(4.05, 3.2, 6000));
        }
        cases.push_back({"CC-CV tail logged every 600 s under 1 mV of noise", r.bytes(),
                         std::vector<CycleExpected>(3, {(0.05 * 1800 + (0.05 + 0.0025) / 2 * 9000) / Hour,
                                                        0.05 * 6000 / Hour}),
                         1e-4});
    }
    {
        // A cycler that logs on a change of 5 mV: a charge and a discharge at 50 mA of 7,200 s each, the voltage
        // 0.5 mV/s over the first and last 600 s and on a flat plateau of 50 mV between (a row every 10 s, and
        // every 600 s on the plateau). Two cycles, each within the set-up's capacity (0.1 Ah).
        auto onChange = [](bool first) {
            std::vector<double> at;
            for (double x = first ? 0 : 10; x <= 600; x += 10)
                at.push_back(x);
            for (double x = 1200; x <= 6600; x += 600)
                at.push_back(x);
            for (double x = 6610; x <= 7200; x += 10)
                at.push_back(x);
            return at;
        };
        auto plateau = [](double a, double b) {
            return [=](double x) {
                const double s = b > a ? 1 : -1;
                return x <= 600 ? a + s * 0.0005 * x
                       : x <= 6600 ? a + s * (0.3 + 0.05 * (x - 600) / 6000)
                                   : a + s * (0.35 + 0.0005 * (x - 6600));
            };
        };
        InstrumentRecord r = cycling(10);
        CyclerLog log(10);
        for (int n = 1; n <= 2; ++n) {
            log.into(cycle(r, n));
            log.step(n == 1 ? Start::First : Start::AfterSwitch, onChange(n == 1), constant(0.05), plateau(3.35, 4.0));
            log.step(Start::AfterSwitch, onChange(false), constant(-0.05), plateau(4.0, 3.35));
        }
        cases.push_back({"a flat plateau logged on a change of 5 mV", r.bytes(),
                         std::vector<CycleExpected>(2, {0.05 * 7200 / Hour, 0.05 * 7200 / Hour}), 1e-4});
    }
    {
        // Charges of 7,770 s and 8,640 s at 50 mA (0.1079 and 0.1200 Ah) for a cell of 0.1 Ah: only cycle 2's is above
        // the set-up's capacity by more than 10 %, and the summary names it.
        InstrumentRecord r = cycling(30);
        CyclerLog log(30);
        const double charges[] = {7770, 8640};
        for (int n = 1; n <= 2; ++n) {
            log.into(cycle(r, n));
            log.step(n == 1 ? Start::First : Start::AfterSwitch, charges[n - 1], constant(0.05),
                     bent(3.4, 4.1, charges[n - 1]));
            log.step(Start::AfterSwitch, 5400, constant(-0.05), bent(4.0, 3.3, 5400));
        }
        cases.push_back({"a charge above the set-up's capacity", r.bytes(),
                         {{0.05 * 7770 / Hour, 0.05 * 5400 / Hour}, {0.05 * 8640 / Hour, 0.05 * 5400 / Hour}}, 1e-4,
                         "a charge or discharge above the set-up's capacity (CAPACITY 0.1000 Ah) by more than 10 %, "
                         "which a cell does not give (the record may hold time it did not cover, or the set-up is "
                         "another cell's): cycle 2 charge 0.120000 Ah (20 % more)"});
    }
    {
        // One time stamp dated back: cycle 1's row 101 stamped 70 s before the row before it, the rows either side
        // in order. It is left out (its current is the step's), and the summary names it.
        InstrumentRecord r = cycling(30);
        backToBack(r, 30, 0.05, 5400, -0.05, 5400);
        r.tables[0].rows[100][1] = r.tables[0].rows[99][1] - 70;
        cases.push_back({"a time stamp dated back 70 s", r.bytes(),
                         std::vector<CycleExpected>(3, {0.05 * 5400 / Hour, 0.05 * 5400 / Hour}), 1e-4,
                         "1 row dated back (earlier than the row before, the rows either side in order) left out "
                         "(CYCLE1 data row 101, 70.00 s earlier)"});
    }
    {
        // Each cycle's clock starts again at 0 (an export of each cycle's own time): the time goes back and stays
        // back, which is no row dated back. Each cycle's first row adds nothing (a time that does not advance),
        // so cycles 2 and 3 charge one period (30 s) less.
        InstrumentRecord r = cycling(30);
        backToBack(r, 30, 0.05, 5400, -0.05, 5400);
        for (RecordTable& table : r.tables) {
            const double start = table.rows.front()[1];
            for (std::vector<double>& row : table.rows)
                row[1] -= start;
        }
        cases.push_back({"each cycle's clock starting again", r.bytes(),
                         {{0.05 * 5400 / Hour, 0.05 * 5400 / Hour}, {0.05 * 5370 / Hour, 0.05 * 5400 / Hour},
                          {0.05 * 5370 / Hour, 0.05 * 5400 / Hour}},
                         1e-4});
    }
    return cases;
}

class CyclingAndStepRecordsTest : public ::testing::Test, protected ProgramRunFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(isValid()); }

    Result run(const CyclingCase& c) const
    {
        for (const QString& name : dataFiles())
            QFile::remove(data() + QLatin1Char('/') + name);
        return runQcOn(QStringLiteral("Record.DTA"), c.bytes, 1, QString::fromLatin1(c.what));
    }
};

// Every cycle's capacities within the case's tolerance of the closed form (0.01 % where the current is noiseless:
// the CC-CV charge and every step after a rest among them), and its efficiency to a hundredth of a percent, or
// none, saying why, where the cycle has no charge or no discharge.
TEST_F(CyclingAndStepRecordsTest, CyclingRecordsGiveTheirModelsCapacities)
{
    const QRegularExpression summary(QStringLiteral(
        "cycle (\\d+) charge (\\S+) Ah, discharge (\\S+) Ah, coulombic efficiency ([^,]+), charge energy"));
    for (const CyclingCase& c : cyclingCases()) {
        const Result r = run(c);
        const int from = int(r.log.lastIndexOf(QStringLiteral("Notify: Cycle Capacity: cycle ")));
        if (r.status != 0 || from < 0) {
            ADD_FAILURE() << c.what << ": exit " << r.status << "\n" << r.errors.toStdString();
            continue;
        }
        const QString line = r.log.mid(from).section(QLatin1Char('\n'), 0, 0);
        auto it = summary.globalMatch(line);
        size_t n = 0;
        for (; it.hasNext(); ++n) {
            const QRegularExpressionMatch m = it.next();
            if (n >= c.cycles.size())
                continue; // counted: more cycles than the model has
            const CycleExpected& want = c.cycles[n];
            const double charge = m.captured(2).toDouble(), discharge = m.captured(3).toDouble();
            EXPECT_NEAR(charge, want.charge, c.tolerance * want.charge) << c.what << ", cycle " << n + 1;
            EXPECT_NEAR(discharge, want.discharge, c.tolerance * want.discharge) << c.what << ", cycle " << n + 1;
            if (want.charge > 0 && want.discharge > 0)
                EXPECT_NEAR(m.captured(4).section(QLatin1Char(' '), 0, 0).toDouble(),
                            100 * want.discharge / want.charge, 100 * c.tolerance + 0.006)
                    << c.what << ", cycle " << n + 1;
            else
                EXPECT_EQ(m.captured(4).toStdString(),
                          want.charge > 0 ? "none (it needs a discharge)" : "none (it needs a charge)") << c.what;
        }
        EXPECT_EQ(n, c.cycles.size()) << c.what << "\n" << r.log.toStdString();
        // What the summary says beyond the cycles: the gaps, the signs, the rows left out, or none of them.
        if (c.says.isEmpty())
            EXPECT_FALSE(line.contains(QStringLiteral("gap")) || line.contains(QStringLiteral("left out")) ||
                         line.contains(QStringLiteral("set-up")))
                << c.what << "\n" << line.toStdString();
        else
            EXPECT_TRUE(line.contains(c.says)) << c.what << "\n" << line.toStdString();
    }
}

// A polarization scan as a potentiostat logs it (Tafel kinetics, Icorr 1 uA, beta 0.12 V, from -0.25 to 0.25 V
// about Ecorr) whose time column the export left at 0, under this tag.
QByteArray timelessScan(const char* tag)
{
    InstrumentRecord r;
    r.tag = tag;
    RecordTable& curve = r.table(QStringLiteral("CURVE"), {"Pt", "T", "Vf", "Im"}, {"#", "s", "V", "A"});
    for (int k = 0; k <= 500; ++k) {
        const double e = -0.25 + 0.001 * k;
        curve.rows.push_back({double(k), 0, e, 1e-6 * (std::exp(e / 0.12) - std::exp(-e / 0.12))});
    }
    return r.bytes();
}

// A file whose table holds no rows, no current that is a number, or whose time does not advance, has no capacity
// or Cottrell line to give: it is refused, and the message says what the record holds; of a scan it speaks of no
// step.
TEST_F(CyclingAndStepRecordsTest, RecordsWithoutRowsOrTimeAreRefusedForWhatTheyHold)
{
    InstrumentRecord empty = cycling(10);
    cycle(empty, 1);
    InstrumentRecord timeless = cycling(10);
    RecordTable& rows = cycle(timeless, 1);
    for (int k = 0; k < 20; ++k) // a charge and a discharge, every time stamp 0
        rows.rows.push_back({double(k), 0, 3.7 + 0.01 * (k < 10 ? k : 20 - k), k < 10 ? 0.05 : -0.05});
    InstrumentRecord overflow = cycling(10);
    RecordTable& beyond = cycle(overflow, 1);
    for (int k = 0; k < 20; ++k) // every current beyond a cell's range
        beyond.rows.push_back({double(k), 10.0 * k, 3.7 + 0.01 * (k < 10 ? k : 20 - k), k < 10 ? 1e308 : -1e308});
    const struct
    {
        const char* what;
        QByteArray bytes;
        const char* says;
        const char* saysNot;
    } cases[] = {
        {"no rows", empty.bytes(), "holds no data rows", "step"},
        {"a time of zeros", timeless.bytes(),
         "the time of CYCLE1 stays at 0.000 s: a capacity needs the time between rows; the current of CYCLE1 is held "
         "in steps of alternating sign",
         "potential step"},
        {"every current beyond a cell's range", overflow.bytes(),
         "no row of CYCLE1 holds a current that is a finite number within a cell's range", "NaN"},
        {"a scan of time zero as a cycling record", timelessScan("BATTCYCLE"),
         "Cycle Capacity: the potential of CURVE sweeps from -0.2500 to 0.2500 V at a steady rate from row to row",
         "stays at"},
        {"a scan of time zero as a transient", timelessScan("CHRONOA"),
         "Cottrell Analysis: the potential of CURVE sweeps from -0.2500 to 0.2500 V: this is not a potential step; "
         "the time of CURVE stays at 0.000 s",
         "second step"},
    };
    for (const auto& c : cases) {
        const Result run = runQcOn(QStringLiteral("Record.DTA"), c.bytes, 1, QString::fromLatin1(c.what));
        EXPECT_EQ(run.status, 1) << c.what << "\n" << run.log.toStdString();
        EXPECT_TRUE(run.errors.contains(QLatin1String(c.says))) << c.what << "\n" << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains(QLatin1String(c.saysNot))) << c.what << "\n" << run.errors.toStdString();
        EXPECT_FALSE(run.log.contains(QStringLiteral("coulombic efficiency")) ||
                     run.log.contains(QStringLiteral("Cottrell Analysis: slope")))
            << c.what;
    }
}

// ---- cells that hold no reading -----------------------------------------------------------------------------------

// The chronoamperometry and cycling examples, in both dialects, with one current cell "nan" (or "-INF"): the row is
// left out, counted and named, and the numbers are those of the clean example (the Cottrell line over one point
// fewer, the capacities of the cycle whose current it was). The document saved by the run holds the cell as NaN:
// opened again, it gives the same summary.
TEST_F(CyclingAndStepRecordsTest, ACurrentCellThatHoldsNoReadingIsLeftOutAndSaid)
{
    const struct
    {
        const char* example;
        const char* table;
        int row;
        const char* cell;
        const char* leftOut;
    } cases[] = {
        {"Chronoamperometry.DTA", "CURVE", 500, "nan",
         "; 1 row whose time or current is not a finite number within a cell's range left out"},
        {"Chronoamperometry3.DTA", "CURVE", 500, "-INF",
         "; 1 row whose time or current is not a finite number within a cell's range left out"},
        {"BatteryCycling.DTA", "CYCLE2", 200, "nan",
         "; 1 row whose time, voltage or current is not a finite number within a cell's range left out (CYCLE2 data "
         "row 201)"},
        {"BatteryCycling3.DTA", "CYCLE2", 200, "NaN",
         "; 1 row whose time, voltage or current is not a finite number within a cell's range left out (CYCLE2 data "
         "row 201)"},
    };
    // The summary without what depends on the row's current beyond the capacities (the energies, which the row's
    // voltage weighs) and with the points counted: for comparing with the clean example's.
    const QRegularExpression energies(QStringLiteral(", (?:dis)?charge energy \\S+ Wh"));
    const auto summaryOf = [&](const Result& r) {
        const qsizetype from = r.log.lastIndexOf(QStringLiteral("Notify: C"));
        return from < 0 ? QString() : r.log.mid(from).section(QLatin1Char('\n'), 0, 0).remove(energies);
    };
    for (const auto& c : cases) {
        for (const QString& name : dataFiles())
            QFile::remove(data() + QLatin1Char('/') + name);
        const QByteArray bytes = withCell(exampleBytes(c.example), c.table, c.row, 3, c.cell);
        ASSERT_FALSE(bytes.isEmpty()) << c.example;
        const Result clean = runQcOn(QStringLiteral("Clean.DTA"), exampleBytes(c.example), 1, QStringLiteral("clean"));
        const Result flawed = runQcOn(QStringLiteral("Flawed.DTA"), bytes, 1, QString::fromLatin1(c.example));
        ASSERT_EQ(flawed.status, 0) << c.example << "\n" << flawed.errors.toStdString();
        // The transient's line over one point fewer.
        const QString expected = summaryOf(clean).replace(QStringLiteral("(2000 points)"), QStringLiteral("(1999 points)")) +
                                 QLatin1String(c.leftOut);
        EXPECT_EQ(summaryOf(flawed).toStdString(), expected.toStdString()) << c.example;
        QFile saved(data() + QStringLiteral("/Flawed.ZData"));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << c.example;
        const Result reopened = runQcOn(QStringLiteral("Reopened.ZData"), saved.readAll(), 1, QStringLiteral("reopened"));
        EXPECT_EQ(summaryOf(reopened).toStdString(), summaryOf(flawed).toStdString()) << c.example;
    }
}

// ---- potential steps ---------------------------------------------------------------------------------------------

// A potentiostat's log of a step from 0 to -0.5 V at 1 s, every 10 ms to `end` s: the Cottrell current
// -slope / sqrt(t - 1) after it; with a second step back to 0 V at 11 s, the current of both (superposition).
// noise: the potential's uniform noise (V); prestep: whether the set-up gives TPRESTEP; overflow: whether four
// rows of the transient (at 2.5, 5, 7.5 and 10 s) hold a current beyond a cell's range (1e308, an export's overflow);
// onTheWay: the potential of the first rows after the step as shares of the step's height, as a potentiostat logs
// them while it settles (0.6, 0.96 and 0.996 of the way: -0.3, -0.48 and -0.498 V), then -0.5 V; ramp: after the
// step the potential moves on by this much a row (V) for 50 rows, then holds.
struct StepLog
{
    bool second = false;
    double noise = 0;
    bool prestep = false;
    bool overflow = false;
    std::vector<double> onTheWay = {};
    double ramp = 0;
};

QByteArray stepRecord(double slope, const StepLog& s)
{
    Noise n;
    InstrumentRecord r = transientRecord(s.prestep);
    RecordTable& curve = r.tables.back();
    const int rows = s.second ? 2100 : 1100; // to 21 s, or 11 s
    for (int k = 0; k <= rows; ++k) {
        const double t = k * 0.01;
        const bool on = t > 1 + 1e-9 && !(s.second && t > 11 + 1e-9);
        double i = t > 1 + 1e-9 ? -slope / std::sqrt(t - 1) : 0;
        if (s.second && t > 11 + 1e-9)
            i += slope / std::sqrt(t - 11);
        if (s.overflow && k % 250 == 0 && k > 100 && k <= 1100)
            i = 1e308;
        const size_t after = size_t(k - 101); // the row's place after the step
        double v = on ? -0.5 : 0.0;
        if (on && after < s.onTheWay.size())
            v = -0.5 * s.onTheWay[after];
        if (on)
            v -= s.ramp * double(std::min<size_t>(after + 1, 50));
        curve.rows.push_back({double(k), t, v + s.noise * n.uniform(), i});
    }
    return r.bytes();
}

// The first step's Cottrell slope within 0.1 % of the model's (the summary gives four digits), fitted over its
// 1000 points (1 s to 11 s) whether the set-up names the step's time or the potential, under 1 mV of noise, shows
// it; a double step's second step is left out, and the summary says where the fit ends. Rows whose current is
// beyond a cell's range are left out of the fit, and the summary says how many. Rows logged while the potential
// settled to the step's level (three rows on the way, or one half-way up) are left out of the fit, and the summary
// says how many; a step that settles at once leaves out none.
TEST_F(CyclingAndStepRecordsTest, StepRecordsGiveTheFirstStepsCottrellSlope)
{
    const double slope = -2e-5;
    const std::vector<double> settling = {0.6, 0.96, 0.996}, halfway = {0.5};
    const struct
    {
        const char* what;
        StepLog log;
        int points;
        int skipped; // rows logged while the potential settled
    } cases[] = {
        {"double step, TPRESTEP", {.second = true, .prestep = true}, 1000, 0},
        {"double step, 1 mV of noise", {.second = true, .noise = 0.001}, 1000, 0},
        {"step, 1 mV of noise", {.noise = 0.001}, 1000, 0},
        {"step, 1 mV of noise, TPRESTEP", {.noise = 0.001, .prestep = true}, 1000, 0},
        {"double step, four currents beyond a cell's range", {.second = true, .noise = 0.001, .overflow = true}, 996, 0},
        {"step settling over three rows, TPRESTEP", {.prestep = true, .onTheWay = settling}, 998, 2},
        {"step settling over three rows", {.noise = 0.001, .onTheWay = settling}, 998, 2},
        {"step with a row half-way up, TPRESTEP", {.prestep = true, .onTheWay = halfway}, 999, 1},
        {"step with a row half-way up", {.onTheWay = halfway}, 999, 1},
        {"double step settling over three rows", {.second = true, .noise = 0.001, .onTheWay = settling}, 998, 2},
    };
    const QRegularExpression summary(
        QStringLiteral("Notify: Cottrell Analysis: slope = (\\S+) A s\\^1/2, .*\\((\\d+) points\\)"));
    for (const auto& c : cases) {
        for (const QString& name : dataFiles())
            QFile::remove(data() + QLatin1Char('/') + name);
        const Result r = runQcOn(QStringLiteral("Step.DTA"), stepRecord(-slope, c.log), 1, QString::fromLatin1(c.what));
        const QRegularExpressionMatch m = summary.match(r.log);
        if (r.status != 0 || !m.hasMatch()) {
            ADD_FAILURE() << c.what << ": exit " << r.status << "\n" << r.errors.toStdString();
            continue;
        }
        EXPECT_NEAR(m.captured(1).toDouble(), slope, 1e-3 * std::fabs(slope)) << c.what;
        EXPECT_EQ(m.captured(2).toInt(), c.points) << c.what;
        EXPECT_EQ(m.captured(0).contains(QStringLiteral("up to the second step at 11.00 s")), c.log.second)
            << c.what << "\n" << m.captured(0).toStdString();
        EXPECT_EQ(r.log.contains(QStringLiteral("; 4 rows whose time or current is not a finite number")),
                  c.log.overflow) << c.what;
        const QString settled = QStringLiteral("less %1 row%2 logged while the potential settled to the step's level")
                                    .arg(c.skipped).arg(c.skipped == 1 ? "" : "s");
        EXPECT_EQ(m.captured(0).contains(settled), c.skipped > 0) << c.what << "\n" << m.captured(0).toStdString();
        EXPECT_EQ(m.captured(0).contains(QStringLiteral("settled")), c.skipped > 0) << c.what;
    }
}

// A potential that moves on after the step (by 20 mV a row for half a second, a tenth of the transient's 10 s,
// then held) does not settle at a step's level: the record is refused as before, for what its potential does.
TEST_F(CyclingAndStepRecordsTest, APotentialThatMovesOnAfterTheStepIsNotTakenForSettling)
{
    for (const bool prestep : {true, false}) {
        const Result r = runQcOn(QStringLiteral("Step.DTA"), stepRecord(2e-5, {.prestep = prestep, .ramp = 0.02}), 1,
                                 QStringLiteral("ramp after the step"));
        EXPECT_EQ(r.status, 1) << prestep << "\n" << r.log.toStdString();
        EXPECT_TRUE(r.errors.contains(QStringLiteral("Cottrell Analysis: the potential of CURVE is not held after the step")))
            << prestep << "\n" << r.errors.toStdString();
    }
}

} // namespace

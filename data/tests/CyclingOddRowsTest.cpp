// Cycling records with rows that a whole record must not be read by, made as cyclers log them (InstrumentRecord) and
// run through the program headless in QC mode: a current cell written 60, -60 or 3e38 in a step of 50 mA (a lone
// reading), or the overload and no-reading markers 9.9e37 and 9.91e37 in its place; two such readings side by side,
// three of values of their own, one in a rest; a table whose time runs backwards throughout (an export sorted latest
// first); cyclers that start each step's clock at 0 (a 10 s pulse and then a constant-current charge, HPPC pulses and
// rests); and where the rules must not fire: HPPC pulses of one and two rows from rest at forty and sixty times the
// record's other current, a row dated back inside a step of a record whose steps' clocks start at 0. The capacities of
// each summary ("Notify: ...") are those of the closed form of its model.
#include "InstrumentRecord.h"
#include "ProgramRunFixture.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const double Hour = 3600;

// A step of a cycler's log: `duration` s at `current` A logged every `interval` s, the voltage running from v0 to v1.
struct Step
{
    double duration;
    double interval;
    double current;
    double v0;
    double v1;
};

// How a step's rows are timed.
enum class Clock
{
    Running,  // the record's clock: a step's first row one of its intervals after the step before's last
    EachStep, // each step's own time from 0, as some cyclers export it
};

// The rows of these steps into a cycle's table (from the time `at`, which it moves on to the last row's): at its
// first row and every interval to its end. Each step passes current * duration; a step that begins with a rest
// before it, or with its own clock, begins at its first row.
void logSteps(RecordTable& table, Clock clock, const std::vector<Step>& steps, double& at)
{
    for (const Step& s : steps) {
        const double begin = clock == Clock::EachStep ? 0 : table.rows.empty() && at == 0 ? 0 : at + s.interval;
        const int last = int(std::lround(s.duration / s.interval));
        for (int k = 0; k <= last; ++k) {
            const double x = k * s.interval;
            const double share = s.duration > 0 ? x / s.duration : 0;
            table.rows.push_back({double(table.rows.size()), begin + x, s.v0 + (s.v1 - s.v0) * share, s.current});
        }
        at = begin + s.duration;
    }
}

InstrumentRecord cycling(double period)
{
    InstrumentRecord r;
    r.tag = "BATTCYCLE";
    r.quantity("SAMPLETIME", period);
    r.quantity("CAPACITY", 0.1);
    return r;
}

RecordTable& cycle(InstrumentRecord& r, int n)
{
    return r.table(QStringLiteral("CYCLE%1").arg(n), {"Pt", "T", "Vf", "Im"}, {"#", "s", "V", "A"});
}

// Three cycles of a charge and a discharge at 50 mA, 5,400 s each one after the other, a row every 30 s on the
// record's clock: 0.075 Ah each way.
InstrumentRecord backToBack()
{
    InstrumentRecord r = cycling(30);
    double at = 0;
    for (int n = 1; n <= 3; ++n) {
        RecordTable& table = cycle(r, n);
        if (n == 1)
            table.rows.push_back({0, 0, 3.4, 0.05});
        for (const double current : {0.05, -0.05})
            for (int k = 1; k <= 180; ++k) {
                const double x = 30 * k;
                table.rows.push_back({double(table.rows.size()), at + x,
                                      current > 0 ? 3.4 + 0.7 * x / 5400 : 4.1 - 0.7 * x / 5400, current});
                if (k == 180)
                    at += 5400;
            }
    }
    return r;
}

struct Expected
{
    double charge;    // Ah
    double discharge; // Ah
};

struct OddCase
{
    const char* what;
    QByteArray bytes;
    std::vector<Expected> cycles;
    QString says = {}; // what the summary says after the cycles; empty: no gap, no row left out, nothing of the set-up
};

std::vector<OddCase> oddCases()
{
    std::vector<OddCase> cases;
    const std::vector<Expected> each(3, {0.05 * 5400 / Hour, 0.05 * 5400 / Hour});
    {
        // Two readings of 60 A side by side in cycle 2's charge: left out and named, the steps keep their capacity.
        InstrumentRecord r = backToBack();
        r.tables[1].rows[50][3] = 60;
        r.tables[1].rows[51][3] = 60;
        cases.push_back({"two readings of 60 A side by side", r.bytes(), each,
                         "2 rows whose current is a lone reading (more than 10 times those of the rows either side "
                         "and the largest that the record's steps hold) left out (CYCLE2 data row 51, 60.00 A, "
                         "CYCLE2 data row 52, 60.00 A)"});
    }
    {
        // Three readings far off, each of its own value, one in each cycle: none of them sets the record's scale.
        InstrumentRecord r = backToBack();
        r.tables[0].rows[200][3] = 60;
        r.tables[1].rows[100][3] = -45;
        r.tables[2].rows[300][3] = 3e38;
        cases.push_back({"three readings far off, each of its own value", r.bytes(), each,
                         "3 rows whose current is a lone reading (more than 10 times those of the rows either side "
                         "and the largest that the record's steps hold) left out (CYCLE1 data row 201, 60.00 A, "
                         "CYCLE2 data row 101, -45.00 A, CYCLE3 data row 301, 3.000e+38 A)"});
    }
    {
        // A charge of 50 mA for 5,400 s, a rest of 600 s, a discharge of 50 mA for 5,400 s, at 30 s; one reading of
        // 5 A in the rest.
        InstrumentRecord r = cycling(30);
        RecordTable& table = cycle(r, 1);
        double at = 0;
        logSteps(table, Clock::Running,
                 {{5400, 30, 0.05, 3.4, 4.1}, {600, 30, 0, 4.05, 4.0}, {5400, 30, -0.05, 3.95, 3.3}}, at);
        table.rows[190][3] = 5;
        cases.push_back({"a reading of 5 A in a rest", r.bytes(), {{0.05 * 5400 / Hour, 0.05 * 5400 / Hour}},
                         "1 row whose current is a lone reading (more than 10 times those of the rows either side "
                         "and the largest that the record's steps hold) left out (CYCLE1 data row 191, 5.000 A)"});
    }
    {
        // Every table's rows in the reverse order of their time (an export sorted latest first): read from the last
        // row to the first, they give the capacities of the record in order.
        InstrumentRecord r = backToBack();
        for (RecordTable& table : r.tables) {
            std::reverse(table.rows.begin(), table.rows.end());
            for (size_t k = 0; k < table.rows.size(); ++k)
                table.rows[k][0] = double(k);
        }
        cases.push_back({"time running backwards throughout", r.bytes(), each,
                         "the time of CYCLE1 to CYCLE3 runs backwards (each row earlier than the one before, as an "
                         "export sorted latest first): their rows are read from the last to the first"});
    }
    // A charge pulse of 0.2 A for 10 s logged every second, then at once a charge of 50 mA for 3,600 s logged every
    // 30 s, a rest of 600 s logged every 60 s and a discharge of 50 mA for 3,600 s every 30 s, each step's time from
    // 0; two cycles. Where the clock starts again the step changes: no row is dated back.
    const std::vector<Step> pulseThenCharge = {{10, 1, 0.2, 3.70, 3.72},
                                               {3600, 30, 0.05, 3.72, 4.1},
                                               {600, 60, 0, 4.05, 4.0},
                                               {3600, 30, -0.05, 3.95, 3.3}};
    for (const bool datedBack : {false, true}) {
        InstrumentRecord r = cycling(1);
        for (int n = 1; n <= 2; ++n) {
            double at = 0;
            logSteps(cycle(r, n), Clock::EachStep, pulseThenCharge, at);
        }
        if (datedBack) // and one row of cycle 2's charge dated back 70 s inside the step, the rows either side in order
            r.tables[1].rows[111][1] = r.tables[1].rows[110][1] - 70;
        cases.push_back({datedBack ? "each step's clock from 0 after a 10 s pulse, a row dated back in a step"
                                   : "each step's clock from 0 after a 10 s pulse",
                         r.bytes(), std::vector<Expected>(2, {(0.2 * 10 + 0.05 * 3600) / Hour, 0.05 * 3600 / Hour}),
                         datedBack ? "1 row dated back (earlier than the row before, the rows either side in order) "
                                     "left out (CYCLE2 data row 112, 70.00 s earlier)"
                                   : ""});
    }
    {
        // HPPC, each step's time from 0: four sets of a discharge pulse of 0.3 A (3 C) for 10 s logged every
        // second, a rest of 40 s every 10 s, a charge pulse of 0.225 A for 10 s every second, a rest of 600 s every
        // 60 s, a discharge of 0.1 A for 360 s every 10 s and a rest of 600 s every 60 s.
        InstrumentRecord r = cycling(1);
        RecordTable& table = cycle(r, 1);
        double at = 0;
        for (int set = 0; set < 4; ++set) {
            const double ocv = 3.9 - 0.08 * set;
            logSteps(table, Clock::EachStep,
                     {{10, 1, -0.3, ocv - 0.03, ocv - 0.035}, {40, 10, 0, ocv - 0.005, ocv - 0.002},
                      {10, 1, 0.225, ocv + 0.02, ocv + 0.025}, {600, 60, 0, ocv + 0.003, ocv},
                      {360, 10, -0.1, ocv - 0.01, ocv - 0.06}, {600, 60, 0, ocv - 0.065, ocv - 0.06}},
                     at);
        }
        cases.push_back({"HPPC, each step's clock from 0", r.bytes(),
                         {{4 * 0.225 * 10 / Hour, 4 * (0.3 * 10 + 0.1 * 360) / Hour}}});
    }
    {
        // HPPC on the record's clock, pulses of 1 s logged every second from rest at forty and sixty times the record's
        // other current: a charge of 5 mA (C/20) for 7,200 s every 10 s and a rest of 600 s, then three sets of a
        // discharge pulse of 0.2 A (two rows, 1 s), a rest of 40 s, a charge pulse of 0.3 A (one row), a rest of 60 s,
        // a discharge of 5 mA for 720 s every 10 s and a rest of 60 s. A pulse at the record's own level is no lone
        // reading, however far above its neighbours; a step of one row begins and ends at that row.
        InstrumentRecord r = cycling(1);
        RecordTable& table = cycle(r, 1);
        double at = 0;
        logSteps(table, Clock::Running, {{7200, 10, 0.005, 3.4, 4.1}, {600, 10, 0, 4.05, 4.0}}, at);
        for (int set = 0; set < 3; ++set) {
            const double ocv = 4.0 - 0.1 * set;
            logSteps(table, Clock::Running,
                     {{1, 1, -0.2, ocv - 0.02, ocv - 0.021}, {40, 1, 0, ocv - 0.003, ocv},
                      {0, 1, 0.3, ocv + 0.03, ocv + 0.03}, {60, 1, 0, ocv + 0.003, ocv},
                      {720, 10, -0.005, ocv - 0.001, ocv - 0.09}, {60, 1, 0, ocv - 0.09, ocv - 0.088}},
                     at);
        }
        cases.push_back({"HPPC pulses of one and two rows from rest", r.bytes(),
                         {{0.005 * 7200 / Hour, 3 * (0.2 * 1 + 0.005 * 720) / Hour}}});
    }
    return cases;
}

class CyclingOddRowsTest : public ::testing::Test, protected ProgramRunFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(isValid()); }

    Result run(const QString& name, const QByteArray& bytes, const char* what) const
    {
        for (const QString& file : dataFiles())
            QFile::remove(data() + QLatin1Char('/') + file);
        return runQcOn(name, bytes, 1, QString::fromLatin1(what));
    }

    // The summary line of a run, or empty.
    static QString summary(const Result& r)
    {
        const qsizetype from = r.log.lastIndexOf(QStringLiteral("Notify: Cycle Capacity: cycle "));
        return from < 0 ? QString() : r.log.mid(from).section(QLatin1Char('\n'), 0, 0);
    }
};

// Every cycle's capacities within 0.01 % of the closed form and its efficiency to a hundredth of a percent; the
// rows left out named as the case says, and nothing said where the rules must not fire.
TEST_F(CyclingOddRowsTest, OddRowsAreLeftOutAndOrdinaryRecordsKeepTheirCapacities)
{
    const QRegularExpression cycles(QStringLiteral(
        "cycle (\\d+) charge (\\S+) Ah, discharge (\\S+) Ah, coulombic efficiency ([^,]+), charge energy"));
    for (const OddCase& c : oddCases()) {
        const Result r = run(QStringLiteral("Record.DTA"), c.bytes, c.what);
        const QString line = summary(r);
        if (r.status != 0 || line.isEmpty()) {
            ADD_FAILURE() << c.what << ": exit " << r.status << "\n" << r.errors.toStdString();
            continue;
        }
        size_t n = 0;
        for (auto it = cycles.globalMatch(line); it.hasNext(); ++n) {
            const QRegularExpressionMatch m = it.next();
            if (n >= c.cycles.size())
                continue;
            const Expected& want = c.cycles[n];
            EXPECT_NEAR(m.captured(2).toDouble(), want.charge, 1e-4 * want.charge) << c.what << ", cycle " << n + 1;
            EXPECT_NEAR(m.captured(3).toDouble(), want.discharge, 1e-4 * want.discharge)
                << c.what << ", cycle " << n + 1;
            if (want.charge > 0 && want.discharge > 0)
                EXPECT_NEAR(m.captured(4).section(QLatin1Char(' '), 0, 0).toDouble(),
                            100 * want.discharge / want.charge, 0.016) << c.what << ", cycle " << n + 1;
        }
        EXPECT_EQ(n, c.cycles.size()) << c.what << "\n" << line.toStdString();
        if (c.says.isEmpty())
            EXPECT_FALSE(line.contains(QStringLiteral("gap")) || line.contains(QStringLiteral("left out")) ||
                         line.contains(QStringLiteral("backwards")) || line.contains(QStringLiteral("set-up")))
                << c.what << "\n" << line.toStdString();
        else
            EXPECT_TRUE(line.contains(c.says)) << c.what << "\n" << line.toStdString();
    }
}

// The shipped examples, in both dialects, with one current cell of CYCLE1's charge (its 0.05 A) written as a
// reading far off (60, -60, 3e38) or as the marker an instrument writes for a reading beyond its range (9.9e37) or
// for none (9.91e37): the row is left out and named, and every cycle's capacities and efficiency are the clean
// example's.
TEST_F(CyclingOddRowsTest, AFarOffCurrentInTheShippedExampleIsLeftOutAndNamed)
{
    const QString lone = QStringLiteral("; 1 row whose current is a lone reading (more than 10 times those of the rows "
                                        "either side and the largest that the record's steps hold) left out (CYCLE1 "
                                        "data row 201, %1 A)");
    const QString unread = QStringLiteral("; 1 row whose time, voltage or current is not a finite number within a "
                                          "cell's range left out (CYCLE1 data row 201)");
    const struct
    {
        const char* example;
        const char* cell;
        QString leftOut;
    } cases[] = {
        {"BatteryCycling.DTA", "60", lone.arg(QStringLiteral("60.00"))},
        {"BatteryCycling.DTA", "-60", lone.arg(QStringLiteral("-60.00"))},
        {"BatteryCycling.DTA", "3e38", lone.arg(QStringLiteral("3.000e+38"))},
        {"BatteryCycling3.DTA", "60", lone.arg(QStringLiteral("60.00"))},
        {"BatteryCycling.DTA", "9.9e37", unread},
        {"BatteryCycling.DTA", "9.91e37", unread},
    };
    // The summary without the energies (which the left-out row's voltage weighs).
    const QRegularExpression energies(QStringLiteral(", (?:dis)?charge energy \\S+ Wh"));
    for (const auto& c : cases) {
        const QByteArray bytes = withCell(exampleBytes(c.example), "CYCLE1", 200, 3, c.cell);
        ASSERT_FALSE(bytes.isEmpty()) << c.example;
        const QString clean =
            summary(run(QStringLiteral("Clean.DTA"), exampleBytes(c.example), "clean")).remove(energies);
        ASSERT_TRUE(clean.contains(QStringLiteral("cycle 1 charge 0.090000 Ah, discharge 0.090000 Ah, coulombic "
                                                  "efficiency 100.00 %")))
            << clean.toStdString();
        const Result flawed = run(QStringLiteral("Flawed.DTA"), bytes, c.cell);
        ASSERT_EQ(flawed.status, 0) << c.cell << "\n" << flawed.errors.toStdString();
        EXPECT_EQ(summary(flawed).remove(energies).toStdString(), (clean + c.leftOut).toStdString())
            << c.example << ", " << c.cell;
    }
}

} // namespace

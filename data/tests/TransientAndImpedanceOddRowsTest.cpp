// One odd row in a potential step or an impedance spectrum, run through the program headless in QC mode: a row
// whose potential is off its level (a spike of the reading, one or two rows), a current far off its neighbours
// (60 A in a transient of tens of microamperes, 3e38), a potentiostat's rise over three rows logged every 0.1 s, an
// impedance point far off its neighbours (Zreal or Zimag written 60 times too large, in the middle and at the ends
// of the spectrum). Each is left out and named, and the numbers are those of the clean record: the Cottrell slope of
// the model's closed form, the Kramers-Kronig residuals of the clean spectrum and the fit of the generator's
// parameters. Beside them, the records where no rule may fire: a double step, noise on the potential and the current,
// a charging spike in the first rows, a ramp that moves on, the shipped spectra (an inductive loop, a Warburg tail,
// a vanishing CPE) and a noisy spectrum of five points a decade.
#include "InstrumentRecord.h"
#include "ProgramRunFixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// A reproducible normal noise source of unit deviation (Box-Muller on a linear congruential generator).
class OddNoise
{
public:
    double normal()
    {
        const double u = 0.5 * (uniform() + 1.0) + 1e-12, w = 0.5 * (uniform() + 1.0);
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * M_PI * w);
    }

private:
    double uniform()
    {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return 2.0 * double(m_state >> 11) / double(1ull << 53) - 1.0;
    }
    quint64 m_state = 2026121668;
};

// ---- potential steps ----------------------------------------------------------------------------------------------

constexpr double CottrellSlope = 2e-5; // A s^1/2: the current CottrellSlope / sqrt(t - 1) after the step at 1 s

// A potentiostat's log of a step from 0 to 0.5 V at 1 s, a row every `period` s to `end` s (11 s, or 21 s with a
// second step), the Cottrell current after it; second: a step back to 0 V at 11 s (the current of both by
// superposition); onTheWay: the potentials of
// the first rows after the step, then 0.5 V; ramp: after the step the potential moves on by this much a row (V) for
// `rampRows` rows, then holds; potentials, currents: rows (their point numbers) whose potential or current is set;
// potentialNoise, currentNoise: normal noise (V; a share of the current); charging: the first row after the step
// carries this many times its current (the double layer's charging).
struct StepCourse
{
    double period = 0.01;
    double end = 0;
    bool prestep = false;
    bool second = false;
    std::vector<double> onTheWay = {};
    double ramp = 0;
    int rampRows = 0;
    std::vector<std::pair<int, double>> potentials = {};
    std::vector<std::pair<int, double>> currents = {};
    double potentialNoise = 0;
    double currentNoise = 0;
    double charging = 1;
};

QByteArray stepCourseRecord(const StepCourse& s)
{
    OddNoise n;
    InstrumentRecord r = transientRecord(s.prestep);
    RecordTable& curve = r.tables.back();
    const int rows = int(std::lround((s.end > 0 ? s.end : s.second ? 21 : 11) / s.period));
    const int stepRow = int(std::lround(1 / s.period)); // the last row before the step
    for (int k = 0; k <= rows; ++k) {
        const double t = k * s.period;
        const bool on = k > stepRow && !(s.second && t > 11 + 1e-9);
        double i = k > stepRow ? CottrellSlope / std::sqrt(t - 1) : 0;
        if (s.second && t > 11 + 1e-9)
            i -= CottrellSlope / std::sqrt(t - 11);
        if (k == stepRow + 1)
            i *= s.charging;
        i *= 1 + s.currentNoise * n.normal();
        const size_t after = size_t(k - stepRow - 1); // the row's place after the step
        double v = on ? 0.5 : 0.0;
        if (on && after < s.onTheWay.size())
            v = s.onTheWay[after];
        if (on)
            v += s.ramp * double(std::min<size_t>(after + 1, size_t(s.rampRows)));
        v += s.potentialNoise * n.normal();
        for (const auto& [row, value] : s.potentials)
            v = row == k ? value : v;
        for (const auto& [row, value] : s.currents)
            i = row == k ? value : i;
        curve.rows.push_back({double(k), t, v, i});
    }
    return r.bytes();
}

class TransientAndImpedanceOddRowsTest : public ::testing::Test, protected ProgramRunFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(isValid()); }

    Result run(const QString& name, const QByteArray& bytes, int command, const std::string& what) const
    {
        for (const QString& file : dataFiles())
            QFile::remove(data() + QLatin1Char('/') + file);
        return runQcOn(name, bytes, command, QString::fromStdString(what));
    }

    // The last status line of a run but "Ready" ("Notify: " left off), empty where there is none.
    static QString lastStatus(const Result& r)
    {
        const qsizetype at = r.log.lastIndexOf(QRegularExpression(QStringLiteral("Notify: (?!Ready)")));
        return at < 0 ? QString() : r.log.mid(at + 8).section(QLatin1Char('\n'), 0, 0).trimmed();
    }
};

// Each record's Cottrell slope within its tolerance of the model's (0.1 % without noise; the summary gives four
// digits), over the points the rules leave, and what the summary says of the rows left out. A row or two whose
// potential is off the step's level is neither a second step (which cut 80 % of the transient) nor a potential that
// is not held (which refused the record); a current far off its neighbours no longer sets the slope (8.3e-3 for
// 2e-5 with 60 A); a rise over three rows logged every 0.1 s settles (it was refused "up to the second step at
// 1.100 s"). Where no rule may fire, the summary says nothing of rows far off or off their level.
TEST_F(TransientAndImpedanceOddRowsTest, StepRecordsLeaveOddRowsOutAndGiveTheModelsSlope)
{
    const std::vector<double> rise = {0.05, 0.2, 0.35};
    const char* offLevel = "whose potential is off its level, the rows either side on it, left out";
    const struct
    {
        const char* what;
        StepCourse log;
        int points;
        const char* says; // empty: none left out as odd or far off, nor settling
        double tolerance = 1e-3; // of the slope; 0: not judged
    } cases[] = {
        {"a potential of 0.9 V in one row", {.potentials = {{300, 0.9}}}, 999,
         "; 1 row whose potential is off its level, the rows either side on it, left out (CURVE point 300)"},
        {"a potential of 0.9 V in two rows", {.potentials = {{300, 0.9}, {301, 0.9}}}, 998,
         "; 2 rows whose potential is off its level, the rows either side on it, left out (CURVE point 300, CURVE "
         "point 301)"},
        {"a potential of 0.7 V in one row, under noise", {.potentials = {{600, 0.7}}, .potentialNoise = 0.001}, 999,
         offLevel},
        {"a potential of 0 V in one row of a double step", {.second = true, .potentials = {{600, 0}}}, 999, offLevel},
        {"a potential of 1.5 V in one row, beyond the step", {.potentials = {{600, 1.5}}}, 999, offLevel},
        {"a potential of 0.5 V in one row before the step", {.potentials = {{30, 0.5}}}, 1000,
         "; 1 row whose potential is off its level, the rows either side on it, left out (CURVE point 30)"},
        {"a rise over three rows logged every 0.1 s", {.period = 0.1, .end = 20, .onTheWay = rise}, 187,
         ", less 3 rows logged while the potential settled to the step's level (to 0.3000 s after the step)"},
        {"a rise over three rows logged every 0.1 s, TPRESTEP",
         {.period = 0.1, .end = 20, .prestep = true, .onTheWay = rise}, 187, "less 3 rows logged while"},
        {"a current of 60 A", {.currents = {{500, 60}}}, 999,
         "; 1 row whose current is far off its neighbours left out (CURVE point 500)"},
        {"a current of 3e38 A", {.currents = {{500, 3e38}}}, 999,
         "; 1 row whose current is far off its neighbours left out (CURVE point 500)"},
        {"a current of -1 A under 1 % noise", {.currents = {{900, -1}}, .currentNoise = 0.01}, 999,
         "; 1 row whose current is far off its neighbours left out (CURVE point 900)", 2e-2},
        {"a current ten times its neighbours' in a double step",
         {.second = true, .currents = {{700, 10 * CottrellSlope / std::sqrt(6.0)}}},
         999, "; 1 row whose current is far off its neighbours left out (CURVE point 700)"},
        // where no rule may fire
        {"a double step", {.second = true}, 1000, ""},
        {"a double step under 2 mV of noise, TPRESTEP", {.prestep = true, .second = true, .potentialNoise = 0.002},
         1000, ""},
        {"a current under 2 % noise", {.currentNoise = 0.02}, 1000, "", 3e-2},
        // the charging current of the first row is fitted (the program cannot tell it from the transient)
        {"a charging current 50 times the first row's", {.charging = 50}, 1000, "", 0},
        {"a rise over three rows logged every 10 ms", {.onTheWay = rise}, 997, "less 3 rows logged while"},
    };
    const QRegularExpression summary(
        QStringLiteral("^Cottrell Analysis: slope = (\\S+) A s\\^1/2, .*\\((\\d+) points\\)"));
    for (const auto& c : cases) {
        const Result r = run(QStringLiteral("Step.DTA"), stepCourseRecord(c.log), 1, c.what);
        const QString line = lastStatus(r);
        const QRegularExpressionMatch m = summary.match(line);
        if (r.status != 0 || !m.hasMatch()) {
            ADD_FAILURE() << c.what << ": exit " << r.status << "\n" << r.errors.toStdString() << line.toStdString();
            continue;
        }
        if (c.tolerance > 0)
            EXPECT_NEAR(m.captured(1).toDouble(), CottrellSlope, c.tolerance * CottrellSlope) << c.what;
        EXPECT_EQ(m.captured(2).toInt(), c.points) << c.what << "\n" << line.toStdString();
        EXPECT_EQ(line.contains(QStringLiteral("second step")), c.log.second) << c.what << "\n" << line.toStdString();
        if (c.log.second)
            EXPECT_TRUE(line.contains(QStringLiteral("up to the second step at 11.00 s"))) << c.what;
        if (*c.says)
            EXPECT_TRUE(line.contains(QLatin1String(c.says))) << c.what << "\n" << line.toStdString();
        const bool odd = line.contains(QStringLiteral("far off")) || line.contains(QStringLiteral("off its level"));
        EXPECT_EQ(odd, QByteArray(c.says).contains("left out")) << c.what << "\n" << line.toStdString();
    }
}

// A potential that moves on after the step is no rise, logged every 10 ms or every 0.1 s: 20 mV a row for 50 rows,
// or 0.1 V a row for 8 rows (over 0.8 s of a 19 s transient), and it is refused for what it does; so is a potential
// that leaves its level for good by 0.2 V, a departure of more than two rows.
TEST_F(TransientAndImpedanceOddRowsTest, APotentialThatMovesOnIsNoRiseAndNoOddRow)
{
    std::vector<std::pair<int, double>> drift;
    for (int k = 600; k <= 1100; ++k)
        drift.emplace_back(k, 0.5 + 0.2);
    const struct
    {
        const char* what;
        StepCourse log;
    } cases[] = {
        {"20 mV a row for 50 rows", {.ramp = 0.02, .rampRows = 50}},
        {"0.1 V a row for 8 rows logged every 0.1 s", {.period = 0.1, .end = 20, .ramp = 0.1, .rampRows = 8}},
        {"a potential that moves 0.2 V off its level for good", {.potentials = drift}},
    };
    for (const auto& c : cases) {
        const Result r = run(QStringLiteral("Step.DTA"), stepCourseRecord(c.log), 1, c.what);
        EXPECT_EQ(r.status, 1) << c.what << "\n" << r.log.toStdString();
        EXPECT_TRUE(r.errors.contains(
            QStringLiteral("Cottrell Analysis: the potential of CURVE is not held after the step")))
            << c.what << "\n" << r.errors.toStdString();
    }
}

// ---- impedance spectra --------------------------------------------------------------------------------------------

// A spectrum's file: ZCURVE of the impedances z at the frequencies f, as a potentiostat writes it.
QByteArray spectrumRecord(const std::vector<double>& f, const std::vector<std::complex<double>>& z)
{
    InstrumentRecord r;
    r.tag = "EISPOT";
    RecordTable& curve = r.table(QStringLiteral("ZCURVE"),
                                 {"Pt", "Time", "Freq", "Zreal", "Zimag", "Zsig", "Zmod", "Zphz"},
                                 {"#", "s", "Hz", "ohm", "ohm", "V", "ohm", QStringLiteral("\u00b0")});
    for (size_t k = 0; k < f.size(); ++k)
        curve.rows.push_back({double(k), double(k + 1), f[k], z[k].real(), z[k].imag(), 0.01, std::abs(z[k]),
                              std::arg(z[k]) * 180 / M_PI});
    return r.bytes();
}

// A Randles cell (20 ohm, 250 ohm with a Warburg coefficient of 50 ohm s^-1/2, 20 uF) from 100 kHz to 10 mHz at
// `perDecade` points a decade, each impedance under normal noise of this share of |Z|.
QByteArray randlesSpectrum(int perDecade, double noise)
{
    OddNoise n;
    std::vector<double> f;
    std::vector<std::complex<double>> z;
    for (int k = 0; k <= 7 * perDecade; ++k) {
        const double fk = std::pow(10.0, 5.0 - double(k) / perDecade), w = 2 * M_PI * fk;
        const std::complex<double> j(0, 1), warburg = 50.0 * (1.0 - j) / std::sqrt(w);
        const std::complex<double> zk = 20.0 + 1.0 / (j * w * 20e-6 + 1.0 / (250.0 + warburg));
        f.push_back(fk);
        z.push_back(zk + std::abs(zk) * noise * std::complex<double>(n.normal(), n.normal()));
    }
    return spectrumRecord(f, z);
}

// The bytes of a data file with one ZCURVE cell (column 3 Zreal, 4 Zimag) of this point multiplied by `factor`.
QByteArray withTimes(const QByteArray& bytes, int point, int column, double factor)
{
    const qsizetype at = bytes.indexOf("\n\t" + QByteArray::number(point) + "\t", bytes.indexOf("ZCURVE")) + 1;
    if (at <= 0)
        return {};
    const QList<QByteArray> fields = bytes.mid(at, bytes.indexOf('\n', at) - at).split('\t');
    const double value = fields.value(column + 1).trimmed().toDouble() * factor;
    return withCell(bytes, "ZCURVE", point, column, QByteArray::number(value, 'g', 9));
}

// The shipped spectrum's generator parameters (data/examples/ExampleTruth.json) under these names.
double truth(const char* name)
{
    QFile file(TestSupport::sourcePath(QStringLiteral("data/examples/ExampleTruth.json")));
    if (!file.open(QIODevice::ReadOnly))
        return std::numeric_limits<double>::quiet_NaN();
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("Impedance")).toObject()
        .value(QLatin1String(name)).toDouble(std::numeric_limits<double>::quiet_NaN());
}

// The shipped spectrum with one point far off its neighbours (Zreal or Zimag 60 times too large, in the middle or
// at either end) or one cell 9.91e37 (no reading): the Kramers-Kronig test leaves it out and names it, its largest
// residual below 1 % (it was 343 % with Zreal 60 times too large at 100 Hz, and "0.000 %" with a chi-square of 1e74
// for 9.91e37 before the markers were read as such), and the default fit gives the generator's Rct and Yo within
// 2 %, naming the point too. The spectra where no point is far off keep every point.
TEST_F(TransientAndImpedanceOddRowsTest, SpectraLeaveOutAPointFarOffItsNeighbours)
{
    const QByteArray shipped = exampleBytes("Impedance.DTA");
    const QString lone = QStringLiteral("1 of 61 points left out (1 far off its neighbours: ZCURVE point %1)");
    const struct
    {
        const char* what;
        QByteArray bytes;
        QString says; // empty: no point left out
        bool fit = false;
        double below = 1; // the largest residual's bound (%)
    } cases[] = {
        {"Zreal 60 times at 100 Hz", withTimes(shipped, 30, 3, 60), lone.arg(30), true},
        {"Zimag 60 times at 31.6 kHz", withTimes(shipped, 5, 4, 60), lone.arg(5), true},
        {"Zreal 60 times at the first point", withTimes(shipped, 0, 3, 60), lone.arg(0)},
        {"Zreal 60 times at the second point", withTimes(shipped, 1, 3, 60), lone.arg(1)},
        {"Zreal 60 times at the last point but one", withTimes(shipped, 59, 3, 60), lone.arg(59)},
        {"Zimag a sixtieth at the last point", withTimes(shipped, 60, 4, 1.0 / 60), lone.arg(60)},
        {"Zreal 9.91e37 at 100 Hz", withCell(shipped, "ZCURVE", 30, 3, "9.91e37"),
         QStringLiteral("1 of 61 points left out (1 whose frequency or impedance is not a finite number within a "
                        "cell's range)"),
         true},
        // where no rule may fire
        {"the shipped spectrum", shipped, {}},
        {"an inductive loop", exampleBytes("ImpedanceInductive.DTA"), {}},
        {"a vanishing CPE", exampleBytes("ImpedanceVanishingCpe.DTA"), {}},
        {"a weak Warburg tail", exampleBytes("ImpedanceWeakWarburg.DTA"), {}},
        {"a Randles cell at 10 points a decade under 1 % noise", randlesSpectrum(10, 0.01), {}, false, 5},
        {"a Randles cell at 5 points a decade under 2 % noise", randlesSpectrum(5, 0.02), {}, false, 10},
    };
    const QRegularExpression residual(QStringLiteral("^Kramers-Kronig: largest residual (\\S+) % of \\|Z\\|"));
    for (const auto& c : cases) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.what;
        const Result kk = run(QStringLiteral("Spectrum.DTA"), c.bytes, 1, c.what);
        const QString test = lastStatus(kk);
        const QRegularExpressionMatch m = residual.match(test);
        if (kk.status != 0 || !m.hasMatch()) {
            ADD_FAILURE() << c.what << ": exit " << kk.status << "\n" << kk.errors.toStdString() << test.toStdString();
            continue;
        }
        EXPECT_LT(m.captured(1).toDouble(), c.below) << c.what;
        if (c.says.isEmpty())
            EXPECT_FALSE(test.contains(QStringLiteral("left out"))) << c.what << "\n" << test.toStdString();
        else
            EXPECT_TRUE(test.endsWith(QStringLiteral("; ") + c.says)) << c.what << "\n" << test.toStdString();
        if (!c.fit)
            continue;
        const Result fit = run(QStringLiteral("Spectrum.DTA"), c.bytes, 2, c.what);
        const QString status = lastStatus(fit);
        EXPECT_TRUE(status.endsWith(QStringLiteral(" [") + c.says + QStringLiteral(".]"))) << c.what << "\n"
                                                                                             << status.toStdString();
        for (const auto& [label, name] : {std::pair{"R4", "Rct"}, std::pair{"Yo2", "Yo"}}) {
            const QRegularExpressionMatch p =
                QRegularExpression(QLatin1String(label) + QStringLiteral(" = ([0-9.e+-]+) ")).match(status);
            ASSERT_TRUE(p.hasMatch()) << c.what << " " << label << "\n" << status.toStdString();
            EXPECT_NEAR(p.captured(1).toDouble(), truth(name), 0.02 * truth(name)) << c.what << " " << label;
        }
    }
}

} // namespace

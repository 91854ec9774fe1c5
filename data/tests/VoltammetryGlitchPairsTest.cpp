// Two adjacent rows of the shipped voltammogram read too large or too small by one factor, as an autoranging
// instrument writes the rows a range change spans: on the baseline, on the rise to the anodic peak, at the turn, at
// the cathodic peak and where one cycle runs into the next, read 10 to 100 times too large or a tenth or a
// hundredth of their current. Whatever the factor, the two rows are left out and named by their own rows and every
// command gives the clean record's answers; the rows beside them, off their own cubics only because the pair enters
// them, are neither named nor changed.
#include "ExamplesFixture.h"
#include "SweepRecord.h"

#include <QFile>

#include <cmath>
#include <vector>

namespace sweeps {
namespace {

class VoltammetryGlitchPairsTest : public SweepRecordsFixture
{
protected:
    // What Find Peaks says of one cycle: from "cycle n " to the next "; ".
    static QString cycleText(const QString& status, int cycle)
    {
        const qsizetype from = status.indexOf(QStringLiteral("cycle %1 ").arg(cycle));
        return from < 0 ? QString() : status.mid(from, status.indexOf(QStringLiteral("; "), from) - from);
    }
};

// Each pair at each factor, through the program headless in QC mode: Find Peaks names the pair alone and finds the
// shipped file's peaks in every cycle (Epa and Epc within 2 mV, the record's step; Ipa and Ipc within 1 %; Delta Ep
// within 2 mV), Smooth first sets two points to the current their neighbours give, and where the pair lies in the
// charging current's window (the first 5 % of the first sweep) Subtract Background takes the shipped file's charging
// current and Cdl within 1 %. Before, from 20 times up a row beside the pair was named instead and the pair kept:
// Epa 0.2011 V and Ipa 17.8 times the peak's for the rows on the rise, Delta Ep -71.85 mV for the rows on the
// baseline, the anodic peak at the turn (0.4969 V) for the rows there, Ipc 78 times the peak's at 100 times at the
// cathodic peak; a hundredth on the baseline named a row beside the pair with it, and a tenth in the charging
// current's window was not told (the charging current 12 % low). Given their neighbours' cubic in the anodic peak's
// parabola, two rows before its top moved Epa by 4.2 mV (0.2262 V). The last two rows of a cycle and the first two of
// the next, and the record's first and last two rows, with no two neighbours on one side in their own table, were
// not judged: kept and not named.
TEST_F(VoltammetryGlitchPairsTest, APairIsLeftOutByItsOwnRowsWhateverItsFactor)
{
    const QByteArray shipped = exampleBytes("CyclicVoltammetry.DTA");
    ASSERT_FALSE(shipped.isEmpty());
    const QString peaks = analysed("shipped voltammogram", shipped, 3);
    const QString background = analysed("shipped voltammogram", shipped, 1);
    const std::vector<double> everyFactor{10.0, 20.0, 100.0, 0.1, 0.01};
    const struct
    {
        const char* table;
        int first;
        const char* where;
        std::vector<double> factors;
    } places[] = {
        {"CURVE1", 5, "in the charging current's window", everyFactor},
        {"CURVE1", 100, "on the baseline at 0.1 V", everyFactor},
        {"CURVE1", 150, "on the rise, 30 mV before the anodic peak", everyFactor},
        {"CURVE1", 163, "two rows before the anodic top, among its parabola's points", everyFactor},
        {"CURVE1", 298, "at the turn", everyFactor},
        {"CURVE1", 463, "at the cathodic peak, among its parabola's points", everyFactor},
        {"CURVE1", 598, "the first cycle's last two rows, before the second's", everyFactor},
        {"CURVE2", 0, "the second cycle's first two rows, after the first's", everyFactor},
        // a tenth of the record's first current, 19 times its noise from zero, departs within the noise
        {"CURVE1", 0, "the record's first two rows", {10.0, 20.0, 100.0}},
        {"CURVE3", 598, "the record's last two rows", everyFactor},
    };
    for (const auto& place : places)
        for (const double factor : place.factors) {
            const std::string name = std::string(place.where) + ", " + std::to_string(factor) + " times";
            SCOPED_TRACE(name);
            const QByteArray bytes = scaledCurrents(shipped, place.table, {place.first, place.first + 1}, factor);
            ASSERT_FALSE(bytes.isEmpty());
            const QString found = analysed(name.c_str(), bytes, 3);
            const QString named = QStringLiteral("; left out, far off their neighbours: 2 points (%1 point %2, %3)")
                                      .arg(QLatin1String(place.table))
                                      .arg(place.first)
                                      .arg(place.first + 1);
            EXPECT_TRUE(found.contains(named))
                << found.toStdString();
            for (int cycle = 1; cycle <= 3; ++cycle) {
                const QString shown = cycleText(found, cycle), clean = cycleText(peaks, cycle);
                ASSERT_FALSE(clean.isEmpty());
                for (const char* potential : {"Epa", "Epc", "Delta Ep"}) {
                    const double tolerance = std::string(potential) == "Delta Ep" ? 2.0 : 0.002; // mV, V
                    EXPECT_NEAR(said(shown, QLatin1String(potential)), said(clean, QLatin1String(potential)),
                                tolerance)
                        << "cycle " << cycle << ": " << found.toStdString();
                }
                for (const char* current : {"Ipa", "Ipc"})
                    EXPECT_NEAR(said(shown, QLatin1String(current)), said(clean, QLatin1String(current)),
                                0.01 * std::fabs(said(clean, QLatin1String(current))))
                        << "cycle " << cycle << ": " << found.toStdString();
            }
            if (std::string(place.table) == "CURVE1" && place.first < 15) {
                const QString corrected = analysed(name.c_str(), bytes, 1);
                for (const char* number : {"charging current", "Cdl"})
                    EXPECT_NEAR(said(corrected, QLatin1String(number)), said(background, QLatin1String(number)),
                                0.01 * std::fabs(said(background, QLatin1String(number))))
                        << corrected.toStdString();
            }
            const QString smoothed = analysed(name.c_str(), bytes, 2);
            EXPECT_TRUE(smoothed.contains(QStringLiteral("; 2 points far off their neighbours first set to the current "
                                                         "their neighbours give")))
                << smoothed.toStdString();
        }
}

} // namespace
} // namespace sweeps

namespace {

class GlitchPairSmoothingTest : public ExamplesTest
{
protected:
    // The first cycle's smoothed current of a voltammogram of these bytes, as Smooth leaves it in the window.
    QList<float> smoothedFirstCycle(const QByteArray& bytes, const QString& name)
    {
        const QString path = documents + QLatin1Char('/') + name;
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        QuarroDoc* doc = openPath(path);
        EXPECT_NE(doc, nullptr) << texts();
        if (!doc)
            return {};
        click("miCVSmooth");
        ZelvanTable* smoothed = result(doc, "CURVE1Smoothed");
        EXPECT_NE(smoothed, nullptr) << texts();
        const QList<float> current = smoothed ? smoothed->Column(3) : QList<float>();
        EXPECT_TRUE(closeUnsaved(doc));
        return current;
    }
};

// Smooth on the shipped voltammogram with two adjacent rows 20 or 100 times their current (on the rise to the anodic
// peak, at the turn): every smoothed row lies within 1 % of the peak of the clean record's, the rows beside the pair
// too (before, the row after the pair was set to the cubic through the pair and the pair kept: at 20 times on the
// rise the smoothed rows 149 to 152 held 5.9e-4 to 7.2e-4 A for the clean 6.6e-5 to 7.1e-5 A).
TEST_F(GlitchPairSmoothingTest, TheRowsBesideAPairKeepTheirCurrents)
{
    const QByteArray shipped = exampleBytes("CyclicVoltammetry.DTA");
    ASSERT_FALSE(shipped.isEmpty());
    const QList<float> clean = smoothedFirstCycle(shipped, QStringLiteral("Clean.DTA"));
    ASSERT_EQ(clean.size(), 600);
    double peak = 0;
    for (const float v : clean)
        peak = std::max(peak, std::fabs(double(v)));
    for (const int first : {150, 298})
        for (const double factor : {20.0, 100.0}) {
            const QList<float> glitched =
                smoothedFirstCycle(scaledCurrents(shipped, "CURVE1", {first, first + 1}, factor),
                                   QStringLiteral("Glitch%1x%2.DTA").arg(first).arg(factor));
            ASSERT_EQ(glitched.size(), clean.size()) << first << " x" << factor;
            int worst = 0;
            for (int k = 1; k < clean.size(); ++k)
                if (std::fabs(glitched[k] - clean[k]) > std::fabs(glitched[worst] - clean[worst]))
                    worst = k;
            EXPECT_LT(std::fabs(glitched[worst] - clean[worst]), 0.01 * peak)
                << first << " x" << factor << ": row " << worst << " " << glitched[worst] << " for " << clean[worst];
        }
}

} // namespace

// Voltammograms with one or two odd rows, through the program itself headless in QC mode: a row or two never
// decide how a record is read. A staircase whose potential wobbles as measured, or has one row off its step, is
// still a staircase; a sweep with a noisy potential is none. A row a decade off on the flank of a narrow peak, and
// two adjacent rows far off their neighbours, are left out and named rather than taken for a peak; real narrow
// peaks keep their heights. One current cell written as a number far out of range, or as an instrument's marker
// for an overload or a missing reading, is left out of every command and named.
#include "SweepRecord.h"

#include <QRegularExpression>

#include <cmath>
#include <vector>

namespace sweeps {
namespace {

class VoltammetryOddRowsTest : public SweepRecordsFixture
{
};

// The highest current of the rising sweep of a cycle's rows (its first half).
std::size_t highestRising(const RecordTable& cycle)
{
    std::size_t top = 0;
    for (std::size_t k = 0; k < cycle.rows.size() / 2; ++k)
        if (cycle.rows[k][3] > cycle.rows[top][3])
            top = k;
    return top;
}

// Staircases of 2 rows a step (peaks of 8e-5 A, a charging spike after each 2 mV step) are told as staircases, their
// current judged per step, where their potential wobbles as measured (normal noise of 0.2 and 0.3 mV, a tenth and
// more of the step) or one row lies 0.8 mV off its step: before, at most half their changes lay on a step, one row
// decided, and Find Peaks refused "no peak ... stands clear of the noise". Their peaks lie within 4 mV of the
// model's and within 3 % of the height of the staircase that repeats its potential exactly; without a scan rate in
// the set-up the scan rate from step to step lies within 1 % of the model's. Sweeps of one row a step whose
// potential carries 1 mV of noise (normal, or uniform) are no staircases (before, the normal one was taken for one).
TEST_F(VoltammetryOddRowsTest, AStaircaseIsToldByItsStepsNotByOneRow)
{
    Voltammogram exact;
    exact.peak = 8e-5;
    exact.samplesPerStep = 2;
    exact.stepSpike = 1e-5;
    exact.currentNoise = 3.5e-8;
    exact.scanRateInSetup = false;
    Voltammogram wobble2 = exact;
    wobble2.potentialWobble = 0.0002;
    Voltammogram wobble3 = exact;
    wobble3.potentialWobble = 0.0003;
    Voltammogram oddRow = exact;
    oddRow.edit = [](int c, RecordTable& cycle) {
        if (c == 1)
            cycle.rows[301][2] += 0.0008; // the second row of a step
    };
    Voltammogram noisySweep;
    noisySweep.currentNoise = 3.5e-8;
    noisySweep.potentialWobble = 0.001;
    Voltammogram uniformSweep = noisySweep;
    uniformSweep.potentialWobble = 0;
    uniformSweep.potentialNoise = 0.001;
    const QString exactPeaks = analysed("exact staircase", exact.bytes(), 3);
    const struct
    {
        const char* name;
        Voltammogram model;
        bool staircase;
    } cases[] = {
        {"2 rows a step, 0.2 mV of wobble", wobble2, true},
        {"2 rows a step, 0.3 mV of wobble", wobble3, true},
        {"2 rows a step, one row 0.8 mV off its step", oddRow, true},
        {"1 row a step, 1 mV of normal noise", noisySweep, false},
        {"1 row a step, 1 mV of uniform noise", uniformSweep, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString peaks = analysed(c.name, c.model.bytes(), 3);
        EXPECT_EQ(peaks.contains(QStringLiteral("the current of CURVE1, CURVE2 taken per step of its potential (a staircase)")),
                  c.staircase)
            << peaks.toStdString();
        EXPECT_EQ(peaks.contains(QStringLiteral("staircase")), c.staircase) << peaks.toStdString();
        EXPECT_EQ(peaks.count(QStringLiteral("Epa =")), 2) << peaks.toStdString();
        EXPECT_EQ(peaks.count(QStringLiteral("Epc =")), 2) << peaks.toStdString();
        EXPECT_NEAR(said(peaks, QStringLiteral("Epa")), c.model.peakPotential(1), 0.004) << peaks.toStdString();
        EXPECT_NEAR(said(peaks, QStringLiteral("Epc")), c.model.peakPotential(-1), 0.004) << peaks.toStdString();
        EXPECT_FALSE(peaks.contains(QStringLiteral("far off"))) << peaks.toStdString();
        if (!c.staircase)
            continue;
        for (const char* height : {"Ipa", "Ipc"}) {
            const double expected = said(exactPeaks, QLatin1String(height));
            EXPECT_NEAR(said(peaks, QLatin1String(height)), expected, 0.03 * std::fabs(expected)) << peaks.toStdString();
        }
        EXPECT_NEAR(scanRateTaken(c.name, c.model.bytes()), c.model.rate, 0.01 * c.model.rate);
    }
}

// A stripping peak 22 mV wide at half height sampled every 10 mV, with the row before or after its highest sampled
// one a decade off (10 times, or a tenth): the row is left out and named, the peak potential lies within half a step
// of the clean record's, and each height no lower than the model's highest sampled current less the noise and no
// higher than the model's peak (before, the row 10 times too large before the top was taken for the peak: Ipa 5
// times the peak's). Real narrow peaks (22 mV wide every 10 mV, 30 mV every 20 mV, 25 mV every 1 mV) have no row
// left out and keep their heights so. Two adjacent rows 10 times too large in the shipped voltammogram (30 mV
// before the anodic peak, and at the cathodic one) are left out and named, and the peaks are the shipped file's
// within 3 mV and 0.5 % (before, the first pair was fitted as a narrow peak: Ipa 9.6 times the peak's, Delta Ep
// 28 mV).
TEST_F(VoltammetryOddRowsTest, ARowOrTwoFarOffTheirNeighboursAreNoPeak)
{
    const Voltammogram tenMillivolts = strippingPeak(0.022, 0.01, 0.003); // the peaks between rows
    const Voltammogram twentyMillivolts = strippingPeak(0.030, 0.02, 0.007);
    const Voltammogram fine = strippingPeak(0.025, 0.001, 0.0003);
    // the row `offset` from the highest of the first cycle's rising sweep times `factor`, its point number kept
    const auto flank = [](Voltammogram m, int offset, double factor, int* point) {
        m.edit = [=](int c, RecordTable& cycle) {
            if (c != 1)
                return;
            const std::size_t k = highestRising(cycle) + std::size_t(offset);
            cycle.rows[k][3] *= factor;
            *point = int(k);
        };
        return m;
    };
    int before = -1, after = -1, low = -1;
    const Voltammogram beforeTop = flank(tenMillivolts, -1, 10, &before);
    const Voltammogram afterTop = flank(tenMillivolts, 1, 10, &after);
    const Voltammogram lowBeforeTop = flank(tenMillivolts, -1, 0.1, &low);
    const QString clean = analysed("22 mV wide every 10 mV", tenMillivolts.bytes(), 3);
    const struct
    {
        const char* name;
        Voltammogram model;
        const int* point; // the row left out, or null
    } cases[] = {
        {"the row before the top 10 times too large", beforeTop, &before},
        {"the row after the top 10 times too large", afterTop, &after},
        {"the row before the top a tenth of its current", lowBeforeTop, &low},
        {"22 mV wide every 10 mV", tenMillivolts, nullptr},
        {"30 mV wide every 20 mV", twentyMillivolts, nullptr},
        {"25 mV wide every 1 mV", fine, nullptr},
    };
    const double allowance = 5e-8; // the noise (3 standard deviations of 0.58e-8 A) and the zero level's error
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString peaks = analysed(c.name, c.model.bytes(), 3);
        if (c.point) {
            EXPECT_TRUE(peaks.contains(QStringLiteral("; left out, far off its neighbours: 1 point (CURVE1 point %1)")
                                           .arg(*c.point)))
                << *c.point << ": " << peaks.toStdString();
            EXPECT_NEAR(said(peaks, QStringLiteral("Epa")), said(clean, QStringLiteral("Epa")), c.model.step / 2)
                << peaks.toStdString();
        } else {
            EXPECT_FALSE(peaks.contains(QStringLiteral("far off"))) << peaks.toStdString();
        }
        for (const int direction : {1, -1}) {
            const double height = direction * said(peaks, QLatin1String(direction > 0 ? "Ipa" : "Ipc"));
            EXPECT_GE(height, c.model.sampledPeak(direction) - allowance) << peaks.toStdString();
            EXPECT_LE(height, c.model.peak + allowance) << peaks.toStdString();
        }
    }

    const QByteArray shipped = exampleBytes("CyclicVoltammetry.DTA");
    ASSERT_FALSE(shipped.isEmpty());
    const QString asShipped = analysed("shipped voltammogram", shipped, 3);
    const struct
    {
        std::vector<int> points;
        const char* says;
    } pairs[] = {
        {{150, 151}, "; left out, far off their neighbours: 2 points (CURVE1 point 150, 151)"}, // 30 mV before Epa
        {{463, 464}, "; left out, far off their neighbours: 2 points (CURVE1 point 463, 464)"}, // at Epc
    };
    for (const auto& p : pairs) {
        const QByteArray bytes = scaledCurrents(shipped, "CURVE1", p.points, 10);
        ASSERT_FALSE(bytes.isEmpty());
        const QString peaks = analysed("two rows 10 times too large", bytes, 3);
        EXPECT_TRUE(peaks.endsWith(QLatin1String(p.says))) << peaks.toStdString();
        for (const char* number : {"Epa", "Epc"})
            EXPECT_NEAR(said(peaks, QLatin1String(number)), said(asShipped, QLatin1String(number)), 0.003)
                << peaks.toStdString();
        for (const char* number : {"Ipa", "Ipc"})
            EXPECT_NEAR(said(peaks, QLatin1String(number)), said(asShipped, QLatin1String(number)),
                        0.005 * std::fabs(said(asShipped, QLatin1String(number))))
                << peaks.toStdString();
    }
}

// The shipped voltammogram with one current cell of CURVE1 written as a reading far out of range (60 A, 3e38 A) or
// as the markers SCPI instruments write for an overload and for no reading (9.9e37, 9.91e37, read as infinite and
// not a number): near the anodic peak and in the double-layer region the charging current is taken from. Every
// command runs, its numbers are the shipped file's (the charging current within 1 %, the peaks within 0.2 %), and
// its notice names the row: a reading as a point far off its neighbours, a marker as a row that holds no reading.
TEST_F(VoltammetryOddRowsTest, OneCurrentCellFarOutOfRangeIsLeftOutAndNamed)
{
    const QByteArray shipped = exampleBytes("CyclicVoltammetry.DTA");
    ASSERT_FALSE(shipped.isEmpty());
    QString asShipped[4];
    for (int k = 1; k <= 3; ++k)
        asShipped[k] = analysed("shipped voltammogram", shipped, k);
    const char* cells[] = {"60", "3e38", "9.9e37", "9.91e37"};
    for (const char* cell : cells)
        for (const int point : {150, 5}) {
            SCOPED_TRACE(std::string(cell) + " at point " + std::to_string(point));
            const QByteArray bytes = withCell(shipped, "CURVE1", point, 3, cell);
            ASSERT_FALSE(bytes.isEmpty());
            const bool marker = QByteArray(cell).startsWith("9.9");
            const QString lone = QStringLiteral("far off its neighbours");
            const QString unread = QStringLiteral("1 row whose potential or current is not a finite number within a "
                                                  "cell's range left out (CURVE1 data row %1)")
                                       .arg(point + 1);
            const QString background = analysed(cell, bytes, 1);
            const double charging = said(asShipped[1], QStringLiteral("charging current"));
            EXPECT_NEAR(said(background, QStringLiteral("charging current")), charging, 0.01 * charging)
                << background.toStdString();
            if (marker)
                EXPECT_TRUE(background.contains(unread)) << background.toStdString();
            else
                EXPECT_EQ(background.contains(lone), point == 5) << background.toStdString();
            const QString smoothed = analysed(cell, bytes, 2);
            EXPECT_TRUE(smoothed.contains(marker ? unread : QStringLiteral("1 point far off its neighbours first set")))
                << smoothed.toStdString();
            const QString peaks = analysed(cell, bytes, 3);
            for (const char* number : {"Epa", "Ipa", "Epc", "Ipc"})
                EXPECT_NEAR(said(peaks, QLatin1String(number)), said(asShipped[3], QLatin1String(number)),
                            0.002 * std::fabs(said(asShipped[3], QLatin1String(number))))
                    << peaks.toStdString();
            EXPECT_TRUE(peaks.contains(marker ? unread
                                              : QStringLiteral("; left out, far off its neighbours: 1 point (CURVE1 "
                                                               "point %1)")
                                                    .arg(point)))
                << peaks.toStdString();
        }
}

} // namespace
} // namespace sweeps

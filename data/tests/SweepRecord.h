#pragma once
// Records of sweeps for the tests that run the program on them (SweepRecordsTest, VoltammetryOddRowsTest): the
// voltammogram model, the noise they carry, the columns they are written with, and a fixture that runs a command
// on a record headless (RecordRunFixture) and reads its status line and report; all in the namespace sweeps,
// whose tests open it (namespace sweeps { namespace { ... } }) so that no other file's names meet them.
#include "InstrumentRecord.h"
#include "RecordRunFixture.h"
#include "TestSupport.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace sweeps {

// Uniform noise in [-1, 1], the same every run.
struct Noise
{
    quint32 state = 2026121600;
    double next()
    {
        state = state * 1664525u + 1013904223u; // a linear congruential generator
        return 2.0 * (state >> 8) / double(1u << 24) - 1.0;
    }
    // Normal noise of standard deviation 1 (Box-Muller), the same every run.
    double normal()
    {
        const double u = 1 - (next() + 1) / 2, v = (next() + 1) / 2; // u in (0, 1]
        return std::sqrt(-2 * std::log(u)) * std::cos(2 * 3.14159265358979323846 * v);
    }
};

inline InstrumentRecord tagged(const char* tag)
{
    InstrumentRecord r;
    r.tag = tag;
    return r;
}

const QStringList ScanColumns{QStringLiteral("Pt"), QStringLiteral("T"), QStringLiteral("Vf"), QStringLiteral("Im")};
const QStringList ScanUnits{QStringLiteral("#"), QStringLiteral("s"), QStringLiteral("V vs. Ref."), QStringLiteral("A")};

// ---- voltammograms ----------------------------------------------------------------------------------------------

// A voltammogram: triangles from `low` to `high` and back in steps of `step` (2 mV) at `rate` V/s, a charging
// current and on each sweep a wave of a peak (sech^2, `width` wide, at e0 on the rising sweep and e0 - separation on
// the falling one) and the diffusion tail after it that decays with the potential swept beyond it (tailShare of the
// peak; none for a stripping peak).
struct Voltammogram
{
    double low = -0.2, high = 0.6, rate = 0.1, step = 0.002;
    double e0 = 0.25, separation = 0.06, peak = 1e-5, width = 0.03, charging = 1e-6, tailShare = 0.5;
    double vertexPause = 0;    // s held at the upper vertex
    double potentialNoise = 0; // V, uniform, on the potential as measured
    double potentialWobble = 0; // V, the standard deviation of normal noise on the potential as measured
    int cycles = 2;
    // A staircase: the current sampled this many times in each 2 mV step, at even times within it. After each step
    // the current falls (a charging spike of stepSpike, and the faradaic current 30 % above its level at first),
    // each decaying within the step: a regular saw-tooth from step to step.
    int samplesPerStep = 1;
    double stepSpike = 0;    // A
    double currentNoise = 0; // A, uniform, on the current as measured
    int glitchRow = -1;      // a row of the first cycle whose current the instrument wrote 10 times too large
    // a row of the first cycle whose potential (column 2) or current (3) the export wrote as `unreadValue`
    int unreadRow = -1, unreadColumn = 2;
    double unreadValue = 0;
    const char* tag = "CV";
    bool scanRateInSetup = true; // else the scan rate is found from the rows' time
    std::function<double(double)> stamp = [](double t) { return t; }; // the time column as the instrument logs it
    std::function<void(int, RecordTable&)> edit; // changes cycle c's rows as written (odd rows), where set

    double faradaic(double e, int direction) const
    {
        const double x = direction * (e - (direction > 0 ? e0 : e0 - separation)) / width;
        const double wave = 1 / (1 + std::exp(-2 * x)), beyond = std::max(0.0, x);
        return direction * peak * (1 / (std::cosh(x) * std::cosh(x)) + tailShare * wave / std::sqrt(1 + beyond));
    }
    // The highest faradaic current of a sweep's rows (its magnitude): the most a peak's samples show of it.
    double sampledPeak(int direction) const
    {
        const int n = int(std::lround((high - low) / step));
        double best = 0;
        for (int k = 0; k < n; ++k)
            best = std::max(best, direction * faradaic(direction > 0 ? low + step * k : high - step * k, direction));
        return best;
    }
    // The peak potential of a sweep of the model, found on a grid of 1 uV.
    double peakPotential(int direction) const
    {
        double best = low;
        for (double e = low; e <= high; e += 1e-6)
            if (direction * faradaic(e, direction) > direction * faradaic(best, direction))
                best = e;
        return best;
    }

    QByteArray bytes() const
    {
        InstrumentRecord r = tagged(tag);
        if (scanRateInSetup)
            r.quantity("SCANRATE", rate * 1000);
        r.quantity("AREA", 1);
        const double dt = step / rate;
        const int n = int(std::lround((high - low) / step));
        double t = 0;
        Noise random;
        for (int c = 1; c <= cycles; ++c) {
            RecordTable& cycle = r.table(QStringLiteral("CURVE%1").arg(c), ScanColumns, ScanUnits);
            // a step of the potential e (direction: of the sweep, 0 where it is held) and its current
            auto add = [&](double e, double i, int direction, double far) {
                for (int j = 0; j < samplesPerStep; ++j) {
                    const double decay = samplesPerStep > 1 ? std::exp(-3.0 * (j + 1) / samplesPerStep) : 0;
                    double current = i + direction * stepSpike * decay + 0.3 * far * decay +
                                     (currentNoise > 0 ? currentNoise * random.next() : 0);
                    if (c == 1 && int(cycle.rows.size()) == glitchRow)
                        current *= 10;
                    double measured = e + potentialNoise * random.next();
                    if (potentialWobble > 0)
                        measured += potentialWobble * random.normal();
                    cycle.rows.push_back({double(cycle.rows.size()), stamp(t), measured, current});
                    if (c == 1 && int(cycle.rows.size()) == unreadRow + 1)
                        cycle.rows.back()[std::size_t(unreadColumn)] = unreadValue;
                    t += dt / samplesPerStep;
                }
            };
            for (int k = 0; k < n; ++k) {
                const double e = low + step * k;
                add(e, charging + faradaic(e, 1), 1, faradaic(e, 1));
            }
            // at the vertex: the charging current decays while the potential is held
            for (int k = 0; k < int(std::lround(vertexPause / dt)); ++k)
                add(high, charging * std::exp(-k * dt / 0.05) + faradaic(high, 1), 0, 0);
            for (int k = 0; k < n; ++k) {
                const double e = high - step * k;
                add(e, -charging + faradaic(e, -1), -1, faradaic(e, -1));
            }
            if (c == cycles)
                add(low, -charging + faradaic(low, -1), -1, faradaic(low, -1));
            if (edit)
                edit(c, cycle);
        }
        return r.bytes();
    }
};

// A stripping peak (no diffusion tail, 0.1 % of noise) `wide` at half height (sech^2: 1.7627 widths), its rows
// every `step` from `low` to `high`, `shift` below -0.2 V and above 0.6 V (so that the peaks lie between rows).
inline Voltammogram strippingPeak(double wide, double step, double shift)
{
    Voltammogram m;
    m.tailShare = 0;
    m.currentNoise = 1e-8;
    m.width = wide / 1.7627;
    m.step = step;
    m.low = -0.2 - shift;
    m.high = 0.6 + shift;
    return m;
}

// ---- reading a run -------------------------------------------------------------------------------------------

using StatusLine::said;

class SweepRecordsFixture : public RecordRunFixture
{
protected:
    // The scan rate Subtract Background takes for a record with an area of 1 cm^2: its charging current over Cdl.
    double scanRateTaken(const char* name, const QByteArray& bytes)
    {
        const QString background = analysed(name, bytes, 1);
        const double rate = said(background, QStringLiteral("charging current")) / said(background, QStringLiteral("Cdl"));
        EXPECT_TRUE(std::isfinite(rate)) << background.toStdString();
        return rate;
    }

};

} // namespace sweeps

// Works of the analysis library for bench/analysis/compare.py: Savitzky-Golay smoothing of 10^6 points, of
// 262,144 points and of a 262,144-row table column, the FFT of 2^19 points, the Kramers-Kronig test of a 60-point spectrum and
// background subtraction of 262,144 points.
//
//   analysis_bench [--serve | --rounds=N]
#include "BenchRounds.h"
#include "ZelvanBackgroundSubtract.h"
#include "ZelvanFFT.h"
#include "ZelvanSGFilter.h"
#include "ZelvanTable.h"
#include "numeric/BackgroundCurve.h"
#include "numeric/FourierTransform.h"
#include "numeric/KramersKronigFit.h"
#include "numeric/SavitzkyGolay.h"

#include <QCoreApplication>

#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>

namespace {

std::vector<double> noisySine(size_t n)
{
    std::mt19937 random(1);
    std::normal_distribution<double> noise(0, 0.1);
    std::vector<double> y(n);
    for (size_t i = 0; i < n; ++i)
        y[i] = std::sin(double(i) * 1e-3) + noise(random);
    return y;
}

// Keeps a result from being optimised away.
template <typename T>
void keep(const T& value)
{
    asm volatile("" : : "g"(&value) : "memory");
}

BenchRounds::Work savitzkyGolay1e6()
{
    auto y = std::make_shared<const std::vector<double>>(noisySine(1'000'000));
    return [y] {
        const auto c = SavitzkyGolay::coefficients(5, 5, 2, 0);
        keep(SavitzkyGolay::apply(*y, *c, 5, 5));
    };
}

// The bare filter over the 262,144 values of the table below, as doubles: what the table path adds shows
// beside it.
BenchRounds::Work savitzkyGolay262144()
{
    std::vector<double> y = noisySine(262'144);
    for (double& v : y)
        v = float(v);
    auto values = std::make_shared<const std::vector<double>>(std::move(y));
    return [values] {
        const auto c = SavitzkyGolay::coefficients(5, 5, 2, 0);
        keep(SavitzkyGolay::apply(*values, *c, 5, 5));
    };
}

// A table of 262,144 rows, time and a noisy sine, smoothed in its second column (11 points, quadratic).
BenchRounds::Work sgFilterTable262144()
{
    constexpr int Rows = 262'144;
    const std::vector<double> y = noisySine(Rows);
    auto table = std::make_shared<ZelvanTable>();
    table->Init("CURVE", "Curve", QStringList{"T", "Vf"}, QStringList{"T", "Vf"}, QStringList{"s", "V"});
    FloatArray2D data(2, Rows);
    for (int r = 0; r < Rows; ++r) {
        data.at(0, r) = float(r);
        data.at(1, r) = float(y[size_t(r)]);
    }
    table->AddArray(data);
    return [table] {
        ZelvanSGFilter filter;
        std::unique_ptr<ZelvanTable> smoothed(filter.Smooth(table.get(), 1, 2, Rows, 5, 5, 0));
        if (smoothed->Rows() != Rows)
            throw std::runtime_error("the smoothed table lost rows");
    };
}

BenchRounds::Work realFft2e19()
{
    auto y = std::make_shared<const std::vector<double>>(noisySine(size_t(1) << 19));
    return [y] { keep(FourierTransform::realForward(*y)); };
}

BenchRounds::Work zelvanFftCalculate2e19()
{
    const std::vector<double> y = noisySine(size_t(1) << 19);
    const QVariant data = QVariant::fromValue(QList<float>(y.begin(), y.end()));
    return [data] {
        ZelvanFFT fft;
        std::unique_ptr<ZelvanTable>(fft.Calculate(data));
    };
}

BenchRounds::Work kramersKronig60()
{
    std::vector<float> f, zr, zi, w, tcs;
    for (int i = 0; i < 60; ++i) {
        const double hz = std::pow(10.0, -2 + 7.0 * i / 59);
        const std::complex<double> z = 10.0 + 100.0 / (1.0 + 100.0 * 2e-5 * std::pow(std::complex<double>(0, 2 * M_PI * hz), 0.85));
        f.push_back(float(hz));
        zr.push_back(float(z.real()));
        zi.push_back(float(z.imag()));
        w.push_back(float(1 / std::norm(z)));
    }
    for (int k = 0; k < 20; ++k)
        tcs.push_back(float(std::pow(10.0, -6 + 8.0 * k / 19)));
    // A hundred fits per run, so that a run lasts long enough to time well.
    return [f, zr, zi, w, tcs] {
        for (int k = 0; k < 100; ++k)
            keep(KramersKronigFit::fit({zr, zi, f, w}, tcs));
    };
}

// A forward-reverse-forward scan of 262,144 points with its turning rows.
struct Scan
{
    std::vector<float> x, y;
    int vertex1 = 0, vertex2 = 0;
};

Scan cyclicScan(double offset)
{
    constexpr int n = 262'144;
    Scan s;
    s.vertex1 = n / 4;
    s.vertex2 = 3 * n / 4;
    for (int i = 0; i < n; ++i) {
        const double e = i < s.vertex1 ? -0.5 + double(i) / s.vertex1
                       : i < s.vertex2 ? 0.5 - double(i - s.vertex1) / (s.vertex1)
                                       : -1.5 + double(i - s.vertex2) / s.vertex1;
        s.x.push_back(float(e + offset));
        s.y.push_back(float(std::exp(e) + (i >= s.vertex1 && i < s.vertex2 ? -1 : 0)));
    }
    return s;
}

BenchRounds::Work backgroundSubtract262144()
{
    auto scans = std::make_shared<const std::pair<Scan, Scan>>(cyclicScan(0), cyclicScan(1e-6));
    return [scans] {
        const Scan& background = scans->first;
        const Scan& data = scans->second;
        const auto segments = BackgroundCurve::cut(background.x, background.y, background.vertex1, background.vertex2);
        keep(BackgroundCurve::subtract(segments, data.x, data.y, data.vertex1, data.vertex2));
    };
}

std::unique_ptr<ZelvanTable> tableOf(const Scan& s)
{
    auto table = std::make_unique<ZelvanTable>();
    table->Init("Scan", "Scan", QStringList{"E", "I"}, QStringList{"E", "I"}, QStringList{"V", "A"});
    FloatArray2D data(2, int(s.x.size()));
    for (size_t i = 0; i < s.x.size(); ++i) {
        data.at(0, int(i)) = s.x[i];
        data.at(1, int(i)) = s.y[i];
    }
    table->AddArray(data);
    return table;
}

BenchRounds::Work zelvanBackgroundSubtract262144()
{
    const Scan background = cyclicScan(0), data = cyclicScan(1e-6);
    std::shared_ptr<ZelvanTable> backgroundTable = tableOf(background), dataTable = tableOf(data);
    const int v1 = background.vertex1, v2 = background.vertex2, d1 = data.vertex1, d2 = data.vertex2;
    return [=] {
        ZelvanBackgroundSubtract subtract;
        subtract.SetBackground(backgroundTable.get(), 0, 1, v1, v2);
        std::unique_ptr<ZelvanTable>(subtract.Subtract(dataTable.get(), 0, 1, d1, d2));
    };
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchRounds::Program program({{"SavitzkyGolaySmooth1e6", savitzkyGolay1e6},
                                  {"ZelvanSGFilter262144", sgFilterTable262144},
                                  {"SavitzkyGolaySmooth262144", savitzkyGolay262144},
                                  {"RealFft2e19", realFft2e19},
                                  {"ZelvanFftCalculate2e19", zelvanFftCalculate2e19},
                                  {"KramersKronig60x100", kramersKronig60},
                                  {"BackgroundSubtract262144", backgroundSubtract262144},
                                  {"ZelvanBackgroundSubtract262144", zelvanBackgroundSubtract262144}});
    return program.main(argc, argv);
}

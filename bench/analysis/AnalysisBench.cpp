// Google Benchmarks of the analysis library: Savitzky-Golay smoothing of 10^6 points, the FFT of 2^19
// points, the Kramers-Kronig test of a 60-point spectrum and background subtraction of 262,144 points.
#include "ZelvanBackgroundSubtract.h"
#include "ZelvanFFT.h"
#include "ZelvanTable.h"
#include "numeric/BackgroundCurve.h"
#include "numeric/FourierTransform.h"
#include "numeric/KramersKronigFit.h"
#include "numeric/SavitzkyGolay.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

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

void SavitzkyGolaySmooth1e6(benchmark::State& state)
{
    const std::vector<double> y = noisySine(1'000'000);
    for (auto _ : state) {
        const auto c = SavitzkyGolay::coefficients(5, 5, 2, 0);
        benchmark::DoNotOptimize(SavitzkyGolay::apply(y, *c, 5, 5));
    }
}
BENCHMARK(SavitzkyGolaySmooth1e6)->Unit(benchmark::kMillisecond);

void RealFft2e19(benchmark::State& state)
{
    const std::vector<double> y = noisySine(size_t(1) << 19);
    for (auto _ : state)
        benchmark::DoNotOptimize(FourierTransform::realForward(y));
}
BENCHMARK(RealFft2e19)->Unit(benchmark::kMillisecond);

void ZelvanFftCalculate2e19(benchmark::State& state)
{
    const std::vector<double> y = noisySine(size_t(1) << 19);
    const QVariant data = QVariant::fromValue(QList<float>(y.begin(), y.end()));
    ZelvanFFT fft;
    for (auto _ : state)
        std::unique_ptr<ZelvanTable>(fft.Calculate(data));
}
BENCHMARK(ZelvanFftCalculate2e19)->Unit(benchmark::kMillisecond);

void KramersKronig60(benchmark::State& state)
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
    for (auto _ : state)
        benchmark::DoNotOptimize(KramersKronigFit::fit({zr, zi, f, w}, tcs));
}
BENCHMARK(KramersKronig60)->Unit(benchmark::kMicrosecond);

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

void BackgroundSubtract262144(benchmark::State& state)
{
    const Scan background = cyclicScan(0), data = cyclicScan(1e-6);
    for (auto _ : state) {
        const auto segments = BackgroundCurve::cut(background.x, background.y, background.vertex1, background.vertex2);
        benchmark::DoNotOptimize(BackgroundCurve::subtract(segments, data.x, data.y, data.vertex1, data.vertex2));
    }
}
BENCHMARK(BackgroundSubtract262144)->Unit(benchmark::kMillisecond);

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

void ZelvanBackgroundSubtract262144(benchmark::State& state)
{
    const Scan background = cyclicScan(0), data = cyclicScan(1e-6);
    const auto backgroundTable = tableOf(background), dataTable = tableOf(data);
    for (auto _ : state) {
        ZelvanBackgroundSubtract subtract;
        subtract.SetBackground(backgroundTable.get(), 0, 1, background.vertex1, background.vertex2);
        std::unique_ptr<ZelvanTable>(subtract.Subtract(dataTable.get(), 0, 1, data.vertex1, data.vertex2));
    }
}
BENCHMARK(ZelvanBackgroundSubtract262144)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

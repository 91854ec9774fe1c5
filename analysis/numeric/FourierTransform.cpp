#include "FourierTransform.h"

#include <fftw3.h>

#include <cassert>
#include <map>
#include <mutex>

namespace FourierTransform {

namespace {

static_assert(sizeof(Complex) == sizeof(fftw_complex), "std::complex<double> has the layout of fftw_complex");

fftw_complex* raw(Complex* values) { return reinterpret_cast<fftw_complex*>(values); }

enum class Kind { Forward, Inverse, RealForward, RealInverse };

// FFTW's plans, one per kind and length, made once and kept: making a plan is not thread-safe, running one
// is. Plans are made for any alignment, with FFTW's estimate (which leaves the arrays alone), so that they
// can run on other arrays of the same length and placement.
fftw_plan plan(Kind kind, size_t n, double* real, Complex* complex)
{
    static std::mutex lock;
    static std::map<std::pair<Kind, size_t>, fftw_plan> plans;
    const std::lock_guard<std::mutex> guard(lock);
    fftw_plan& p = plans[{kind, n}];
    if (!p) {
        const unsigned flags = FFTW_ESTIMATE | FFTW_UNALIGNED;
        const int length = int(n);
        switch (kind) {
        case Kind::Forward:
            p = fftw_plan_dft_1d(length, raw(complex), raw(complex), FFTW_FORWARD, flags);
            break;
        case Kind::Inverse:
            p = fftw_plan_dft_1d(length, raw(complex), raw(complex), FFTW_BACKWARD, flags);
            break;
        case Kind::RealForward:
            p = fftw_plan_dft_r2c_1d(length, real, raw(complex), flags);
            break;
        case Kind::RealInverse:
            p = fftw_plan_dft_c2r_1d(length, raw(complex), real, flags);
            break;
        }
    }
    return p;
}

} // namespace

bool isPowerOfTwo(size_t n) { return n != 0 && (n & (n - 1)) == 0; }

void transform(std::span<Complex> values, bool inverse)
{
    assert(isPowerOfTwo(values.size()));
    const size_t n = values.size();
    if (n < 2)
        return;
    fftw_execute_dft(plan(inverse ? Kind::Inverse : Kind::Forward, n, nullptr, values.data()), raw(values.data()),
                     raw(values.data()));
    if (inverse) {
        const double scale = 1.0 / double(n);
        for (Complex& v : values)
            v *= scale;
    }
}

std::vector<Complex> realForward(std::span<const double> values)
{
    const size_t n = values.size();
    assert(isPowerOfTwo(n) && n >= 2);
    std::vector<Complex> spectrum(n / 2 + 1);
    // A real-to-complex transform between two arrays leaves its input as it was.
    auto* input = const_cast<double*>(values.data());
    fftw_execute_dft_r2c(plan(Kind::RealForward, n, input, spectrum.data()), input, raw(spectrum.data()));
    return spectrum;
}

std::vector<double> realInverse(std::span<const Complex> halfSpectrum)
{
    assert(halfSpectrum.size() >= 2);
    const size_t n = 2 * (halfSpectrum.size() - 1);
    // The complex-to-real transform overwrites its input: it works on a copy.
    std::vector<Complex> work(halfSpectrum.begin(), halfSpectrum.end());
    std::vector<double> values(n);
    fftw_execute_dft_c2r(plan(Kind::RealInverse, n, values.data(), work.data()), raw(work.data()), values.data());
    const double scale = 1.0 / double(n);
    for (double& v : values)
        v *= scale;
    return values;
}

} // namespace FourierTransform

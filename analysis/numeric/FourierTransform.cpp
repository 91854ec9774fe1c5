#include "FourierTransform.h"

#include <cassert>
#include <cmath>
#include <numbers>

namespace FourierTransform {

namespace {

// e^(-2πik/N) for k = 0..N/2-1; exact values every 32 entries, products in between.
std::vector<Complex> twiddles(size_t n)
{
    std::vector<Complex> table(n / 2);
    const double step = -2 * std::numbers::pi / double(n);
    const Complex unit = std::polar(1.0, step);
    for (size_t k = 0; k < table.size(); ++k)
        table[k] = (k % 32 == 0) ? std::polar(1.0, step * double(k)) : table[k - 1] * unit;
    return table;
}

void bitReverse(std::span<Complex> a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
}

// Forward transform with a twiddle table made for a length `stride` times this one.
void forward(std::span<Complex> a, const std::vector<Complex>& table, size_t stride)
{
    const size_t n = a.size();
    bitReverse(a);
    for (size_t len = 2; len <= n; len <<= 1) {
        const size_t half = len / 2;
        const size_t step = stride * (n / len);
        for (size_t start = 0; start < n; start += len) {
            Complex* lo = &a[start];
            Complex* hi = lo + half;
            for (size_t j = 0; j < half; ++j) {
                const Complex t = hi[j] * table[j * step];
                hi[j] = lo[j] - t;
                lo[j] += t;
            }
        }
    }
}

} // namespace

bool isPowerOfTwo(size_t n) { return n != 0 && (n & (n - 1)) == 0; }

void transform(std::span<Complex> values, bool inverse)
{
    assert(isPowerOfTwo(values.size()));
    if (values.size() < 2)
        return;
    if (inverse)
        for (Complex& v : values)
            v = std::conj(v);
    forward(values, twiddles(values.size()), 1);
    if (inverse) {
        const double scale = 1.0 / double(values.size());
        for (Complex& v : values)
            v = std::conj(v) * scale;
    }
}

std::vector<Complex> realForward(std::span<const double> values)
{
    const size_t n = values.size();
    assert(isPowerOfTwo(n) && n >= 2);
    const size_t half = n / 2;
    std::vector<Complex> z(half);
    for (size_t j = 0; j < half; ++j)
        z[j] = Complex(values[2 * j], values[2 * j + 1]);
    const std::vector<Complex> table = twiddles(n);
    forward(z, table, 2);
    std::vector<Complex> spectrum(half + 1);
    for (size_t k = 0; k <= half; ++k) {
        const Complex a = z[k % half];
        const Complex b = std::conj(z[(half - k) % half]);
        const Complex even = 0.5 * (a + b);
        const Complex odd = Complex(0, -0.5) * (a - b);
        const Complex w = k < half ? table[k] : Complex(-1, 0);
        spectrum[k] = even + w * odd;
    }
    return spectrum;
}

std::vector<double> realInverse(std::span<const Complex> halfSpectrum)
{
    assert(halfSpectrum.size() >= 2);
    const size_t half = halfSpectrum.size() - 1;
    const size_t n = 2 * half;
    const std::vector<Complex> table = twiddles(n);
    std::vector<Complex> z(half);
    for (size_t k = 0; k < half; ++k) {
        const Complex a = halfSpectrum[k];
        const Complex b = std::conj(halfSpectrum[half - k]);
        const Complex even = 0.5 * (a + b);
        const Complex odd = 0.5 * (a - b) * std::conj(table[k]);
        z[k] = std::conj(even + Complex(0, 1) * odd); // conjugated for the inverse by a forward pass
    }
    forward(z, table, 2);
    std::vector<double> values(n);
    const double scale = 1.0 / double(half);
    for (size_t j = 0; j < half; ++j) {
        const Complex v = std::conj(z[j]) * scale;
        values[2 * j] = v.real();
        values[2 * j + 1] = v.imag();
    }
    return values;
}

} // namespace FourierTransform

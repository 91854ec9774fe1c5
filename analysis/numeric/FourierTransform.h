#pragma once
// Fast Fourier transforms of power-of-two lengths, complex in place and of real sequences, computed by
// FFTW (Debian's libfftw3) behind this interface.
#include <complex>
#include <span>
#include <vector>

namespace FourierTransform {

using Complex = std::complex<double>;

bool isPowerOfTwo(size_t n);

// X_k = Σ x_j·e^(∓2πijk/N) in place: forward (negative exponent) or inverse (positive exponent,
// divided by N).
void transform(std::span<Complex> values, bool inverse);

// The spectrum X_0..X_{N/2} of N real values (N a power of two, at least 2).
std::vector<Complex> realForward(std::span<const double> values);

// The N real values whose spectrum is X_0..X_{N/2} (the inverse of realForward).
std::vector<double> realInverse(std::span<const Complex> halfSpectrum);

} // namespace FourierTransform

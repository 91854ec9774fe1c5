#pragma once
// The Kramers-Kronig test of an impedance spectrum: one weighted linear least-squares fit to a series R, C,
// L and a chain of RC elements of given time constants, solved through its normal equations by LAPACK.
#include <span>
#include <vector>

namespace KramersKronigFit {

struct Spectrum
{
    std::span<const float> real;
    std::span<const float> imaginary;
    std::span<const float> frequencyHz; // ω = 2π·f
    std::span<const float> weights;
};

struct Result
{
    int solverInfo = 0;                   // dgesv's code; the rest is set only when it is 0
    std::vector<double> unknowns;         // R, 1/C, the RC resistances, L
    std::vector<float> fittedReal;        // per point (computed in double, kept as float)
    std::vector<float> fittedImaginary;
    double chiSquare = 0;                 // (1/N) Σ w·((Z' − Z'fit)² + (Z" − Z"fit)²)
};

// All spectrum arrays of equal length N ≥ 1.
Result fit(const Spectrum& spectrum, std::span<const float> timeConstants);

} // namespace KramersKronigFit

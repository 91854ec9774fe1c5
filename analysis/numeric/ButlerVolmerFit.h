#pragma once
// The Butler-Volmer curve I(E) = Icorr·(exp(ba·(E − Ecorr)) − exp(−bc·(E − Ecorr))) fitted to a range of
// a polarisation curve by Levenberg-Marquardt on its four parameters, with a starting point that can be
// estimated from the data.
#include <span>
#include <stdexcept>

namespace ButlerVolmerFit {

struct Parameters
{
    double icorr = 0;
    double ecorr = 0;
    double bc = 0; // cathodic exponent coefficient (1/potential)
    double ba = 0; // anodic exponent coefficient

    bool finite() const;
};

double current(const Parameters& p, double potential);

// The rows first..last (inclusive, first ≤ last, both inside the data) of the potentials and currents.
struct Range
{
    std::span<const float> potentials;
    std::span<const float> currents;
    int first = 0;
    int last = 0;
};

// The starting point estimated from three points of the curve (or from one slope, or Icorr = −1 with zero
// coefficients when either sign has fewer than three points).
Parameters estimateStart(const Range& range);

// Weights of the residuals: 2: none; 3: 1/|I|; otherwise 1/I² (|I| at least 1e-8).
enum class Weighting { Relative = 1, None = 2, SquareRoot = 3 };
Weighting weightingOf(int method);

struct Result
{
    Parameters parameters;
    double chiSquare = 0; // at the last accepted point, not divided by the point count
};

// Thrown when the normal equations are singular.
struct SingularMatrix : std::runtime_error
{
    SingularMatrix() : std::runtime_error("singular matrix") {}
};

// At most maxIterations steps, accepted or not; ends on convergence or when the damping exceeds 10.
Result fit(const Range& range, const Parameters& start, int maxIterations, Weighting weighting);

} // namespace ButlerVolmerFit

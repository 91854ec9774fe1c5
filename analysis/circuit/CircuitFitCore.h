#pragma once
// What the Levenberg-Marquardt and the simplex circuit fits share: the measured spectrum and its
// weights, the limit test, the curvature matrix and gradient of the weighted chi-square, Gauss-Jordan
// elimination and the error estimates from the covariance.
#include "VexDispatch.h"
#include "ZelvanModel.h"

#include <array>
#include <vector>

namespace CircuitFit {

constexpr int N = ZelvanModel::MaxParams;
using Matrix = std::array<std::array<double, N>, N>;
using Vector = std::array<double, N>;

// The spectrum a fit works on. All arrays hold count() points.
struct Spectrum
{
    std::vector<float> frequency, real, imag, modulus, zsig;
    std::vector<char> use;  // nonzero: the point takes part
    int weighting = 0;      // 1: weight 1; 2: weight Zsig; anything else: 1/Modulus^2

    int count() const { return int(frequency.size()); }
    // Inline, for both builds of the sums that use it (VexDispatch.h).
    VEX_INLINE double weight(int k) const
    {
        switch (weighting) {
        case 1:
            return 1.0;
        case 2:
            return zsig[size_t(k)];
        default: {
            const double m = modulus[size_t(k)];
            return 1.0 / (m * m);
        }
        }
    }
};

// Every parameter lies within its enabled limits (a value equal to a limit is inside).
bool withinLimits(const ZelvanModel& model);

// Model indices of the free parameters in ascending order.
std::vector<int> freeParameters(const ZelvanModel& model);

// Weighted chi-square at the model's current values, and with alpha/beta the curvature matrix and the
// gradient over the free parameters (full symmetric matrix). Derivatives come from the model unless
// given per point by derivativesAt. False when a value lies outside its limits or anything is not finite.
struct Curvature
{
    Matrix alpha{};
    Vector beta{};
    double chiSquare = 0.0;
};
bool computeCurvature(ZelvanModel& model, const Spectrum& data, const std::vector<int>& free, Curvature& out);

// Solves a x = b in place by Gauss-Jordan elimination with full pivoting over the leading n x n block;
// a becomes its inverse. Raises CircuitFault::PivotUsedTwice or ZeroPivot for a singular matrix.
void gaussJordan(Matrix& a, int n, Vector& b);

// Error estimates from the covariance of the free parameters: sqrt(0.0001 |Q(P) C_ii|), Q the 0.90
// quantile of chi-square with P (all model parameters) degrees of freedom; locked parameters get 0.
void setErrorEstimates(ZelvanModel& model, const std::vector<int>& free, const Matrix& covariance);

// The 0.90 chi-square quantile for 0..25 degrees of freedom.
double chiSquareQuantile(int degrees);

} // namespace CircuitFit

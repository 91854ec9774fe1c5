/*
 * Accumulates the weighted normal equations of the linear least-squares fit to m + 3 basis
 * functions over all points, solves them with LAPACK's dgesv, then evaluates the fitted spectrum
 * with the solution and averages the weighted squared residuals. basis is called twice per point,
 * once in each pass.
 */
#include "KramersKronigFit.h"

#include <cmath>

extern "C" void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b,
                       const int* ldb, int* info);

namespace KramersKronigFit {

namespace {

constexpr double TwoPi = 6.283185307179586;

// Real and imaginary basis values of the F unknowns at angular frequency ω.
void basis(double omega, std::span<const float> tcs, std::vector<double>& re, std::vector<double>& im)
{
    const size_t m = tcs.size();
    re.assign(m + 3, 0.0);
    im.assign(m + 3, 0.0);
    // Index 0 is the series resistance, 1 is 1/C with imaginary part −1/ω, 2..m+1 are the RC
    // elements (1/(1 + iωτ) split into its parts), and m + 2 is L; this is the order of
    // Result::unknowns.
    re[0] = 1;
    im[1] = -1 / omega;
    for (size_t k = 0; k < m; ++k) {
        const double wt = omega * tcs[k];
        const double d = 1 + wt * wt;
        re[k + 2] = 1 / d;
        im[k + 2] = -wt / d;
    }
    im[m + 2] = omega;
}

} // namespace

Result fit(const Spectrum& spectrum, std::span<const float> timeConstants)
{
    const size_t n = spectrum.real.size();
    const size_t m = timeConstants.size();
    const int unknowns = int(m + 3);
    Result result;

    // Normal equations, column-major for LAPACK (the matrix is symmetric either way).
    std::vector<double> a(size_t(unknowns) * size_t(unknowns), 0.0);
    std::vector<double> b(size_t(unknowns), 0.0);
    std::vector<double> re, im;
    for (size_t i = 0; i < n; ++i) {
        const double omega = TwoPi * spectrum.frequencyHz[i];
        const double w = spectrum.weights[i];
        basis(omega, timeConstants, re, im);
        for (int j = 0; j < unknowns; ++j) {
            // Real and imaginary parts enter as separate equations sharing the unknowns, so each
            // point adds w·(re_j·re_l + im_j·im_l) to the matrix.
            b[size_t(j)] += w * (spectrum.real[i] * re[size_t(j)] + spectrum.imaginary[i] * im[size_t(j)]);
            for (int l = 0; l < unknowns; ++l)
                a[size_t(l) * size_t(unknowns) + size_t(j)] += w * (re[size_t(j)] * re[size_t(l)] + im[size_t(j)] * im[size_t(l)]);
        }
    }
    std::vector<int> pivots(size_t(unknowns), 0);
    const int rhs = 1;
    // dgesv overwrites a with its LU factors and b with the solution; a nonzero info leaves every
    // other field of the result empty.
    dgesv_(&unknowns, &rhs, a.data(), &unknowns, pivots.data(), b.data(), &unknowns, &result.solverInfo);
    if (result.solverInfo != 0)
        return result;
    result.unknowns = b;

    result.fittedReal.resize(n);
    result.fittedImaginary.resize(n);
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        basis(TwoPi * spectrum.frequencyHz[i], timeConstants, re, im);
        double zr = 0, zi = 0;
        for (int j = 0; j < unknowns; ++j) {
            zr += b[size_t(j)] * re[size_t(j)];
            zi += b[size_t(j)] * im[size_t(j)];
        }
        result.fittedReal[i] = float(zr);
        result.fittedImaginary[i] = float(zi);
        const double dr = spectrum.real[i] - zr;
        const double di = spectrum.imaginary[i] - zi;
        sum += spectrum.weights[i] * (dr * dr + di * di);
    }
    // Divided by the point count N, not by N minus the number of unknowns.
    result.chiSquare = n > 0 ? sum / double(n) : 0;
    return result;
}

} // namespace KramersKronigFit

/*
 * Fits the current Icorr·(exp(ba·(E−Ecorr)) − exp(−bc·(E−Ecorr))) to rows first..last of a
 * potential/current range. estimateStart derives a start from the curve's shape, and fit refines
 * it by Levenberg–Marquardt. evaluate builds chi-square, the vector beta and the symmetric matrix
 * alpha for one parameter set. Each iteration solves the damped system by Gauss–Jordan elimination
 * and accepts the trial only when chi-square falls.
 */
#include "ButlerVolmerFit.h"

#include "LinearSolvers.h"

#include <array>
#include <cmath>
#include <vector>

namespace ButlerVolmerFit {

namespace {

constexpr int Count = 4; // Icorr, Ecorr, bc, ba

struct Normal
{
    double chiSquare = 0;
    std::array<double, Count> beta{};
    std::array<double, Count * Count> alpha{};
};

std::array<double, Count> asArray(const Parameters& p) { return {p.icorr, p.ecorr, p.bc, p.ba}; }
Parameters fromArray(const std::array<double, Count>& a) { return {a[0], a[1], a[2], a[3]}; }

Normal evaluate(const Range& range, const std::vector<double>& weights, const Parameters& p)
{
    Normal n;
    for (int k = range.first; k <= range.last; ++k) {
        const double e = range.potentials[size_t(k)];
        const double shift = e - p.ecorr;
        const double ea = std::exp(p.ba * shift);
        const double ec = std::exp(-p.bc * shift);
        const double d = double(range.currents[size_t(k)]) - p.icorr * (ea - ec);
        // grad holds the partial derivatives of the model current, in the order Icorr, Ecorr, bc,
        // ba. For example, ∂/∂bc of Icorr·(ea − ec) is Icorr·shift·ec, because ec =
        // exp(−bc·shift). beta sums w·d·grad, so solving alpha·step = beta moves the parameters
        // downhill in chi-square.
        const std::array<double, Count> grad{ea - ec, -p.icorr * (p.ba * ea + p.bc * ec), p.icorr * shift * ec,
                                             p.icorr * shift * ea};
        const double w = weights[size_t(k - range.first)];
        n.chiSquare += w * d * d;
        for (int r = 0; r < Count; ++r) {
            n.beta[size_t(r)] += w * d * grad[size_t(r)];
            // Only the lower triangle is summed here; the loop after this one mirrors it into the
            // upper triangle.
            for (int j = 0; j <= r; ++j)
                n.alpha[size_t(r * Count + j)] += w * grad[size_t(r)] * grad[size_t(j)];
        }
    }
    for (int r = 0; r < Count; ++r)
        for (int j = r + 1; j < Count; ++j)
            n.alpha[size_t(r * Count + j)] = n.alpha[size_t(j * Count + r)];
    return n;
}

// Returns the row of first..last whose potential is nearest target, the first such row on ties.
int nearestRow(const Range& range, double target)
{
    int best = range.first;
    double bestDistance = std::fabs(double(range.potentials[size_t(best)]) - target);
    for (int k = range.first + 1; k <= range.last; ++k) {
        const double distance = std::fabs(double(range.potentials[size_t(k)]) - target);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = k;
        }
    }
    return best;
}

} // namespace

bool Parameters::finite() const
{
    return std::isfinite(icorr) && std::isfinite(ecorr) && std::isfinite(bc) && std::isfinite(ba);
}

double current(const Parameters& p, double potential)
{
    const double shift = potential - p.ecorr;
    return p.icorr * (std::exp(p.ba * shift) - std::exp(-p.bc * shift));
}

Weighting weightingOf(int method)
{
    // Method 2 maps to None, 3 to SquareRoot, and any other value to Relative.
    return method == 2 ? Weighting::None : method == 3 ? Weighting::SquareRoot : Weighting::Relative;
}

Parameters estimateStart(const Range& range)
{
    const auto& v = range.potentials;
    const auto& i = range.currents;
    int minRow = range.first, maxRow = range.first;
    int quietRow = range.first;
    // Finds the rows of lowest and highest potential and of smallest |current|; the potential of
    // the last becomes the Ecorr estimate.
    for (int k = range.first; k <= range.last; ++k) {
        if (v[size_t(k)] < v[size_t(minRow)])
            minRow = k;
        if (v[size_t(k)] > v[size_t(maxRow)])
            maxRow = k;
        if (std::fabs(i[size_t(k)]) < std::fabs(i[size_t(quietRow)]))
            quietRow = k;
    }
    int positive = 0, negative = 0;
    for (int k = range.first + 1; k <= range.last; ++k) {
        positive += i[size_t(k)] > 0;
        negative += i[size_t(k)] < 0;
    }
    // With fewer than three currents of either sign, counted from the second row, the result is
    // Icorr = −1 with the other values 0.
    if (positive < 3 || negative < 3)
        return Parameters{-1, 0, 0, 0};

    const double eg = v[size_t(quietRow)];
    const double vmin = v[size_t(minRow)], vmax = v[size_t(maxRow)];
    // The end of the scan nearer to Ecorr sets the probe distance d. With Ecorr 0 and a range of
    // −0.1 to 0.3, d = −0.1, so i1 is the row nearest +0.1 and i2 the row nearest −0.05.
    const bool lowEnd = eg - vmin <= vmax - eg;
    const double d = lowEnd ? vmin - eg : vmax - eg;
    const double s = lowEnd ? -1 : 1;
    const int m = lowEnd ? minRow : maxRow;
    const int i1 = nearestRow(range, eg - d);
    const int i2 = nearestRow(range, eg + d / 2);
    const double im = i[size_t(m)], ii1 = i[size_t(i1)], ii2 = i[size_t(i2)];
    // Let u = exp(ba·d/2) and v = exp(−bc·d/2). The model gives r1 = u²v² and r2 = u + v, so u and
    // v are the roots of t² − r2·t + √r1 = 0. s makes u the smaller root when d is negative, and
    // Icorr = ii2/(u − v) = ii2/c.
    const double r1 = -im / ii1;
    const double r2 = im / ii2;

    Parameters p;
    p.ecorr = eg;
    const double discriminant = r2 * r2 - 4 * std::sqrt(r1);
    if (r1 > 0 && r2 > 0 && discriminant >= 0) {
        const double c = s * std::sqrt(discriminant);
        p.bc = -2 * std::log((r2 - c) / 2) / d;
        p.ba = 2 * std::log((r2 + c) / 2) / d;
        p.icorr = ii2 / c;
        return p;
    }
    // Without real roots, ba and bc are taken as equal. b is the slope of ln|i| between the end
    // row and i2, and Icorr then solves im = Icorr·(e^x − e^−x).
    const float vm = v[size_t(m)], v2 = v[size_t(i2)];
    const double b = lowEnd ? (std::log(float(-im)) - std::log(float(-ii2))) / double(v2 - vm)
                            : (std::log(float(im)) - std::log(float(ii2))) / double(vm - v2);
    p.ba = p.bc = b;
    const double x = b * (double(vm) - eg);
    p.icorr = im / (std::exp(x) - std::exp(-x));
    return p;
}

Result fit(const Range& range, const Parameters& start, int maxIterations, Weighting weighting)
{
    std::vector<double> weights;
    weights.reserve(size_t(range.last - range.first + 1));
    for (int k = range.first; k <= range.last; ++k) {
        const double magnitude = std::max(std::fabs(double(range.currents[size_t(k)])), 1e-8);
        // |i| is floored at 1e-8. Relative weights by 1/|i|² and SquareRoot by 1/|i|, so |i| =
        // 1e-3 gives weights of 1e6 and 1e3.
        const double c = weighting == Weighting::None ? 1.0
            : weighting == Weighting::SquareRoot    ? 1.0 / std::sqrt(magnitude)
                                                    : 1.0 / magnitude;
        weights.push_back(c * c);
    }

    double lambda = 0.001;
    Parameters current = start;
    Normal saved = evaluate(range, weights, current);
    double previous = saved.chiSquare;
    for (int iteration = 0; iteration < maxIterations; ++iteration) {
        std::array<double, Count * Count> a = saved.alpha;
        std::array<double, Count> step = saved.beta;
        // Scaling the diagonal by 1 + λ damps the step; a larger λ gives a shorter, more
        // gradient-like step.
        for (int r = 0; r < Count; ++r)
            a[size_t(r * Count + r)] *= 1 + lambda;
        // step holds the solved increment afterwards; any status other than Solved throws
        // SingularMatrix.
        if (LinearSolvers::gaussJordan(a, step, Count) != LinearSolvers::GaussJordanStatus::Solved)
            throw SingularMatrix();

        const std::array<double, Count> now = asArray(current);
        std::array<double, Count> trial{};
        for (int r = 0; r < Count; ++r)
            trial[size_t(r)] = now[size_t(r)] + step[size_t(r)];
        // A negative trial value is replaced by a tenth of the current one, so bc = 20 with a step
        // of −25 becomes 2.
        for (int r : {0, 2, 3}) // Icorr, bc and ba stay positive
            if (trial[size_t(r)] < 0)
                trial[size_t(r)] = now[size_t(r)] / 10;

        const Normal tried = evaluate(range, weights, fromArray(trial));
        if (tried.chiSquare < previous) {
            // The fit has converged when chi-square falls by less than 1e-5 of its new value. Each
            // accepted step divides λ by about √10 and each rejected one multiplies it by √10; the
            // loop stops once λ exceeds 10.
            const bool converged = previous - tried.chiSquare < 0.00001 * tried.chiSquare;
            lambda *= 0.316;
            current = fromArray(trial);
            previous = tried.chiSquare;
            saved = tried;
            if (converged)
                break;
        } else {
            lambda *= 3.162;
            if (lambda > 10)
                break;
        }
    }
    // Returns the last accepted parameters and their chi-square. These are the start and its
    // chi-square when no trial improved or maxIterations is 0 or less.
    return Result{current, previous};
}

} // namespace ButlerVolmerFit

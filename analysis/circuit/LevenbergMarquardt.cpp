/*
 * Fits the model's free parameters by damped Gauss-Newton steps. Each iteration scales the
 * curvature diagonal by 1 + lambda, solves for a step, and keeps it only if chi-square falls or
 * barely changes. A rejected step restores the saved values and raises lambda tenfold; an accepted
 * one lowers it tenfold. Four negligible steps in a row end the fit as converged.
 */
#include "LevenbergMarquardt.h"

#include "CircuitFault.h"

#include <cmath>

namespace CircuitFit {
namespace {

VEX_INLINE LmOutcome levenbergMarquardtBody(ZelvanModel& model, const Spectrum& data, int maxIterations)
{
    const std::vector<int> free = freeParameters(model);
    const int nf = int(free.size());
    Curvature current;
    if (!computeCurvature(model, data, free, current))
        raiseCircuitFault(CircuitFault::InvalidStart);

    double lambda = 1.0;
    double previous = current.chiSquare;
    int negligible = 0;
    LmOutcome outcome;
    Curvature trial;
    while (outcome.iterations < maxIterations && negligible < 4) {
        ++outcome.iterations;
        const auto savedValues = model.ParamValues;
        Matrix damped = current.alpha;
        for (int i = 0; i < nf; ++i)
            damped[size_t(i)][size_t(i)] *= 1.0 + lambda;
        Vector step = current.beta;
        gaussJordan(damped, nf, step);
        for (int i = 0; i < nf; ++i)
            model.ParamValues[size_t(free[size_t(i)])] += step[size_t(i)];

        const bool ok = computeCurvature(model, data, free, trial);
        const double chi = trial.chiSquare;
        // Negligible means a relative change under 1e-4: from 100.0, any chi-square strictly
        // between 99.99 and 100.01 counts.
        const bool isNegligible = ok && chi >= 0.0 && std::fabs(previous - chi) < 0.0001 * previous;
        const bool better = ok && chi >= 0.0 && !isNegligible && chi < previous;
        if (!isNegligible && !better) {
            lambda *= 10.0;
            model.ParamValues = savedValues;
            negligible = 0;
            continue;
        }
        lambda *= 0.1;
        negligible = better ? 0 : negligible + 1;
        previous = chi;
        current = trial;
    }
    outcome.chiSquare = previous;
    outcome.converged = negligible >= 4;

    // The error estimates come from the undamped curvature of the last accepted point.
    Matrix covariance = current.alpha;
    Vector rhs = current.beta;
    gaussJordan(covariance, nf, rhs);
    setErrorEstimates(model, free, covariance);
    return outcome;
}

} // namespace

VEX_DISPATCHED(LmOutcome, levenbergMarquardt, (ZelvanModel& model, const Spectrum& data, int maxIterations),
               (model, data, maxIterations))

} // namespace CircuitFit

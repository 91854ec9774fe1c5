#pragma once
// Levenberg-Marquardt fit of a circuit model's free parameters to a spectrum, with analytic derivatives.
#include "CircuitFitCore.h"

namespace CircuitFit {

struct LmOutcome
{
    double chiSquare = 0.0; // weighted sum of squared residuals at the result
    int iterations = 0;
    bool converged = false; // stopped by its rule (four negligible steps), not by the iteration limit
};

// Starts from the model's ParamValues (with its ParamLocks and limits); leaves the fitted values in the
// model and the error estimates in ParamErrors. Raises CircuitFault::InvalidStart when the chi-square
// cannot be computed at the start values, PivotUsedTwice/ZeroPivot for a singular system.
LmOutcome levenbergMarquardt(ZelvanModel& model, const Spectrum& data, int maxIterations);

} // namespace CircuitFit

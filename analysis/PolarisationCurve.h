#pragma once
// What the Tafel and E-log-I fits share: their potential and current arguments, their row range, the
// argument-failure texts "<class>:Fit - <reason>" (without the leading "C") and the curve table they return.
#include "AnalysisFrame.h"

#include <functional>
#include <vector>

class ZelvanTable;

namespace PolarisationCurve {

struct Arguments
{
    std::vector<float> potentials, currents;
    int lower = 0, upper = 0; // inclusive, lower ≤ upper, both inside the data
};

// Limits given high to low are swapped. Fails with "Unable to access number of arguments (Vdata).",
// "Unable to determine 'Idata' array size.", "Incorrect 'Idata' array size.", "Invalid Lower Limit." or
// "Invalid Upper Limit.".
Arguments take(const char* className, const QVariant& vdata, const QVariant& idata, int lowerLimit, int upperLimit);

// Throws "<class>:Fit - <reason>".
[[noreturn]] void fail(const char* className, const char* reason);

// The "Fit" table of two columns (potential, model current at every potential); when it cannot be made
// the fit fails with "<class>:Fit - Unable to perform best fit.".
ZelvanTable* curveTable(const char* className, const QString& prompt, const std::vector<float>& potentials,
                        const std::function<double(double)>& current, const QString& vUnits, const QString& iUnits);

} // namespace PolarisationCurve

#include "PolarisationCurve.h"

#include "ZelvanTable.h"

#include <utility>

namespace PolarisationCurve {

void fail(const char* className, const char* reason)
{
    AnalysisFrame::failWith(QLatin1String(className),
                            QStringLiteral("%1:Fit - %2").arg(QLatin1String(className), QLatin1String(reason)));
}

Arguments take(const char* className, const QVariant& vdata, const QVariant& idata, int lowerLimit, int upperLimit)
{
    auto v = AnalysisFrame::floatsOf(vdata);
    if (!v)
        fail(className, "Unable to access number of arguments (Vdata).");
    auto i = AnalysisFrame::floatsOf(idata);
    if (!i)
        fail(className, "Unable to determine 'Idata' array size.");
    const int n = int(v->size());
    if (int(i->size()) != n)
        fail(className, "Incorrect 'Idata' array size.");
    if (upperLimit < lowerLimit)
        std::swap(lowerLimit, upperLimit);
    if (lowerLimit < 0)
        fail(className, "Invalid Lower Limit.");
    if (upperLimit >= n)
        fail(className, "Invalid Upper Limit.");
    return Arguments{std::move(*v), std::move(*i), lowerLimit, upperLimit};
}

ZelvanTable* curveTable(const char* className, const QString& prompt, const std::vector<float>& potentials,
                        const std::function<double(double)>& current, const QString& vUnits, const QString& iUnits)
{
    const int n = int(potentials.size());
    FloatArray2D curve(2, n);
    for (int row = 0; row < n; ++row) {
        const float potential = potentials[size_t(row)];
        curve.at(0, row) = potential;
        curve.at(1, row) = float(current(potential));
    }
    return AnalysisFrame::resultTableOr(
        QLatin1String(className), QStringLiteral("%1:Fit - Unable to perform best fit.").arg(QLatin1String(className)),
        {QStringLiteral("Fit"), prompt, {QStringLiteral("COL0"), QStringLiteral("COL1")},
         {QStringLiteral("Voltage"), QStringLiteral("Current")}, {vUnits, iUnits}},
        curve);
}

} // namespace PolarisationCurve

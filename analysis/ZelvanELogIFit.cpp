#include "ZelvanELogIFit.h"

#include "PolarisationCurve.h"
#include "numeric/LineRegression.h"

#include <cmath>

namespace {
constexpr double Ln10 = 2.302585;
constexpr float Threshold = 1e-12f;
} // namespace

ZelvanTable* ZelvanELogIFit::Fit(const QVariant& vdata, const QVariant& idata, const QString& vUnits,
                                 const QString& iUnits, int lowerLimit, int upperLimit, double ecorr,
                                 const QVariant& positive)
{
    const PolarisationCurve::Arguments a = PolarisationCurve::take(ClassName, vdata, idata, lowerLimit, upperLimit);
    if (!std::isfinite(ecorr)) // every potential's distance from it, and so the line, would not be a number
        PolarisationCurve::fail(ClassName, "Ecorr must be finite.");
    const bool anodic = AnalysisFrame::isNonZero(positive);
    std::vector<double> x, y;
    for (int row = a.lower; row <= a.upper; ++row) {
        const float current = a.currents[size_t(row)];
        if (anodic ? current >= Threshold : current <= -Threshold) {
            x.push_back(double(float(double(a.potentials[size_t(row)]) - ecorr)));
            y.push_back(double(std::log(anodic ? current : -current)));
        }
    }
    if (x.empty())
        PolarisationCurve::fail(ClassName, "Ndata cannot equal zero.");
    const auto line = LineRegression::fit(x, y);
    if (!line)
        PolarisationCurve::fail(ClassName, "St2 cannot equal zero.");

    m_beta = anodic ? Ln10 / line->slope : -Ln10 / line->slope;
    m_icorr = std::exp(line->intercept);
    const double sign = anodic ? 1 : -1;
    return PolarisationCurve::curveTable(
        ClassName, QStringLiteral("ELogI Fit"), a.potentials,
        [&](double e) { return sign * m_icorr * std::exp(sign * Ln10 * (e - ecorr) / m_beta); }, vUnits, iUnits);
}

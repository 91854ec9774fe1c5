#include "ZelvanELogIFit.h"

#include "ZelvanTable.h"
#include "numeric/LineRegression.h"

#include <cmath>
#include <utility>


namespace {

constexpr double Ln10 = 2.302585;
constexpr float Threshold = 1e-12f;

// This class's texts begin "ZelvanELogIFit:Fit - ", without the leading "C".
[[noreturn]] void fail(const char* reason)
{
    AnalysisFrame::failWith(ZelvanELogIFit::ClassName, QStringLiteral("ZelvanELogIFit:Fit - ") + QLatin1String(reason));
}

} // namespace

ZelvanTable* ZelvanELogIFit::Fit(const QVariant& vdata, const QVariant& idata, const QString& vUnits,
                                 const QString& iUnits, int lowerLimit, int upperLimit, double ecorr,
                                 const QVariant& positive)
{
    const auto v = AnalysisFrame::floatsOf(vdata);
    if (!v)
        fail("Unable to access number of arguments (Vdata).");
    const auto i = AnalysisFrame::floatsOf(idata);
    if (!i)
        fail("Unable to determine 'Idata' array size.");
    const int n = int(v->size());
    if (int(i->size()) != n)
        fail("Incorrect 'Idata' array size.");
    if (upperLimit < lowerLimit)
        std::swap(lowerLimit, upperLimit);
    if (lowerLimit < 0)
        fail("Invalid Lower Limit.");
    if (upperLimit >= n)
        fail("Invalid Upper Limit.");

    const bool anodic = AnalysisFrame::isNonZero(positive);
    std::vector<double> x, y;
    for (int row = lowerLimit; row <= upperLimit; ++row) {
        const float current = (*i)[size_t(row)];
        if (anodic ? current >= Threshold : current <= -Threshold) {
            x.push_back(double(float(double((*v)[size_t(row)]) - ecorr)));
            y.push_back(double(float(std::log(anodic ? current : -current))));
        }
    }
    if (x.empty())
        fail("Ndata cannot equal zero.");
    const auto line = LineRegression::fit(x, y);
    if (!line)
        fail("St2 cannot equal zero.");

    m_beta = anodic ? Ln10 / line->slope : -Ln10 / line->slope;
    m_icorr = std::exp(line->intercept);

    const double sign = anodic ? 1 : -1;
    FloatArray2D curve(2, n);
    for (int row = 0; row < n; ++row) {
        const double potential = (*v)[size_t(row)];
        curve.at(0, row) = float(potential);
        curve.at(1, row) = float(sign * m_icorr * std::exp(sign * Ln10 * (potential - ecorr) / m_beta));
    }
    return AnalysisFrame::resultTableOr(
        ClassName, QStringLiteral("ZelvanELogIFit:Fit - Unable to perform best fit."),
        {QStringLiteral("Fit"), QStringLiteral("ELogI Fit"), {QStringLiteral("COL0"), QStringLiteral("COL1")},
         {QStringLiteral("Voltage"), QStringLiteral("Current")}, {vUnits, iUnits}},
        curve);
}

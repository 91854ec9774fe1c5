#include "ZelvanTafelFit.h"

#include "ZelvanTable.h"
#include "numeric/ButlerVolmerFit.h"

#include <algorithm>
#include <cmath>
#include <utility>


namespace {

constexpr double Ln10 = 2.302585;

// The argument texts begin "ZelvanTafelFit:Fit - "; the numeric failures "CZelvanTafelFit:Fit - ".
[[noreturn]] void fail(const char* reason)
{
    AnalysisFrame::failWith(ZelvanTafelFit::ClassName, QStringLiteral("ZelvanTafelFit:Fit - ") + QLatin1String(reason));
}

[[noreturn]] void failNumeric(const char* reason)
{
    AnalysisFrame::fail(ZelvanTafelFit::ClassName, QStringLiteral("Fit"), QLatin1String(reason));
}

} // namespace

double ZelvanTafelFit::BetaA() const { return Ln10 / m_ba; }
void ZelvanTafelFit::setBetaA(double value) { m_ba = Ln10 / std::max(value, 0.0001); }
double ZelvanTafelFit::BetaC() const { return Ln10 / m_bc; }
void ZelvanTafelFit::setBetaC(double value) { m_bc = Ln10 / std::max(value, 0.0001); }

ZelvanTable* ZelvanTafelFit::Fit(const QVariant& vdata, const QVariant& idata, const QString& vUnits,
                                 const QString& iUnits, int lowerLimit, int upperLimit, int iterMax,
                                 const QVariant& useSeed, int wMethod)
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

    const ButlerVolmerFit::Range range{*v, *i, lowerLimit, upperLimit};
    ButlerVolmerFit::Result result;
    try {
        const ButlerVolmerFit::Parameters start = AnalysisFrame::isNonZero(useSeed)
            ? ButlerVolmerFit::Parameters{m_icorr, m_ecorr, m_bc, m_ba}
            : ButlerVolmerFit::estimateStart(range);
        if (!start.finite())
            failNumeric("Unable to estimate a starting point.");
        result = ButlerVolmerFit::fit(range, start, iterMax, ButlerVolmerFit::weightingOf(wMethod));
    } catch (const ButlerVolmerFit::SingularMatrix&) {
        failNumeric("Singular Matrix.");
    } catch (const AutomationError&) {
        throw;
    } catch (const std::exception&) {
        failNumeric("Unknown Error.");
    }
    if (!result.parameters.finite() || !std::isfinite(result.chiSquare))
        failNumeric("The fit did not reach finite values.");

    m_icorr = result.parameters.icorr;
    m_ecorr = result.parameters.ecorr;
    m_bc = result.parameters.bc;
    m_ba = result.parameters.ba;
    m_chiSquare = result.chiSquare;

    FloatArray2D curve(2, n);
    for (int row = 0; row < n; ++row) {
        const float potential = (*v)[size_t(row)];
        curve.at(0, row) = potential;
        curve.at(1, row) = float(ButlerVolmerFit::current(result.parameters, potential));
    }
    return AnalysisFrame::resultTableOr(
        ClassName, QStringLiteral("ZelvanTafelFit:Fit - Unable to perform best fit."),
        {QStringLiteral("Fit"), QStringLiteral("Tafel Fit"), {QStringLiteral("COL0"), QStringLiteral("COL1")},
         {QStringLiteral("Voltage"), QStringLiteral("Current")}, {vUnits, iUnits}},
        curve);
}

#include "ZelvanTafelFit.h"

#include "PolarisationCurve.h"
#include "numeric/ButlerVolmerFit.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Ln10 = 2.302585;

// Numeric failures read "CZelvanTafelFit:Fit - ...".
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
    const PolarisationCurve::Arguments a = PolarisationCurve::take(ClassName, vdata, idata, lowerLimit, upperLimit);
    const ButlerVolmerFit::Range range{a.potentials, a.currents, a.lower, a.upper};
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

    return PolarisationCurve::curveTable(
        ClassName, QStringLiteral("Tafel Fit"), a.potentials,
        [&](double e) { return ButlerVolmerFit::current(result.parameters, e); }, vUnits, iUnits);
}

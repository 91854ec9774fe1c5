#include "ZelvanSimplexFit.h"

#include "AnalysisFrame.h"
#include "CircuitFault.h"

namespace {
const QString ClassName = QStringLiteral("ZelvanSimplexFit");
} // namespace

ZelvanSimplexFit::ZelvanSimplexFit(QObject* parent) : CircuitFitObject(ClassName, parent)
{
    m_labelsClearErrors = true;
}

void ZelvanSimplexFit::LoadModel(const QString& Model)
{
    if (!m_model->Load(Model))
        fail(QStringLiteral("LoadModel"), QStringLiteral("Could not load model."));
}

QVariantMap ZelvanSimplexFit::Fit(const QVariant& Frequency, const QVariant& Real, const QVariant& Imag,
                                  const QVariant& Modulus, const QVariant& Zsig, const QVariant& UsePtFlag,
                                  const QVariant& ParamValue, const QVariant& ParamLockFlag,
                                  const QVariant& ParamLLTest, const QVariant& ParamULTest,
                                  const QVariant& ParamLLValue, const QVariant& ParamULValue, bool ContinueFlag,
                                  int MaxIterations, double Tolerance, int WeightingOptions)
{
    m_iterations = 0;
    if (!m_model->isLoaded())
        fail(QStringLiteral("Fit"), QStringLiteral("No Model loaded."));
    if (!(Tolerance >= 0)) // NaN would never be reached: the search would run to MaxIterations
        fail(QStringLiteral("Fit"), QStringLiteral("Tolerance must be a number not below 0."));
    const ArrayNames names{QStringLiteral("Frequency"),        QStringLiteral("Real"),
                           QStringLiteral("Imaginary"),        QStringLiteral("Modulus"),
                           QStringLiteral("UsePtFlag"),        QStringLiteral("psaParamLLTests"),
                           QStringLiteral("psaParamULTests"),  QStringLiteral("psaParamULValues"),
                           QStringLiteral("psaParamLLValues"), QStringLiteral("psaZsig")};
    FitArrays arrays = readFitArrays(names, Frequency, Real, Imag, Modulus, Zsig, UsePtFlag, ParamValue,
                                     ParamLockFlag, ParamLLTest, ParamULTest, ParamLLValue, ParamULValue);
    arrays.data.weighting = WeightingOptions;
    requireNumbers(arrays, names);
    applyParameters(arrays);
    if (CircuitFit::freeParameters(*m_model).empty())
        fail(QStringLiteral("Fit"), QStringLiteral("No Parameters to fit."));
    CircuitFit::SimplexOutcome outcome;
    try {
        if (!CircuitFit::withinLimits(*m_model))
            raiseCircuitFault(CircuitFault::MathError);
        outcome = m_search.run(*m_model, arrays.data, {ContinueFlag, MaxIterations, Tolerance});
    } catch (const CircuitFaultError& e) {
        failFit(e.code);
    }
    m_iterations = outcome.iterations;
    m_tolerance = outcome.spread;
    setChiSquare(outcome.chiSquare);
    QVariantMap result = writeBack();
    result.insert(QStringLiteral("ActIterations"), m_iterations);
    result.insert(QStringLiteral("ActTolerance"), m_tolerance);
    if (outcome.iterationLimit)
        result.insert(QStringLiteral("Message"), QStringLiteral("CZelvanSimplex::SimplexFit - Too may iterations"));
    return result;
}

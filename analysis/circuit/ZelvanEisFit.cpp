#include "ZelvanEisFit.h"

#include "AnalysisFrame.h"
#include "CircuitFault.h"
#include "LevenbergMarquardt.h"

namespace {
const QString ClassName = QStringLiteral("ZelvanEisFit");
constexpr qint32 NotImplemented = qint32(0x80004001);
} // namespace

ZelvanEisFit::ZelvanEisFit(QObject* parent) : CircuitFitObject(ClassName, parent) {}

void ZelvanEisFit::LoadModel(const QString& Model)
{
    ZelvanModel& m = *m_model;
    m.ModelPath = Model;
    m.Loaded = m.Read(Model) ? 1 : 0;
    if (!m.Loaded)
        fail(QStringLiteral("LoadModel"), QStringLiteral("Could not load model."));
    if (!m.lmCompatible()) {
        m.Loaded = 0;
        throw AutomationError::member(ClassName, QStringLiteral("LoadModel"), QStringLiteral("Model LM incompatible."),
                                      AnalysisFrame::versionedProgId(ClassName), NotImplemented);
    }
    m.ResetWork();
}

QVariantMap ZelvanEisFit::Fit(const QVariant& Frequency, const QVariant& Real, const QVariant& Imag,
                              const QVariant& Modulus, const QVariant& Zsig, const QVariant& UsePtFlag,
                              const QVariant& ParamValue, const QVariant& ParamLockFlag, const QVariant& ParamLLTest,
                              const QVariant& ParamULTest, const QVariant& ParamLLValue, const QVariant& ParamULValue,
                              int NumberOfIterations, int WeightingOption)
{
    if (!m_model->isLoaded())
        fail(QStringLiteral("Fit"), QStringLiteral("No Model loaded."));
    const ArrayNames names{QStringLiteral("Frequency"),   QStringLiteral("Real"),        QStringLiteral("Imaginary"),
                           QStringLiteral("Modulus"),     QStringLiteral("UsePtFlag"),   QStringLiteral("ParamLLTest"),
                           QStringLiteral("ParamULTest"), QStringLiteral("ParamULValue"), QStringLiteral("ParamLLValue"),
                           QStringLiteral("Zsig")};
    FitArrays arrays = readFitArrays(names, Frequency, Real, Imag, Modulus, Zsig, UsePtFlag, ParamValue,
                                     ParamLockFlag, ParamLLTest, ParamULTest, ParamLLValue, ParamULValue);
    arrays.data.weighting = WeightingOption;
    requireNumbers(arrays, names);
    applyParameters(arrays);
    CircuitFit::LmOutcome outcome;
    try {
        outcome = CircuitFit::levenbergMarquardt(*m_model, arrays.data, NumberOfIterations);
        setChiSquare(outcome.chiSquare);
    } catch (const CircuitFaultError& e) {
        failFit(e.code);
    }
    QVariantMap result = writeBack();
    result.insert(QStringLiteral("Iterations"), outcome.iterations);
    if (!outcome.converged)
        result.insert(QStringLiteral("Message"), QStringLiteral("CZelvanEisFit:Fit - Iteration limit reached."));
    return result;
}

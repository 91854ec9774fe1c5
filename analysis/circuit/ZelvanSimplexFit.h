#pragma once
// Downhill-simplex fit of an impedance spectrum to an equivalent-circuit model; takes every model,
// also those whose elements supply no derivatives.
#include "CircuitFitObject.h"
#include "SimplexSearch.h"

class ZelvanSimplexFit : public CircuitFitObject
{
    Q_OBJECT
    Q_PROPERTY(int ActIterations READ ActIterations)
    Q_PROPERTY(double ActTolerance READ ActTolerance)

public:
    static constexpr const char* ClassId = "{068900B3-DFDB-4E5D-8C79-7B94BC116535}";

    explicit ZelvanSimplexFit(QObject* parent = nullptr);

    Q_INVOKABLE void LoadModel(const QString& Model);

    // Returns "ParamValue" (single precision), "ParamLockFlag", "ActIterations", "ActTolerance" and, when
    // the search stopped at MaxIterations, "Message".
    Q_INVOKABLE QVariantMap Fit(const QVariant& Frequency, const QVariant& Real, const QVariant& Imag,
                                const QVariant& Modulus, const QVariant& Zsig, const QVariant& UsePtFlag,
                                const QVariant& ParamValue, const QVariant& ParamLockFlag,
                                const QVariant& ParamLLTest, const QVariant& ParamULTest,
                                const QVariant& ParamLLValue, const QVariant& ParamULValue, bool ContinueFlag,
                                int MaxIterations, double Tolerance, int WeightingOptions);

    int ActIterations() const { return m_iterations; }
    double ActTolerance() const { return m_tolerance; }

private:
    CircuitFit::SimplexSearch m_search;
    int m_iterations = 0;
    double m_tolerance = 0.0;
};

#pragma once
// Levenberg-Marquardt fit of an impedance spectrum to an equivalent-circuit model read from a model file.
#include "CircuitFitObject.h"

class ZelvanEisFit : public CircuitFitObject
{
    Q_OBJECT

public:
    static constexpr const char* ClassId = "{CE588EA3-EAD9-11D4-A1A3-00609737B5E5}";

    explicit ZelvanEisFit(QObject* parent = nullptr);

    // Refuses a model with an element that supplies no derivatives (number E_NOTIMPL).
    Q_INVOKABLE void LoadModel(const QString& Model);

    // Returns "ParamValue" (the fitted values in single precision), "ParamLockFlag", "Iterations" and, when
    // the iteration limit ended the fit before its stop rule, "Message".
    Q_INVOKABLE QVariantMap Fit(const QVariant& Frequency, const QVariant& Real, const QVariant& Imag,
                                const QVariant& Modulus, const QVariant& Zsig, const QVariant& UsePtFlag,
                                const QVariant& ParamValue, const QVariant& ParamLockFlag,
                                const QVariant& ParamLLTest, const QVariant& ParamULTest,
                                const QVariant& ParamLLValue, const QVariant& ParamULValue, int NumberOfIterations,
                                int WeightingOption);
};

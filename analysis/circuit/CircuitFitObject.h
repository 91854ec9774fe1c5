#pragma once
// The members the two circuit-fit classes share: a circuit model read from a model file, its
// parameters' names, units, limits, start, fitted and last values, the model curve as a result table,
// and the checked reading of the arrays a script passes to a fit.
#include "CircuitFitCore.h"
#include "ZelvanModel.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

class CircuitFitObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double ChiSq READ ChiSq)

public:
    Q_INVOKABLE QStringList ParamLabels();
    Q_INVOKABLE QVariantList ParamLocks() const;
    // The model curve at the given parameter values: a "Fit" table of frequency, real, imaginary,
    // -imaginary, modulus and phase (degrees). The table belongs to the caller.
    Q_INVOKABLE QObject* CalcBestCurve(const QVariant& Frequency, const QVariant& saParamValue,
                                       const QString& ImpedanceUnits);
    Q_INVOKABLE QList<double> ParamValues() const;
    Q_INVOKABLE QList<double> ParamErrors();
    Q_INVOKABLE QStringList ParamUnits() const;
    Q_INVOKABLE QList<double> ParamInits() const;
    double ChiSq() const;
    Q_INVOKABLE QList<double> ParamLasts() const;
    Q_INVOKABLE void ParamSetLasts(const QVariant& Lasts);
    Q_INVOKABLE QStringList ParamUnitsNormalized() const;
    Q_INVOKABLE QList<int> ParamULTests() const;
    Q_INVOKABLE QList<int> ParamLLTests() const;
    Q_INVOKABLE QList<double> ParamULValues() const;
    Q_INVOKABLE QList<double> ParamLLValues() const;

    // The model itself, for C++ callers.
    const ZelvanModel& model() const { return *m_model; }

protected:
    explicit CircuitFitObject(const QString& className, QObject* parent = nullptr);

    // The array names a fit's messages use for its point and parameter arrays.
    struct ArrayNames
    {
        QString frequency, real, imag, modulus, usePoint, llTest, ulTest, ulValue, llValue, zsig;
    };

    // The arrays of a fit call, read and checked in the order the messages are given.
    struct FitArrays
    {
        CircuitFit::Spectrum data;
        std::vector<double> paramValue;
        std::vector<double> paramLock;
        std::vector<double> llTest, ulTest, llValue, ulValue;
    };
    FitArrays readFitArrays(const ArrayNames& names, const QVariant& Frequency, const QVariant& Real,
                            const QVariant& Imag, const QVariant& Modulus, const QVariant& Zsig,
                            const QVariant& UsePtFlag, const QVariant& ParamValue, const QVariant& ParamLockFlag,
                            const QVariant& ParamLLTest, const QVariant& ParamULTest,
                            const QVariant& ParamLLValue, const QVariant& ParamULValue);
    // Fails the fit on values it cannot start from (after the weighting is set: it decides which weights count).
    void requireNumbers(const FitArrays& arrays, const ArrayNames& names) const;
    // Takes the start values, locks and limits of the arrays into the model.
    void applyParameters(const FitArrays& arrays);
    // Values above 1e38 become 1e38; returns ParamValue (single precision) and ParamLockFlag.
    QVariantMap writeBack();
    void setPointCount(int n) { m_pointCount = n; }
    void setChiSquare(double chi) { m_chiSquare = chi; }

    [[noreturn]] void fail(const QString& member, const QString& reason) const;
    void requireModel(const QString& member) const;
    // A fit's message for a circuit fault code.
    [[noreturn]] void failFit(uint32_t code) const;

    const QString m_className;
    std::unique_ptr<ZelvanModel> m_model;
    bool m_labelsClearErrors = false;

private:
    // One value per model parameter, for a member that needs a model.
    template <typename T, typename F>
    QList<T> paramList(const char* member, F value) const
    {
        requireModel(QLatin1String(member));
        QList<T> out;
        for (int i = 0; i < m_model->ParamCount; ++i)
            out.append(value(m_model->Params[size_t(i)]));
        return out;
    }

    std::vector<double> numbers(const QVariant& value, const QString& member, const QString& name,
                                std::optional<qsizetype> expected) const;

    int m_pointCount = 0;
    double m_chiSquare = 0.0;
};

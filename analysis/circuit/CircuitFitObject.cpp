#include "CircuitFitObject.h"

#include "AnalysisFrame.h"
#include "CircuitFault.h"
#include "ZelvanTable.h"

#include <QSequentialIterable>
#include <cmath>

namespace {
constexpr double ValueCeiling = 1e38;
constexpr double DegreesPerRadian = 57.29577951308232;
} // namespace

CircuitFitObject::CircuitFitObject(const QString& className, QObject* parent)
    : QObject(parent), m_className(className), m_model(std::make_unique<ZelvanModel>())
{
}

void CircuitFitObject::fail(const QString& member, const QString& reason) const
{
    AnalysisFrame::fail(m_className, member, reason);
}

void CircuitFitObject::requireModel(const QString& member) const
{
    if (!m_model->isLoaded())
        fail(member, QStringLiteral("Model not loaded."));
}

void CircuitFitObject::failFit(uint32_t code) const
{
    switch (code) {
    case CircuitFault::BadParameterValue:
        fail(QStringLiteral("Fit"), QStringLiteral("Bad parameter value."));
    case CircuitFault::BadLockFlag:
        fail(QStringLiteral("Fit"), QStringLiteral("Bad lockflag value."));
    case CircuitFault::PivotUsedTwice:
    case CircuitFault::ZeroPivot:
        fail(QStringLiteral("Fit"), QStringLiteral("Singular matrix."));
    case CircuitFault::Aborted:
        fail(QStringLiteral("Fit"), QStringLiteral("Routine aborted."));
    case CircuitFault::CorruptModel:
        fail(QStringLiteral("Fit"), QStringLiteral("Corrupt Model File."));
    case CircuitFault::InvalidStart:
        fail(QStringLiteral("Fit"), QStringLiteral("Invalid starting point."));
    case CircuitFault::MathError:
        fail(QStringLiteral("Fit"), QStringLiteral("Math error."));
    default:
        fail(QStringLiteral("Fit"), QStringLiteral("Unknown error."));
    }
}

// The numbers of an array argument; any list of numbers or Booleans will do.
std::vector<double> CircuitFitObject::numbers(const QVariant& value, const QString& member, const QString& name,
                                              std::optional<qsizetype> expected) const
{
    if (!value.canConvert<QVariantList>())
        fail(member, QStringLiteral("Unable to determine '%1' array size.").arg(name));
    const QVariantList list = value.toList();
    if (expected && list.size() != *expected)
        fail(member, QStringLiteral("Incorrect '%1' array size.").arg(name));
    std::vector<double> out;
    out.reserve(size_t(list.size()));
    for (const QVariant& element : list) {
        bool ok = false;
        const double v = element.toDouble(&ok);
        if (!ok)
            fail(member, QStringLiteral("Unable to access '%1' safearray.").arg(name));
        out.push_back(v);
    }
    return out;
}

CircuitFitObject::FitArrays CircuitFitObject::readFitArrays(
    const ArrayNames& names, const QVariant& Frequency, const QVariant& Real, const QVariant& Imag,
    const QVariant& Modulus, const QVariant& Zsig, const QVariant& UsePtFlag, const QVariant& ParamValue,
    const QVariant& ParamLockFlag, const QVariant& ParamLLTest, const QVariant& ParamULTest,
    const QVariant& ParamLLValue, const QVariant& ParamULValue)
{
    const QString member = QStringLiteral("Fit");
    if (!Frequency.canConvert<QVariantList>())
        fail(member, QStringLiteral("Unable to access number of arguments (Frequency)."));
    const qsizetype n = Frequency.toList().size();
    const qsizetype p = m_model->ParamCount;
    m_pointCount = int(n);
    auto floats = [](const std::vector<double>& v) { return std::vector<float>(v.begin(), v.end()); };
    FitArrays a;
    a.data.frequency = floats(numbers(Frequency, member, names.frequency, n));
    a.data.real = floats(numbers(Real, member, names.real, n));
    a.data.imag = floats(numbers(Imag, member, names.imag, n));
    a.data.modulus = floats(numbers(Modulus, member, names.modulus, n));
    const auto use = numbers(UsePtFlag, member, names.usePoint, n);
    a.data.use.assign(use.size(), 0);
    for (size_t k = 0; k < use.size(); ++k)
        a.data.use[k] = use[k] != 0.0;
    a.llTest = numbers(ParamLLTest, member, names.llTest, p);
    a.ulTest = numbers(ParamULTest, member, names.ulTest, p);
    a.ulValue = numbers(ParamULValue, member, names.ulValue, p);
    a.llValue = numbers(ParamLLValue, member, names.llValue, p);
    a.data.zsig = floats(numbers(Zsig, member, names.zsig, n));
    a.paramValue = numbers(ParamValue, member, QStringLiteral("ParamValue"), p);
    a.paramLock = numbers(ParamLockFlag, member, QStringLiteral("ParamLockFlag"), p);
    return a;
}

// What a fit cannot start from: a point it uses whose frequency, impedance or weight (from Modulus or Zsig, as the
// weighting takes it) is not finite (every trial's sum would not be a number, and the search would answer its start
// as the fit), a limit that is NaN (an infinite one is no limit), or a start value that is not finite ("Invalid
// starting point.", as the fit answers a start whose chi-square is not a number; an infinite one went on to a
// singular matrix).
void CircuitFitObject::requireNumbers(const FitArrays& a, const ArrayNames& names) const
{
    const QString member = QStringLiteral("Fit");
    const auto refuse = [&](const QString& name, size_t k, double v, const char* rule) {
        fail(member, QStringLiteral("%1 holds %2 at index %3; %4.").arg(name).arg(v).arg(k).arg(QLatin1String(rule)));
    };
    for (size_t k = 0; k < a.data.use.size(); ++k) {
        if (!a.data.use[k])
            continue;
        for (const auto& [name, values] : {std::pair{&names.frequency, &a.data.frequency},
                                           std::pair{&names.real, &a.data.real}, std::pair{&names.imag, &a.data.imag}})
            if (!std::isfinite((*values)[k]))
                refuse(*name, k, double((*values)[k]), "a point the fit uses must be finite");
        if (!std::isfinite(a.data.weight(int(k)))) {
            const bool zsig = a.data.weighting == 2;
            refuse(zsig ? names.zsig : names.modulus, k, double(zsig ? a.data.zsig[k] : a.data.modulus[k]),
                   "the weight of a point the fit uses must be finite");
        }
    }
    for (const double start : a.paramValue)
        if (!std::isfinite(start))
            fail(member, QStringLiteral("Invalid starting point."));
    for (size_t i = 0; i < a.llValue.size(); ++i) {
        if (std::isnan(a.llValue[i]))
            refuse(names.llValue, i, a.llValue[i], "limits must be numbers");
        if (std::isnan(a.ulValue[i]))
            refuse(names.ulValue, i, a.ulValue[i], "limits must be numbers");
    }
}

void CircuitFitObject::applyParameters(const FitArrays& a)
{
    ZelvanModel& m = *m_model;
    for (int i = 0; i < m.ParamCount; ++i) {
        const size_t k = size_t(i);
        m.ParamValues[k] = a.paramValue[k];
        m.ParamLocks[k] = a.paramLock[k] != 0.0;
        auto& param = m.Params[k];
        param.LLTest = a.llTest[k] != 0.0;
        param.ULTest = a.ulTest[k] != 0.0;
        param.LLValue = a.llValue[k];
        param.ULValue = a.ulValue[k];
    }
}

QVariantMap CircuitFitObject::writeBack()
{
    ZelvanModel& m = *m_model;
    QVariantList values, locks;
    for (int i = 0; i < m.ParamCount; ++i) {
        double& v = m.ParamValues[size_t(i)];
        if (v > ValueCeiling)
            v = ValueCeiling;
        values.append(double(float(v)));
        locks.append(m.ParamLocks[size_t(i)] != 0);
    }
    return {{QStringLiteral("ParamValue"), values}, {QStringLiteral("ParamLockFlag"), locks}};
}

QStringList CircuitFitObject::ParamLabels()
{
    requireModel(QStringLiteral("ParamLabels"));
    QStringList out;
    for (int i = 0; i < m_model->ParamCount; ++i) {
        out.append(QString::fromLatin1(m_model->Params[size_t(i)].Name));
        if (m_labelsClearErrors)
            m_model->ParamErrors[size_t(i)] = 0.0;
    }
    return out;
}

QVariantList CircuitFitObject::ParamLocks() const
{
    requireModel(QStringLiteral("ParamLocks"));
    QVariantList out;
    for (int i = 0; i < m_model->ParamCount; ++i)
        out.append(m_model->ParamLocks[size_t(i)] != 0);
    return out;
}

QObject* CircuitFitObject::CalcBestCurve(const QVariant& Frequency, const QVariant& saParamValue,
                                         const QString& ImpedanceUnits)
{
    const QString member = QStringLiteral("CalcBestCurve");
    if (!m_model->isLoaded())
        fail(member, QStringLiteral("No Model loaded."));
    ZelvanModel& m = *m_model;
    if (!saParamValue.canConvert<QVariantList>())
        fail(member, QStringLiteral("Unable to determine 'ParamValue' array size."));
    if (saParamValue.toList().size() != m.ParamCount)
        fail(member, QStringLiteral("Incorrect 'ParamValue' array size."));
    std::vector<double> values;
    for (const QVariant& v : saParamValue.toList()) {
        bool ok = false;
        values.push_back(v.toDouble(&ok));
        if (!ok)
            AnalysisFrame::failWith(
                m_className, QStringLiteral("C%1:CalcBestCurve- Unable to access 'ParamValue' safearray.").arg(m_className));
    }
    for (int i = 0; i < m.ParamCount; ++i)
        m.ParamValues[size_t(i)] = values[size_t(i)];
    if (!Frequency.canConvert<QVariantList>())
        fail(member, QStringLiteral("Unable to access 'Frequency' safearray."));
    const std::vector<double> freq = numbers(Frequency, member, QStringLiteral("Frequency"), std::nullopt);

    FloatArray2D rows(6, int(freq.size()));
    try {
        for (size_t k = 0; k < freq.size(); ++k) {
            m.Frequency = double(float(freq[k]));
            m.Evaluate();
            const double re = m.rootZ()[0], im = m.rootZ()[1];
            const double mod = std::sqrt(re * re + im * im);
            if (!std::isfinite(re) || !std::isfinite(im) || !std::isfinite(mod))
                fail(member, QStringLiteral("Math Error."));
            const double row[6] = {m.Frequency, re, im, -im, mod, std::atan2(im, re) * DegreesPerRadian};
            for (int c = 0; c < 6; ++c)
                rows.at(c, int(k)) = float(row[c]);
        }
    } catch (const CircuitFaultError&) {
        fail(member, QStringLiteral("Math Error."));
    }
    const AnalysisFrame::TableLayout layout{
        QStringLiteral("Fit"),
        QStringLiteral("Impedance Fit"),
        {QStringLiteral("COL0"), QStringLiteral("COL1"), QStringLiteral("COL2"), QStringLiteral("COL3"),
         QStringLiteral("COL4"), QStringLiteral("COL5")},
        {QStringLiteral("Freq"), QStringLiteral("ZFitReal"), QStringLiteral("ZFitImag"), QStringLiteral("-ZFitImag"),
         QStringLiteral("ZFitMod"), QStringLiteral("ZFitPhz")},
        {QStringLiteral("Hz"), ImpedanceUnits, ImpedanceUnits, ImpedanceUnits, ImpedanceUnits,
         QStringLiteral("\u00B0")}};
    return AnalysisFrame::resultTable(m_className, member, layout, rows);
}

QList<double> CircuitFitObject::ParamValues() const
{
    requireModel(QStringLiteral("ParamValues"));
    return QList<double>(m_model->ParamValues.begin(), m_model->ParamValues.begin() + m_model->ParamCount);
}

QList<double> CircuitFitObject::ParamErrors()
{
    requireModel(QStringLiteral("ParamErrors"));
    QList<double> out;
    for (int i = 0; i < m_model->ParamCount; ++i) {
        double& e = m_model->ParamErrors[size_t(i)];
        if (e > ValueCeiling)
            e = ValueCeiling;
        out.append(e);
    }
    return out;
}

QList<double> CircuitFitObject::ParamInits() const
{
    return paramList<double>("ParamInits", [](const auto& p) { return p.Initial; });
}

QList<double> CircuitFitObject::ParamLasts() const
{
    return paramList<double>("ParamLasts", [](const auto& p) { return p.Last; });
}

QList<int> CircuitFitObject::ParamULTests() const
{
    return paramList<int>("ParamULTests", [](const auto& p) { return p.ULTest; });
}

QList<int> CircuitFitObject::ParamLLTests() const
{
    return paramList<int>("ParamLLTests", [](const auto& p) { return p.LLTest; });
}

QList<double> CircuitFitObject::ParamULValues() const
{
    return paramList<double>("ParamULValues", [](const auto& p) { return p.ULValue; });
}

QList<double> CircuitFitObject::ParamLLValues() const
{
    return paramList<double>("ParamLLValues", [](const auto& p) { return p.LLValue; });
}

QStringList CircuitFitObject::ParamUnits() const
{
    return paramList<QString>("ParamUnits", [](const auto& p) { return QString::fromLatin1(p.Units); });
}

QStringList CircuitFitObject::ParamUnitsNormalized() const
{
    return paramList<QString>("ParamUnitsNormalized",
                              [](const auto& p) { return QString::fromLatin1(p.UnitsNormalized); });
}

double CircuitFitObject::ChiSq() const
{
    return m_pointCount > 0 ? m_chiSquare / m_pointCount : 0.0;
}

void CircuitFitObject::ParamSetLasts(const QVariant& Lasts)
{
    const QString member = QStringLiteral("ParamSetLasts");
    requireModel(member);
    if (!Lasts.canConvert<QVariantList>())
        fail(member, QStringLiteral("Unable to determine array size."));
    if (Lasts.toList().size() != m_model->ParamCount)
        fail(member, QStringLiteral("Incorrect array size."));
    const std::vector<double> values = numbers(Lasts, member, QStringLiteral("Lasts"), std::nullopt);
    for (int i = 0; i < m_model->ParamCount; ++i)
        m_model->Params[size_t(i)].Last = values[size_t(i)];
    if (!m_model->WriteLastValues())
        fail(member, QStringLiteral("Unable to write Last Values. Make sure that the model file is not read only."));
}

/*
 * Exposes two separate operations to scripts: Region picks the rows of a polarisation curve that a
 * Tafel fit should use, and Fit runs a Butler-Volmer fit over a row range. Region only validates
 * its arguments here, passes rows and settings to TafelRegion and maps its answer into a map of
 * named values, translating kept positions back into row numbers. Fit takes its arguments through
 * PolarisationCurve and starts either from an estimate or from the stored properties. It stores
 * the fitted values only once all are finite, so a failed fit leaves the previous values and seed
 * in place.
 */
#include "ZelvanTafelFit.h"

#include "PolarisationCurve.h"
#include "numeric/ButlerVolmerFit.h"
#include "numeric/TafelRegion.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Ln10 = 2.302585;

// Numeric failures read "CZelvanTafelFit:Fit - ...".
[[noreturn]] void failNumeric(const char* reason)
{
    AnalysisFrame::fail(ZelvanTafelFit::ClassName, QStringLiteral("Fit"), QLatin1String(reason));
}

[[noreturn]] void failRegion(const QString& reason)
{
    AnalysisFrame::fail(ZelvanTafelFit::ClassName, QStringLiteral("Region"), reason);
}

// A number of the settings of Region: the fallback when it is not given, a failure when it is not a number.
double setting(const QVariantMap& settings, const char* name, double fallback)
{
    const QVariant v = settings.value(QLatin1String(name));
    // A missing key and a null value both take the fallback. Infinities pass here and are judged
    // by regionSettings, so Outer can be +Infinity, while a string such as "abc" fails.
    if (!v.isValid() || v.isNull())
        return fallback;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || std::isnan(d))
        failRegion(QStringLiteral("The setting %1 is not a number.").arg(QLatin1String(name)));
    return d;
}

// Each setting of Region with the range in which the region means something; a value outside fails the call
// naming the setting (a negative SlopeSpan would slide the slope's window past the branch's end).
TafelRegion::Settings regionSettings(const QVariantMap& given)
{
    static const QStringList Known{QStringLiteral("Ecorr"), QStringLiteral("Inner"), QStringLiteral("Outer"),
                                   QStringLiteral("SlopeSpan"), QStringLiteral("Bend"), QStringLiteral("LoneDecades")};
    // Keys are compared case-sensitively, so "ecorr" is refused rather than taken as Ecorr.
    for (auto k = given.keyBegin(); k != given.keyEnd(); ++k) // a misspelt setting would leave its default at work
        if (!Known.contains(*k))
            failRegion(QStringLiteral("There is no setting %1 (the settings: %2).").arg(*k, Known.join(u", ")));
    if (!given.contains(QStringLiteral("Ecorr")))
        failRegion(QStringLiteral("The setting Ecorr is missing."));
    const auto refuse = [](const char* name, const char* rule) {
        failRegion(QStringLiteral("The setting %1 %2.").arg(QLatin1String(name), QLatin1String(rule)));
    };
    TafelRegion::Settings s;
    s.ecorr = setting(given, "Ecorr", 0);
    // Each fallback is the value a default TafelRegion::Settings already holds, so an absent
    // setting keeps that default.
    s.inner = setting(given, "Inner", s.inner);
    s.outer = setting(given, "Outer", s.outer);
    s.slopeSpan = setting(given, "SlopeSpan", s.slopeSpan);
    s.bend = setting(given, "Bend", s.bend);
    s.loneDecades = setting(given, "LoneDecades", s.loneDecades);
    if (!std::isfinite(s.ecorr))
        refuse("Ecorr", "must be finite");
    if (!(s.inner >= 0 && std::isfinite(s.inner)))
        refuse("Inner", "must be finite and not negative");
    if (!(s.outer >= s.inner)) // +Infinity: no window
        refuse("Outer", "must not be less than Inner");
    if (!(s.slopeSpan > 0 && std::isfinite(s.slopeSpan)))
        refuse("SlopeSpan", "must be finite and above 0");
    if (!(s.bend > 0 && s.bend <= 1)) // a fraction of the steepest slope
        refuse("Bend", "must lie above 0 and not above 1");
    if (!(s.loneDecades > 0 && std::isfinite(s.loneDecades)))
        refuse("LoneDecades", "must be finite and above 0");
    return s;
}

// The rows to consider: every row when Rows is not given, else the row numbers it holds, each checked.
std::vector<int> regionRows(const QVariant& rowsArgument, size_t count)
{
    std::vector<int> rows;
    if (!rowsArgument.isValid() || rowsArgument.isNull()) {
        rows.resize(count);
        for (size_t k = 0; k < rows.size(); ++k)
            rows[k] = int(k);
        return rows;
    }
    const auto given = AnalysisFrame::floatsOf(rowsArgument);
    // Integers above 2^24 = 16777216 are not all representable in a float, so row numbers read as
    // floats could no longer name every row of a longer curve.
    if (count > size_t(1) << 24) // beyond, a float no longer holds every row number
        failRegion(QStringLiteral("Rows can name no more than 16777216 values."));
    if (!given)
        failRegion(QStringLiteral("Rows must be an array of row numbers."));
    rows.reserve(given->size());
    for (const float k : *given) {
        // The test rejects negatives, NaN, fractions such as 2.5 and numbers at or past count;
        // duplicates and any order are passed on unchanged.
        if (!(k >= 0 && double(k) < double(count) && k == std::floor(k)))
            failRegion(QStringLiteral("Rows holds %1, no row of the %2 values.").arg(double(k)).arg(count));
        rows.push_back(int(k));
    }
    return rows;
}

} // namespace

QVariantMap ZelvanTafelFit::Region(const QVariant& vdata, const QVariant& idata, const QVariant& rowsArgument,
                                   const QVariantMap& settings) const
{
    const auto e = AnalysisFrame::floatsOf(vdata);
    const auto i = AnalysisFrame::floatsOf(idata);
    if (!e || !i)
        failRegion(QStringLiteral("Vdata and Idata must be arrays of numbers."));
    if (e->size() != i->size())
        failRegion(QStringLiteral("Vdata holds %1 values and Idata %2.").arg(e->size()).arg(i->size()));
    // Built only after the lengths match, so every row number indexes both arrays.
    std::vector<int> rows = regionRows(rowsArgument, e->size());
    const TafelRegion::Settings s = regionSettings(settings);
    const TafelRegion::Result r = TafelRegion::of(*e, *i, rows, s);
    QList<int> kept;
    kept.reserve(qsizetype(r.kept.size()));
    // TafelRegion reports positions within rows, and mapping them back gives row numbers of Vdata:
    // with rows {3, 7, 9} and kept positions {0, 2}, the answer holds 3 and 9.
    for (const int p : r.kept)
        kept.push_back(rows[size_t(p)]);
    return {{QStringLiteral("Rows"), QVariant::fromValue(kept)},
            {QStringLiteral("LeftOut"), r.leftOut},
            {QStringLiteral("Transient"), r.transient},
            {QStringLiteral("AnodicEnd"), r.anodicEnd},
            {QStringLiteral("CathodicEnd"), r.cathodicEnd},
            {QStringLiteral("AnodicRises"), r.anodicHow == TafelRegion::End::Rises},
            {QStringLiteral("CathodicRises"), r.cathodicHow == TafelRegion::End::Rises},
            {QStringLiteral("AnodicLargest"), r.anodicLargest},
            {QStringLiteral("CathodicLargest"), r.cathodicLargest},
            {QStringLiteral("AnodicReach"), r.anodicReach},
            {QStringLiteral("CathodicReach"), r.cathodicReach}};
}

double ZelvanTafelFit::BetaA() const { return Ln10 / m_ba; }
// The coefficient is kept as Ln10 / BetaA, with BetaA clamped below at 0.0001. setBetaA(0.1)
// stores 23.02585, which BetaA reads back as 0.1, while setBetaA(0) stores 23025.85.
void ZelvanTafelFit::setBetaA(double value) { m_ba = Ln10 / std::max(value, 0.0001); }
double ZelvanTafelFit::BetaC() const { return Ln10 / m_bc; }
void ZelvanTafelFit::setBetaC(double value) { m_bc = Ln10 / std::max(value, 0.0001); }

ZelvanTable* ZelvanTafelFit::Fit(const QVariant& vdata, const QVariant& idata, const QString& vUnits,
                                 const QString& iUnits, int lowerLimit, int upperLimit, int iterMax,
                                 const QVariant& useSeed, int wMethod)
{
    const PolarisationCurve::Arguments a = PolarisationCurve::take(ClassName, vdata, idata, lowerLimit, upperLimit);
    if (iterMax < 0) // a count of steps (0: the starting estimate alone)
        PolarisationCurve::fail(ClassName, "IterMax must not be negative.");
    const ButlerVolmerFit::Range range{a.potentials, a.currents, a.lower, a.upper};
    ButlerVolmerFit::Result result;
    try {
        // With UseSeed the current properties are the start, whether set by a script or left by
        // the last fit. They are checked for finiteness just like an estimate.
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

    // Reached only after every check above, so the properties and the seed change only with a
    // finite result.
    m_icorr = result.parameters.icorr;
    m_ecorr = result.parameters.ecorr;
    m_bc = result.parameters.bc;
    m_ba = result.parameters.ba;
    m_chiSquare = result.chiSquare;

    // The curve table evaluates the fitted Butler-Volmer current at each potential of the curve.
    return PolarisationCurve::curveTable(
        ClassName, QStringLiteral("Tafel Fit"), a.potentials,
        [&](double e) { return ButlerVolmerFit::current(result.parameters, e); }, vUnits, iUnits);
}

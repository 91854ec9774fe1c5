/*
 * Runs the Kramers-Kronig fit for a script. It checks that the spectrum arrays share Zreal's
 * length and hold usable values, then hands them with the time constants to KramersKronigFit. The
 * fitted real and imaginary parts become an eight-row result table in the caller's impedance
 * units. ChiSq is stored only after the solver reports success. The file-local helpers report
 * failures under the member name Calculate.
 */
#include "ZelvanKramersKronig.h"

#include "AnalysisFrame.h"
#include "ZelvanTable.h"
#include "numeric/KramersKronigFit.h"

#include <cmath>


namespace {

const AnalysisFrame::ClassErrors fail{ZelvanKramersKronig::ClassName};
const QString Member = QStringLiteral("Calculate");

// An array argument of the spectrum's length (or of any length when count is negative).
std::vector<float> sizedArray(const QVariant& value, const char* name, long long count)
{
    const auto values = AnalysisFrame::floatsOf(value);
    if (!values)
        fail(Member, QStringLiteral("Unable to determine '%1' array size.").arg(QLatin1String(name)));
    // A negative count, used for Tcs, skips the length check, so any number of time constants is
    // accepted, none included.
    if (count >= 0 && (long long)values->size() != count)
        fail(Member, QStringLiteral("Incorrect '%1' array size.").arg(QLatin1String(name)));
    return *values;
}

// Every value of an array argument finite (and above 0 where `positive`): one that is not would make the normal
// equations, and so every fitted value, not a number; a frequency or time constant of 0 divides by zero.
void requireFinite(const std::vector<float>& values, const char* name, bool positive)
{
    for (size_t k = 0; k < values.size(); ++k)
        if (!std::isfinite(values[k]) || (positive && !(values[k] > 0)))
            fail(Member, QStringLiteral("%1 holds %2 at index %3; its values must be finite%4.")
                             .arg(QLatin1String(name))
                             .arg(double(values[k]))
                             .arg(k)
                             .arg(positive ? QStringLiteral(" and above 0") : QString()));
}

} // namespace

ZelvanTable* ZelvanKramersKronig::Calculate(const QVariant& zreal, const QVariant& zimag, const QVariant& omega,
                                            const QVariant& w, const QVariant& tcs, const QString& impedanceUnits)
{
    const auto real = AnalysisFrame::floatsOf(zreal);
    if (!real)
        fail(Member, QStringLiteral("Unable to access number of arguments (Zreal)."));
    // n, the length of Zreal, sets the length every other spectrum array must have and the number
    // of columns of the result table.
    const long long n = (long long)real->size();
    const std::vector<float> imaginary = sizedArray(zimag, "Zimag", n);
    const std::vector<float> frequency = sizedArray(omega, "Zfreq", n);
    const std::vector<float> weights = sizedArray(w, "W", n);
    const std::vector<float> timeConstants = sizedArray(tcs, "Tcs", -1);
    requireFinite(*real, "Zreal", false);
    requireFinite(imaginary, "Zimag", false);
    requireFinite(frequency, "Zfreq", true);
    requireFinite(weights, "W", false);
    requireFinite(timeConstants, "Tcs", true);
    m_unknowns = int(timeConstants.size()) + 3;

    const KramersKronigFit::Result fit =
        KramersKronigFit::fit({*real, imaginary, frequency, weights}, timeConstants);
    // A non-zero solver code fails the call with the code in its message, before ChiSq is touched.
    if (fit.solverInfo != 0)
        AnalysisFrame::failWith(ClassName, QStringLiteral("CZelvanKramersKronig:Calculate - Error solving linear "
                                                          "equations. (%1)").arg(fit.solverInfo));
    m_chiSquare = fit.chiSquare;

    // Radians to degrees, for the phase row.
    constexpr double Degrees = 57.29577951308232;
    // Eight rows of n columns: each quantity is a row and each frequency a column.
    FloatArray2D table(8, int(n));
    for (int i = 0; i < int(n); ++i) {
        const float zr = fit.fittedReal[size_t(i)];
        const float zi = fit.fittedImaginary[size_t(i)];
        const float modulus = std::sqrt(zr * zr + zi * zi);
        table.at(0, i) = frequency[size_t(i)];
        table.at(1, i) = zr;
        table.at(2, i) = zi;
        table.at(3, i) = -zi;
        table.at(4, i) = modulus;
        // atan2 keeps the quadrant: zr = 3 and zi = -4 give modulus 5 and a phase of -53.13
        // degrees.
        table.at(5, i) = float(std::atan2(double(zi), double(zr)) * Degrees);
        // Residuals are relative to the fitted modulus, not the measured one: a measured real part
        // of 3.5 against the fit above gives (3.5 - 3) / 5 = 0.1.
        table.at(6, i) = ((*real)[size_t(i)] - zr) / modulus;
        table.at(7, i) = (imaginary[size_t(i)] - zi) / modulus;
    }
    const QString u = impedanceUnits;
    return AnalysisFrame::resultTable(
        ClassName, Member,
        {QStringLiteral("KK"), QStringLiteral("Kramers-Kronig"),
         {"COL0", "COL1", "COL2", "COL3", "COL4", "COL5", "COL6", "COL7"},
         {"Freq", "ZFitReal", "ZFitImag", "-ZFitImag", "ZFitMod", "ZFitPhz", "Residuals Zreal", "Residuals Zimag"},
         {QStringLiteral("Hz"), u, u, u, u, QStringLiteral("\u00B0"), QString(), QString()}},
        table);
}

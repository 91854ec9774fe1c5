#include "modZelvanChart.h"

#include "AutomationError.h"
#include "ChartEnvironment.h"
#include "ZelvanAxis.h"
#include "ZelvanChart.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace modZelvanChart {
namespace {

constexpr double SmallestWidth = 1e-21;
constexpr int LowestClamp = -37;
constexpr int HighestClamp = 38;

// A nice step: Digit × 10^Exponent with Digit 1, 2 or 5.
struct NiceStep
{
    qint16 Digit = 1;
    qint16 Exponent = 0;
};

double log10Of(double x) { return std::log(std::abs(x)) / std::log(10.0); }

// 10^e with e clamped to -37..38 first; the clamped value is written back.
double PowerOfTen(int& e)
{
    if (e == 0)
        return 1.0;
    e = std::clamp(e, LowestClamp, HighestClamp);
    return std::pow(10.0, e);
}

// The mantissa of x (its exponent returned), sign kept.
double Normalize(double x, int& e)
{
    e = DecadeExponent(x);
    const double mantissa = std::pow(10.0, log10Of(x) - e);
    return x < 0 ? -mantissa : mantissa;
}

NiceStep DecomposeStep(double s)
{
    NiceStep step;
    int e = DecadeExponent(s);
    const double m = s / PowerOfTen(e);
    step.Exponent = qint16(e);
    step.Digit = m >= 5 ? 5 : (m >= 2 ? 2 : 1);
    return step;
}

NiceStep NextNiceStep(NiceStep s)
{
    if (s.Digit == 1)
        s.Digit = 2;
    else if (s.Digit == 2)
        s.Digit = 5;
    else {
        s.Digit = 1;
        s.Exponent = qint16(s.Exponent + 1);
    }
    return s;
}

double StepValue(NiceStep& s)
{
    int e = s.Exponent;
    const double value = s.Digit * PowerOfTen(e);
    s.Exponent = qint16(e);
    return value;
}

// The largest k with k × step <= min, the product deciding at the border.
double LowTickIndex(double min, double step)
{
    const double k = std::floor(min / step);
    return (k + 1) * step <= min ? k + 1 : k;
}

// The smallest k with k × step >= max, the product deciding at the border.
double HighTickIndex(double max, double step)
{
    const double k = std::trunc(max / step + 1);
    return (k - 1) * step >= max ? k - 1 : k;
}

// One row of the SI table: the group exponent and its prefix (or engineering suffix).
struct Group
{
    int exponent;
    const char* prefix;
    const char* suffix;
};

// The group of a decade exponent from -18 to 20.
Group groupOf(int e)
{
    static const Group groups[] = {{18, "E", "e18"}, {15, "P", "e15"}, {12, "T", "e12"}, {9, "G", "e9"},
                                   {6, "M", "e6"},   {3, "k", "e3"},   {0, "", ""},      {-3, "m", "e-3"},
                                   {-6, "u", "e-6"}, {-9, "n", "e-9"}, {-12, "p", "e-12"}, {-15, "f", "e-15"},
                                   {-18, "a", "e-18"}};
    for (const Group& g : groups)
        if (e >= g.exponent)
            return g;
    return groups[std::size(groups) - 1];
}

// The value with 3, 2 or 1 decimals (d = 0, 1, 2) and the user's decimal separator.
QString fixed(double value, int decimals)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

enum class Form { SiPrefix, Engineering };

// The shared body of the three formatters: the text of the number without the units. With the SI form the
// text ends in a blank and the prefix; the engineering form ends in its suffix.
QString numberText(double value, Form form)
{
    int e = 0;
    double mantissa = value;
    if (value != 0)
        mantissa = Normalize(value, e);
    const bool si = form == Form::SiPrefix;
    if (e > 20 || e < -300)
        return fixed(mantissa, 3) + QLatin1Char('e') + QString::number(e) + QLatin1Char(' ');
    if (e <= -19)
        return si ? QStringLiteral("0.000 ") : QStringLiteral("0.000");
    const Group g = groupOf(e);
    const int d = e - g.exponent;
    const QString digits = fixed(mantissa * std::pow(10.0, d), 3 - d);
    if (!si)
        return digits + QString::fromLatin1(g.suffix);
    const QString prefix = g.exponent == -6 ? ChartEnvironment::microSign() : QString::fromLatin1(g.prefix);
    return digits + QLatin1Char(' ') + prefix;
}

// A tick of an axis whose ticks reach the magnitude `magnitude`, `distance` apart: the group (prefix or suffix)
// of the magnitude, and the decimals that show four significant digits of it and tell neighbouring ticks
// apart. Empty when the magnitude has no group (shown as zero, or in exponent notation).
QString sharedNumberText(double value, Form form, double magnitude, double distance)
{
    const int e = DecadeExponent(magnitude);
    if (!(magnitude > 0) || !std::isfinite(magnitude) || e > 20 || e <= -19)
        return {};
    const Group g = groupOf(e);
    const double unit = std::pow(10.0, g.exponent);
    int decimals = 3 - (e - g.exponent);
    if (distance > 0 && std::isfinite(distance))
        decimals = std::max(decimals, -DecadeExponent(distance / unit));
    decimals = std::clamp(decimals, 0, 9);
    const QString digits = fixed(value / unit, decimals);
    if (form == Form::Engineering)
        return digits + QString::fromLatin1(g.suffix);
    const QString prefix = g.exponent == -6 ? ChartEnvironment::microSign() : QString::fromLatin1(g.prefix);
    return digits + QLatin1Char(' ') + prefix;
}

bool isCompound(const QString& units, bool withMpy)
{
    static const QString marks[] = {QStringLiteral("*"), QStringLiteral("/"), QStringLiteral("^"),
                                    QString(QChar(0x00B2)), QString(QChar(0x00B3))};
    for (const QString& mark : marks)
        if (units.contains(mark, Qt::CaseInsensitive))
            return true;
    return withMpy && units.contains(QLatin1String("mpy"), Qt::CaseInsensitive);
}

// Units that an SI prefix makes no sense with: ratios ("%", "‰", "ppm", "ppb"), degrees of angle or
// temperature ("°", "°C", "deg") and counts ("#"). "500.0 m%" or "2.000 k#" would only puzzle the reader.
bool takesNoPrefix(const QString& units)
{
    static const QString plain[] = {QStringLiteral("%"), QString(QChar(0x2030)), QStringLiteral("ppm"),
                                    QStringLiteral("ppb"), QStringLiteral("#"), QStringLiteral("deg"),
                                    QStringLiteral("degree"), QStringLiteral("degrees")};
    if (units.startsWith(QChar(0x00B0)))
        return true;
    for (const QString& unit : plain)
        if (units.compare(unit, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The number without a prefix: four significant digits from 1 up ("1.000", "12.35", "1235", "12346"),
// three decimals from 0.1 ("0.500") and one more per decade below; beyond those decades the engineering form.
QString plainNumberText(double value)
{
    if (value == 0)
        return fixed(0, 3);
    int e = 0;
    const double mantissa = Normalize(value, e);
    if (e > 5 || e < -3)
        return FormatEngineering(value);
    return fixed(mantissa * std::pow(10.0, e), e >= 0 ? std::max(0, 3 - e) : 2 - e);
}

// The whole numbers that show as digits alone: below the first prefix, or below a million for units that take
// no prefix.
double wholeDigitsLimit(const QString& cutUnits) { return !cutUnits.isEmpty() && takesNoPrefix(cutUnits) ? 1e6 : 1000; }

QString formatWith(double value, const QString& units, bool withMpy)
{
    if (isCompound(units, withMpy))
        return FormatEngineering(value) + QLatin1Char(' ') + units;
    if (!units.isEmpty() && takesNoPrefix(units))
        return plainNumberText(value) + QLatin1Char(' ') + units;
    return numberText(value, Form::SiPrefix) + units;
}

} // namespace

int LoWord(qint32 value) { return int(value & 0xFFFF); }

int HiWord(qint32 value) { return int((value / 65536) & 0xFFFF); }

qint32 MakeLong(qint32 low, qint32 high)
{
    if (high < std::numeric_limits<qint16>::min() || high > std::numeric_limits<qint16>::max())
        throw AutomationError(QStringLiteral("Overflow"), QStringLiteral("modZelvanChart.MakeLong"), 6);
    return qint32(quint32(low) | (quint32(high) << 16));
}

int DecadeExponent(double x)
{
    if (x == 0 || !std::isfinite(x))
        return 0;
    const double e = std::floor(log10Of(x) + 0.0001);
    return int(std::clamp(e, double(std::numeric_limits<qint16>::min()), double(std::numeric_limits<qint16>::max())));
}

NiceRange NiceScale(double& min, double& max, double& minWidth, int intervals)
{
    const int n = std::max(1, intervals);
    NiceRange range;
    if (!std::isfinite(min) || !std::isfinite(max)) {
        range.niceMin = min;
        range.niceMax = max;
        return range;
    }
    // Ends far apart (beyond the largest double) are divided before they are subtracted.
    const auto spanOver = [n](double lo, double hi) {
        const double span = hi - lo;
        return std::isfinite(span) ? span / n : hi / n - lo / n;
    };
    const double w = std::abs(spanOver(min, max));
    if (!(minWidth >= w)) // also a minWidth that is not a number
        minWidth = w;
    if (minWidth < SmallestWidth)
        minWidth = SmallestWidth;
    if (max - min < minWidth) {
        max = max + minWidth / 2;
        min = min - minWidth / 2;
    }
    double span = max - min;
    if (span == 0) {
        // The ends are so large that the widening vanished: widen relative to them.
        const double widen = std::max(std::abs(min), std::abs(max)) * 1e-12;
        max += widen;
        min -= widen;
        span = max - min;
    }
    if (span == 0 || std::isnan(span)) {
        range.niceMin = min;
        range.niceMax = max;
        return range;
    }
    NiceStep s = DecomposeStep(spanOver(min, max));
    double step = 0, lo = 0, hi = 0;
    for (;;) {
        step = StepValue(s);
        lo = LowTickIndex(min, step);
        hi = HighTickIndex(max, step);
        // The exponent stays clamped at 38: the largest step ends the search.
        if (hi - lo <= n || (s.Digit == 5 && s.Exponent >= HighestClamp))
            break;
        s = NextNiceStep(s);
    }
    range.niceMin = lo * step;
    range.niceMax = hi * step;
    range.step = step;
    range.minorStep = s.Digit == 2 ? step / 4 : step / 5;
    return range;
}

NiceRange NiceScale(double& min, double& max, double& minWidth)
{
    return NiceScale(min, max, minWidth, ChartEnvironment::maxIntervals());
}

void NiceScale(double& min, double& max, double& minWidth, double& niceMin, double& niceMax, double& step,
               double& minorStep)
{
    const NiceRange range = NiceScale(min, max, minWidth);
    niceMin = range.niceMin;
    niceMax = range.niceMax;
    step = range.step;
    minorStep = range.minorStep;
}

QString FormatAxisValue(double value, int axis, const ZelvanChart* chart, int maxUnitLength)
{
    QString units;
    if (chart)
        if (const ZelvanAxis* a = chart->axisObject(axis))
            units = a->units();
    return FormatAxisValue(value, units, maxUnitLength);
}

QString FormatAxisValue(double value, const QString& units, int maxUnitLength)
{
    QString cut = units.section(QLatin1Char(' '), 0, 0);
    if (cut.size() > maxUnitLength)
        cut.clear();
    return formatWith(value, cut, false);
}

QString FormatAxisTick(double value, const QString& units, int maxUnitLength, double magnitude, double distance)
{
    QString cut = units.section(QLatin1Char(' '), 0, 0);
    if (cut.size() > maxUnitLength)
        cut.clear();
    if (!cut.isEmpty() && !isCompound(cut, false) && takesNoPrefix(cut))
        return formatWith(value, cut, false);
    const bool engineering = isCompound(cut, false);
    const QString text = sharedNumberText(value, engineering ? Form::Engineering : Form::SiPrefix, magnitude, distance);
    if (text.isEmpty())
        return formatWith(value, cut, false);
    return engineering ? text + QLatin1Char(' ') + cut : text + cut;
}

QString FormatWholeAxisTick(double value, const QString& units, int maxUnitLength, double magnitude, double distance)
{
    QString cut = units.section(QLatin1Char(' '), 0, 0);
    if (cut.size() > maxUnitLength)
        cut.clear();
    if (magnitude < wholeDigitsLimit(cut))
        return FormatWholeAxisValue(value, units, maxUnitLength);
    return FormatAxisTick(value, units, maxUnitLength, magnitude, distance);
}

QString FormatWholeAxisValue(double value, const QString& units, int maxUnitLength)
{
    QString cut = units.section(QLatin1Char(' '), 0, 0);
    if (cut.size() > maxUnitLength)
        cut.clear();
    // Whole numbers below the first prefix (or, without prefixes, below a million) show their digits only.
    const double limit = wholeDigitsLimit(cut);
    if (!std::isfinite(value) || std::abs(value) >= limit || std::abs(value - std::round(value)) > 1e-9 * std::max(1.0, std::abs(value)))
        return formatWith(value, cut, false);
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(qlonglong(std::llround(value))) + QLatin1Char(' ') + cut;
}

QString FormatValueWithUnits(double value, const QString& units) { return formatWith(value, units, true); }

QString FormatEngineering(double value) { return numberText(value, Form::Engineering); }

QVariant Log10(const QVariant& value)
{
    bool ok = false;
    const double x = value.toDouble(&ok);
    if (!ok || !(x > 0))
        throw AutomationError(QStringLiteral("Invalid procedure call or argument"), QStringLiteral("modPublicTypes.Log10"), 5);
    return std::log(x) / std::log(10.0);
}

} // namespace modZelvanChart

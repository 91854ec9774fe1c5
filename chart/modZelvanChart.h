#pragma once
#include <QString>
#include <QVariant>
#include <QtGlobal>

class ZelvanChart;

// The chart's numbers: the 16-bit halves of the 32-bit values the chart control hands over, nice axis ranges
// with 1-2-5 steps, and the short texts of axis labels, tool tips, fit parameters and line slopes (four
// significant digits with an SI prefix or an engineering exponent; no prefix for ratios, degrees and counts).
// Pure functions of their arguments and of the chart options (maximum intervals), the micro sign and the
// user's decimal separator.
namespace modZelvanChart {

// value And 65535.
int LoWord(qint32 value);
// (value / 65536, truncated toward zero) And 65535: the upper 16 bits, but one more for a negative value whose
// low half is not zero (-1 gives 0, -65536 gives 65535).
int HiWord(qint32 value);
// low Or (high × 65536); high outside -32768..32767 raises the overflow error (6).
qint32 MakeLong(qint32 low, qint32 high);

// floor(log10(|x|) + 0.0001), kept within the 16-bit range; 0 for x = 0 or a value that is not finite.
int DecadeExponent(double x);

// The result of nice scaling.
struct NiceRange
{
    double niceMin = 0;
    double niceMax = 0;
    double step = 0;
    double minorStep = 0;
};

// Nice range of min..max with at most `intervals` intervals of 1, 2 or 5 × 10^n. minWidth is raised to the
// span / intervals and to at least 1e-21; a span below minWidth is widened by minWidth / 2 at each end. min,
// max and minWidth are written back. A span that is still zero (ends so large that the widening vanishes) is
// widened relative to the ends; ends that are not finite give the ends back with step 0. Always ends.
NiceRange NiceScale(double& min, double& max, double& minWidth, int intervals);
// The same with the chart option MaxIntervals (taken as 2 to 9).
NiceRange NiceScale(double& min, double& max, double& minWidth);
// The module's form: the four results as out-arguments.
void NiceScale(double& min, double& max, double& minWidth, double& niceMin, double& niceMax, double& step,
               double& minorStep);

// An axis label or tool-tip value with the units of the chart's axis (0 Y, 1 Y2, 2 X), cut before their first
// blank and dropped when longer than maxUnitLength.
QString FormatAxisValue(double value, int axis, const ZelvanChart* chart, int maxUnitLength);
// The same with the units given (already cut).
QString FormatAxisValue(double value, const QString& units, int maxUnitLength);
// A tick of a linear axis whose ticks reach the magnitude `magnitude` and stand `distance` apart: every tick of
// the axis takes the prefix (or engineering suffix) of the magnitude and as many decimals as show four
// significant digits of it and tell two ticks apart ("-0.500 V" beside "-1.000 V", never "-500.0 mV").
// Units without prefixes, and magnitudes without a prefix, are formatted as FormatAxisValue.
QString FormatAxisTick(double value, const QString& units, int maxUnitLength, double magnitude, double distance);
// A tick of an axis of whole numbers whose ticks reach `magnitude`: digits alone while every tick is below the
// first prefix (FormatWholeAxisValue), else as FormatAxisTick, so that "0 s" never stands beside "10.00 ks".
QString FormatWholeAxisTick(double value, const QString& units, int maxUnitLength, double magnitude, double distance);
// A tick of an axis whose values are all whole numbers (cycles, counts): a whole value below 1000 (below a
// million for units without prefixes) shows its digits alone ("1 #", "20 s"); anything else as FormatAxisValue.
QString FormatWholeAxisValue(double value, const QString& units, int maxUnitLength);
// A value with the units unchanged; compound units and "mpy" units take the engineering form.
QString FormatValueWithUnits(double value, const QString& units);
// Four significant digits and an engineering exponent suffix ("e3", "e-6" ...).
QString FormatEngineering(double value);

// ln(value) / ln(10) of a value that converts to a positive double; anything else raises "Invalid procedure
// call or argument" (5).
QVariant Log10(const QVariant& value);

} // namespace modZelvanChart

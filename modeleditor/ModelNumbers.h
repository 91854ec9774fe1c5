#pragma once
#include <QString>
#include <optional>

// The number fields of model files. An Integer or Single field is its text preceded by a blank (zero and
// positive values) or by "-" and followed by one blank; a Single shows at most 7 significant digits, in plain
// notation or, for very large and very small magnitudes, as mantissa, "E", sign and two digits (1E-05).
namespace ModelNumbers {

QString integerField(int value);
QString singleField(float value);
// The Single's text alone ("1E-05", "-2.5"), with the decimal separator of the user's locale.
QString singleText(float value);
// Rounds to the nearest integer, halves to even.
int roundHalfEven(double value);

// Reads a number in plain or exponent form, with the user's decimal separator or ".". Empty when the text
// is not a number.
std::optional<double> parseNumber(const QString& text);
// True when the text has the form of a number (whether or not its value fits).
bool looksNumeric(const QString& text);
// The same for a Single: also empty when the magnitude does not fit a Single.
std::optional<float> parseSingle(const QString& text);

} // namespace ModelNumbers

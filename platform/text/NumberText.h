#pragma once
#include "DecimalNumber.h"

#include <cmath>
#include <limits>

// Numbers at the start of a field of a data file, read without any process-wide locale.
namespace NumberText {

// The user's decimal separator as one byte of a Windows-1252 data file; "." when the locale's separator
// is not such a byte. Read from QLocale::system() on each call: callers keep it for a whole file.
char localeDecimalPoint();

// Reads the number at the start of [begin, end) by the decimal grammar of DecimalNumber (blanks, sign,
// digits with `decimalPoint` or ".", exponent; "nan", "inf" and "0x" forms are not numbers); text without a
// leading number gives 0. Inline: it runs once per table cell.
inline double leadingNumber(const char* begin, const char* end, char decimalPoint)
{
    return DecimalNumber::read(begin, end, decimalPoint);
}

// The nearest 32-bit float; ±infinity beyond its range, NaN stays NaN. Inline: it runs once per table cell.
inline float toFloat(double value)
{
    constexpr double Max = std::numeric_limits<float>::max();
    // Halfway between the largest float and the next power of two rounds to infinity (ties to even).
    constexpr double Overflow = Max + 0x1p103;
    constexpr float Infinity = std::numeric_limits<float>::infinity();
    const double magnitude = std::fabs(value);
    if (magnitude >= Overflow)
        return value < 0 ? -Infinity : Infinity;
    if (magnitude > Max)
        return value < 0 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
    return static_cast<float>(value);
}

} // namespace NumberText

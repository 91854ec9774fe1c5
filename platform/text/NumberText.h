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

// Reads a table cell of a data file: its leading number as leadingNumber reads it, with one exception, for table
// cells only. Instruments and the C runtimes they are built on write a reading they could not take as a word:
// "nan", "inf" or "infinity" (any case, after blanks and an optional sign, the word ending the field or followed by
// a character that is no letter or digit, as in "-nan(ind)"), or, by the older Windows runtimes, "1.#INF",
// "1.#QNAN", "1.#SNAN" or "1.#IND" (any case, "." or the user's separator). Read by the grammar those are 0 (or
// 1), a reading the analyses would take as measured: a current of 0 A taken as a corrosion potential, a capacity
// short by a missing interval. Such a cell reads as the value it names (NaN, or infinity of its sign), which the
// analyses leave out and count like any value that is not a finite number. Parameter fields and typed numbers keep
// the grammar, and so does every other text without a leading number: it still reads as 0, as stored files expect.
// Instruments that speak SCPI write their markers as numbers instead: 9.9e37 for a reading beyond the range
// (negative: -9.9e37) and 9.91e37 for no reading. No current, potential or impedance comes near them, and a
// marker taken as measured scales everything else (a rest threshold, a fit's weights), so a table cell that holds
// one (within a millionth, as a float's decimal form may round it) reads as the value it stands for: infinity of
// its sign, or NaN.
// Inline: it runs once per table cell; the words are looked at only where the grammar found no number or stopped
// at "1.#", the markers only where the magnitude reaches 9.9e37.
inline double cellNumber(const char* begin, const char* end, char decimalPoint)
{
    const double value = DecimalNumber::read<DecimalNumber::Words::Named>(begin, end, decimalPoint);
    constexpr double Overload = 9.9e37, NoReading = 9.91e37, Near = 1e-6;
    const double magnitude = std::fabs(value);
    if (magnitude < Overload * (1 - Near)) [[likely]]
        return value;
    if (magnitude <= Overload * (1 + Near))
        return std::copysign(std::numeric_limits<double>::infinity(), value);
    if (std::fabs(magnitude - NoReading) <= NoReading * Near)
        return std::numeric_limits<double>::quiet_NaN();
    return value;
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

#pragma once

// Numbers at the start of a field of a data file, read without any process-wide locale.
namespace NumberText {

// The user's decimal separator as one byte of a Windows-1252 data file; "." when the locale's separator
// is not such a byte. Read from QLocale::system() on each call: callers keep it for a whole file.
char localeDecimalPoint();

// Reads the number at the start of [begin, end) as the C library's text-to-number conversion reads it:
// leading white space, a sign, digits with the decimal separator `decimalPoint` or ".", an exponent,
// "inf", "infinity", "nan" and hexadecimal "0x" forms; reading stops at the first character that does not
// fit, and text without a leading number gives 0. Beyond the range of a double it gives ±infinity, below
// it ±0. Never reads outside the range and allocates only for numbers of more than 128 characters.
double leadingNumber(const char* begin, const char* end, char decimalPoint);

// The nearest 32-bit float; ±infinity beyond its range, NaN stays NaN.
float toFloat(double value);

} // namespace NumberText

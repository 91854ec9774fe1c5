#pragma once
#include "DecimalNumber.h"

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

// The nearest 32-bit float; ±infinity beyond its range, NaN stays NaN.
float toFloat(double value);

} // namespace NumberText

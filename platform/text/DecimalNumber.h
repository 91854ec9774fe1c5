#pragma once
#include <QChar>
#include <QStringView>
#include <cstdint>

// The one reader of decimal numbers: the cells of tables, the fields of parameter objects and both data-file
// dialects read their numbers here.
//
// Grammar: leading blanks (space, Tab, line ends, vertical tab, form feed), one optional sign, digits with
// the decimal separator (the user's, passed in, or "."), an optional exponent ("e" or "E", an optional sign,
// digits). Reading stops at the first character that does not fit; text without a leading number gives 0.
// Words such as "nan" or "inf" and hexadecimal forms are not numbers ("0x1A" reads as 0); only the cells of a
// data file's tables read such words as the values they name (Words::Named, NumberText::cellNumber). Beyond a
// double's range the value is ±infinity, below it ±0. The result is the correctly rounded double.
namespace DecimalNumber {

namespace detail {
inline bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// The value of the digit, or a number above 9 for any other character.
inline unsigned digit(char c) { return unsigned(static_cast<unsigned char>(c)) - unsigned('0'); }

inline constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                              1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17,
                                              1e18, 1e19, 1e20, 1e21, 1e22};

// The library's correctly rounded conversion of the unsigned number text [begin, end), whose separator (if
// not ".") stands at `point`; for the numbers the quick road below cannot round exactly.
double convert(const char* begin, const char* end, const char* point);

// The value the word at the start of [p, end) names ("nan", "inf", "infinity": Words::Named), of this sign, or 0
// where it names none.
double namedWord(const char* p, const char* end, bool negative);
// The value "1.#" followed by [p, end) names ("INF", "QNAN", "SNAN", "IND": Words::Named), of this sign, or ±1
// where it names none.
double windowsName(const char* p, const char* end, bool negative);
} // namespace detail

// Whether the reader takes the words for a value that is no number as such a value: only a data file's table
// cells do (NumberText::cellNumber says why); everything else reads them as text without a number.
enum class Words { NotNumbers, Named };

// Reads the number at the start of [begin, end); never reads outside it. Small enough to inline into the
// per-cell loop of a table's parse: the common numbers (up to 19 digits, a power of ten within ±22) take
// one exact multiplication or division; the rest go to the library conversion. With Words::Named the words
// for a value that is no number read as that value; the numbers read the same.
template <Words words = Words::NotNumbers>
inline double read(const char* begin, const char* end, char decimalPoint)
{
    using detail::digit;
    const char* p = begin;
    while (p < end && detail::isBlank(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    const char* const start = p;
    std::uint64_t mantissa = 0;
    const char* q = p;
    for (unsigned d; q < end && (d = digit(*q)) <= 9; ++q)
        mantissa = mantissa * 10 + d; // wraps only beyond 19 digits, which take the library's road
    const long integerDigits = long(q - p);
    long fractionDigits = 0;
    const char* point = nullptr;
    if (q < end && (*q == '.' || *q == decimalPoint)) {
        const char* r = q + 1;
        for (unsigned d; r < end && (d = digit(*r)) <= 9; ++r)
            mantissa = mantissa * 10 + d;
        fractionDigits = long(r - (q + 1));
        point = q;
        q = r;
    }
    if (integerDigits + fractionDigits == 0) {
        if constexpr (words == Words::Named)
            return detail::namedWord(start, end, negative);
        return 0.0; // no number: +0, whatever sign stood before it
    }
    if constexpr (words == Words::Named)
        if (fractionDigits == 0 && point && q < end && *q == '#' && integerDigits == 1 && mantissa == 1)
            return detail::windowsName(q + 1, end, negative);
    long exponent = 0;
    if (q < end && (*q == 'e' || *q == 'E')) {
        const char* r = q + 1;
        bool negativeExponent = false;
        if (r < end && (*r == '+' || *r == '-'))
            negativeExponent = *r++ == '-';
        if (r < end && digit(*r) <= 9) {
            for (unsigned d; r < end && (d = digit(*r)) <= 9; ++r)
                exponent = exponent < 100000 ? exponent * 10 + long(d) : exponent;
            exponent = negativeExponent ? -exponent : exponent;
            q = r;
        }
    }
    const long power = exponent - fractionDigits;
    double value;
    if (integerDigits + fractionDigits <= 19 && mantissa <= (std::uint64_t(1) << 53) && power >= -22 && power <= 22)
        value = power >= 0 ? double(mantissa) * detail::ExactPowersOfTen[power]
                           : double(mantissa) / detail::ExactPowersOfTen[-power];
    else
        value = detail::convert(start, q, point);
    return negative ? -value : value;
}

// The same grammar over a text: the separator may be any character (a locale's); other characters outside
// Latin-1 end the number like any character that does not fit.
double read(QStringView text, QChar decimalPoint);

} // namespace DecimalNumber

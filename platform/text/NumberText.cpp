#include "NumberText.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace NumberText {

namespace {

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Does a number (digits, a separator and a digit, "inf" or "nan") begin here?
bool startsNumber(const char* p, const char* end, char decimalPoint)
{
    if (p == end)
        return false;
    if (isDigit(*p))
        return true;
    if ((*p == '.' || *p == decimalPoint) && p + 1 < end && isDigit(p[1]))
        return true;
    auto startsWith = [&](const char* word) {
        for (size_t i = 0; word[i]; ++i)
            if (p + i >= end || char(p[i] | 0x20) != word[i])
                return false;
        return true;
    };
    return startsWith("inf") || startsWith("nan");
}

// Beyond a double's range: infinity or zero, judged from the decimal magnitude of the digits.
double outOfRange(const char* p, const char* end, char decimalPoint)
{
    long magnitude = 0;
    bool seenPoint = false, seenNonZero = false;
    for (; p < end; ++p) {
        if (isDigit(*p)) {
            if (*p != '0')
                seenNonZero = true;
            if (!seenPoint && seenNonZero)
                ++magnitude;
            else if (seenPoint && !seenNonZero)
                --magnitude;
        } else if (!seenPoint && (*p == '.' || *p == decimalPoint)) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-'))
            negative = *p++ == '-';
        long exponent = 0;
        for (; p < end && isDigit(*p); ++p)
            exponent = std::min(exponent * 10 + (*p - '0'), 100000L);
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// The library conversion of the number text [p, end), the locale's separator (at `point`, if any) read as
// ".". Text without a number gives 0, text beyond a double's range ±infinity or 0.
double fromChars(const char* p, const char* end, const char* point)
{
    std::array<char, 128> copy;
    std::string longCopy;
    const char* text = p;
    const char* textEnd = end;
    if (point && *point != '.') {
        const size_t length = size_t(end - p);
        char* out = copy.data();
        if (length > copy.size()) {
            longCopy.assign(p, end);
            out = longCopy.data();
        } else {
            std::copy(p, end, out);
        }
        out[point - p] = '.';
        text = out;
        textEnd = out + length;
    }
    double value = 0;
    const auto r = std::from_chars(text, textEnd, value, std::chars_format::general);
    if (r.ec == std::errc())
        return value;
    if (r.ec == std::errc::result_out_of_range)
        return outOfRange(text, textEnd, '.');
    return 0.0;
}

double parseHex(const char* p, const char* end)
{
    double value = 0;
    const auto r = std::from_chars(p, end, value, std::chars_format::hex);
    if (r.ec == std::errc())
        return value;
    if (r.ec == std::errc::result_out_of_range)
        return std::numeric_limits<double>::infinity();
    return 0.0; // "0x" without hexadecimal digits reads as the 0 before it
}

constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

double parseUnsigned(const char* p, const char* end, char decimalPoint)
{
    if (p == end || *p == '+' || *p == '-')
        return 0.0; // one sign only
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        return parseHex(p + 2, end);

    // The digits as an integer mantissa and a power of ten. With at most 19 digits, a mantissa up to 2^53
    // and a power within ±22 both are exact doubles, and one multiplication or division rounds the value
    // correctly; anything else goes to the library conversion.
    std::uint64_t mantissa = 0;
    const char* q = p;
    for (unsigned d; q < end && (d = unsigned(static_cast<unsigned char>(*q)) - '0') <= 9; ++q)
        mantissa = mantissa * 10 + d; // wraps only beyond 19 digits, which take the slow road
    const long integerDigits = q - p;
    long fractionDigits = 0;
    const char* point = nullptr;
    if (q < end && (*q == '.' || *q == decimalPoint)) {
        const char* r = q + 1;
        for (unsigned d; r < end && (d = unsigned(static_cast<unsigned char>(*r)) - '0') <= 9; ++r)
            mantissa = mantissa * 10 + d;
        fractionDigits = r - (q + 1);
        if (integerDigits + fractionDigits > 0) {
            point = q;
            q = r;
        }
    }
    if (integerDigits + fractionDigits == 0) {
        // "inf", "infinity", "nan" or no number at all
        return startsNumber(p, end, decimalPoint) ? fromChars(p, end, nullptr) : 0.0;
    }
    long exponent = 0;
    if (q < end && (*q == 'e' || *q == 'E')) {
        const char* r = q + 1;
        bool negative = false;
        if (r < end && (*r == '+' || *r == '-'))
            negative = *r++ == '-';
        if (r < end && isDigit(*r)) {
            for (; r < end && isDigit(*r); ++r)
                exponent = std::min(exponent * 10 + (*r - '0'), 100000L);
            exponent = negative ? -exponent : exponent;
            q = r;
        }
    }
    const long power = exponent - fractionDigits;
    if (integerDigits + fractionDigits <= 19) {
        if (mantissa == 0)
            return 0.0;
        if (mantissa <= (std::uint64_t(1) << 53) && power >= -22 && power <= 22)
            return power >= 0 ? double(mantissa) * ExactPowersOfTen[power]
                              : double(mantissa) / ExactPowersOfTen[-power];
    }
    return fromChars(p, q, point);
}

} // namespace

char localeDecimalPoint()
{
    const QString point = QLocale::system().decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() > 0x20 && point.at(0).unicode() < 0x7F)
        return char(point.at(0).unicode());
    return '.';
}

double leadingNumber(const char* begin, const char* end, char decimalPoint)
{
    const char* p = begin;
    while (p < end && isBlank(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    const double value = parseUnsigned(p, end, decimalPoint);
    // A sign without a number is no conversion: +0, not -0.
    return negative && (value != 0 || startsNumber(p, end, decimalPoint)) ? -value : value;
}

float toFloat(double value)
{
    constexpr double Max = std::numeric_limits<float>::max();
    // Halfway between the largest float and the next power of two rounds to infinity (ties to even).
    constexpr double Overflow = Max + 0x1p103;
    if (std::fabs(value) >= Overflow)
        return value < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    if (std::fabs(value) > Max)
        return value < 0 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
    return static_cast<float>(value);
}

} // namespace NumberText

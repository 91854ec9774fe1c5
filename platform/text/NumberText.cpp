#include "NumberText.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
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

double parseUnsigned(const char* p, const char* end, char decimalPoint)
{
    if (p == end || *p == '+' || *p == '-')
        return 0.0; // one sign only
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        double value = 0;
        const auto r = std::from_chars(p + 2, end, value, std::chars_format::hex);
        if (r.ec == std::errc())
            return value;
        if (r.ec == std::errc::result_out_of_range)
            return std::numeric_limits<double>::infinity();
        return 0.0; // "0x" without hexadecimal digits reads as the 0 before it
    }

    // Find the locale's separator among the digits; only then does the text need a copy with ".".
    const char* q = p;
    while (q < end && isDigit(*q))
        ++q;
    const char* text = p;
    const char* textEnd = end;
    std::array<char, 128> copy;
    std::string longCopy;
    if (decimalPoint != '.' && q < end && *q == decimalPoint) {
        const char* r = q + 1;
        while (r < end && isDigit(*r))
            ++r;
        if (r < end && (*r == 'e' || *r == 'E')) {
            const char* e = r + 1;
            if (e < end && (*e == '+' || *e == '-'))
                ++e;
            if (e < end && isDigit(*e)) {
                r = e;
                while (r < end && isDigit(*r))
                    ++r;
            }
        }
        const size_t length = size_t(r - p);
        char* out = copy.data();
        if (length > copy.size()) {
            longCopy.assign(p, r);
            out = longCopy.data();
        } else {
            std::copy(p, r, out);
        }
        out[q - p] = '.';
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

#include "NumberText.h"

#include <QLocale>

#include <cstring>
#include <limits>

namespace NumberText {

char localeDecimalPoint()
{
    const QString point = QLocale::system().decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() > 0x20 && point.at(0).unicode() < 0x7F)
        return char(point.at(0).unicode());
    return '.';
}

namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool isAlphanumeric(char c)
{
    const char l = lowerAscii(c);
    return (l >= 'a' && l <= 'z') || (c >= '0' && c <= '9');
}

// Whether [p, end) begins with `word` (lower-case ASCII) in any case; `whole`: and the word ends there or is
// followed by a character that is no letter or digit.
bool beginsWith(const char* p, const char* end, const char* word, bool whole)
{
    const size_t n = std::strlen(word);
    if (size_t(end - p) < n)
        return false;
    for (size_t k = 0; k < n; ++k)
        if (lowerAscii(p[k]) != word[k])
            return false;
    return !whole || p + n == end || !isAlphanumeric(p[n]);
}

} // namespace

double detail::namedValue(const char* begin, const char* end, char decimalPoint, double number)
{
    constexpr double Infinity = std::numeric_limits<double>::infinity();
    constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();
    const char* p = begin;
    while (p < end && DecimalNumber::detail::isBlank(*p))
        ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    if (number == 0) {
        if (beginsWith(p, end, "infinity", true) || beginsWith(p, end, "inf", true))
            return negative ? -Infinity : Infinity;
        return beginsWith(p, end, "nan", true) ? NotANumber : number;
    }
    // "1.#INF", "1.#QNAN", "1.#SNAN", "1.#IND", as the older Windows runtimes print infinity and NaN.
    if (end - p < 3 || p[0] != '1' || (p[1] != '.' && p[1] != decimalPoint) || p[2] != '#')
        return number;
    p += 3;
    if (beginsWith(p, end, "inf", false))
        return negative ? -Infinity : Infinity;
    const bool notANumber =
        beginsWith(p, end, "qnan", false) || beginsWith(p, end, "snan", false) || beginsWith(p, end, "ind", false);
    return notANumber ? NotANumber : number;
}

} // namespace NumberText

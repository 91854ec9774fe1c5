#include "NumberText.h"

#include "PowersOfTen.h"

#include <QLocale>
#include <cmath>

namespace NumberText {

namespace {

char systemDecimalCharacter()
{
    const QString point = QLocale::system().decimalPoint();
    if (point.isEmpty() || point.at(0).unicode() > 0x7F || point.at(0).unicode() == 0)
        return '.';
    return char(point.at(0).unicode());
}

char& decimalStore()
{
    static char c = systemDecimalCharacter();
    return c;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

char decimalCharacter() { return decimalStore(); }

void setDecimalCharacter(char c) { decimalStore() = c ? c : '.'; }

double scaleByPowerOfTen(double v, int k)
{
    if (k == 0)
        return v;
    const auto& table = k > 0 ? PowersOfTen::Up : PowersOfTen::Down;
    // Exponents beyond the tables go on with the largest entry, so they end at the bound or at zero.
    long long rest = std::llabs(static_cast<long long>(k));
    while (rest >= 512) {
        v *= table[PowersOfTen::Count - 1] * table[PowersOfTen::Count - 1];
        rest -= 512;
    }
    for (int i = 0; i < PowersOfTen::Count; ++i)
        if (rest & (1LL << i))
            v *= table[size_t(i)];
    if (v > LargestMagnitude)
        return LargestMagnitude;
    if (v < -LargestMagnitude)
        return -LargestMagnitude;
    return v;
}

double textToDouble(std::string_view text, bool forceDot)
{
    const char point = forceDot ? '.' : decimalCharacter();
    size_t i = 0;
    auto at = [&](size_t k) { return k < text.size() ? text[k] : '\0'; };
    while (at(i) == ' ' || at(i) == '\t')
        ++i;
    bool negative = false;
    if (at(i) == '-') {
        negative = true;
        ++i;
    }
    if (at(i) == '+')
        ++i;
    double whole = 0;
    while (isDigit(at(i)))
        whole = whole * 10 + (at(i++) - '0');
    double fraction = 0;
    int fractionDigits = 0;
    if (at(i) == point && point != '\0') {
        ++i;
        while (isDigit(at(i))) {
            fraction = fraction * 10 + (at(i++) - '0');
            ++fractionDigits;
        }
    }
    int exponent = 0;
    if (at(i) == 'e' || at(i) == 'E') {
        ++i;
        bool negativeExponent = false;
        if (at(i) == '-' || at(i) == '+')
            negativeExponent = at(i++) == '-';
        while (isDigit(at(i))) {
            if (exponent < 100000)
                exponent = exponent * 10 + (at(i) - '0');
            ++i;
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    const double value = scaleByPowerOfTen(scaleByPowerOfTen(fraction, -fractionDigits) + whole, exponent);
    return negative ? -value : value;
}

std::int32_t textToInt(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    std::uint32_t value = 0;
    while (i < text.size() && isDigit(text[i]))
        value = value * 10u + std::uint32_t(text[i++] - '0');
    if (negative)
        value = 0u - value;
    return static_cast<std::int32_t>(value);
}

void toLowerAscii(std::span<char> text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
}

} // namespace NumberText

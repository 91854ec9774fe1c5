#include "NumberText.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace NumberText {

char localeDecimalPoint()
{
    const QString point = QLocale::system().decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() > 0x20 && point.at(0).unicode() < 0x7F)
        return char(point.at(0).unicode());
    return '.';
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

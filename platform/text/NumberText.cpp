/*
 * Takes the system locale's decimal separator when it is one printable ASCII character; anything
 * else gives ".".
 */
#include "NumberText.h"

#include <QLocale>

namespace NumberText {

char localeDecimalPoint()
{
    const QString point = QLocale::system().decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() > 0x20 && point.at(0).unicode() < 0x7F)
        return char(point.at(0).unicode());
    return '.';
}

} // namespace NumberText

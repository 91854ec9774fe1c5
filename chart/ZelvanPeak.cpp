#include "ZelvanPeak.h"

#include "PropertyBag.h"

using namespace BagValue;

void ZelvanPeak::writeBag(PropertyBag& bag) const
{
    bag.write(QStringLiteral("XLoc"), m_x, 0.0);
    bag.write(QStringLiteral("YLoc"), m_y, 0.0);
    bag.write(QStringLiteral("YBase"), m_yBase, 0.0);
    bag.write(QStringLiteral("Label"), m_label, QString());
    bag.write(QStringLiteral("BaseLine"), zeroAsDefault(m_baseLine), i16(0));
}

void ZelvanPeak::readBag(const PropertyBag& bag)
{
    m_x = bag.read(QStringLiteral("XLoc"), 0.0).toDouble();
    m_y = bag.read(QStringLiteral("YLoc"), 0.0).toDouble();
    m_yBase = bag.read(QStringLiteral("YBase"), 0.0).toDouble();
    m_label = bag.read(QStringLiteral("Label"), QString()).toString();
    m_baseLine = bag.read(QStringLiteral("BaseLine"), i16(0));
}

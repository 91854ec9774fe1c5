#include "TraceMarkers.h"

#include "PropertyBag.h"

using namespace BagValue;

void TraceMarkers::writeBag(PropertyBag& bag) const
{
    bag.write(QStringLiteral("Spacing"), i16(m_spacing), i16(1));
    bag.write(QStringLiteral("Size"), i16(m_size), i16(3));
    bag.write(QStringLiteral("Color"), i32(m_color), i32(0));
    bag.write(QStringLiteral("Shape"), i32(m_shape), i32(msNone));
}

void TraceMarkers::readBag(const PropertyBag& bag)
{
    m_spacing = qint16(bag.read(QStringLiteral("Spacing"), i16(1)).toInt());
    m_size = qint16(bag.read(QStringLiteral("Size"), i16(3)).toInt());
    m_color = bag.read(QStringLiteral("Color"), i32(0)).toInt();
    m_shape = bag.read(QStringLiteral("Shape"), i32(msNone)).toInt();
}

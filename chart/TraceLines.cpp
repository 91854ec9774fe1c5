#include "TraceLines.h"

#include "PropertyBag.h"

using namespace BagValue;

void TraceLines::writeBag(PropertyBag& bag) const
{
    bag.write(QStringLiteral("Border"), m_border, false);
    bag.write(QStringLiteral("Width"), i16(m_width), i16(1));
    bag.write(QStringLiteral("Style"), i32(m_style), i32(lsSolid));
    bag.write(QStringLiteral("Color"), i32(m_color), i32(0));
}

void TraceLines::readBag(const PropertyBag& bag)
{
    m_border = bag.read(QStringLiteral("Border"), false).toBool();
    m_width = qint16(bag.read(QStringLiteral("Width"), i16(1)).toInt());
    m_style = bag.read(QStringLiteral("Style"), i32(lsSolid)).toInt();
    m_color = bag.read(QStringLiteral("Color"), i32(0)).toInt();
}

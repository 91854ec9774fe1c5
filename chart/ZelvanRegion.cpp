#include "ZelvanRegion.h"

#include "PropertyBag.h"

using namespace BagValue;

void ZelvanRegion::writeBag(PropertyBag& bag) const
{
    bag.write(QStringLiteral("TraceNumber"), i32(m_traceNumber), i32(0));
    bag.write(QStringLiteral("StartPoint"), i32(m_startPoint), i32(0));
    bag.write(QStringLiteral("EndPoint"), i32(m_endpoint), i32(0));
    bag.write(QStringLiteral("Label"), m_label, QString());
    bag.write(QStringLiteral("BaseLine"), zeroAsDefault(m_baseLine), i16(0));
    bag.write(QStringLiteral("Area"), m_area, 0.0);
    bag.write(QStringLiteral("TimeColumn"), i16(m_timeColumn), i16(0));
    bag.write(QStringLiteral("CurrentColumn"), i16(m_currentColumn), i16(0));
}

void ZelvanRegion::readBag(const PropertyBag& bag)
{
    m_traceNumber = bag.read(QStringLiteral("TraceNumber"), i32(0)).toInt();
    m_startPoint = bag.read(QStringLiteral("StartPoint"), i32(0)).toInt();
    m_endpoint = bag.read(QStringLiteral("EndPoint"), i32(0)).toInt();
    m_label = bag.read(QStringLiteral("Label"), QString()).toString();
    m_baseLine = bag.read(QStringLiteral("BaseLine"), i16(0));
    m_area = bag.read(QStringLiteral("Area"), 0.0).toDouble();
    m_timeColumn = qint16(bag.read(QStringLiteral("TimeColumn"), i16(0)).toInt());
    m_currentColumn = qint16(bag.read(QStringLiteral("CurrentColumn"), i16(0)).toInt());
}

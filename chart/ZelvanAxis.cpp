#include "ZelvanAxis.h"

#include "ChartEnvironment.h"
#include "PropertyBag.h"

void ZelvanAxis::setIsReversed(bool v)
{
    if (ChartEnvironment::allowReversing())
        m_isReversed = v;
}

void ZelvanAxis::writeBag(PropertyBag& bag) const
{
    bag.write(QStringLiteral("IsReversed"), m_isReversed, false);
    bag.write(QStringLiteral("IsLog"), m_isLog, false);
    bag.write(QStringLiteral("Title"), m_title, QString());
    bag.write(QStringLiteral("Units"), m_units, QString());
    bag.write(QStringLiteral("MinWidth"), m_minWidth, 0.0);
}

void ZelvanAxis::readBag(const PropertyBag& bag)
{
    m_isReversed = bag.read(QStringLiteral("IsReversed"), false).toBool();
    m_isLog = bag.read(QStringLiteral("IsLog"), false).toBool();
    m_title = bag.read(QStringLiteral("Title"), QString()).toString();
    m_units = bag.read(QStringLiteral("Units"), QString()).toString();
    m_minWidth = bag.read(QStringLiteral("MinWidth"), 0.0).toDouble();
}

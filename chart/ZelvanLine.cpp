#include "ZelvanLine.h"

#include "PropertyBag.h"

void ZelvanLine::writeBag(PropertyBag& bag) const
{
    bag.write(QStringLiteral("Slope"), m_slope, 0.0);
    bag.write(QStringLiteral("Intercept"), m_intercept, 0.0);
}

void ZelvanLine::readBag(const PropertyBag& bag)
{
    m_slope = bag.read(QStringLiteral("Slope"), 0.0).toDouble();
    m_intercept = bag.read(QStringLiteral("Intercept"), 0.0).toDouble();
}

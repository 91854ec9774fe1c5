#pragma once
#include "BagPersistable.h"

#include <QObject>
#include <QUuid>

// A straight line y = Slope × x + Intercept on a chart.
class ZelvanLine : public QObject, public BagPersistable
{
    Q_OBJECT
    Q_INTERFACES(Persistable)
    Q_PROPERTY(double Slope MEMBER m_slope)
    Q_PROPERTY(double Intercept MEMBER m_intercept)

public:
    static const QString ProgId; // "ZelvanOrvalis.ZelvanLine"
    static const QUuid ClassId;

    explicit ZelvanLine(QObject* parent = nullptr) : QObject(parent) {}

    double slope() const { return m_slope; }
    void setSlope(double v) { m_slope = v; }
    double intercept() const { return m_intercept; }
    void setIntercept(double v) { m_intercept = v; }
    Q_INVOKABLE double Evaluate(double Value) const { return Value * m_slope + m_intercept; }

    QUuid classId() const override { return ClassId; }
    // "Slope", "Intercept" (defaults 0).
    void writeBag(PropertyBag& bag) const override;
    void readBag(const PropertyBag& bag) override;

private:
    double m_slope = 0;
    double m_intercept = 0;
};

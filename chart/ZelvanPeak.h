#pragma once
#include "BagPersistable.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariant>

// A peak found by an analysis: its position, the Y value of its base, a label, and the chart line its base
// lies on (a position in the chart's lines).
class ZelvanPeak : public QObject, public BagPersistable
{
    Q_OBJECT
    Q_INTERFACES(Persistable)
    Q_PROPERTY(double XLocation MEMBER m_x)
    Q_PROPERTY(double YLocation MEMBER m_y)
    Q_PROPERTY(double YBase MEMBER m_yBase)
    Q_PROPERTY(QString Label MEMBER m_label)
    Q_PROPERTY(QVariant BaseLine MEMBER m_baseLine)

public:
    static const QString ProgId; // "ZelvanOrvalis.ZelvanPeak"
    static const QUuid ClassId;

    explicit ZelvanPeak(QObject* parent = nullptr) : QObject(parent) {}

    double xLocation() const { return m_x; }
    double yLocation() const { return m_y; }
    double yBase() const { return m_yBase; }
    void setLocation(double x, double y, double yBase)
    {
        m_x = x;
        m_y = y;
        m_yBase = yBase;
    }
    QString label() const { return m_label; }
    QVariant baseLine() const { return m_baseLine; }

    QUuid classId() const override { return ClassId; }
    // "XLoc", "YLoc", "YBase", "Label", "BaseLine" (default the 16-bit 0).
    void writeBag(PropertyBag& bag) const override;
    void readBag(const PropertyBag& bag) override;

private:
    double m_x = 0;
    double m_y = 0;
    double m_yBase = 0;
    QString m_label;
    QVariant m_baseLine;
};

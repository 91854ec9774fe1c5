#pragma once
#include "BagPersistable.h"

#include <QObject>
#include <QString>
#include <QUuid>

// The chart's record of one axis: logarithmic, reversed, title, units and the minimum width that nice
// scaling gives it. Reversing takes effect only while the chart option AllowReversing is on; a stored axis
// comes back as it was saved.
class ZelvanAxis : public QObject, public BagPersistable
{
    Q_OBJECT
    Q_INTERFACES(Persistable)
    Q_PROPERTY(bool IsLog READ isLog WRITE setIsLog)
    Q_PROPERTY(QString Title READ title WRITE setTitle)
    Q_PROPERTY(bool IsReversed READ isReversed WRITE setIsReversed)
    Q_PROPERTY(QString Units READ units WRITE setUnits)
    Q_PROPERTY(double MinWidth READ minWidth WRITE setMinWidth)

public:
    // ZelvanAxisEnum.
    enum ZelvanAxisEnum { Y_AXIS = 0, Y2_AXIS = 1, X_AXIS = 2 };
    Q_ENUM(ZelvanAxisEnum)

    static const QString ProgId; // "ZelvanOrvalis.ZelvanAxis"
    static const QUuid ClassId;

    explicit ZelvanAxis(QObject* parent = nullptr) : QObject(parent) {}

    bool isLog() const { return m_isLog; }
    void setIsLog(bool v) { m_isLog = v; }
    QString title() const { return m_title; }
    void setTitle(const QString& v) { m_title = v; }
    bool isReversed() const { return m_isReversed; }
    // Ignored unless the chart option AllowReversing is on.
    void setIsReversed(bool v);
    QString units() const { return m_units; }
    void setUnits(const QString& v) { m_units = v; }
    double minWidth() const { return m_minWidth; }
    void setMinWidth(double v) { m_minWidth = v; }

    QUuid classId() const override { return ClassId; }
    // "IsReversed", "IsLog", "Title", "Units", "MinWidth"; values at their defaults are not stored.
    void writeBag(PropertyBag& bag) const override;
    void readBag(const PropertyBag& bag) override;

private:
    bool m_isLog = false;
    bool m_isReversed = false;
    QString m_title;
    QString m_units;
    double m_minWidth = 0;
};

#pragma once
#include "BagPersistable.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariant>

// A stretch of one trace (rows StartPoint to Endpoint of its table, from 0) marked as an area under the
// curve, with a label and numbers the script keeps with it.
class ZelvanRegion : public QObject, public BagPersistable
{
    Q_OBJECT
    Q_INTERFACES(Persistable)
    Q_PROPERTY(int TraceNumber MEMBER m_traceNumber)
    Q_PROPERTY(int StartPoint MEMBER m_startPoint)
    Q_PROPERTY(int Endpoint MEMBER m_endpoint)
    Q_PROPERTY(QString Label MEMBER m_label)
    Q_PROPERTY(double Area MEMBER m_area)
    Q_PROPERTY(QVariant BaseLine MEMBER m_baseLine)
    Q_PROPERTY(int TimeColumn READ timeColumn WRITE setTimeColumn)
    Q_PROPERTY(int CurrentColumn READ currentColumn WRITE setCurrentColumn)

public:
    static const QString ProgId; // "ZelvanOrvalis.ZelvanRegion"
    static const QUuid ClassId;

    explicit ZelvanRegion(QObject* parent = nullptr) : QObject(parent) {}

    void setRange(qint32 traceNumber, qint32 startPoint, qint32 endpoint)
    {
        m_traceNumber = traceNumber;
        m_startPoint = startPoint;
        m_endpoint = endpoint;
    }
    qint32 traceNumber() const { return m_traceNumber; }
    qint32 startPoint() const { return m_startPoint; }
    qint32 endpoint() const { return m_endpoint; }
    QString label() const { return m_label; }
    int timeColumn() const { return m_timeColumn; }
    void setTimeColumn(int v) { m_timeColumn = qint16(v); }
    int currentColumn() const { return m_currentColumn; }
    void setCurrentColumn(int v) { m_currentColumn = qint16(v); }

    QUuid classId() const override { return ClassId; }
    // "TraceNumber", "StartPoint", "EndPoint", "Label", "BaseLine", "Area", "TimeColumn", "CurrentColumn".
    void writeBag(PropertyBag& bag) const override;
    void readBag(const PropertyBag& bag) override;

private:
    qint32 m_traceNumber = 0;
    qint32 m_startPoint = 0;
    qint32 m_endpoint = 0;
    QString m_label;
    double m_area = 0;
    QVariant m_baseLine;
    qint16 m_timeColumn = 0;
    qint16 m_currentColumn = 0;
};

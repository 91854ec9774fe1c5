#pragma once
#include "BagPersistable.h"

#include <QObject>
#include <QUuid>

// How the points of one curve of a trace are marked: step between marked points, size, shape and colour.
// Every put only stores; the rendering hands the values to the chart series at the next refresh.
class TraceMarkers : public QObject, public BagPersistable
{
    Q_OBJECT
    Q_INTERFACES(Persistable)
    Q_PROPERTY(int Spacing READ Spacing WRITE setSpacing)
    Q_PROPERTY(int Size READ Size WRITE setSize)
    Q_PROPERTY(int Shape READ Shape WRITE setShape)
    Q_PROPERTY(int Color READ Color WRITE setColor)

public:
    // MarkerShapes, numbered as the chart control numbers its shapes.
    enum MarkerShapes {
        msNone = 0, msRect = 1, msCircle = 2, msTriangle = 3, msDiamond = 4, msMarble = 5, msHorzline = 6,
        msVertline = 7, msCross = 8, msInvertedTriangle = 9, msCube = 10
    };
    Q_ENUM(MarkerShapes)

    static const QString ProgId; // "ZelvanOrvalis.TraceMarkers"
    static const QUuid ClassId;

    explicit TraceMarkers(QObject* parent = nullptr) : QObject(parent) {}

    int Spacing() const { return m_spacing; }
    void setSpacing(int v) { m_spacing = qint16(v); }
    int Size() const { return m_size; }
    void setSize(int v) { m_size = qint16(v); }
    int Shape() const { return m_shape; }
    void setShape(int v) { m_shape = v; }
    int Color() const { return m_color; }
    void setColor(int v) { m_color = v; }

    QUuid classId() const override { return ClassId; }
    // "Spacing" (default 1), "Size" (3), "Color" (0), "Shape" (0): the stored defaults differ from the
    // values of a new object (size 2, circle).
    void writeBag(PropertyBag& bag) const override;
    void readBag(const PropertyBag& bag) override;

private:
    qint16 m_spacing = 1;
    qint16 m_size = 2;
    qint32 m_shape = msCircle;
    qint32 m_color = 0;
};

#pragma once
#include "BagPersistable.h"

#include <QObject>
#include <QUuid>

// How the connecting line of one curve of a trace is drawn: border flag, width, pattern and colour.
class TraceLines : public QObject, public BagPersistable
{
    Q_OBJECT
    Q_INTERFACES(Persistable)
    Q_PROPERTY(bool Border READ Border WRITE setBorder)
    Q_PROPERTY(int Width READ Width WRITE setWidth)
    Q_PROPERTY(int Style READ Style WRITE setStyle)
    Q_PROPERTY(int Color READ Color WRITE setColor)

public:
    // LineStyles; lsTransparent is the same value as lsSolid.
    enum LineStyles { lsSolid = 0, lsDash = 1, lsDot = 2, lsDashDot = 3, lsDashDotDot = 4, lsTransparent = 0 };
    Q_ENUM(LineStyles)

    static const QString ProgId; // "ZelvanOrvalis.TraceLines"
    static const QUuid ClassId;

    explicit TraceLines(QObject* parent = nullptr) : QObject(parent) {}

    bool Border() const { return m_border; }
    void setBorder(bool v) { m_border = v; }
    int Width() const { return m_width; }
    void setWidth(int v) { m_width = qint16(v); }
    int Style() const { return m_style; }
    void setStyle(int v) { m_style = v; }
    int Color() const { return m_color; }
    void setColor(int v) { m_color = v; }

    QUuid classId() const override { return ClassId; }
    // "Border" (False), "Width" (1), "Style" (0), "Color" (0).
    void writeBag(PropertyBag& bag) const override;
    void readBag(const PropertyBag& bag) override;

private:
    bool m_border = false;
    qint16 m_width = 1;
    qint32 m_style = lsSolid;
    qint32 m_color = 0;
};

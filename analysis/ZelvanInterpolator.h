#pragma once
#include "ObjectHold.h"
#include "ZelvanTable.h" // complete, so the members' table type is known to the meta-object system

#include <QObject>
#include <QPointer>
#include <vector>

// The value at x of the polynomial through all points of two columns of a table. Set DataSource, then
// XColumn and YColumn (each copies its column at once), then call Interpolate.
class ZelvanInterpolator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* DataSource READ DataSource WRITE setDataSource)
    Q_PROPERTY(int XColumn READ XColumn WRITE setXColumn)
    Q_PROPERTY(int YColumn READ YColumn WRITE setYColumn)

public:
    static constexpr const char* ClassName = "ZelvanInterpolator";
    explicit ZelvanInterpolator(QObject* parent = nullptr) : QObject(parent) {}

    QObject* DataSource() const;
    void setDataSource(QObject* table);
    int XColumn() const { return m_xColumn; }
    void setXColumn(int column);
    int YColumn() const { return m_yColumn; }
    void setYColumn(int column);

    Q_INVOKABLE float Interpolate(float XValue) const;

private:
    void copyColumn(const QString& member, int column, int& index, std::vector<double>& copy);

    QPointer<ZelvanTable> m_source;
    ObjectHold m_hold;
    int m_xColumn = -1;
    int m_yColumn = -1;
    std::vector<double> m_x, m_y;
};

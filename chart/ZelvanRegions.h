#pragma once
#include "ZelvanChart.h"
#include "ZelvanRegion.h"
#include "ChartItems.h"

#include <QObject>
#include <QPointer>
#include <QVariant>


// The chart's regions, in the order they were added; adding, removing and clearing refresh the chart.
class ZelvanRegions : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Count READ Count)
    Q_CLASSINFO("DefaultMember", "Item")

public:
    static const QString ProgId; // "ZelvanOrvalis.ZelvanRegions"

    explicit ZelvanRegions(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE QObject* Add(int TraceNumber, int StartPoint, int Endpoint);
    Q_INVOKABLE void Remove(const QVariant& vKey);
    int Count() const { return m_items.count(); }
    Q_INVOKABLE void Clear();
    Q_INVOKABLE QVariantList NewEnum() const { return m_items.values(); }
    Q_INVOKABLE QObject* Item(const QVariant& vKey) const { return m_items.item(vKey); }

    const QList<ZelvanRegion*>& list() const { return m_items.list(); }
    // Within the chart.
    ZelvanRegion* item(const QVariant& vKey) const { return m_items.item(vKey); }
    void AddExisting(ZelvanRegion* region);
    void clearItems() { m_items.clear(); }
    void SetChart(ZelvanChart* chart) { m_owner = chart; }

private:
    void refreshChart();

    ChartItems<ZelvanRegion> m_items;
    QPointer<ZelvanChart> m_owner;
};

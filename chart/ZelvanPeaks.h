#pragma once
#include "ZelvanChart.h"
#include "ZelvanPeak.h"
#include "ChartItems.h"

#include <QObject>
#include <QPointer>
#include <QVariant>


// The chart's peaks. The chart tool "Mark Found Peaks" (button 107 of bar 101) is on while there are peaks,
// and every change refreshes the chart.
class ZelvanPeaks : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Count READ Count)
    Q_CLASSINFO("DefaultMember", "Item")

public:
    static const QString ProgId; // "ZelvanOrvalis.ZelvanPeaks"

    explicit ZelvanPeaks(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE QObject* Add(double XLoc, double YLoc, double YBase);
    Q_INVOKABLE void Remove(const QVariant& vKey);
    int Count() const { return m_items.count(); }
    Q_INVOKABLE void Clear();
    Q_INVOKABLE QVariantList NewEnum() const { return m_items.values(); }
    Q_INVOKABLE QObject* Item(const QVariant& vKey) const { return m_items.item(vKey); }

    const QList<ZelvanPeak*>& list() const { return m_items.list(); }
    // Within the chart: appends a stored peak, with no tool change and no refresh.
    void AddExisting(ZelvanPeak* peak);
    void clearItems() { m_items.clear(); }
    ZelvanPeak* item(const QVariant& vKey) const { return m_items.item(vKey); }
    void SetOwner(ZelvanChart* chart) { m_owner = chart; }

private:
    void markFoundPeaks(bool on);
    void refreshChart();

    ChartItems<ZelvanPeak> m_items;
    QPointer<ZelvanChart> m_owner;
};

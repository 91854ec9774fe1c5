#pragma once
#include "ZelvanFit.h"
#include "ZelvanTraces.h"
#include "ChartItems.h"

#include <QObject>
#include <QPointer>
#include <QVariant>


// The chart's fits. Every fit has a trace that draws its curve, the k-th fit belonging to the k-th trace
// that carries scFit; removing a fit removes its trace and numbers the "Fit " legends of the partial fits
// again. Nothing here repaints the chart.
class ZelvanFits : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Count READ Count)
    Q_CLASSINFO("DefaultMember", "Item")

public:
    // FitCategory.
    enum FitCategory { fcPartial = 1, fcFull = 2 };
    Q_ENUM(FitCategory)

    static const QString ProgId; // "ZelvanOrvalis.ZelvanFits"

    explicit ZelvanFits(QObject* parent = nullptr) : QObject(parent) {}

    // A new fit and its trace (legend "Fit <n> [<Name>]"); nothing when Table is nothing.
    Q_INVOKABLE QObject* Add(const QString& Name, int Category, const QVariant& ParamLabels, const QVariant& ParamValues,
                             const QVariant& ParamUnits, const QVariant& ParamErrors, QObject* Table, int XColumn,
                             int YColumn, int Y2Column);
    Q_INVOKABLE QObject* Add(const QString& Name, int Category, const QVariant& ParamLabels, const QVariant& ParamValues,
                             const QVariant& ParamUnits, const QVariant& ParamErrors, QObject* Table, int XColumn,
                             int YColumn);
    Q_INVOKABLE void Remove(const QVariant& vKey);
    int Count() const { return m_items.count(); }
    Q_INVOKABLE void Clear();
    Q_INVOKABLE QVariantList NewEnum() const { return m_items.values(); }
    Q_INVOKABLE QObject* Item(const QVariant& vKey) const { return m_items.item(vKey); }

    const QList<ZelvanFit*>& list() const { return m_items.list(); }
    // Within the chart.
    ZelvanFit* item(const QVariant& vKey) const { return m_items.item(vKey); }
    void AddExisting(ZelvanFit* fit);
    void SetTraces(ZelvanTraces* traces) { m_traces = traces; }

private:
    ChartItems<ZelvanFit> m_items;
    QPointer<ZelvanTraces> m_traces;
};

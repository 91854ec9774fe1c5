#pragma once
#include "ZelvanLine.h"
#include "ZelvanTraces.h"
#include "ChartItems.h"

#include <QObject>
#include <QPointer>
#include <QVariant>


// The chart's lines. Every line has a trace of category exactly scLine that draws it: the n-th line belongs
// to the n-th such trace. Removing a line removes its trace and numbers the "Line " legends again.
class ZelvanLines : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Count READ Count)
    Q_CLASSINFO("DefaultMember", "Item")

public:
    static const QString ProgId; // "ZelvanOrvalis.ZelvanLines"

    explicit ZelvanLines(QObject* parent = nullptr) : QObject(parent) {}

    // A new line drawn by the table's points (X in column 0, Y in column 1), legend "Line <n>".
    Q_INVOKABLE QObject* Add(QObject* Table, double Slope, double Intercept);
    Q_INVOKABLE void Remove(const QVariant& vKey);
    int Count() const { return m_items.count(); }
    Q_INVOKABLE void Clear();
    Q_INVOKABLE QVariantList NewEnum() const { return m_items.values(); }
    Q_INVOKABLE QObject* Item(const QVariant& vKey) const { return m_items.item(vKey); }

    // Within the chart.
    ZelvanLine* item(const QVariant& vKey) const { return m_items.item(vKey); }
    const QList<ZelvanLine*>& list() const { return m_items.list(); }
    int indexOf(const ZelvanLine* line) const { return int(m_items.list().indexOf(const_cast<ZelvanLine*>(line))); }
    void AddExisting(ZelvanLine* line);
    void SetTraces(ZelvanTraces* traces) { m_traces = traces; }

private:
    ChartItems<ZelvanLine> m_items;
    QPointer<ZelvanTraces> m_traces;
};

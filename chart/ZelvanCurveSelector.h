#pragma once
#include "BagPersistable.h"

#include <QObject>
#include <QUuid>

class ZelvanTrace;

// The chart's curve selector as the chart object model sees it: an object the chart creates with itself,
// stores under "CurveSelector" and replaces by the stored one when it loads, and tells of every trace a
// script adds. Its panel (trace list, active trace, axis columns) comes with the chart panels; until then
// it keeps no state of its own and leaves new traces as they are.
class ZelvanCurveSelector : public QObject, public BagPersistable
{
    Q_OBJECT
    Q_INTERFACES(Persistable)

public:
    static const QString ProgId; // "ZelvanOrvalis.ZelvanCurveSelector"
    static const QUuid ClassId;

    explicit ZelvanCurveSelector(QObject* parent = nullptr) : QObject(parent) {}

    // A trace that ZelvanTraces.Add has just added.
    virtual void TraceAdded(ZelvanTrace* trace) { Q_UNUSED(trace); }

    QUuid classId() const override { return ClassId; }
    void writeBag(PropertyBag&) const override {}
    void readBag(const PropertyBag&) override {}
};

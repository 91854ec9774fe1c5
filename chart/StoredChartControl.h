#pragma once
#include "ChartPlotControl.h"
#include "Persistable.h"

#include <QUuid>

// The chart control a page makes for a chart ("ChartFX.Chart.4"): the control on QCustomPlot that keeps its
// own state in the document's control slot, one framed record (ChartControlState): its look and its
// annotation objects. A control that read a record is a reloaded one: the chart then leaves its look alone.
class StoredChartControl : public ChartPlotControl, public Persistable
{
    Q_OBJECT
    Q_INTERFACES(Persistable)
public:
    static const QUuid ClassId;
    // The largest record a reader accepts.
    static constexpr qint32 MaxRecordBytes = 64 << 20;

    explicit StoredChartControl(QWidget* parent = nullptr) : ChartPlotControl(parent) {}

    QUuid classId() const override { return ClassId; }
    void save(ByteStream& out, bool clearDirty) override;
    // A record that is not whole, not of a known version or holds more than a chart can show raises an error
    // that says why, and leaves the control as it was.
    void load(ByteStream& in) override;

    bool restored() const { return m_restored; }

private:
    bool m_restored = false;
};

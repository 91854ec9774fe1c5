#pragma once
#include "ZelvanChart.h"
#include "ZelvanCurveSelector.h"
#include "ZelvanTrace.h"
#include "ChartItems.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <array>


// The chart's traces, in the order they were added, and the 16-colour palette that gives each new trace its
// marker colours: the Y markers colour (count mod 16), the Y2 markers colour (count mod 16 + 8) mod 16.
class ZelvanTraces : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Count READ Count)
    Q_CLASSINFO("DefaultMember", "Item")

public:
    static const QString ProgId; // "ZelvanOrvalis.ZelvanTraces"

    explicit ZelvanTraces(QObject* parent = nullptr);

    // A new trace of the table's columns; raises "Table object required.", "X Column out of bounds." or
    // "Y Column out of bounds." (number 1, source "Traces.Add"). A Y2 column outside the table becomes -1.
    ZelvanTrace* addTrace(int Category, QObject* Table, int XColumn, int YColumn, int& Y2Column);
    QObject* Add(int Category, QObject* Table, int XColumn, int YColumn, int Y2Column);
    QObject* Add(int Category, QObject* Table, int XColumn, int YColumn);
    // Scripts' form: any value as the table, so that a missing table (null, a number) is refused with
    // "Table object required." rather than by the argument's type.
    Q_INVOKABLE QObject* Add(int Category, const QVariant& Table, int XColumn, int YColumn, int Y2Column);
    Q_INVOKABLE QObject* Add(int Category, const QVariant& Table, int XColumn, int YColumn);
    Q_INVOKABLE void Remove(const QVariant& vKey);
    int Count() const { return m_items.count(); }
    Q_INVOKABLE void Clear();
    Q_INVOKABLE QVariantList NewEnum() const { return m_items.values(); }
    Q_INVOKABLE QObject* Item(const QVariant& vKey) const;

    // Within the chart.
    ZelvanTrace* item(const QVariant& vKey) const { return m_items.item(vKey); }
    ZelvanTrace* at(int index) const { return m_items.at(index); }
    const QList<ZelvanTrace*>& list() const { return m_items.list(); }
    void removeAt(int index) { m_items.removeAt(index); }
    // Appends a trace as it is; with keepColours false it first takes the palette colours of its position.
    void AddExisting(ZelvanTrace* trace, bool keepColours);
    void SetCurveSelector(ZelvanCurveSelector* selector) { m_selector = selector; }
    void SetOwner(ZelvanChart* chart) { m_owner = chart; }
    ZelvanChart* owner() const { return m_owner; }
    // The palette's colours as the chart stores colours (0x00BBGGRR).
    using Palette = std::array<qint32, 16>;
    const Palette& palette() const { return m_palette; }

private:
    void assignColours(ZelvanTrace& trace) const;
    // Stops the calling script's run and raises the error of Add.
    [[noreturn]] void refuse(const QString& description) const;

    ChartItems<ZelvanTrace> m_items;
    Palette m_palette;
    QPointer<ZelvanCurveSelector> m_selector;
    QPointer<ZelvanChart> m_owner;
};

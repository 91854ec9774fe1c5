#pragma once
#include "BagPersistable.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

class Band;
class ZelvanChart;
class ZelvanTrace;
class frmCurveSelector;

// The chart's curve selector: the object scripts reach through the chart's CurveSelector. It keeps the
// style bits that say which controls of its panel are shown and usable, whether the panel is shown and may be
// used, and the switch to the fixed auxiliary-channel column lists. It owns its panel (frmCurveSelector),
// which the chart's set-up docks in the band "CurveSelector" of the chart's container (Init); from then on
// Refresh carries the state to the panel, the band and the chart's button 101. The chart stores it under
// "CurveSelector" and replaces its own by the one read.
class ZelvanCurveSelector : public QObject, public BagPersistable
{
    Q_OBJECT
    Q_INTERFACES(Persistable)
    Q_PROPERTY(int Style READ Style WRITE setStyle)
    Q_PROPERTY(bool Visible READ Visible WRITE setVisible)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(bool AEstyle READ AEstyle WRITE setAEstyle)
    Q_PROPERTY(int AEStartCol READ AEStartCol WRITE setAEStartCol)

public:
    static const QString ProgId; // "ZelvanOrvalis.ZelvanCurveSelector"
    static const QUuid ClassId;

    // CurveSelectorStyle.
    enum CurveSelectorStyle {
        cssPrimaryVisible = 1, cssPrimaryEnabled = 2, cssTracesVisible = 4, cssTracesEnabled = 8,
        cssXAxisVisible = 16, cssXAxisEnabled = 32, cssYAxisVisible = 64, cssYAxisEnabled = 128,
        cssY2AxisVisible = 256, cssY2AxisEnabled = 512, cssUpdateAxisTitles = 1024, cssDefault = 2047
    };
    Q_ENUM(CurveSelectorStyle)

    static constexpr int SelectionBar = 101;
    static constexpr int CurveSelectorButton = 101;

    explicit ZelvanCurveSelector(QObject* parent = nullptr);
    ~ZelvanCurveSelector() override;

    // _ZelvanCurveSelector: every put stores the value and calls Refresh.
    int Style() const { return m_style; }
    void setStyle(int style);
    bool Visible() const { return m_visible; }
    void setVisible(bool visible);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool AEstyle() const { return m_aeStyle; }
    void setAEstyle(bool on);
    int AEStartCol() const { return m_aeStartCol; }
    void setAEStartCol(int columns);
    // Carries the state to the panel's controls, the chart's button 101 and the band; nothing before Init.
    Q_INVOKABLE void Refresh();

    // Friends ---------------------------------------------------------------------------------------------
    // The panel (null in a program without widgets).
    frmCurveSelector* SelectorForm() const;
    // Binds the chart and docks the panel in the band "CurveSelector" of the chart's container (hidden).
    void Init(ZelvanChart* chart);
    bool initialised() const { return m_initialised; }
    ZelvanChart* chart() const;
    // A trace that ZelvanTraces.Add has just added.
    virtual void TraceAdded(ZelvanTrace* trace);
    // The band when docked (null before Init or without a container).
    Band* band() const;
    bool hasStyle(int bits) const { return (m_style & bits) == bits; }

    QUuid classId() const override { return ClassId; }
    void writeBag(PropertyBag& bag) const override;
    void readBag(const PropertyBag& bag) override;

private:
    qint32 m_style = cssDefault;
    bool m_visible = false;
    bool m_enabled = true;
    bool m_aeStyle = false;
    qint16 m_aeStartCol = 0;
    bool m_initialised = false;
    QPointer<ZelvanChart> m_chart;
    QPointer<frmCurveSelector> m_form;
};

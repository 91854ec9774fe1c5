#pragma once
#include <QPointer>
#include <QWidget>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class ZelvanChart;
class ZelvanCurveSelector;
class ZelvanTable;
class ZelvanTrace;

// The curve selector's panel, docked beside its chart: the active-trace box, the list of all traces with a
// check box each (their visibility) and the X, Y and Y2 column lists. It rebuilds itself from the chart
// (Initialize), hides the traces whose units do not fit the active trace, moves the traces' columns when a
// list entry is chosen and has the chart render again. While it rebuilds (not ready) its handlers do nothing.
// Entries chosen from code run the same handling as the user's; check marks set from code do not.
class frmCurveSelector : public QWidget
{
    Q_OBJECT
public:
    explicit frmCurveSelector(ZelvanCurveSelector& selector, QWidget* parent = nullptr);
    ~frmCurveSelector() override;

    // Rebuilds the trace list, the active-trace box and the axis lists from the chart; flag is not used.
    void Initialize(ZelvanChart* chart, int flag = 1);
    // Rebuilds the active-trace box from the visible traces.
    void UpdatePrimary(ZelvanChart* chart);
    // Gives a new normal trace the columns chosen in the axis lists.
    void TraceAdded(ZelvanTrace* trace);
    // The commands of the trace list's popup menus, by tool name ("miRemoveTrace", "miDisplayAll",
    // "miHideAll", "miActivate").
    void popupCommand(const QString& name);
    // The popup band the trace list opens for its selected item: "mnuPopupFit" or "mnuPopupNormal".
    QString popupBandName() const;

    // The designed size of the panel (2730 by 6405 twips).
    QSize sizeHint() const override { return {200, 430}; }

    bool isReady() const { return m_ready; }
    int lastXIndex() const { return m_lastX; }
    int lastYIndex() const { return m_lastY; }

    // The controls, named as the panel names them.
    QLabel* lblPrimary;
    QComboBox* cmbPrimary;
    QLabel* lblTraces;
    QTreeWidget* lstTraces;
    QLabel* lblXAxis;
    QLabel* lblYAxis;
    QLabel* lblY2Axis;
    QListWidget* lstXAxis;
    QListWidget* lstYAxis;
    QListWidget* lstY2Axis;
    QMenu* mnuPopupFit;
    QMenu* mnuPopupNormal;

private:
    void retireItems();
    void freeRetired();
    QMenu* makePopup(const QString& name, const QStringList& tools);
    void buildLayout();

    // Handlers of the controls.
    void primaryChosen();
    void traceChecked(QTreeWidgetItem* item);
    void axisChosen(QListWidget* list);
    void y2Chosen();
    void showPopup(const QPoint& pos);

    ZelvanTrace* traceAt(int number) const;
    ZelvanTrace* itemTrace(const QTreeWidgetItem* item) const;
    int activeTraceNumber() const;
    void setItemCheck(QTreeWidgetItem* item, bool checked);
    bool unitsMatchChart(const QList<QTreeWidgetItem*>& items) const;
    bool isCompatible(const QTreeWidgetItem* item) const;
    void fillAxisLists(int traceNumber);
    void fillAuxChannelLists();
    void selectEntry(QListWidget* list, int index);
    void hideAxisLists();
    void chartChanged();
    void applyColumn(QListWidget* list, int index);
    void applyAuxColumn(bool xAxis, int index, int previous);
    void applyAuxY2(int index);

    // Auxiliary-channel handling: the base columns of the traces, taken at a rebuild while that style is on.
    void snapshotTraceColumns();
    QString analysisTag() const;
    int baseColumn(int traceNumber) const;

    ZelvanCurveSelector& m_selector;
    QPointer<ZelvanChart> m_chart;
    bool m_ready = false;
    int m_lastX = 0;
    int m_lastY = 0;
    std::vector<int> m_baseColumns;
    int m_baseCount = 0;
    std::vector<QTreeWidgetItem*> m_retired;
};

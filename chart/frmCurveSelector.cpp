/*
 * Runs the curve-selector panel beside a chart. It has a combo of visible traces that picks the
 * active one, a checkable row for every trace, and X, Y and Y2 column lists that rewrite the
 * columns of the chart's normal traces. Initialize rebuilds everything from the chart and sets
 * m_ready only at the end, and each handler returns while m_ready is false. Handlers change
 * traces, then call UpdatePrimary and a chart refresh, which may rebuild the panel. For that
 * reason rows are tracked by position, and retired rows are freed later from the event loop.
 */
#include "frmCurveSelector.h"

#include "AuxChannelLayout.h"
#include "AutomationError.h"
#include "BandTool.h"
#include "ChartCommandIds.h"
#include "ChartContainer.h"
#include "ChartControlLink.h"
#include "ChartEnvironment.h"
#include "MemberCall.h"
#include "MessageService.h"
#include "TraceLines.h"
#include "TraceMarkers.h"
#include "ZelvanAxis.h"
#include "ZelvanChart.h"
#include "ZelvanCurveSelector.h"
#include "ZelvanFits.h"
#include "ZelvanLines.h"
#include "ZelvanPeaks.h"
#include "ZelvanRegions.h"
#include "ZelvanTable.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using AuxChannelLayout::Axis;

namespace {

// This item data role holds a row's 1-based position among line traces or among fit traces.
// miRemoveTrace hands it to the lines or fits collection.
constexpr int TagRole = Qt::UserRole;

// Throws rather than returning null, so callers use the table directly and the error ends the
// surrounding silently block.
ZelvanTable* tableOf(ZelvanTrace* trace)
{
    auto* table = trace ? qobject_cast<ZelvanTable*>(trace->DataSource()) : nullptr;
    if (!table)
        throw AutomationError(QStringLiteral("The trace has no table."), ZelvanCurveSelector::ProgId);
    return table;
}

// An entry of a table's units; a column outside the table is an error the handlers stop at.
QString unitAt(const QStringList& units, int column)
{
    if (column < 0 || column >= units.size())
        throw AutomationError(QStringLiteral("Column out of range."), ZelvanCurveSelector::ProgId);
    return units[column];
}

// Category is a bit set. scLine, scFit and scNormal are tested here as single bits, while
// isCompatible and unitsMatchChart compare the whole Category with scLine.
bool hasBit(const ZelvanTrace* trace, int bit) { return (trace->Category() & bit) != 0; }

// The Y curve's marker shape, line width and line style also draw the Y2 curve.
void copyY2Styles(ZelvanTrace* trace)
{
    trace->markersY2()->setShape(trace->markers()->Shape());
    trace->linesY2()->setWidth(trace->lines()->Width());
    trace->linesY2()->setStyle(trace->lines()->Style());
}

// An offset option of the document's script; empty when it is missing or not a whole number.
std::optional<int> offsetOption(const QString& key)
{
    // For example, " 2 " gives 2, while "", "abc" or "1.5" give no value.
    bool ok = false;
    const int value = ChartEnvironment::scriptOption(key).trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QLabel* caption(const QString& text, const QString& tip)
{
    auto* label = new QLabel(text);
    label->setToolTip(tip);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::Box);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Runs f and drops any std::exception it throws. The handlers wrap their work in it so an error
// such as tableOf's ends the step; whatever changed before the throw stays changed.
template <typename F>
void silently(F&& f)
{
    try {
        f();
    } catch (const std::exception&) {
    }
}

} // namespace

frmCurveSelector::frmCurveSelector(ZelvanCurveSelector& selector, QWidget* parent) : QWidget(parent), m_selector(selector)
{
    setWindowTitle(QStringLiteral("Curve Selector"));
    setObjectName(QStringLiteral("frmCurveSelector"));
    lblPrimary = caption(QStringLiteral("Active Trace"), QStringLiteral("Active trace for this chart."));
    cmbPrimary = new QComboBox;
    cmbPrimary->setObjectName(QStringLiteral("cmbPrimary"));
    lblTraces = caption(QStringLiteral("Visible Traces"), QStringLiteral("Traces available to the chart."));
    lstTraces = new QTreeWidget;
    lstTraces->setObjectName(QStringLiteral("lstTraces"));
    lstTraces->setHeaderLabels({QStringLiteral("Visible Traces")});
    lstTraces->setRootIsDecorated(false);
    lstTraces->setSelectionMode(QAbstractItemView::SingleSelection);
    lstTraces->setContextMenuPolicy(Qt::CustomContextMenu);
    lblXAxis = caption(QStringLiteral("X-Axis"), QStringLiteral("Column of data to use for the X-Axis."));
    lblYAxis = caption(QStringLiteral("Y-Axis"), QStringLiteral("Column of data to use for the Y-Axis."));
    lblY2Axis = caption(QStringLiteral("Y2-Axis"), QStringLiteral("Column of data to use for the Secondary Y-Axis."));
    lstXAxis = new QListWidget;
    lstYAxis = new QListWidget;
    lstY2Axis = new QListWidget;
    lstXAxis->setObjectName(QStringLiteral("lstXAxis"));
    lstYAxis->setObjectName(QStringLiteral("lstYAxis"));
    lstY2Axis->setObjectName(QStringLiteral("lstY2Axis"));
    // Each entry is "objectName|text", and an empty entry is a separator. The fit menu adds Remove
    // Trace and is used only for line and fit traces (see popupBandName).
    mnuPopupFit = makePopup(QStringLiteral("mnuPopupFit"),
                            {QStringLiteral("miRemoveTrace|&Remove Trace"), {}, QStringLiteral("miDisplayAll|&Display All"),
                             QStringLiteral("miHideAll|&Hide All"), {}, QStringLiteral("miActivate|&Activate")});
    mnuPopupNormal = makePopup(QStringLiteral("mnuPopupNormal"),
                               {QStringLiteral("miDisplayAll|&Display All"), QStringLiteral("miHideAll|&Hide All"), {},
                                QStringLiteral("miActivate|&Activate")});
    buildLayout();

    // Every handler reached from these signals checks m_ready first, so signals raised during a
    // rebuild change nothing.
    connect(cmbPrimary, &QComboBox::currentIndexChanged, this, [this] { primaryChosen(); });
    connect(lstTraces, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { traceChecked(item); });
    connect(lstTraces, &QWidget::customContextMenuRequested, this, &frmCurveSelector::showPopup);
    connect(lstXAxis, &QListWidget::currentRowChanged, this, [this] { axisChosen(lstXAxis); });
    connect(lstYAxis, &QListWidget::currentRowChanged, this, [this] { axisChosen(lstYAxis); });
    connect(lstY2Axis, &QListWidget::currentRowChanged, this, [this] { y2Chosen(); });
}

// Rows still waiting for the deferred free are no longer owned by the list, so they are deleted
// here.
frmCurveSelector::~frmCurveSelector() { freeRetired(); }

void frmCurveSelector::retireItems()
{
    // A rebuild may run inside the list's own signal for one of its items (a check box the user clicked, whose
    // handling re-renders the chart): the items are taken out now and freed once control is back in the event
    // loop.
    const QSignalBlocker blocker(lstTraces);
    // Only the first retire of a batch schedules the free. Later retires before it runs join the
    // same batch, so two rebuilds in one click queue a single free for both sets of rows.
    if (m_retired.empty() && lstTraces->topLevelItemCount() > 0)
        QTimer::singleShot(0, this, &frmCurveSelector::freeRetired);
    // takeTopLevelItem removes a row without deleting it, so an item pointer still held by a
    // running handler stays valid until the free.
    while (lstTraces->topLevelItemCount() > 0)
        m_retired.push_back(lstTraces->takeTopLevelItem(0));
}

void frmCurveSelector::freeRetired()
{
    qDeleteAll(m_retired);
    m_retired.clear();
}

QMenu* frmCurveSelector::makePopup(const QString& name, const QStringList& tools)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(name);
    menu->setTitle(QStringLiteral("Popup Menu"));
    for (const QString& tool : tools) {
        if (tool.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        // For example, "miHideAll|&Hide All" gives the action name miHideAll and the menu text
        // "&Hide All".
        const QString toolName = tool.section(QLatin1Char('|'), 0, 0);
        QAction* action = menu->addAction(tool.section(QLatin1Char('|'), 1));
        action->setObjectName(toolName);
        connect(action, &QAction::triggered, this, [this, toolName] { popupCommand(toolName); });
    }
    return menu;
}

void frmCurveSelector::buildLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(lblPrimary);
    layout->addWidget(cmbPrimary);
    layout->addWidget(lblTraces);
    layout->addWidget(lstTraces, 5);
    auto* axes = new QGridLayout;
    axes->addWidget(lblXAxis, 0, 0);
    axes->addWidget(lblYAxis, 0, 1);
    axes->addWidget(lblY2Axis, 0, 2);
    axes->addWidget(lstXAxis, 1, 0);
    axes->addWidget(lstYAxis, 1, 1);
    axes->addWidget(lstY2Axis, 1, 2);
    layout->addLayout(axes, 4);
}

// Rebuilding -----------------------------------------------------------------------------------------------

void frmCurveSelector::Initialize(ZelvanChart* chart, int flag)
{
    Q_UNUSED(flag);
    // Old rows are retired rather than deleted because Initialize can run from inside a handler
    // that still holds one of them.
    retireItems();
    m_ready = false;
    m_chart = chart;
    if (!chart)
        return;
    // A rebuild that fails leaves the panel not ready until the next one completes.
    silently([&] {
        // In AE style, the traces' Y columns are snapshotted before the aux lists move them; see
        // baseColumn.
        if (m_selector.AEstyle())
            snapshotTraceColumns();
        // The combo is filled before the rows because isCompatible judges each row against the
        // active trace the combo holds.
        UpdatePrimary(chart);
        const QList<ZelvanTrace*>& traces = chart->traces()->list();
        int lines = 0, fits = 0;
        for (ZelvanTrace* trace : traces) {
            auto* item = new QTreeWidgetItem;
            {
                const QSignalBlocker blocker(lstTraces);
                item->setText(0, trace->LegendText());
                item->setToolTip(0, trace->LegendText());
                // Line and fit traces are numbered separately: for traces normal, line, fit, line
                // the tags are none, 1, 1, 2.
                if (hasBit(trace, ZelvanTrace::scLine))
                    item->setData(0, TagRole, ++lines);
                else if (hasBit(trace, ZelvanTrace::scFit))
                    item->setData(0, TagRole, ++fits);
                // The row is added before isCompatible runs because itemTrace finds the trace from
                // the row's position.
                lstTraces->addTopLevelItem(item);
            }
            // A trace whose units differ from the active trace's is hidden, so its box is then set
            // unchecked.
            if (!isCompatible(item))
                trace->setVisible(false);
            setItemCheck(item, trace->Visible());
        }
        // With no visible trace there is no active one, so the column lists are hidden instead of
        // filled.
        if (cmbPrimary->currentIndex() < 0)
            hideAxisLists();
        else
            fillAxisLists(cmbPrimary->currentData().toInt());
        m_ready = true;
    });
}

void frmCurveSelector::UpdatePrimary(ZelvanChart* chart)
{
    if (!chart)
        return;
    // The entries list only visible traces and store each trace's 1-based number as item data, so
    // a combo index is not a trace number. With traces 1 and 3 visible, index 1 holds 3.
    int chosen = -1;
    {
        const QSignalBlocker blocker(cmbPrimary);
        cmbPrimary->clear();
        const QList<ZelvanTrace*>& traces = chart->traces()->list();
        for (int n = 1; n <= traces.size(); ++n) {
            if (!traces[n - 1]->Visible())
                continue;
            cmbPrimary->addItem(traces[n - 1]->LegendText(), n);
            if (n == chart->CurrentTrace())
                chosen = cmbPrimary->count() - 1;
        }
        // Adding the first entry makes it current. Resetting to -1 under the blocker makes the
        // later setCurrentIndex a real change, so currentIndexChanged fires once with the final
        // choice and reaches primaryChosen when the panel is ready.
        cmbPrimary->setCurrentIndex(-1);
    }
    if (chosen >= 0) {
        cmbPrimary->setCurrentIndex(chosen);
        cmbPrimary->setToolTip(cmbPrimary->itemText(chosen));
    } else if (cmbPrimary->count() == 0) {
        cmbPrimary->setToolTip(QString());
    } else {
        cmbPrimary->setCurrentIndex(0);
        chart->setCurrentTrace(cmbPrimary->itemData(0).toInt());
        cmbPrimary->setToolTip(cmbPrimary->itemText(0));
    }
}

ZelvanTrace* frmCurveSelector::traceAt(int number) const { return m_chart ? m_chart->traces()->item(number) : nullptr; }

ZelvanTrace* frmCurveSelector::itemTrace(const QTreeWidgetItem* item) const
{
    // A row's position plus one is its trace number, because rows are added in trace order. A row
    // not in the list has position -1 and so asks for trace 0.
    return item ? traceAt(lstTraces->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) + 1) : nullptr;
}

int frmCurveSelector::activeTraceNumber() const
{
    // Returns -1 when no entry is current; otherwise it returns the trace number stored in the
    // entry, not the combo index.
    return cmbPrimary->currentIndex() < 0 ? -1 : cmbPrimary->currentData().toInt();
}

void frmCurveSelector::setItemCheck(QTreeWidgetItem* item, bool checked)
{
    // The blocker keeps a programmatic check change from reaching traceChecked, which would toggle
    // the trace again.
    const QSignalBlocker blocker(lstTraces);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void frmCurveSelector::hideAxisLists()
{
    lstXAxis->hide();
    lstYAxis->hide();
    lstY2Axis->hide();
}

bool frmCurveSelector::isCompatible(const QTreeWidgetItem* item) const
{
    // With no active trace, every row counts as compatible.
    const int active = activeTraceNumber();
    if (active < 0)
        return true;
    ZelvanTrace* activeTrace = traceAt(active);
    const QStringList activeUnits = tableOf(activeTrace)->ColumnUnits();
    const QString x = unitAt(activeUnits, activeTrace->XColumn());
    const QString y = unitAt(activeUnits, activeTrace->YColumn());
    // The active trace's Y2 unit is read only when it has a Y2 column; otherwise y2 stays empty.
    const QString y2 = activeTrace->Y2Column() != -1 ? unitAt(activeUnits, activeTrace->Y2Column()) : QString();

    ZelvanTrace* trace = itemTrace(item);
    const QStringList units = tableOf(trace)->ColumnUnits();
    // A row whose columns lie past the end of its table is incompatible. For example, four units
    // give upper 3, so a Y column of 5 fails; an X or Y column of -1 fails next.
    const int upper = int(units.size()) - 1;
    if (upper < trace->Y2Column() || upper < trace->XColumn() || upper < trace->YColumn())
        return false;
    if (trace->XColumn() == -1 || trace->YColumn() == -1)
        return false;
    if (unitAt(units, trace->XColumn()) != x || unitAt(units, trace->YColumn()) != y)
        return false;
    // Line traces and traces without a Y2 column pass on X and Y alone. Any other trace must also
    // match the active trace's Y2 unit.
    if (trace->Category() == ZelvanTrace::scLine || trace->Y2Column() == -1)
        return true;
    return unitAt(units, trace->Y2Column()) == y2;
}

// The active trace ------------------------------------------------------------------------------------------

void frmCurveSelector::primaryChosen()
{
    // Returns during a rebuild and when the combo has no current entry, as after UpdatePrimary's
    // -1 reset.
    if (!m_ready || !m_chart || cmbPrimary->currentIndex() < 0)
        return;
    const int t = cmbPrimary->currentData().toInt();
    ZelvanTrace* trace = traceAt(t);
    // A hidden trace that is activated gets its row ticked; the row is found at t - 1 because rows
    // follow trace order. Only the row's box is set here.
    if (trace && !trace->Visible())
        if (QTreeWidgetItem* item = lstTraces->topLevelItem(t - 1))
            setItemCheck(item, true);
    m_chart->setCurrentTrace(t);
    m_chart->InternalRefresh(false, false);
    // The refresh may rebuild the panel through Initialize, which can leave m_chart null, so it is
    // tested again.
    if (!m_chart)
        return;
    ZelvanTrace* current = traceAt(m_chart->CurrentTrace());
    cmbPrimary->setToolTip(current ? current->LegendText() : QString());
    // Filling the lists can throw in tableOf. The error is dropped after the active trace has
    // already been set.
    silently([&] { fillAxisLists(t); });
}

// Showing and hiding traces --------------------------------------------------------------------------------

bool frmCurveSelector::unitsMatchChart(const QList<QTreeWidgetItem*>& items) const
{
    // With no visible trace, there are no displayed units to compare against, so any selection may
    // be shown.
    if (cmbPrimary->count() == 0)
        return true;
    // Units are compared with the chart's axes, not with the active trace as isCompatible does.
    const QString x = m_chart->axisObject(ZelvanAxis::X_AXIS)->units();
    const QString y = m_chart->axisObject(ZelvanAxis::Y_AXIS)->units();
    const QString y2 = m_chart->axisObject(ZelvanAxis::Y2_AXIS)->units();
    for (const QTreeWidgetItem* item : items) {
        ZelvanTrace* trace = itemTrace(item);
        const QStringList units = tableOf(trace)->ColumnUnits();
        if (unitAt(units, trace->XColumn()) != x || unitAt(units, trace->YColumn()) != y)
            return false;
        // Y2 is checked only for non-line traces with a Y2 column, as in isCompatible.
        if (trace->Category() != ZelvanTrace::scLine && trace->Y2Column() != -1 && unitAt(units, trace->Y2Column()) != y2)
            return false;
    }
    return true;
}

void frmCurveSelector::traceChecked(QTreeWidgetItem* item)
{
    if (!m_ready || !m_chart || !item)
        return;
    // The refresh below may rebuild the list: the clicked item is known by its position from here on.
    const int clicked = lstTraces->indexOfTopLevelItem(item);
    silently([&] {
        // A click on an unselected row makes it the only selection. With single selection mode,
        // exactly the clicked row then toggles.
        if (!item->isSelected()) {
            const QSignalBlocker blocker(lstTraces);
            lstTraces->clearSelection();
            item->setSelected(true);
            lstTraces->setCurrentItem(item);
        }
        const QList<QTreeWidgetItem*> selected = lstTraces->selectedItems();
        if (!unitsMatchChart(selected)) {
            MessageService::show(QStringLiteral("The units for the selected trace(s) are not the same as the units displayed on the chart."),
                                 QStringLiteral("Unable to change visible traces..."), MessageService::Icon::Warning,
                                 MessageService::Ok, this);
            // On refusal, each row's box is put back to its trace's Visible state, which undoes
            // the click.
            for (QTreeWidgetItem* each : selected)
                if (ZelvanTrace* trace = itemTrace(each))
                    setItemCheck(each, trace->Visible());
            return;
        }
        for (QTreeWidgetItem* each : selected) {
            ZelvanTrace* trace = itemTrace(each);
            // Visibility is flipped from the trace's own flag rather than read from the box, and
            // the box is then reset to match.
            trace->setVisible(!trace->Visible());
            setItemCheck(each, trace->Visible());
        }
        UpdatePrimary(m_chart);
        m_chart->InternalRefresh(false, false);
        if (cmbPrimary->count() == 0)
            return;
        QTreeWidgetItem* current = lstTraces->currentItem();
        // clicked + 1 is the clicked row's trace number. If that trace is the active one and the
        // current row ended up unchecked, the combo loses its selection.
        if (clicked + 1 == activeTraceNumber() && current && current->checkState(0) != Qt::Checked)
            cmbPrimary->setCurrentIndex(-1);
    });
}

// Popup menus -------------------------------------------------------------------------------------------------

QString frmCurveSelector::popupBandName() const
{
    const ZelvanTrace* trace = itemTrace(lstTraces->currentItem());
    // Line and fit traces get the menu that also offers Remove Trace.
    return trace && (hasBit(trace, ZelvanTrace::scFit) || hasBit(trace, ZelvanTrace::scLine)) ? QStringLiteral("mnuPopupFit")
                                                                                              : QStringLiteral("mnuPopupNormal");
}

void frmCurveSelector::showPopup(const QPoint& pos)
{
    QMenu* menu = popupBandName() == QLatin1String("mnuPopupFit") ? mnuPopupFit : mnuPopupNormal;
    menu->popup(lstTraces->viewport()->mapToGlobal(pos));
}

void frmCurveSelector::popupCommand(const QString& name)
{
    if (!m_chart)
        return;
    QTreeWidgetItem* selected = lstTraces->currentItem();
    // A refresh may rebuild the list: the selected item is known by its position after one.
    const int selectedIndex = lstTraces->indexOfTopLevelItem(selected);
    silently([&] {
        if (name == QLatin1String("miRemoveTrace")) {
            // Only line and fit traces are removed; the row's tag gives their position in the
            // lines or fits collection. The panel is then rebuilt from scratch.
            if (ZelvanTrace* trace = itemTrace(selected)) {
                const QVariant tag = selected->data(0, TagRole);
                if (hasBit(trace, ZelvanTrace::scLine))
                    m_chart->lines()->Remove(tag);
                else if (hasBit(trace, ZelvanTrace::scFit))
                    m_chart->fits()->Remove(tag);
            }
            m_chart->Refresh();
            Initialize(m_chart, 1);
        } else if (name == QLatin1String("miDisplayAll")) {
            // With no active trace, isCompatible passes every row. Showing the selected row first
            // gives the combo an active trace whose units the other rows are judged against.
            if (cmbPrimary->count() == 0 && selected) {
                setItemCheck(selected, true);
                itemTrace(selected)->setVisible(true);
                UpdatePrimary(m_chart);
            }
            for (int i = 0; i < lstTraces->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = lstTraces->topLevelItem(i);
                if (isCompatible(item)) {
                    setItemCheck(item, true);
                    itemTrace(item)->setVisible(true);
                }
            }
            UpdatePrimary(m_chart);
            m_chart->InternalRefresh(false, false);
        } else if (name == QLatin1String("miHideAll")) {
            for (int i = 0; i < lstTraces->topLevelItemCount(); ++i) {
                setItemCheck(lstTraces->topLevelItem(i), false);
                itemTrace(lstTraces->topLevelItem(i))->setVisible(false);
            }
            UpdatePrimary(m_chart);
            m_chart->InternalRefresh(false, false);
        } else if (name == QLatin1String("miActivate") && selected) {
            ZelvanTrace* trace = itemTrace(selected);
            // Activating a trace whose units differ from the active trace's first hides every
            // checked trace, so only traces with matching units stay shown.
            if (!isCompatible(selected)) {
                for (int i = 0; i < lstTraces->topLevelItemCount(); ++i) {
                    QTreeWidgetItem* item = lstTraces->topLevelItem(i);
                    if (item->checkState(0) == Qt::Checked) {
                        setItemCheck(item, false);
                        itemTrace(item)->setVisible(false);
                    }
                }
            }
            // The trace is shown and the chart refreshed before counting, so the combo already
            // lists it.
            if (!trace->Visible()) {
                trace->setVisible(true);
                setItemCheck(selected, true);
                UpdatePrimary(m_chart);
                m_chart->InternalRefresh(false, false);
            }
            // The combo lists visible traces in row order, so the number of checked rows above the
            // selected one is its combo index. For example, rows 1 and 3 checked with row 4
            // selected (selectedIndex 3) give index 2.
            int checkedBefore = 0;
            for (int i = 0; i < selectedIndex && i < lstTraces->topLevelItemCount(); ++i)
                if (lstTraces->topLevelItem(i)->checkState(0) == Qt::Checked)
                    ++checkedBefore;
            if (cmbPrimary->currentIndex() == checkedBefore)
                primaryChosen(); // choosing the entry again still activates it
            else
                cmbPrimary->setCurrentIndex(checkedBefore);
        }
    });
}

// Axis lists ------------------------------------------------------------------------------------------------

void frmCurveSelector::selectEntry(QListWidget* list, int index)
{
    // A valid row is set without blocking, so currentRowChanged reaches axisChosen or y2Chosen.
    if (index >= 0 && index < list->count()) {
        list->setCurrentRow(index);
        return;
    }
    // A column the list has no entry for leaves the list without a selection.
    const QSignalBlocker blocker(list);
    list->setCurrentRow(-1);
}

void frmCurveSelector::fillAxisLists(int traceNumber)
{
    // The lists are cleared under blockers so emptying them does not run axisChosen or y2Chosen.
    for (QListWidget* list : {lstXAxis, lstYAxis, lstY2Axis}) {
        const QSignalBlocker blocker(list);
        list->clear();
    }
    if (m_selector.AEstyle()) {
        fillAuxChannelLists();
        return;
    }
    ZelvanTrace* trace = traceAt(traceNumber);
    const QStringList prompts = tableOf(trace)->ColumnPrompts();
    {
        const QSignalBlocker blockX(lstXAxis), blockY(lstYAxis), blockY2(lstY2Axis);
        // Row 0 of the Y2 list is None, so Y2 row r means column r - 1. A Y2Column of -1 selects
        // None, and a Y2Column of 2 selects row 3.
        lstY2Axis->addItem(QStringLiteral("None"));
        lstXAxis->addItems(prompts);
        lstYAxis->addItems(prompts);
        lstY2Axis->addItems(prompts);
        for (QListWidget* list : {lstXAxis, lstYAxis, lstY2Axis})
            list->setCurrentRow(-1);
    }
    // Columns can be chosen only for normal traces; for a line or fit trace the lists are filled
    // but hidden.
    if (!hasBit(trace, ZelvanTrace::scNormal)) {
        hideAxisLists();
        return;
    }
    m_selector.Refresh();
    selectEntry(lstXAxis, trace->XColumn());
    selectEntry(lstYAxis, trace->YColumn());
    selectEntry(lstY2Axis, trace->Y2Column() + 1);
    // The rows shown become the last applied ones, so axisChosen ignores a later pick of the same
    // row.
    m_lastX = lstXAxis->currentRow();
    m_lastY = lstYAxis->currentRow();
}

void frmCurveSelector::chartChanged()
{
    // After a column change, drawn lines are cleared, the title trace is reset, and zoom is turned
    // off both in the link and on the container's Zoom tool before the chart is redrawn.
    m_chart->lines()->Clear();
    m_chart->ResetTitleTrace();
    m_chart->link().setZoomTool(false);
    if (ChartContainer* container = m_chart->container())
        if (BandTool* zoom = container->command(ChartCommandId::Zoom))
            zoom->setChecked(false);
    m_chart->InternalRefresh(false, false);
}

void frmCurveSelector::axisChosen(QListWidget* list)
{
    const bool xAxis = list == lstXAxis;
    const int index = list->currentRow();
    const int previous = xAxis ? m_lastX : m_lastY;
    const int bits = xAxis ? ZelvanCurveSelector::cssXAxisVisible | ZelvanCurveSelector::cssXAxisEnabled
                           : ZelvanCurveSelector::cssYAxisVisible | ZelvanCurveSelector::cssYAxisEnabled;
    // Nothing happens when no row is selected, when the row is the one last applied, or when
    // hasStyle refuses this axis's visible and enabled bits.
    if (!m_ready || !m_chart || index < 0 || index == previous || !m_selector.hasStyle(bits))
        return;
    silently([&] {
        if (m_selector.AEstyle())
            applyAuxColumn(xAxis, index, previous);
        else
            applyColumn(list, index);
        chartChanged();
    });
}

void frmCurveSelector::applyColumn(QListWidget* list, int index)
{
    const bool xAxis = list == lstXAxis;
    // Every normal trace takes the same column. A trace whose table is too short is hidden and
    // gets -1: in a 3-column table, row 3 hides the trace.
    for (ZelvanTrace* trace : m_chart->traces()->list()) {
        if (!hasBit(trace, ZelvanTrace::scNormal))
            continue;
        int column = index;
        if (tableOf(trace)->Columns() <= index) {
            trace->setVisible(false);
            column = -1;
        }
        xAxis ? trace->setXColumn(column) : trace->setYColumn(column);
    }
    (xAxis ? m_lastX : m_lastY) = index;
    m_chart->peaks()->Clear();
    m_chart->regions()->Clear();
}

void frmCurveSelector::y2Chosen()
{
    const int index = lstY2Axis->currentRow();
    if (!m_ready || !m_chart || index < 0
        || !m_selector.hasStyle(ZelvanCurveSelector::cssY2AxisVisible | ZelvanCurveSelector::cssY2AxisEnabled))
        return;
    silently([&] {
        if (m_selector.AEstyle()) {
            applyAuxY2(index);
        } else {
            for (ZelvanTrace* trace : m_chart->traces()->list())
                if (hasBit(trace, ZelvanTrace::scNormal))
                    trace->setY2Column(index <= tableOf(trace)->Columns() ? index - 1 : -1);
        }
        m_chart->ResetTitleTrace();
        m_chart->InternalRefresh(false, false);
    });
}

void frmCurveSelector::TraceAdded(ZelvanTrace* trace)
{
    // Applies only outside AE style and only to normal traces. A new trace takes the rows now
    // selected, so it plots the same columns as the others.
    if (!m_ready || !trace || m_selector.AEstyle() || !hasBit(trace, ZelvanTrace::scNormal))
        return;
    silently([&] {
        const int columns = tableOf(trace)->Columns();
        // A list without a selection chooses nothing: the trace keeps the column it was added with.
        const int x = lstXAxis->currentRow();
        if (x >= 0 && x < columns && m_selector.hasStyle(ZelvanCurveSelector::cssXAxisVisible))
            trace->setXColumn(x);
        const int y = lstYAxis->currentRow();
        if (y >= 0 && y < columns && m_selector.hasStyle(ZelvanCurveSelector::cssYAxisVisible))
            trace->setYColumn(y);
        const int y2 = lstY2Axis->currentRow();
        // Row 0 of the Y2 list is None, so it sets the Y2 column to -1.
        if (y2 >= 0 && y2 - 1 < columns && m_selector.hasStyle(ZelvanCurveSelector::cssY2AxisVisible))
            trace->setY2Column(y2 - 1);
    });
}

// Auxiliary-channel layouts -----------------------------------------------------------------------------------

QString frmCurveSelector::analysisTag() const
{
    // The tag is read from the chart form's AnalysisTag member; there is none without a chart.
    return m_chart ? MemberCall::get(m_chart->TheForm(), QStringLiteral("AnalysisTag")).value.toString() : QString();
}

void frmCurveSelector::snapshotTraceColumns()
{
    const QList<ZelvanTrace*>& traces = m_chart->traces()->list();
    // A snapshot is taken only when the trace count differs from the last one, so repeated
    // rebuilds keep the columns first seen rather than ones the lists have already moved.
    if (int(traces.size()) == m_baseCount)
        return;
    m_baseColumns.clear();
    for (ZelvanTrace* trace : traces)
        m_baseColumns.push_back(trace->YColumn());
    m_baseCount = int(traces.size());
}

int frmCurveSelector::baseColumn(int traceNumber) const
{
    // A trace added since the last snapshot starts from its own Y column.
    if (traceNumber >= 1 && traceNumber <= int(m_baseColumns.size()))
        return m_baseColumns[size_t(traceNumber - 1)];
    // A number with no trace gives column 0.
    ZelvanTrace* trace = traceAt(traceNumber);
    return trace ? trace->YColumn() : 0;
}

void frmCurveSelector::fillAuxChannelLists()
{
    const QString tag = analysisTag();
    const QStringList entries = AuxChannelLayout::axisEntries(tag);
    // With no entries for this tag, the message is shown and the lists stay empty.
    if (entries.isEmpty()) {
        MessageService::show(QStringLiteral("No curve selector setup yet"), QGuiApplication::applicationDisplayName(),
                             MessageService::Icon::None, MessageService::Ok, this);
        m_selector.Refresh();
        return;
    }
    {
        const QSignalBlocker blockX(lstXAxis), blockY(lstYAxis), blockY2(lstY2Axis);
        lstXAxis->addItems(entries);
        lstYAxis->addItems(entries);
        lstY2Axis->addItems(AuxChannelLayout::y2Entries(tag));
        for (QListWidget* list : {lstXAxis, lstYAxis, lstY2Axis})
            list->setCurrentRow(-1);
    }
    m_selector.Refresh();
    // The rows shown follow the first trace's columns, mapped through AuxChannelLayout with
    // AEStartCol as leading.
    ZelvanTrace* first = traceAt(1);
    if (!first)
        return;
    const int leading = m_selector.AEStartCol();
    selectEntry(lstXAxis, AuxChannelLayout::columnToListIndex(Axis::X, first->XColumn(), leading));
    m_lastX = lstXAxis->currentRow();
    selectEntry(lstYAxis, AuxChannelLayout::columnToListIndex(Axis::Y, first->YColumn(), leading));
    m_lastY = lstYAxis->currentRow();
    selectEntry(lstY2Axis, AuxChannelLayout::columnToListIndex(Axis::Y2, first->Y2Column(), leading));
}

void frmCurveSelector::applyAuxColumn(bool xAxis, int index, int previous)
{
    const QString tag = analysisTag();
    const int leading = m_selector.AEStartCol();
    const Axis axis = xAxis ? Axis::X : Axis::Y;
    const QList<ZelvanTrace*> traces = m_chart->traces()->list();
    const auto setColumn = [xAxis](ZelvanTrace* trace, int column) {
        xAxis ? trace->setXColumn(column) : trace->setYColumn(column);
    };
    for (int n = 1; n <= traces.size(); ++n) {
        ZelvanTrace* trace = traces[n - 1];
        const bool aux = AuxChannelLayout::isAuxChannelTable(tableOf(trace)->Tag());
        // Below leading, aux-channel tables under the QMT450_POLARIZATION tag use the row itself
        // as the column, and a table too short for it hides the trace. Every other trace maps the
        // row through listIndexToColumn.
        if (index < leading) {
            if (aux && tag == QLatin1String("QMT450_POLARIZATION")) {
                if (tableOf(trace)->Columns() > index) {
                    setColumn(trace, index);
                } else {
                    trace->setVisible(false);
                    setColumn(trace, -1);
                }
            } else {
                setColumn(trace, AuxChannelLayout::listIndexToColumn(tag, index, axis, leading));
            }
        } else if (!aux) {
            setColumn(trace, AuxChannelLayout::listIndexToColumn(tag, index, axis, leading));
        } else if (previous < leading) {
            const int v = offsetOption(xAxis ? QStringLiteral("AE_XaxisOffset") : QStringLiteral("AE_YaxisOffset")).value_or(0);
            const int moved = (index - leading) * AuxChannelLayout::QuantityStride;
            setColumn(trace, v < 0 ? leading + moved : baseColumn(n) + moved - v);
        } else {
            const int current = xAxis ? trace->XColumn() : trace->YColumn();
            setColumn(trace, current + (index - previous) * AuxChannelLayout::QuantityStride);
        }
    }
    // After a leading row, m_last* holds the first trace's new column rather than the row.
    int last = index;
    if (index < leading && !traces.isEmpty())
        last = xAxis ? traces.first()->XColumn() : traces.first()->YColumn();
    (xAxis ? m_lastX : m_lastY) = last;
}

void frmCurveSelector::applyAuxY2(int index)
{
    const QString tag = analysisTag();
    const int leading = m_selector.AEStartCol();
    const QList<ZelvanTrace*> traces = m_chart->traces()->list();
    for (int n = 1; n <= traces.size(); ++n) {
        ZelvanTrace* trace = traces[n - 1];
        // Row 0 clears every trace's Y2 column.
        if (index == 0) {
            trace->setY2Column(-1);
            copyY2Styles(trace);
            continue;
        }
        const bool aux = AuxChannelLayout::isAuxChannelTable(tableOf(trace)->Tag());
        // Up to leading, aux tables under the QMT450_POLARIZATION tag take column index - 1.
        // Others take listIndexToColumn's result minus 1.
        if (index <= leading) {
            if (aux && tag == QLatin1String("QMT450_POLARIZATION")) {
                trace->setY2Column(index - 1);
                copyY2Styles(trace);
            } else {
                trace->setY2Column(AuxChannelLayout::listIndexToColumn(tag, index, Axis::Y2, leading) - 1);
            }
            continue;
        }
        if (!aux) {
            trace->setY2Column(AuxChannelLayout::listIndexToColumn(tag, index, Axis::Y2, leading));
        } else {
            const std::optional<int> v = offsetOption(QStringLiteral("AE_Y2axisOffset"));
            // The Y2 row is one past the matching step, so leading 3 and row 6 give moved = 2 ×
            // QuantityStride. A missing offset uses the snapshot column plus moved, and a negative
            // offset uses leading plus moved.
            const int moved = (index - 1 - leading) * AuxChannelLayout::QuantityStride;
            if (!v)
                trace->setY2Column(baseColumn(n) + moved);
            else if (*v < 0)
                trace->setY2Column(leading + moved);
            else
                trace->setY2Column(baseColumn(n) + moved - *v);
        }
        // Every stepped row copies the Y styles; among the leading rows, only the
        // QMT450_POLARIZATION aux case does.
        copyY2Styles(trace);
    }
}

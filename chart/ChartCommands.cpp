#include "ChartCommands.h"

#include "dlgLegendText.h"
#include "Band.h"
#include "ChartAnnotation.h"
#include "ChartCommandIds.h"
#include "ChartContainer.h"
#include "ChartControl.h"
#include "ChartControlLink.h"
#include "ChartMouseTools.h"
#include "ChartRendering.h"
#include "ChartTemplate.h"
#include "CommonDialogService.h"
#include "DocumentHost.h"
#include "ZelvanCurveSelector.h"
#include "dlgLegendText.h"
#include "frmCurveSelector.h"
#include "MessageService.h"
#include "ZelvanAxis.h"
#include "ZelvanChart.h"
#include "ZelvanLines.h"
#include "ZelvanRegions.h"
#include "ZelvanTable.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"

#include <QComboBox>
#include <algorithm>
#include <stdexcept>

using Tool = ChartMouseTools::Tool;

namespace {

using namespace ChartCommandId;
// The chart's command without a button (a tool of stored charts), and where the control's own commands
// begin.
constexpr int CommandTool = 104;
constexpr int FirstControlCommand = 29000;

const QString TemplateFilter = QStringLiteral("Zelvan Chart Templates (*.ZTemplate)|*.ZTemplate|All Files (*.*)|*.*");
const QString TemplateSaveFilter = QStringLiteral("Zelvan Chart Templates (*.ZTemplate)|*.ZTemplate");

DocumentHost* hostOf(const ZelvanChart& chart) { return dynamic_cast<DocumentHost*>(chart.TheForm()); }

bool portionSelected(const ZelvanChart& chart)
{
    const int last = chart.selection().LASTSELECTED;
    return last == Tool::CurvePortion || last == Tool::KeyboardPortion;
}

} // namespace

void ChartCommands::markDirty() const
{
    if (DocumentHost* host = hostOf(m_chart))
        host->setDirty(true);
}

void ChartCommands::snapshot() const
{
    if (DocumentHost* host = hostOf(m_chart))
        host->saveUndoSnapshot();
}

bool ChartCommands::checked(int id) const { return m_chart.link().toolChecked(SelectionBar, id); }

ChartControl* ChartCommands::control() const { return m_chart.link().control(); }

ChartRendering* ChartCommands::rendering() const { return dynamic_cast<ChartRendering*>(&m_chart.link()); }

int ChartCommands::targetTrace() const
{
    const ChartRendering* r = rendering();
    if (!r || m_targetSeries < 0 || m_targetSeries >= int(r->seriesTraceMap().size()))
        return 0;
    return r->seriesTraceMap()[size_t(m_targetSeries)];
}

void ChartCommands::resetTools()
{
    ZelvanChart::Selection s = m_chart.selection();
    s.CURRENTACTION = Tool::None;
    s.LASTSELECTED = Tool::None;
    m_chart.setSelection(s);
}

void ChartCommands::selectTool(int id, int tool)
{
    const bool on = checked(id); // ending the selection hides the keyboard panel and so unchecks 110
    snapshot();
    m_chart.ClearSelection();
    if (!on) {
        resetTools();
        if (id == SelectPortionWithMouse || id == SelectPortionWithKeyboard)
            m_chart.link().repaint();
        return;
    }
    ZelvanChart::Selection s = m_chart.selection();
    if (tool == Tool::CommandTool || tool == Tool::CurvePortion || tool == Tool::KeyboardPortion)
        s.LPP1 = s.LPP2 = -1;
    s.CURRENTACTION = tool;
    m_chart.setSelection(s);
    if (tool == Tool::KeyboardPortion)
        m_chart.showKeyboardPanel(true);
}

void ChartCommands::acceptUserLine() { m_chart.AcceptUserLine(); }

bool ChartCommands::run(int id)
{
    const bool known = (id >= ShowCurveSelector && id <= SelectPortionWithKeyboard) || (id >= ActivateTrace && id <= DisableAutoscaling)
                    || id >= FirstControlCommand;
    markDirty();
    try {
        switch (id) {
        case SelectXRegion: selectTool(id, Tool::XRegion); break;
        case SelectYRegion: selectTool(id, Tool::YRegion); break;
        case CommandTool: selectTool(id, Tool::CommandTool); break;
        case SelectPortionWithMouse: selectTool(id, Tool::CurvePortion); break;
        case DrawFreehandLine: selectTool(id, Tool::FreehandLine); break;
        case SelectPortionWithKeyboard: selectTool(id, Tool::KeyboardPortion); break;
        case MarkFoundPeaks: m_chart.link().repaint(); break;
        case ApplyTemplate: applyTemplate(); break;
        case SaveTemplate: saveTemplate(); break;
        case ActivateTrace: snapshot(); activateTrace(targetTrace()); break;
        case HideTrace:
            snapshot();
            if (ZelvanTrace* trace = m_chart.traces()->item(targetTrace())) {
                trace->setVisible(false);
                m_chart.Refresh();
            }
            break;
        case LogScale: toggleAxis(true); break;
        case EnablePoint: enableOrDisablePoints(); break;
        case Reversed: toggleAxis(false); break;
        case SelectionToolbar:
            if (ChartContainer* container = m_chart.container())
                container->selectionBar()->setVisible(checked(id));
            break;
        case EditTraceLabels:
            snapshot();
            dlgLegendText::editTraceLabels(m_chart, m_chart.container());
            break;
        case ShowDisabledPoints:
            snapshot();
            m_chart.setShowDisabledPoints(checked(id));
            if (!m_chart.showDisabledPoints() && portionSelected(m_chart)) {
                m_chart.link().setToolChecked(SelectionBar, SelectPortionWithMouse, false);
                resetTools();
            }
            m_chart.InternalRefresh(false, false);
            break;
        case DisableAutoscaling:
            snapshot();
            m_chart.setAutoScale(!checked(id));
            if (m_chart.autoScale())
                m_chart.InternalRefresh(false, false);
            break;
        case Zoom:
            if (ChartControl* c = control())
                c->setZoomTool(checked(id));
            internalCommand(id);
            return true;
        default:
            if (id >= FirstControlCommand)
                internalCommand(id);
            break;
        }
    } catch (const std::exception&) {
        // The command stops at the failing step; the document stays marked changed.
    }
    return known;
}

// The curve selector's active-trace box selects every entry of the trace, so that the last one stays
// chosen and the selector makes the trace current; without the selector's panel the trace is made current here.
void ChartCommands::activateTrace(int trace)
{
    frmCurveSelector* form = m_chart.curveSelector() ? m_chart.curveSelector()->SelectorForm() : nullptr;
    if (!form) {
        if (trace > 0 && trace <= m_chart.traces()->Count()) {
            m_chart.setCurrentTrace(trace);
            m_chart.InternalRefresh(false, true);
        }
        return;
    }
    for (int i = 0; i < form->cmbPrimary->count(); ++i)
        if (form->cmbPrimary->itemData(i).toInt() == trace)
            form->cmbPrimary->setCurrentIndex(i);
}

void ChartCommands::toggleAxis(bool logarithmic)
{
    snapshot();
    ZelvanAxis* axis = m_chart.axisObject(m_targetAxis);
    if (!axis)
        return;
    if (!logarithmic) {
        axis->setIsReversed(!axis->isReversed());
        m_chart.InternalRefresh(false, false);
        return;
    }
    if (ChartControl* c = control())
        c->setZoomTool(false);
    axis->setIsLog(!axis->isLog());
    m_chart.lines()->Clear();
    m_chart.regions()->Clear();
    m_chart.InternalRefresh(false, false);
}

void ChartCommands::enableOrDisablePoints()
{
    snapshot();
    int p1 = 0, p2 = 0;
    if (portionSelected(m_chart) && m_chart.curveSelectRegion(p1, p2)) {
        // The rows of the portion's own trace, within its table: all take the opposite of the first
        // chosen point's state.
        ZelvanTrace* trace = m_chart.traces()->item(m_chart.selection().LPSERIES);
        auto* table = trace ? qobject_cast<ZelvanTable*>(trace->DataSource()) : nullptr;
        const int first = m_chart.selection().LPP1;
        if (!table || first < 0 || first >= table->Rows())
            return;
        const bool state = table->Enabled(first);
        for (int row = std::max(0, p1); row <= std::min(p2, table->Rows() - 1); ++row)
            table->Enabled(row, !state);
        if (!m_chart.showDisabledPoints()) {
            m_chart.link().setToolChecked(SelectionBar, SelectPortionWithMouse, false);
            resetTools();
        }
    } else {
        ZelvanTrace* trace = m_chart.traces()->item(targetTrace());
        auto* table = trace ? qobject_cast<ZelvanTable*>(trace->DataSource()) : nullptr;
        if (!table || m_targetPoint < 0 || m_targetPoint >= table->Rows())
            return;
        table->Enabled(m_targetPoint, !table->Enabled(m_targetPoint));
    }
    m_chart.InternalRefresh(false, false);
}

// The template file the user picks in the raw-data folder; empty when the dialog was cancelled.
QString ChartCommands::askTemplatePath(bool saving) const
{
    DocumentHost* host = hostOf(m_chart);
    CommonDialogService::Request request;
    request.kind = saving ? CommonDialogService::Kind::SaveFile : CommonDialogService::Kind::OpenFile;
    request.title = saving ? QStringLiteral("Save User-Defined Chart Template")
                           : QStringLiteral("Apply User-Defined Chart Template");
    request.filter = saving ? TemplateSaveFilter : TemplateFilter;
    request.startFolder = host ? host->rawDataFolder() : QString();
    const CommonDialogService::Answer answer = CommonDialogService::ask(request);
    return answer.accepted && !answer.paths.isEmpty() ? answer.paths.first() : QString();
}

void ChartCommands::applyTemplate()
{
    const QString path = askTemplatePath(false);
    ChartControl* c = control();
    if (!path.isEmpty() && c) {
        QString error;
        const std::optional<ChartTemplate> chartTemplate = ChartTemplate::load(path, &error);
        if (chartTemplate) {
            snapshot();
            chartTemplate->apply(m_chart, *c);
        } else {
            MessageService::show(QStringLiteral("The chart template could not be applied: ") + error + QLatin1Char('.'),
                                 QStringLiteral("Apply Template"), MessageService::Icon::Warning);
        }
    }
    m_chart.InternalRefresh(false, false);
}

void ChartCommands::saveTemplate()
{
    const QString path = askTemplatePath(true);
    ChartControl* c = control();
    if (path.isEmpty() || !c)
        return;
    QString error;
    if (!ChartTemplate::capture(m_chart, *c).save(path, &error))
        MessageService::show(QStringLiteral("The chart template could not be saved: ") + error + QLatin1Char('.'),
                             QStringLiteral("Save Template"), MessageService::Icon::Warning);
}

QList<int> ChartCommands::rightButtonDown(QPoint pixel)
{
    ChartControl* c = control();
    if (!c)
        return {};
    if (const auto* line = qobject_cast<const ChartAnnotation*>(m_chart.lastLine()); line && c->annotationAt(pixel) == line->id())
        return {AnnotationMenu};
    const ChartHit hit = c->hitTest(pixel);
    m_chart.setEnablePointMenu(false);
    m_targetSeries = hit.series;
    QList<int> menu;
    switch (hit.hitClass) {
    case ChartHitClass::Point: {
        menu = {ActivateTrace, HideTrace};
        ZelvanTrace* trace = m_chart.traces()->item(targetTrace());
        if (!trace || (trace->Category() & (ZelvanTrace::scNormal | ZelvanTrace::scOverlay)) == 0) {
            m_targetPoint = -1;
            break;
        }
        const ChartRendering* r = rendering();
        m_targetPoint = r ? r->rowOfPoint(hit.series, hit.point) : -1;
        auto* table = qobject_cast<ZelvanTable*>(trace->DataSource());
        if (m_chart.AllowPointDisabling() && table && m_targetPoint >= 0) {
            m_chart.setEnablePointMenu(true);
            menu << EnablePoint;
            QString text;
            if (m_chart.selection().LASTSELECTED == Tool::CurvePortion) {
                ZelvanTrace* portion = m_chart.traces()->item(m_chart.selection().LPSERIES);
                auto* portionTable = portion ? qobject_cast<ZelvanTable*>(portion->DataSource()) : nullptr;
                const int first = m_chart.selection().LPP1;
                const bool on = portionTable && first >= 0 && first < portionTable->Rows() && portionTable->Enabled(first);
                text = on ? QStringLiteral("&Disable Points") : QStringLiteral("&Enable Points");
            } else {
                text = table->Enabled(m_targetPoint) ? QStringLiteral("&Disable Point") : QStringLiteral("&Enable Point");
            }
            m_chart.link().setToolEnabled(SelectionBar, EnablePoint, true);
            m_enablePointText = text;
        }
        break;
    }
    case ChartHitClass::YAxis:
    case ChartHitClass::Y2Axis:
    case ChartHitClass::XAxis: {
        const int a = hit.hitClass == ChartHitClass::YAxis ? ZelvanAxis::Y_AXIS
                    : hit.hitClass == ChartHitClass::Y2Axis ? ZelvanAxis::Y2_AXIS : ZelvanAxis::X_AXIS;
        m_chart.link().setToolChecked(SelectionBar, LogScale, m_chart.axisObject(a)->isLog());
        m_chart.link().setToolChecked(SelectionBar, Reversed, m_chart.axisObject(a)->isReversed());
        m_targetAxis = a;
        menu = {LogScale, Reversed};
        break;
    }
    case ChartHitClass::Legend: menu = {EditTraceLabels}; break;
    case ChartHitClass::None: break;
    default: menu = {SelectionToolbar, 0, EditTraceLabels}; break;
    }
    if (hit.series >= 0)
        m_chart.link().setToolEnabled(SelectionBar, ActivateTrace, true);
    return menu;
}

void ChartCommands::internalCommand(int id)
{
    markDirty();
    ChartControl* c = control();
    if (id == Zoom) {
        if (!c || c->zoomTool())
            return;
        if (m_chart.oneToOne()) {
            if (ChartRendering* r = rendering())
                r->zoomChanged(false);
            return;
        }
        m_chart.setZoom({c->axisMin(ChartAxis::X), c->axisMin(ChartAxis::Y), c->axisMax(ChartAxis::X), c->axisMax(ChartAxis::Y)});
        m_chart.RecalcNiceAxes();
        return;
    }
    if (m_chart.setUpComplete())
        snapshot();
}

#include "ZelvanChart.h"
#include "ChartAnnotationBar.h"
#include "ChartControlCommands.h"

#include "AutomationError.h"
#include "BagPersistable.h"
#include "ByteStream.h"
#include "Band.h"
#include "BandHost.h"
#include "BandTool.h"
#include "ChartCommandIds.h"
#include "ChartContainer.h"
#include "ChartControlLink.h"
#include "ChartMouseTools.h"
#include "ChartRendering.h"
#include "ChartCommands.h"
#include "ChartControl.h"
#include "ChartEnvironment.h"
#include "ChartSidePanels.h"
#include "ChartUserLines.h"
#include "DocumentHost.h"
#include "DocumentStream.h"
#include "MemberCall.h"
#include "modUtilities.h"
#include "MessageService.h"
#include "PrintSurface.h"
#include "PropertyBag.h"
#include "ZelvanAxis.h"
#include "ZelvanCurveSelector.h"
#include "ZelvanFit.h"
#include "ZelvanFits.h"
#include "ZelvanLine.h"
#include "ZelvanLines.h"
#include "ZelvanObjects.h"
#include "ZelvanPage.h"
#include "frmQuickGridView.h"
#include "frmQuickTextView.h"
#include "ZelvanPeak.h"
#include "ZelvanPeaks.h"
#include "ZelvanRegion.h"
#include "ZelvanRegions.h"
#include "ZelvanTable.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"
#include "frmCurveSelector.h"
#include "frmKeyboardSelect.h"
#include "modZelvanChart.h"

#include <cmath>
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QClipboard>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QTableWidget>
#include <QIODevice>
#include <QJSEngine>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

using namespace BagValue;

namespace {

using namespace ChartCommandId;
// A chart's block may hold whole tables (262,144 rows of many columns); it is never read past the stream.
constexpr quint32 MaxBlockBytes = 512u << 20;

ZelvanChart::LinkFactory& linkFactory()
{
    static ZelvanChart::LinkFactory factory;
    return factory;
}

ChartControlLink& noControl()
{
    static ChartControlLink none;
    return none;
}

// Every item of a collection is stored, and its count with it (a 32-bit number).
QVariant storableCount(int count) { return BagValue::i32(count); }

QString itemKey(const char* word, int n) { return QString::fromLatin1(word) + QString::number(n); }

// A count read back; anything that is not a number, a negative count or more items than the bag holds
// keys is 0. Documents of earlier versions hold at most 32767 items of a collection.
int storedCount(const PropertyBag& bag, const char* key, int keys)
{
    bool ok = false;
    const qint64 count = bag.read(QString::fromLatin1(key), i16(0)).toLongLong(&ok);
    return ok && count > 0 && count <= keys ? int(count) : 0;
}

// Whether two tables hold the same rows (a copy of a table read back with a trace).
bool sameContents(ZelvanTable& a, ZelvanTable* b)
{
    if (!b || a.Rows() != b->Rows() || a.Columns() != b->Columns())
        return false;
    for (int r = 0; r < a.Rows(); ++r)
        if (a.Row(r) != b->Row(r))
            return false;
    return true;
}

// Runs one step of the reader; a failing step is passed over.
template <typename F>
void step(F&& f)
{
    try {
        f();
    } catch (const std::exception&) {
    }
}

// A stored item of class T, or nothing when it is absent, damaged or of another class.
template <typename T>
T* readItem(const PropertyBag& bag, const QString& key)
{
    try {
        std::unique_ptr<QObject> object(bag.readObject(key));
        if (auto* item = qobject_cast<T*>(object.get())) {
            object.release();
            return item;
        }
    } catch (const std::exception&) {
    }
    return nullptr;
}

QIODevice* streamDevice(QObject* stream)
{
    auto* device = qobject_cast<QIODevice*>(stream);
    if (!device)
        throw AutomationError(QStringLiteral("The chart's block could not be transferred."), ZelvanChart::ProgId);
    return device;
}

} // namespace

void ZelvanChart::setLinkFactory(LinkFactory factory) { linkFactory() = std::move(factory); }

ZelvanChart::ZelvanChart(QObject* parent)
    : QObject(parent), m_xAxis(new ZelvanAxis(this)), m_yAxis(new ZelvanAxis(this)), m_y2Axis(new ZelvanAxis(this)),
      m_lines(new ZelvanLines(this)), m_fits(new ZelvanFits(this)), m_traces(new ZelvanTraces(this)),
      m_peaks(new ZelvanPeaks(this)), m_regions(new ZelvanRegions(this)), m_curveSelector(new ZelvanCurveSelector(this)),
      m_commands(std::make_unique<ChartCommands>(*this))
{
    m_lines->SetTraces(m_traces);
    m_fits->SetTraces(m_traces);
    m_traces->SetCurveSelector(m_curveSelector);
    m_traces->SetOwner(this);
    m_peaks->SetOwner(this);
    m_regions->SetChart(this);
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        m_keyboardSelect = new frmKeyboardSelect;
}

ZelvanChart::~ZelvanChart()
{
    // A container that outlives the chart keeps no pointer to the chart's panels.
    ChartSidePanels::release(*this, QStringLiteral("CurveSelector"), m_curveSelector->SelectorForm());
    ChartSidePanels::release(*this, QStringLiteral("KeyboardSelect"), m_keyboardSelect);
    delete m_keyboardSelect.data();
    // Quick View windows never shown in a band are the chart's own.
    for (QWidget* window : {static_cast<QWidget*>(m_quickGridWindow.data()), static_cast<QWidget*>(m_quickTextWindow.data())})
        if (window && !window->parent())
            delete window;
}

QObject* ZelvanChart::Container() const
{
    return m_container ? static_cast<QObject*>(m_container.data()) : m_control.data();
}

ChartContainer* ZelvanChart::container() const { return m_container; }

frmKeyboardSelect* ZelvanChart::keyboardSelect() const { return m_keyboardSelect; }

QObject* ZelvanChart::linesObject() const { return m_lines; }
QObject* ZelvanChart::fitsObject() const { return m_fits; }
QObject* ZelvanChart::tracesObject() const { return m_traces; }
QObject* ZelvanChart::peaksObject() const { return m_peaks; }
QObject* ZelvanChart::regionsObject() const { return m_regions; }
QObject* ZelvanChart::CurveSelector() const { return m_curveSelector; }

ChartControlLink& ZelvanChart::link() const { return m_link ? *m_link : noControl(); }

ZelvanAxis* ZelvanChart::axisObject(int anAxis) const
{
    switch (anAxis) {
    case ZelvanAxis::Y_AXIS: return m_yAxis;
    case ZelvanAxis::Y2_AXIS: return m_y2Axis;
    case ZelvanAxis::X_AXIS: return m_xAxis;
    default: return nullptr;
    }
}

QObject* ZelvanChart::Axis(int anAxis) const { return axisObject(anAxis); }

void ZelvanChart::setTitle(const QString& title)
{
    m_title = title;
    link().setTitle(title);
}

void ZelvanChart::SetTheForm(QObject* it)
{
    m_form = it;
    // Placed on a document, the chart belongs to it: the script that made it no longer decides its life.
    if (it && !parent()) {
        QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
        setParent(it);
    }
}

ZelvanObjects* ZelvanChart::documentObjects() const
{
    if (!m_form)
        return nullptr;
    const MemberCall::Result objects = MemberCall::call(m_form, QStringLiteral("Objects"));
    return objects.ok() ? qobject_cast<ZelvanObjects*>(objects.value.value<QObject*>()) : nullptr;
}

void ZelvanChart::stopScriptRun() const
{
    if (auto* host = dynamic_cast<DocumentHost*>(m_form.data()))
        host->stopScriptRun();
}

bool ZelvanChart::EnableTool(int bar, int button) { return link().setToolEnabled(bar, button, true); }
bool ZelvanChart::DisableTool(int bar, int button) { return link().setToolEnabled(bar, button, false); }

void ZelvanChart::Initialize(QObject* cControl)
{
    if (cControl && cControl != m_control) {
        m_control = cControl;
        m_link = linkFactory() ? linkFactory()(cControl, *this) : nullptr;
        // The control is destroyed with its page: the chart lets go of it and talks to no control.
        connect(cControl, &QObject::destroyed, this, [this] {
            if (m_link)
                m_link->controlDestroyed();
            m_link.reset();
            m_control = nullptr;
        });
    }
    link().applyDisplaySettings(ChartEnvironment::zeroLine());
}

void ZelvanChart::PreInitialize(QObject* Page)
{
    m_page = Page;
    auto* page = qobject_cast<ZelvanPage*>(Page);
    DocumentHost* host = page ? page->owner() : nullptr;
    QWidget* panel = host ? host->tabPanel(page->index()) : nullptr;
    if (!panel)
        return;
    // A chart loaded again gets a new container; the old one goes with its control.
    delete m_container.data();
    m_container = new ChartContainer(panel);
    m_container->setObjectName(QStringLiteral("Menu") + m_tag);
    setControlGeometry(m_container, 100, 100, host->scaleHeight() - 796, host->scaleWidth() - 480);
    m_container->setVisible(true);
    connect(m_container, &ChartContainer::commandClicked, this, &ZelvanChart::commandClicked);
    connect(m_container, &ChartContainer::toolClicked, this, &ZelvanChart::containerToolClicked);
}

void ZelvanChart::PostInitialize(QObject* tmpControl, bool Reloaded)
{
    m_setUpComplete = false;
    if (tmpControl && tmpControl != m_control)
        Initialize(tmpControl);
    if (m_container)
        m_container->setClient(qobject_cast<QWidget*>(tmpControl));
    resolveLastLine();
    setUpAnnotationBar();
    setUpPanels(Reloaded);
    if (Reloaded)
        setUpReloadedChart();
    else
        setUpNewChart();
    if (m_quickViewShown) // a loaded chart shows the text it was saved with
        setQuickView(m_quickView);
    if (m_container)
        m_showDisabledPoints = m_container->command(ShowDisabledPoints)->isChecked();
    m_setUpComplete = true;
}

void ZelvanChart::setUpNewChart()
{
    if (m_container) {
        m_container->resetCommandStates();
        m_container->command(ShowDisabledPoints)->setChecked(m_showDisabledPoints);
    }
    link().setPointDisabling(m_allowPointDisabling);
    if (m_container)
        m_autoScale = !m_container->command(DisableAutoscaling)->isChecked();
    InternalRefresh(false, true);
}

void ZelvanChart::setUpReloadedChart()
{
    link().setPointDisabling(m_allowPointDisabling);
    if (m_container) {
        restoreCommandStates(m_storedCommandStates);
        m_autoScale = !m_container->command(DisableAutoscaling)->isChecked();
        // "Draw Freehand Line" is off only while its line exists: a document whose line did not come back
        // (an older one, or one whose control kept nothing) gets the tool again.
        if (!m_lastLine)
            m_container->command(DrawFreehandLine)->setEnabled(true);
    }
    step([&] { InternalRefresh(true, true); });
    step([&] { zoomAgain(); });
}

// A chart saved zoomed is zoomed to its window again, each axis's ends in the order its direction asks.
void ZelvanChart::zoomAgain()
{
    if (!m_container || !m_container->command(Zoom)->isChecked())
        return;
    link().setZoomTool(false);
    const auto order = [](const ZelvanAxis& axis, double& start, double& end) {
        const bool descending = axis.isReversed() && !axis.isLog();
        if (descending ? start < end : start > end)
            std::swap(start, end);
    };
    order(*m_xAxis, m_zoom.SPX, m_zoom.EPX);
    order(*m_yAxis, m_zoom.SPY, m_zoom.EPY);
    link().zoomTo(m_zoom.SPX, m_zoom.SPY, m_zoom.EPX, m_zoom.EPY);
    m_container->command(Zoom)->setChecked(true);
}

void ZelvanChart::commandClicked(int id)
{
    switch (id) {
    case ShowCurveSelector:
    case SelectPortionWithKeyboard:
        toggleSidePanel(id);
        break;
    case CopyToClipboard:
        copyPicture();
        break;
    default:
        break;
    }
    commands().run(id);
}

void ZelvanChart::setUpPanels(bool reloaded)
{
    m_curveSelector->Init(this);
    if (reloaded)
        if (frmCurveSelector* form = m_curveSelector->SelectorForm())
            form->Initialize(this, 1);
    if (m_keyboardSelect)
        m_keyboardSelect->Initialize(this); // a chart without current trace goes on without the panel
}

// Button 101 shows and hides the curve selector. Button 110's selection tool (the chart's commands) shows and
// hides the keyboard panel. Without its panel a button stays up.
void ZelvanChart::toggleSidePanel(int button)
{
    if (!m_container)
        return;
    BandTool* tool = m_container->command(button);
    const bool pressed = tool->isChecked();
    if (button == ShowCurveSelector) {
        if (m_curveSelector->band())
            m_curveSelector->setVisible(pressed);
        else
            tool->setChecked(false);
        return;
    }
    if (!m_keyboardSelect || !m_keyboardSelect->initialised())
        tool->setChecked(false);
}

void ZelvanChart::containerToolClicked(const QString& name)
{
    if (name == QLatin1String("miAnnotationAccept")) {
        commands().acceptUserLine();
    } else if (name == QLatin1String("miAnnotationDelete")) {
        DeleteLastLine(true);
        link().setToolEnabled(SelectionBar, DrawFreehandLine, true);
    }
}

void ZelvanChart::copyPicture()
{
    const QWidget* control = m_container ? m_container->client() : nullptr;
    if (!control || control->size().isEmpty())
        return;
    QImage image(control->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    const bool drawn = link().print(painter, QRectF(QPointF(0, 0), QSizeF(control->size())));
    painter.end();
    if (drawn)
        QApplication::clipboard()->setImage(image);
}

void ZelvanChart::applyGeometry()
{
    if (m_container && m_width > 0 && m_height > 0)
        setControlGeometry(m_container, float(m_top), float(m_left), float(m_height), float(m_width));
}

void ZelvanChart::setTop(double v) { putGeometry(0, v); }
void ZelvanChart::setLeft(double v) { putGeometry(1, v); }
void ZelvanChart::setHeight(double v) { putGeometry(2, v); }
void ZelvanChart::setWidth(double v) { putGeometry(3, v); }

// 0 top, 1 left, 2 height, 3 width, read from the container and rounded halves to even. The container stands
// on whole pixels, 15 twips apart at 96 dpi: while it still stands where the value last put places it, that
// value is read back itself rather than the twips of the pixel it was rounded to.
int ZelvanChart::geometry(int which) const
{
    const qint32 kept[] = {m_top, m_left, m_height, m_width};
    QuadrantRect at;
    if (!m_container || !controlGeometry(m_container, at))
        return kept[which];
    const float values[] = {at.top, at.left, at.height, at.width};
    const double dpi = m_container->logicalDpiX() > 0 ? m_container->logicalDpiX() : 96.0;
    if (twipsToPixels(kept[which], dpi) == twipsToPixels(values[which], dpi))
        return kept[which];
    return int(std::nearbyint(double(values[which])));
}

void ZelvanChart::putGeometry(int which, double twips)
{
    if (!std::isfinite(twips) || std::abs(std::nearbyint(twips)) > GeometryBound) {
        static const char* const names[] = {"Top", "Left", "Height", "Width"};
        throw AutomationError(QStringLiteral("Invalid property value"), ProgId + u'.' + QLatin1String(names[which]),
                              ErrInvalidPropertyValue);
    }
    const qint32 value = qint32(std::nearbyint(twips));
    qint32* kept[] = {&m_top, &m_left, &m_height, &m_width};
    *kept[which] = value;
    QuadrantRect at;
    if (!m_container || !controlGeometry(m_container, at)) {
        applyGeometry();
        return;
    }
    float* field[] = {&at.top, &at.left, &at.height, &at.width};
    *field[which] = float(value);
    setControlGeometry(m_container, at.top, at.left, at.height, at.width);
}

QObject* ZelvanChart::ToolBarButton(int barId) const
{
    if (!m_container || barId != SelectionBar)
        return nullptr;
    // The bar's own widget (a tool bar) stands for it.
    Band* bar = m_container->selectionBar();
    return bar ? bar->widget() : nullptr;
}

// The buttons' states as "id:EC" pairs (E enabled, C checked), the way a document keeps them.
QString ZelvanChart::commandStates() const
{
    if (!m_container)
        return m_storedCommandStates;
    QStringList states;
    for (BandTool* tool : m_container->bands().tools()) {
        if (tool->id() == 0 || tool->kind() == BandTool::Kind::Separator)
            continue;
        // The freehand-line tool is never stored off without its line.
        const bool enabled = tool->isEnabled() || (tool->id() == DrawFreehandLine && !m_lastLine && m_lastLinePosition <= 0);
        states << QStringLiteral("%1:%2%3").arg(tool->id()).arg(int(enabled)).arg(int(tool->isChecked()));
    }
    return states.join(QLatin1Char(';'));
}

// Gives the buttons the states a document stored; an unknown button or a malformed pair is passed over, and a
// document without states leaves the buttons as a new chart has them.
void ZelvanChart::restoreCommandStates(const QString& states)
{
    if (!m_container)
        return;
    m_container->resetCommandStates();
    for (const QString& pair : states.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = pair.split(QLatin1Char(':'));
        bool ok = false;
        const int id = parts.value(0).toInt(&ok);
        BandTool* tool = ok && parts.size() == 2 && parts[1].size() == 2 ? m_container->command(id) : nullptr;
        if (!tool || tool->id() == ShowCurveSelector || tool->id() == SelectPortionWithKeyboard)
            continue; // the side panels' buttons follow their bands
        tool->setEnabled(parts[1][0] == QLatin1Char('1'));
        if (tool->isChecked() || parts[1][1] == QLatin1Char('1'))
            tool->setChecked(parts[1][1] == QLatin1Char('1'));
    }
}

frmQuickGridView* ZelvanChart::quickGridWindow()
{
    if (!m_quickGridWindow) {
        m_quickGridWindow = new frmQuickGridView;
        m_quickGridWindow->SetupQuickViewGrid(m_quickGrid);
    }
    return m_quickGridWindow;
}

frmQuickTextView* ZelvanChart::quickTextWindow()
{
    if (!m_quickTextWindow) {
        m_quickTextWindow = new frmQuickTextView;
        m_quickTextWindow->SetupQuickTextView(m_quickText);
    }
    return m_quickTextWindow;
}

void ZelvanChart::showPointInformation(const QStringList& prompts, const QStringList& values, const QStringList& units)
{
    if (!m_container)
        return;
    QTableWidget* grid = quickGridWindow()->QuickGrid;
    grid->setColumnCount(int(prompts.size()) + 1);
    grid->setRowCount(3);
    const QStringList heads{QStringLiteral("Prompt"), QStringLiteral("Value"), QStringLiteral("Units")};
    const QStringList* rows[] = {&prompts, &values, &units};
    for (int r = 0; r < 3; ++r) {
        grid->setItem(r, 0, new QTableWidgetItem(heads[r]));
        for (int c = 0; c < prompts.size(); ++c)
            grid->setItem(r, c + 1, new QTableWidgetItem(rows[r]->value(c)));
    }
    grid->resizeColumnsToContents();
    m_container->showQuickView(m_quickGridWindow);
    m_quickView = qvGrid;
    m_quickViewShown = true;
}

// The windows are made when the band first shows them; until then the chart keeps what they are to show.
void ZelvanChart::SetQuickGrid(QObject* TheGrid)
{
    m_quickGrid = TheGrid;
    if (m_quickGridWindow)
        m_quickGridWindow->SetupQuickViewGrid(TheGrid);
}

void ZelvanChart::SetQuickText(const QString& Text)
{
    m_quickText = Text;
    if (m_quickTextWindow)
        m_quickTextWindow->SetupQuickTextView(Text);
}

void ZelvanChart::resolveLastLine()
{
    if (m_lastLinePosition <= 0 || !m_link)
        return;
    m_lastLine = m_link->annotation(m_lastLinePosition);
    m_lastLinePosition = 0;
}

void ZelvanChart::RemoveSeries(int Series)
{
    if (Series > m_traces->Count())
        return;
    if (m_traces->Count() == 1) {
        MessageService::show(QStringLiteral("The graph must have at least one series."), QStringLiteral("Cannot Remove..."),
                             MessageService::Icon::Warning);
        return;
    }
    m_traces->Remove(Series);
    Refresh();
}

void ZelvanChart::setCurrentTrace(int value)
{
    if (value != m_currentTrace) {
        link().setToolChecked(SelectionBar, SelectPortionWithMouse, false);
        if (m_selection.LASTSELECTED == ChartMouseTools::CurvePortion)
            m_selection.LASTSELECTED = 0;
        link().repaint();
    }
    m_currentTrace = qint16(value);
}

void ZelvanChart::setQuickView(int view)
{
    if (view == qvGrid || view == qvText) {
        link().showQuickView(view);
        if (m_container)
            m_container->showQuickView(view == qvGrid ? static_cast<QWidget*>(quickGridWindow()) : quickTextWindow());
        m_quickViewShown = true;
        m_quickView = view;
        return;
    }
    link().showQuickView(qvNone);
    if (m_container)
        m_container->hideQuickView();
    m_quickViewShown = false;
    m_quickView = qvNone;
}

void ZelvanChart::InternalPrint(int hdc, int l, int t, int r, int b)
{
    QPainter* painter = PrintSurface::painterOf(hdc);
    if (!painter)
        throw AutomationError(QStringLiteral("Invalid device context."), ProgId + QStringLiteral(".InternalPrint"), 5);
    if (m_refreshPending)
        InternalRefresh(false, true);
    if (!link().print(*painter, QRectF(QPointF(l, t), QPointF(r, b)).normalized()))
        throw AutomationError(QStringLiteral("The chart has no chart control."), ProgId + QStringLiteral(".InternalPrint"), 91);
}

void ZelvanChart::Refresh()
{
    QElapsedTimer clock;
    clock.start();
    InternalRefresh(false, true);
    // The control paints before the caller goes on.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_refreshCost = clock.elapsed();
}

void ZelvanChart::requestRefresh()
{
    if (!QCoreApplication::instance()) {
        Refresh();
        return;
    }
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // A script lets the event loop run while it works: the refreshes it asks for are spaced by four times what
    // the last one cost (at most two seconds), so that redrawing takes no more than a fifth of its time however
    // many items the chart holds; the refresh or print that follows the script draws at once.
    constexpr qint64 MostDelay = 2000;
    const int delay = int(std::min(MostDelay, 4 * m_refreshCost));
    QTimer::singleShot(delay, this, [this] {
        if (m_refreshPending)
            Refresh();
    });
}

void ZelvanChart::InternalRefresh(bool Reloaded, bool UpdateTraceList)
{
    m_refreshPending = false;
    rebuildSelectorPanel(UpdateTraceList);
    link().refresh(Reloaded, UpdateTraceList);
}

void ZelvanChart::rebuildSelectorPanel(bool updateTraceList)
{
    frmCurveSelector* form = m_curveSelector->SelectorForm();
    if (!form)
        return;
    if (updateTraceList)
        form->Initialize(this, 1);
    if (m_traces->Count() == 0)
        return;
    // A trace without an X or Y column is not drawn; when no trace is drawn the panel rebuilds in any case.
    for (ZelvanTrace* trace : m_traces->list())
        if (trace->XColumn() < 0 || trace->YColumn() < 0)
            trace->setVisible(false);
    if (!updateTraceList && !HasVisibleData())
        form->Initialize(this, 1);
}

void ZelvanChart::RecalcNiceAxes()
{
    if (m_zoom.SPX > m_zoom.EPX)
        std::swap(m_zoom.SPX, m_zoom.EPX);
    if (m_zoom.SPY > m_zoom.EPY)
        std::swap(m_zoom.SPY, m_zoom.EPY);
    // The window's ends are scaled themselves: a window narrower than the axis's least width stays widened.
    const auto scale = [this](int axis, double& min, double& max) {
        const ZelvanAxis* a = axisObject(axis);
        if (a->isLog())
            return;
        double minWidth = a->minWidth(); // a copy: the axis keeps its own
        const modZelvanChart::NiceRange range = modZelvanChart::NiceScale(min, max, minWidth);
        link().setAxisScale(axis, range.niceMin, range.niceMax, range.step, range.minorStep);
    };
    scale(ZelvanAxis::X_AXIS, m_zoom.SPX, m_zoom.EPX);
    scale(ZelvanAxis::Y_AXIS, m_zoom.SPY, m_zoom.EPY);
    // The Y2 axis takes steps for the range it shows, while curves are drawn on it.
    const auto* rendering = dynamic_cast<const ChartRendering*>(&link());
    const ::ChartControl* control = link().control();
    if (rendering && control && rendering->hasY2Series()) {
        double min = control->axisMin(::ChartAxis::Y2), max = control->axisMax(::ChartAxis::Y2);
        scale(ZelvanAxis::Y2_AXIS, min, max);
    }
}

void ZelvanChart::setAllowPointDisabling(bool allowed)
{
    m_allowPointDisabling = allowed;
    link().setPointDisabling(allowed);
}

void ZelvanChart::DeleteLastLine(bool Refresh)
{
    if (m_lastLine)
        link().removeAnnotation(m_lastLine);
    m_lastLine = nullptr;
    m_lastLinePosition = 0;
    if (Refresh)
        link().repaint();
    if (auto* host = dynamic_cast<DocumentHost*>(m_form.data()))
        host->showStatus(QStringLiteral("Ready"));
}

bool ZelvanChart::HasVisibleData() const
{
    for (ZelvanTrace* trace : m_traces->list()) {
        if (!trace->Visible())
            continue;
        const MemberCall::Result rows = MemberCall::get(trace->DataSource(), QStringLiteral("Rows"));
        if (rows.ok() && rows.value.toInt() > 0)
            return true;
    }
    return false;
}

bool ZelvanChart::SetCurveSelectRegion(int P1, int P2)
{
    if (P1 < 0 || P2 < 0) {
        ClearSelection();
        link().setToolChecked(SelectionBar, SelectPortionWithMouse, false);
        return false;
    }
    ZelvanTrace* trace = m_traces->item(int(m_currentTrace));
    if (!HasVisibleData() || !trace)
        return false;
    const MemberCall::Result rows = MemberCall::get(trace->DataSource(), QStringLiteral("Rows"));
    if (!rows.ok() || P1 >= rows.value.toInt() || P2 >= rows.value.toInt())
        return false;
    m_selection.LPP1 = P1;
    m_selection.LPP2 = P2;
    m_selection.LPSERIES = m_currentTrace;
    m_selection.LASTSELECTED = ChartMouseTools::CurvePortion;
    link().repaint();
    return true;
}

bool ZelvanChart::curveSelectRegion(int& P1, int& P2) const
{
    if (m_selection.LASTSELECTED != ChartMouseTools::CurvePortion)
        return false;
    P1 = std::min(m_selection.LPP1, m_selection.LPP2);
    P2 = std::max(m_selection.LPP1, m_selection.LPP2);
    return true;
}

QVariantList ZelvanChart::CurveSelectRegion() const
{
    int p1 = 0, p2 = 0;
    if (!curveSelectRegion(p1, p2))
        return {};
    return {p1, p2};
}

double ZelvanChart::selectionBound(int axis, bool upper) const
{
    const auto pick = [upper](double a, double b) { return upper ? std::max(a, b) : std::min(a, b); };
    if (axis == ZelvanAxis::X_AXIS && m_selection.LASTSELECTED == ChartMouseTools::XRegion)
        return pick(m_zoom.SPX, m_zoom.EPX);
    if (axis == ZelvanAxis::Y_AXIS && m_selection.LASTSELECTED == ChartMouseTools::YRegion)
        return pick(m_zoom.SPY, m_zoom.EPY);
    const ::ChartControl* control = link().control();
    if (!control || axis < 0 || axis > 2)
        return 0;
    // What the control shows now (exponents on a logarithmic axis), low end first whatever the direction.
    auto [from, to] = control->visibleRange(::ChartAxis(axis));
    if (control->axisLogBase(::ChartAxis(axis)) == 10) {
        from = std::pow(10.0, from);
        to = std::pow(10.0, to);
    }
    return pick(from, to);
}

double ZelvanChart::LowerSelect(int Axis) const { return selectionBound(Axis, false); }
double ZelvanChart::UpperSelect(int Axis) const { return selectionBound(Axis, true); }

void ZelvanChart::ClearSelection()
{
    showKeyboardPanel(false);
    ::ChartControl* control = link().control();
    // The rubber band (a first point's cross among others) outlives repaints: it goes with the selection.
    if (control)
        control->setRubberBand({});
    const int last = m_selection.LASTSELECTED;
    if (last == 0)
        return;
    m_selection.LASTSELECTED = 0;
    if (last == ChartMouseTools::Rectangle)
        return;
    if (last != ChartMouseTools::CurvePortion && last != ChartMouseTools::FreehandLine && control)
        control->setStrips({});
    link().repaint();
}

void ZelvanChart::showKeyboardPanel(bool shown)
{
    if (!m_keyboardSelect || !m_keyboardSelect->initialised())
        return;
    if (shown)
        m_keyboardSelect->InternalShow(); // clears its boundaries and loads the current trace's column
    else
        m_keyboardSelect->InternalHide();
}

void ZelvanChart::AcceptUserLine()
{
    if (::ChartControl* control = link().control())
        ChartUserLines(*control, *this).accept();
}

void ZelvanChart::UpdateObjectList()
{
    ZelvanObjects* objects = documentObjects();
    if (!objects)
        return;
    const auto keyOf = [](QObject* table) {
        const QString parent = MemberCall::get(table, QStringLiteral("Parent")).value.toString();
        const QString tag = MemberCall::get(table, QStringLiteral("Tag")).value.toString();
        return modUtilities::DocumentKey(parent, tag);
    };
    // Each table a trace draws is filed under a key of its own, so that every trace finds its own table again
    // (the temporary tables of accepted lines all carry the tag "Line"). A table whose key names another table
    // of other contents gets its tag numbered until its key is free; a copy of the table filed under the key
    // (a trace read with the table whole) keeps it.
    QList<QObject*> tables;
    for (int i = 1; i <= m_traces->Count(); ++i)
        step([&] {
            if (QObject* table = m_traces->at(i - 1)->DataSource(); table && !tables.contains(table))
                tables << table;
        });
    for (QObject* table : tables) {
        step([&] {
            QString key = keyOf(table);
            if (key.isEmpty())
                return;
            if (objects->Exists(key)) {
                auto* own = qobject_cast<ZelvanTable*>(table);
                QObject* filed = objects->ItemObject(key);
                if (!own || filed == table || sameContents(*own, qobject_cast<ZelvanTable*>(filed)))
                    return;
                const QString tag = own->Tag();
                for (int n = 2; objects->Exists(key); ++n) {
                    own->setTag(tag + QStringLiteral(" (%1)").arg(n));
                    key = keyOf(table);
                }
            }
            objects->Add(table);
        });
    }
}

int ZelvanChart::TranslatePointWithoutDisabled(QObject* tblAllData, int Point) const
{
    auto* table = qobject_cast<ZelvanTable*>(tblAllData);
    if (!table || !table->isInitialized() || Point < 0)
        return -1;
    int enabled = -1;
    for (int row = 0; row < table->Rows(); ++row)
        if (table->Enabled(row) && ++enabled == Point)
            return row;
    return -1;
}

// The stored form ----------------------------------------------------------------------------------------

PropertyBag ZelvanChart::toBag() const
{
    PropertyBag bag;
    bag.write(QStringLiteral("Tag"), m_tag, QString());
    bag.write(QStringLiteral("NumberOfTraces"), storableCount(m_traces->Count()), i32(0));
    bag.write(QStringLiteral("NumberOfLines"), storableCount(m_lines->Count()), i32(0));
    bag.write(QStringLiteral("NumberOfPeaks"), storableCount(m_peaks->Count()), i32(0));
    bag.write(QStringLiteral("NumberOfRegions"), storableCount(m_regions->Count()), i32(0));
    bag.write(QStringLiteral("NumberOfFits"), storableCount(m_fits->Count()), i32(0));
    bag.writeObject(QStringLiteral("XAxis"), m_xAxis);
    bag.writeObject(QStringLiteral("YAxis"), m_yAxis);
    bag.writeObject(QStringLiteral("Y2Axis"), m_y2Axis);
    bag.write(QStringLiteral("OneToOne"), m_oneToOne, false);
    bag.write(QStringLiteral("AllowPointDisabling"), m_allowPointDisabling, true);
    bag.write(QStringLiteral("ShowDisabledPoints"), m_showDisabledPoints, false);
    bag.write(QStringLiteral("Title"), m_title, QString());
    bag.write(QStringLiteral("TitleTrace"), i16(m_titleTrace), i16(-1));
    bag.write(QStringLiteral("CurrentTrace"), i16(m_currentTrace), i16(1));
    bag.write(QStringLiteral("SPX"), m_zoom.SPX);
    bag.write(QStringLiteral("SPY"), m_zoom.SPY);
    bag.write(QStringLiteral("EPX"), m_zoom.EPX);
    bag.write(QStringLiteral("EPY"), m_zoom.EPY);
    bag.write(QStringLiteral("LPP1"), i32(m_selection.LPP1));
    bag.write(QStringLiteral("LPP2"), i32(m_selection.LPP2));
    bag.write(QStringLiteral("LPSERIES"), i32(m_selection.LPSERIES));
    bag.write(QStringLiteral("LASTSELECTED"), i32(m_selection.LASTSELECTED));
    bag.write(QStringLiteral("CURRENTACTION"), i32(m_selection.CURRENTACTION));
    bag.write(QStringLiteral("EnablePointMenu"), m_enablePointMenu);
    bag.write(QStringLiteral("QuickView"), i32(m_quickView), i32(0));
    bag.write(QStringLiteral("QuickViewVisible"), m_container ? m_container->quickViewShown() : m_quickViewShown);
    bag.writeObject(QStringLiteral("CurveSelector"), m_curveSelector);
    // The last line is stored by its position in the control's annotation list, which travels in the
    // control's own block, so that after a load it is the very line of that list again.
    const int lastLine = m_lastLine && m_link ? m_link->annotationPosition(m_lastLine) : m_lastLinePosition;
    if (lastLine > 0)
        bag.write(QStringLiteral("LastLine"), i32(lastLine));
    if (m_quickViewShown && m_quickView == qvGrid && m_quickGrid)
        bag.write(QStringLiteral("QuickViewGrid"), MemberCall::get(m_quickGrid, QStringLiteral("Tag")).value.toString(), QString());
    if (m_quickViewShown && m_quickView == qvText)
        bag.write(QStringLiteral("QuickViewText"), m_quickText, QString());
    const QString states = commandStates();
    if (!states.isEmpty())
        bag.write(QStringLiteral("CommandStates"), states, QString());
    writeItems(bag);
    return bag;
}

namespace {

// Stores the items of one collection as "<word>1", "<word>2" ... An item that cannot be stored is left out;
// the reader passes over an absent item, so the block stays whole and the items after it still load.
template <typename T>
void storeItems(PropertyBag& bag, const char* word, const QList<T*>& items)
{
    for (int i = 0; i < items.size(); ++i)
        step([&] { bag.writeObject(itemKey(word, i + 1), items[i]); });
}

} // namespace

void ZelvanChart::writeItems(PropertyBag& bag) const
{
    storeItems(bag, "Trace", m_traces->list());
    storeItems(bag, "Line", m_lines->list());
    storeItems(bag, "Peak", m_peaks->list());
    storeItems(bag, "Fit", m_fits->list());
    storeItems(bag, "Region", m_regions->list());
}

void ZelvanChart::replaceAxis(ZelvanAxis*& axis, QObject* read)
{
    auto* stored = qobject_cast<ZelvanAxis*>(read);
    if (!stored) {
        delete read;
        return;
    }
    stored->setParent(this);
    delete axis;
    axis = stored;
}

void ZelvanChart::restore(const PropertyBag& bag)
{
    step([&] { m_tag = bag.read(QStringLiteral("Tag"), QString()).toString(); });
    const int keys = int(bag.names().size());
    const int traces = storedCount(bag, "NumberOfTraces", keys);
    const int lines = storedCount(bag, "NumberOfLines", keys);
    const int peaks = storedCount(bag, "NumberOfPeaks", keys);
    const int regions = storedCount(bag, "NumberOfRegions", keys);
    const int fits = storedCount(bag, "NumberOfFits", keys);
    step([&] { replaceAxis(m_xAxis, bag.readObject(QStringLiteral("XAxis"))); });
    step([&] { replaceAxis(m_yAxis, bag.readObject(QStringLiteral("YAxis"))); });
    step([&] { replaceAxis(m_y2Axis, bag.readObject(QStringLiteral("Y2Axis"))); });
    m_oneToOne = bag.read(QStringLiteral("OneToOne"), false).toBool();
    m_allowPointDisabling = bag.read(QStringLiteral("AllowPointDisabling"), true).toBool();
    m_showDisabledPoints = bag.read(QStringLiteral("ShowDisabledPoints"), false).toBool();
    m_title = bag.read(QStringLiteral("Title"), QString()).toString();
    m_titleTrace = qint16(bag.read(QStringLiteral("TitleTrace"), i16(-1)).toInt());
    m_currentTrace = qint16(bag.read(QStringLiteral("CurrentTrace"), i16(1)).toInt());
    m_zoom.SPX = bag.read(QStringLiteral("SPX"), -1.0).toDouble();
    m_zoom.SPY = bag.read(QStringLiteral("SPY"), -1.0).toDouble();
    m_zoom.EPX = bag.read(QStringLiteral("EPX"), -1.0).toDouble();
    m_zoom.EPY = bag.read(QStringLiteral("EPY"), -1.0).toDouble();
    m_selection.LPP1 = bag.read(QStringLiteral("LPP1"), i32(-1)).toInt();
    m_selection.LPP2 = bag.read(QStringLiteral("LPP2"), i32(-1)).toInt();
    m_selection.LPSERIES = bag.read(QStringLiteral("LPSERIES"), i32(-1)).toInt();
    m_selection.LASTSELECTED = bag.read(QStringLiteral("LASTSELECTED"), i32(0)).toInt();
    m_selection.CURRENTACTION = bag.read(QStringLiteral("CURRENTACTION"), i32(0)).toInt();
    m_quickView = bag.read(QStringLiteral("QuickView"), i32(0)).toInt();
    m_enablePointMenu = bag.read(QStringLiteral("EnablePointMenu"), false).toBool();
    if (auto* selector = readItem<ZelvanCurveSelector>(bag, QStringLiteral("CurveSelector"))) {
        selector->setParent(this);
        // A selector already docked hands its band to the one read before it goes.
        if (m_curveSelector->initialised())
            selector->Init(this);
        delete m_curveSelector;
        m_curveSelector = selector;
        m_traces->SetCurveSelector(selector);
    }
    m_lastLine = nullptr;
    m_lastLinePosition = std::max(0, bag.read(QStringLiteral("LastLine"), i32(0)).toInt());
    if (bag.read(QStringLiteral("QuickViewVisible"), false).toBool() && m_quickView == qvText) {
        SetQuickText(bag.read(QStringLiteral("QuickViewText"), QString()).toString());
        setQuickView(qvText);
    }
    m_storedCommandStates = bag.read(QStringLiteral("CommandStates"), QString()).toString();
    readItems(bag, traces, lines, peaks, fits, regions);
}

void ZelvanChart::readItems(const PropertyBag& bag, int traces, int lines, int peaks, int fits, int regions)
{
    m_traces->Clear();
    for (int i = 1; i <= traces; ++i)
        if (auto* trace = readItem<ZelvanTrace>(bag, itemKey("Trace", i)))
            m_traces->AddExisting(trace, true);
    for (int i = 1; i <= lines; ++i)
        if (auto* line = readItem<ZelvanLine>(bag, itemKey("Line", i)))
            m_lines->AddExisting(line);
    m_peaks->clearItems();
    for (int i = 1; i <= peaks; ++i)
        if (auto* peak = readItem<ZelvanPeak>(bag, itemKey("Peak", i)))
            m_peaks->AddExisting(peak);
    for (int i = 1; i <= fits; ++i)
        if (auto* fit = readItem<ZelvanFit>(bag, itemKey("Fit", i)))
            m_fits->AddExisting(fit);
    m_regions->clearItems();
    for (int i = 1; i <= regions; ++i)
        if (auto* region = readItem<ZelvanRegion>(bag, itemKey("Region", i)))
            m_regions->AddExisting(region);
}

void ZelvanChart::WriteToStream(QObject* TheStream)
{
    ByteStream stream(streamDevice(TheStream));
    // The bag is complete before anything reaches the stream; a bag that cannot be made fails the write with its
    // reason (an empty one in its place would lose the chart at the next open).
    QByteArray bytes;
    try {
        bytes = toBag().toBytes();
    } catch (const AutomationError& e) {
        throw AutomationError(QStringLiteral("The chart's block could not be written (%1)").arg(e.description()), ProgId,
                              HResult::CantSave);
    } catch (const std::exception& e) {
        throw AutomationError(QStringLiteral("The chart's block could not be written (%1)").arg(QString::fromLocal8Bit(e.what())),
                              ProgId, HResult::CantSave);
    }
    if (!DocumentStream::writeBytes(stream, bytes))
        throw AutomationError(QStringLiteral("The chart's block could not be written (%1)").arg(stream.writeFailure()), ProgId,
                              HResult::CantSave);
}

void ZelvanChart::ReadFromStream(QObject* TheStream)
{
    ByteStream stream(streamDevice(TheStream));
    PropertyBag bag;
    QString damaged;
    try {
        bag = PropertyBag::fromBytes(DocumentStream::readBytes(stream, MaxBlockBytes));
    } catch (const AutomationError& e) {
        damaged = e.description();
    } catch (const std::exception& e) {
        damaged = QString::fromLocal8Bit(e.what());
    }
    restore(bag); // a damaged block: the members take the defaults of the stored form
    if (!damaged.isEmpty())
        throw AutomationError(QStringLiteral("The chart's block is damaged (%1)").arg(damaged), ProgId, HResult::Fail);
}

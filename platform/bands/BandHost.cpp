/*
 * Builds and owns one main window's menu area, tool bars, popup menus, dock panels and
 * status-panel row. Bands, tools and status panels are held in vectors of unique_ptr, and look-ups
 * scan them in order of adding, so the first match wins. Each tool wraps one QAction owned by the
 * host, and its triggered signal is passed on as toolClicked. Dock widgets are filtered so that
 * their resizes become bandResized. build makes every band first and places tools after, so a tool
 * can name a popup listed later.
 */
#include "BandHost.h"
#include "StatusPanelRow.h"

#include <algorithm>

#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

// The menu area replaces the window's menu widget, and menu-bar bands stack in its vertical layout
// with no margins or spacing, so that showing one bar and hiding another swaps the visible menu.
BandHost::BandHost(QMainWindow* window)
    : QObject(window), m_window(window), m_menuArea(new QWidget(window)), m_menuLayout(new QVBoxLayout(m_menuArea))
{
    m_menuLayout->setContentsMargins(0, 0, 0, 0);
    m_menuLayout->setSpacing(0);
    m_window->setMenuWidget(m_menuArea);
}

BandHost::~BandHost() = default;

void BandHost::setClientWidget(QWidget* widget) { m_window->setCentralWidget(widget); }

Band* BandHost::addBand(const QString& name, Band::Kind kind, const QString& caption)
{
    // An empty or duplicate name gives null, which keeps band(name) lookups unambiguous.
    if (name.isEmpty() || band(name))
        return nullptr;
    QWidget* widget = nullptr;
    switch (kind) {
    case Band::Kind::MenuBar: {
        auto* bar = new QMenuBar(m_menuArea);
        // Without this the bar could go to a platform menu bar and leave the stacked menu area.
        bar->setNativeMenuBar(false);
        m_menuLayout->addWidget(bar);
        widget = bar;
        break;
    }
    case Band::Kind::ToolBar: {
        auto* bar = new QToolBar(m_window);
        m_window->addToolBar(bar);
        widget = bar;
        break;
    }
    case Band::Kind::Popup:
        widget = new QMenu(m_window);
        break;
    case Band::Kind::Dock: {
        auto* dock = new QDockWidget(m_window);
        // Shown and hidden by the program only, so the band's visible flag always tells the truth.
        dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
        m_window->addDockWidget(Qt::RightDockWidgetArea, dock);
        // Resizes of the dock now reach eventFilter.
        dock->installEventFilter(this);
        widget = dock;
        break;
    }
    }
    // eventFilter reports this object name as the band's name.
    widget->setObjectName(name);
    m_bands.push_back(std::unique_ptr<Band>(new Band(this, name, kind, widget)));
    Band* b = m_bands.back().get();
    b->setCaption(caption);
    // A QMenu shows only when opened, so popup bands start hidden.
    b->m_visible = kind != Band::Kind::Popup;
    return b;
}

Band* BandHost::band(const QString& name) const
{
    for (const auto& b : m_bands)
        if (b->name() == name)
            return b.get();
    return nullptr;
}

bool BandHost::removeBand(const QString& name)
{
    const auto it = std::find_if(m_bands.begin(), m_bands.end(), [&](const auto& b) { return b->name() == name; });
    if (it == m_bands.end())
        return false;
    Band* gone = it->get();
    // Tools drop their pointer to the band before it is deleted, and setSubBand(nullptr) also
    // takes its menu off their action.
    for (const auto& t : m_tools)
        if (t->subBand() == gone)
            t->setSubBand(nullptr);
    if (auto* dock = qobject_cast<QDockWidget*>(gone->widget()); dock && dock->widget()) {
        // A hosted panel belongs to its maker, not to the band.
        QWidget* hosted = dock->widget();
        hosted->hide();
        // Moved to the window first, since deleting the dock would delete its child with it.
        hosted->setParent(m_window);
    }
    delete gone->widget();
    m_bands.erase(it);
    return true;
}

QList<Band*> BandHost::bands() const
{
    QList<Band*> list;
    for (const auto& b : m_bands)
        list << b.get();
    return list;
}

BandTool* BandHost::addTool(int id, const QString& name, const QString& caption, BandTool::Kind kind)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    m_tools.push_back(std::unique_ptr<BandTool>(new BandTool(this, id, name, action)));
    BandTool* t = m_tools.back().get();
    // Button is the default kind, so setKind (and its toolChanged pass over the bands) runs only
    // for other kinds.
    if (kind != BandTool::Kind::Button)
        t->setKind(kind);
    // The captured pointer stays valid as m_tools grows, because unique_ptr keeps each tool at one
    // address.
    connect(action, &QAction::triggered, this, [this, t] { emit toolClicked(t->name(), t); });
    return t;
}

BandTool* BandHost::addSeparator(int id, const QString& name) { return addTool(id, name, {}, BandTool::Kind::Separator); }

BandTool* BandHost::tool(const QString& name) const
{
    for (const auto& t : m_tools)
        if (t->name() == name)
            return t.get();
    return nullptr;
}

BandTool* BandHost::toolById(int id) const
{
    for (const auto& t : m_tools)
        if (t->id() == id)
            return t.get();
    return nullptr;
}

QList<BandTool*> BandHost::tools() const
{
    QList<BandTool*> list;
    for (const auto& t : m_tools)
        list << t.get();
    return list;
}

void BandHost::build(const QList<BandSpec>& layout)
{
    // The first pass makes every band, so the subBand lookup in the second pass finds popups
    // listed later.
    for (const BandSpec& spec : layout)
        if (!band(spec.name))
            addBand(spec.name, spec.kind, spec.caption);
    for (const BandSpec& spec : layout) {
        Band* b = band(spec.name);
        for (const ToolSpec& ts : spec.tools) {
            // An empty name never reuses a tool: two empty specs in one bar give two separators,
            // while "Open" in both a menu and a tool bar gives one tool standing in both.
            BandTool* t = ts.name.isEmpty() ? nullptr : tool(ts.name);
            if (!t) {
                t = addTool(ts.id, ts.name, ts.caption, ts.kind);
                // An empty name becomes a separator even when the spec's kind is Button.
                if (ts.name.isEmpty())
                    t->setKind(BandTool::Kind::Separator);
            }
            // The first spec giving a tip wins; later specs never replace it.
            if (!ts.toolTip.isEmpty() && t->toolTip().isEmpty())
                t->setToolTip(ts.toolTip);
            // An unknown sub-band name gives null and clears the tool's popup.
            if (!ts.subBand.isEmpty())
                t->setSubBand(band(ts.subBand));
            // The default position appends, so tools keep the spec's order.
            b->insertTool(t);
        }
    }
}

StatusPanel* BandHost::addStatusPanel(const QString& name, int width, const QString& caption)
{
    if (name.isEmpty() || statusPanel(name))
        return nullptr;
    if (!m_statusRow) {
        // The row is made on the first panel and stretches across the status bar.
        m_statusRow = new StatusPanelRow;
        m_window->statusBar()->addPermanentWidget(m_statusRow, 1);
    }
    auto* frame = new QWidget(m_statusRow);
    m_panels.push_back(std::unique_ptr<StatusPanel>(new StatusPanel(name, frame)));
    StatusPanel* p = m_panels.back().get();
    m_statusRow->addPanel(p);
    p->setCaption(caption);
    p->setWidth(width);
    return p;
}

StatusPanel* BandHost::statusPanel(const QString& name) const
{
    for (const auto& p : m_panels)
        if (p->name() == name)
            return p.get();
    return nullptr;
}

void BandHost::recalcLayout()
{
    for (const auto& b : m_bands)
        b->rebuild();
}

void BandHost::toolChanged(BandTool* tool)
{
    // Only dock bands holding the tool are rebuilt here; other bands wait for recalcLayout.
    for (const auto& b : m_bands)
        if (b->kind() == Band::Kind::Dock && b->m_tools.contains(tool))
            b->rebuild();
}

bool BandHost::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        // Only dock widgets have this filter installed (in addBand), so the watched object is a
        // widget.
        auto* widget = static_cast<QWidget*>(watched);
        emit bandResized(widget->objectName(), widget->width(), widget->height());
    }
    // The event is passed on, not consumed.
    return QObject::eventFilter(watched, event);
}

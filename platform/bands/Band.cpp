/*
 * A Band pairs one widget of its kind (a dock, a popup menu, a menu bar or another widget) with an
 * ordered list of BandTool pointers. Caption and visibility changes are pushed to the widget, and
 * each visibility change is reported through the host's bandVisibilityChanged signal. Every change
 * to the tool list calls rebuild. A dock band shows the first tool that hosts a widget; any other
 * band replaces all its widget's actions with the tools' actions, in list order.
 */
#include "Band.h"

#include "BandHost.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QToolBar>

Band::Band(BandHost* host, const QString& name, Kind kind, QWidget* widget)
    : m_host(host), m_name(name), m_kind(kind), m_widget(widget)
{
}

void Band::setCaption(const QString& caption)
{
    m_caption = caption;
    // A popup sets its menu title; a menu bar gets no title; any other kind sets its window title.
    if (QMenu* m = menu())
        m->setTitle(caption);
    else if (m_kind != Kind::MenuBar)
        m_widget->setWindowTitle(caption);
}

void Band::setVisible(bool visible)
{
    // Setting the same visibility again emits nothing.
    if (visible == m_visible)
        return;
    m_visible = visible;
    // A popup's menu is never shown or hidden here; it appears only through popup(), though the
    // signal is still emitted.
    if (m_kind != Kind::Popup)
        m_widget->setVisible(visible);
    emit m_host->bandVisibilityChanged(m_name, visible);
}

BandTool* Band::tool(const QString& name) const
{
    for (BandTool* t : m_tools)
        if (t->name() == name)
            return t;
    return nullptr;
}

void Band::insertTool(BandTool* tool, int position)
{
    if (!tool)
        return;
    // An out-of-range position appends the tool; -1, or a position past the size, lands at the
    // end.
    if (position < 0 || position > m_tools.size())
        position = m_tools.size();
    m_tools.insert(position, tool);
    rebuild();
}

void Band::removeToolAt(int position)
{
    // An invalid position is ignored and nothing is rebuilt.
    if (position < 0 || position >= m_tools.size())
        return;
    m_tools.removeAt(position);
    rebuild();
}

void Band::clearTools()
{
    m_tools.clear();
    rebuild();
}

void Band::popup(const QPoint& globalPos)
{
    if (QMenu* m = menu())
        m->popup(globalPos);
}

// Only a Popup band's widget is treated as a QMenu.
QMenu* Band::menu() const { return m_kind == Kind::Popup ? static_cast<QMenu*>(m_widget) : nullptr; }

// A widget shows an action once; a tool standing twice in one band is shown at its last place.
void Band::rebuild()
{
    if (m_kind == Kind::Dock) {
        auto* dock = static_cast<QDockWidget*>(m_widget);
        QWidget* shown = nullptr;
        for (BandTool* t : m_tools)
            if (t->hostedWidget()) {
                shown = t->hostedWidget();
                break;
            }
        // The dock's widget changes only when another tool's widget comes first; the previous
        // widget is hidden before the swap.
        if (dock->widget() != shown) {
            if (dock->widget())
                dock->widget()->hide();
            dock->setWidget(shown);
            if (shown)
                shown->show();
        }
        return;
    }
    // All actions are removed first so the widget's actions follow m_tools in order.
    for (QAction* a : m_widget->actions())
        m_widget->removeAction(a);
    for (BandTool* t : m_tools)
        m_widget->addAction(t->action());
}

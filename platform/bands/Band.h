#pragma once
#include <QList>
#include <QPoint>
#include <QString>
#include <QVariant>

class QWidget;
class QMenu;
class BandHost;
class BandTool;

// One band of a band host: a menu bar, a tool bar, a popup menu or a dock panel, showing an ordered list of
// the host's tools. Menu-bar bands stack above the tool bars; showing one and hiding another lets a
// document's menu bar stand in for the main menu.
class Band
{
public:
    enum class Kind { MenuBar, ToolBar, Popup, Dock };

    QString name() const { return m_name; }
    Kind kind() const { return m_kind; }
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);

    // The band's own value (the mark of a script's menus, docking values): the caller decides its meaning.
    QVariant tag() const { return m_tag; }
    void setTag(const QVariant& tag) { m_tag = tag; }
    int flags() const { return m_flags; }
    void setFlags(int flags) { m_flags = flags; }

    QList<BandTool*> tools() const { return m_tools; }
    int toolCount() const { return m_tools.size(); }
    // The first tool of the band with this name (exact), or null.
    BandTool* tool(const QString& name) const;
    // Inserts a tool at a position (past the end or negative: at the end).
    void insertTool(BandTool* tool, int position = -1);
    void removeToolAt(int position);
    void clearTools();

    // Opens a popup band at a global position without blocking; a click reaches the host's signal.
    void popup(const QPoint& globalPos);

    QWidget* widget() const { return m_widget; }
    QMenu* menu() const; // the menu of a popup band, else null

private:
    friend class BandHost;
    Band(BandHost* host, const QString& name, Kind kind, QWidget* widget);
    void rebuild();

    BandHost* m_host;
    QString m_name;
    Kind m_kind;
    QWidget* m_widget;
    QString m_caption;
    bool m_visible = true;
    QVariant m_tag;
    int m_flags = 0;
    QList<BandTool*> m_tools;
};

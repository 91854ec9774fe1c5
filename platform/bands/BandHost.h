#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "Band.h"
#include "BandTool.h"
#include "StatusPanel.h"

class QMainWindow;
class QVBoxLayout;
class StatusPanelRow;

// The menus, tool bars, popup menus, dock panels and status panels of one window. Tools are kept once in
// the host, keyed by an identifier and a name (neither need be unique: look-ups give the first added) and
// placed into bands. Every click of a tool, wherever it stands, reaches toolClicked with the tool's name.
class BandHost : public QObject
{
    Q_OBJECT
public:
    // A tool of a band as laid out at design time. An empty name is a separator of its own; a name met
    // before reuses that tool. subBand names a popup band (laid out in the same call) that the tool opens.
    struct ToolSpec
    {
        ToolSpec(const QString& name = {}, const QString& caption = {}, const QString& toolTip = {}, int id = 0,
                 const QString& subBand = {}, BandTool::Kind kind = BandTool::Kind::Button)
            : name(name), caption(caption), toolTip(toolTip), id(id), subBand(subBand), kind(kind)
        {
        }
        QString name;
        QString caption;
        QString toolTip;
        int id;
        QString subBand;
        BandTool::Kind kind;
    };
    struct BandSpec
    {
        QString name;
        QString caption;
        Band::Kind kind = Band::Kind::ToolBar;
        QList<ToolSpec> tools;
    };

    explicit BandHost(QMainWindow* window);
    ~BandHost() override;

    QMainWindow* window() const { return m_window; }
    void setClientWidget(QWidget* widget);

    // Bands by name (exact). addBand refuses a name in use (null).
    Band* addBand(const QString& name, Band::Kind kind, const QString& caption = {});
    Band* band(const QString& name) const;
    // Removes the band and its widget; tools that opened it as their popup open nothing after. False when
    // there is no band of that name.
    bool removeBand(const QString& name);
    QList<Band*> bands() const;
    int bandCount() const { return int(m_bands.size()); }

    // Tools of the host.
    BandTool* addTool(int id, const QString& name, const QString& caption = {},
                      BandTool::Kind kind = BandTool::Kind::Button);
    BandTool* addSeparator(int id, const QString& name = QStringLiteral("Separator"));
    BandTool* tool(const QString& name) const;
    BandTool* toolById(int id) const;
    QList<BandTool*> tools() const;
    int toolCount() const { return int(m_tools.size()); }

    // Lays out bands and tools as a window defines them. Bands are made in list order, so a popup named by
    // a tool may come later in the list.
    void build(const QList<BandSpec>& layout);

    // Status panels by name, in the order added, in one row across the window's status bar (see StatusPanel for
    // widths and springs, StatusPanelRow for the panels that give way in a narrow window).
    StatusPanel* addStatusPanel(const QString& name, int width = 0, const QString& caption = {});
    StatusPanel* statusPanel(const QString& name) const;

    // Brings every band's widget up to date with its tools.
    void recalcLayout();

signals:
    void toolClicked(const QString& name, BandTool* tool);
    void bandVisibilityChanged(const QString& name, bool visible);
    void bandResized(const QString& name, int width, int height);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class Band;
    friend class BandTool;
    void toolChanged(BandTool* tool);

    QMainWindow* m_window;
    QWidget* m_menuArea;
    QVBoxLayout* m_menuLayout;
    std::vector<std::unique_ptr<Band>> m_bands;
    std::vector<std::unique_ptr<BandTool>> m_tools;
    StatusPanelRow* m_statusRow = nullptr;
    std::vector<std::unique_ptr<StatusPanel>> m_panels;
};

#pragma once
#include <QMainWindow>
#include <QPointer>

class Band;
class BandHost;
class BandTool;

// The container a chart lives in on its page: a window of its own whose client area is the chart control
// and whose bands are the chart's tool bars, its docked side panels (Quick View, curve selector, keyboard
// panel), its popup menu for user-drawn lines and its context menus. Every command of the chart is a tool
// of the container's band host, found by its identifier (ChartCommandIds.h); a click of any of them comes
// out as commandClicked, a click of a tool without an identifier (the popup's) as toolClicked.
class ChartContainer : public QMainWindow
{
    Q_OBJECT
public:
    explicit ChartContainer(QWidget* parent = nullptr);
    ~ChartContainer() override;

    BandHost& bands() const { return *m_bands; }

    // The chart control fills the client area.
    void setClient(QWidget* control);
    QWidget* client() const;

    // A command by identifier (a button, a context command, a control command), or null.
    BandTool* command(int id) const;
    // The selection tool bar (bar 101).
    Band* selectionBar() const;
    // Puts the selection tool bar's buttons into the state of a new chart.
    void resetCommandStates();

    // A docked band hosting a panel ("CurveSelector", "KeyboardSelect"), hidden until shown. A band of that
    // name already there gets the panel instead. Showing and hiding the curve selector's or the keyboard
    // panel's band keeps its button's checked state in step.
    Band* addSidePanel(const QString& bandName, const QString& caption, QWidget* panel);

    // The Quick View band: shows a window in it, or hides it.
    void showQuickView(QWidget* window);
    void hideQuickView();
    bool quickViewShown() const;

signals:
    void commandClicked(int id);
    void toolClicked(const QString& name);

private:
    void buildSelectionBar();
    void buildControlBar();
    void buildContextCommands();
    void buildQuickViewBand();
    void buildAnnotationMenu();
    void bandShownOrHidden(const QString& name, bool visible);

    BandHost* m_bands;
};

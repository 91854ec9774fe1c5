/*
 * Builds every band of the chart on one band host when the container is made: the selection tool
 * bar from the Buttons table, a chart bar with zoom and copy, the context commands as tools of no
 * band, a hidden Quick View dock and the annotation popup. Each tool click leaves through one of
 * two signals: by identifier when the tool has one, otherwise by name. Side panels are made on
 * their first request and reused after that. A band's shown or hidden state is fed back into the
 * checked state of its button.
 */
#include "ChartContainer.h"

#include "Band.h"
#include "BandHost.h"
#include "BandTool.h"
#include "ChartCommandIds.h"
#include "ChartToolImages.h"

#include <QDockWidget>
#include <QEvent>

using namespace ChartCommandId;

namespace {

// A button of the selection tool bar as a new chart has it.
struct Button
{
    int id;
    const char* name;
    const char* tip;
    int image;     // in the selection strip; -1: its own picture
    bool checkable;
    // enabled and checked are the state resetCommandStates restores; checked is applied only to
    // checkable buttons, so Mark Found Peaks starts disabled but checked.
    bool enabled;
    bool checked;
};

// In the bar's order; 0 stands for a separator.
const Button Buttons[] = {
    {ShowCurveSelector, "ShowCurveSelector", "Show Curve Selector", 2, true, true, false},
    {0, nullptr, nullptr, 0, false, false, false},
    {SelectXRegion, "SelectXRegion", "Select X Region", 0, true, true, false},
    {SelectYRegion, "SelectYRegion", "Select Y Region", 1, true, true, false},
    {SelectPortionWithMouse, "SelectPortionWithMouse", "Select Portion of Curve using the Mouse", 8, true, true, false},
    {SelectPortionWithKeyboard, "SelectPortionWithKeyboard", "Select Portion of Curve using the Keyboard", 7, true, true,
     false},
    {DrawFreehandLine, "DrawFreehandLine", "Draw Freehand Line", 5, true, true, false},
    {0, nullptr, nullptr, 0, false, false, false},
    {MarkFoundPeaks, "MarkFoundPeaks", "Mark Found Peaks", 6, true, false, true},
    {0, nullptr, nullptr, 0, false, false, false},
    {ApplyTemplate, "ApplyTemplate", "Apply Template", -1, false, true, false},
    {SaveTemplate, "SaveTemplate", "Save Template", -1, false, true, false},
    {0, nullptr, nullptr, 0, false, false, false},
    {ShowDisabledPoints, "ShowDisabledPoints", "Show Disabled Points", 9, true, false, false},
    {DisableAutoscaling, "DisableAutoscaling", "Disable Axes Autoscaling", 10, true, true, false},
};

// A command of the context menus; it is added as a tool of the band host but inserted into no
// band.
struct ContextCommand
{
    int id;
    const char* name;
    const char* text;
    bool checkable;
};

// The commands the chart adds to its context menus, in the order they are added.
const ContextCommand ContextCommands[] = {
    {ActivateTrace, "ActivateTrace", "&Activate Trace", false},
    {HideTrace, "HideTrace", "&Hide Trace", false},
    {SelectionToolbar, "SelectionToolbar", "&Selection Toolbar", true},
    {LogScale, "LogScale", "&Log Scale", true},
    {Reversed, "Reversed", "Re&versed", true},
    {EnablePoint, "EnablePoint", "&Enable Point", false},
    {EditTraceLabels, "EditTraceLabels", "&Edit Trace Labels", false},
};

// Each name serves twice: as the band's name and as the name of the single tool in that band that
// hosts the panel.
const QString CurveSelectorBand = QStringLiteral("CurveSelector");
const QString KeyboardBand = QStringLiteral("KeyboardSelect");
const QString QuickViewBand = QStringLiteral("QuickView");

// Apply Template and Save Template have image -1 and get pictures of their own; every other button
// takes the given index in the selection strip.
QPixmap buttonImage(const Button& b)
{
    if (b.id == ApplyTemplate)
        return ChartToolImages::applyTemplateImage();
    if (b.id == SaveTemplate)
        return ChartToolImages::saveTemplateImage();
    return ChartToolImages::selectionImage(b.image);
}

// Closing a side panel with its title bar's button hides its band, so the band and its button agree.
class DockCloseWatcher : public QObject
{
public:
    // Parented to the dock it watches, so it is deleted along with the dock.
    DockCloseWatcher(Band* band, QObject* parent) : QObject(parent), m_band(band) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            m_band->setVisible(false);
        // The close event is passed on unchanged, so the dock still closes.
        return QObject::eventFilter(watched, event);
    }

private:
    Band* m_band;
};

} // namespace

// All bands and tools are built before the click and visibility signals are connected, so the
// bands hidden while building send no button updates.
ChartContainer::ChartContainer(QWidget* parent) : QMainWindow(parent), m_bands(new BandHost(this))
{
    // Makes the main window behave as a child widget inside its page rather than as a top-level
    // window.
    setWindowFlags(Qt::Widget);
    setDockOptions(QMainWindow::AnimatedDocks);
    buildSelectionBar();
    buildControlBar();
    buildContextCommands();
    buildQuickViewBand();
    buildAnnotationMenu();
    connect(m_bands, &BandHost::toolClicked, this, [this](const QString& name, BandTool* tool) {
        // Tools with identifier 0, such as the tools hosting panels, come out by name instead.
        if (tool && tool->id() != 0)
            emit commandClicked(tool->id());
        else
            emit toolClicked(name);
    });
    connect(m_bands, &BandHost::bandVisibilityChanged, this, &ChartContainer::bandShownOrHidden);
    m_bands->recalcLayout();
}

ChartContainer::~ChartContainer() = default;

void ChartContainer::setClient(QWidget* control)
{
    // A null control, or the control already in the client area, is ignored.
    if (control && control != centralWidget())
        m_bands->setClientWidget(control);
}

QWidget* ChartContainer::client() const { return centralWidget(); }

// Identifier 0 answers null, so the separator rows of Buttons and the tools with no identifier
// never match a command.
BandTool* ChartContainer::command(int id) const { return id != 0 ? m_bands->toolById(id) : nullptr; }

Band* ChartContainer::selectionBar() const { return m_bands->band(QStringLiteral("SelectionBar")); }

void ChartContainer::buildSelectionBar()
{
    Band* bar = m_bands->addBand(QStringLiteral("SelectionBar"), Band::Kind::ToolBar, QStringLiteral("Selection"));
    bar->setTag(SelectionBar);
    for (const Button& b : Buttons) {
        if (b.id == 0) {
            // Each separator row inserts a fresh separator carrying the Separator identifier.
            bar->insertTool(m_bands->addSeparator(Separator));
            continue;
        }
        BandTool* tool = m_bands->addTool(b.id, QString::fromLatin1(b.name));
        tool->setToolTip(QString::fromLatin1(b.tip));
        tool->setCaption(QString::fromLatin1(b.tip));
        tool->setPicture(0, buttonImage(b), Qt::transparent);
        bar->insertTool(tool);
    }
    // Runs after every button exists, so each row of the table finds its tool.
    resetCommandStates();
}

void ChartContainer::resetCommandStates()
{
    for (const Button& b : Buttons) {
        BandTool* tool = command(b.id);
        // Separator rows have id 0, so command answers null for them and they are skipped here.
        if (!tool)
            continue;
        if (b.checkable)
            tool->setChecked(b.checked);
        tool->setEnabled(b.enabled);
    }
}

// Zoom is set up as a checkable command that starts unchecked; Copy gets a tool tip but no
// picture.
void ChartContainer::buildControlBar()
{
    Band* bar = m_bands->addBand(QStringLiteral("ChartToolBar"), Band::Kind::ToolBar, QStringLiteral("Chart"));
    BandTool* zoom = m_bands->addTool(Zoom, QStringLiteral("Zoom"), QStringLiteral("&Zoom"));
    zoom->setToolTip(QStringLiteral("Zoom"));
    zoom->setPicture(0, ChartToolImages::zoomImage(), Qt::transparent);
    zoom->setChecked(false);
    bar->insertTool(zoom);
    BandTool* copy = m_bands->addTool(CopyToClipboard, QStringLiteral("CopyToClipboard"), QStringLiteral("&Copy"));
    copy->setToolTip(QStringLiteral("Copy to Clipboard"));
    bar->insertTool(copy);
}

void ChartContainer::buildContextCommands()
{
    for (const ContextCommand& c : ContextCommands) {
        BandTool* tool = m_bands->addTool(c.id, QString::fromLatin1(c.name), QString::fromLatin1(c.text));
        if (c.checkable)
            tool->setChecked(false);
    }
    // The selection tool bar starts shown.
    command(SelectionToolbar)->setChecked(true);
}

void ChartContainer::buildQuickViewBand()
{
    Band* band = m_bands->addBand(QuickViewBand, Band::Kind::Dock, QStringLiteral("Quick View"));
    // The tool has identifier 0 and hosts the window that showQuickView hands it.
    BandTool* tool = m_bands->addTool(0, QuickViewBand, QStringLiteral("Quick View"), BandTool::Kind::HostsWidget);
    band->insertTool(tool);
    band->setVisible(false);
    // The dock goes into the bottom area only when the band's widget really is a dock widget.
    if (auto* dock = qobject_cast<QDockWidget*>(band->widget()))
        addDockWidget(Qt::BottomDockWidgetArea, dock);
}

void ChartContainer::buildAnnotationMenu()
{
    // The popup and its two items are given by name and caption only.
    m_bands->build({{QStringLiteral("mnuAnnotation"),
                     QStringLiteral("Annotation"),
                     Band::Kind::Popup,
                     {{QStringLiteral("miAnnotationAccept"), QStringLiteral("&Accept Line")},
                      {QStringLiteral("miAnnotationDelete"), QStringLiteral("&Delete")}}}});
}

Band* ChartContainer::addSidePanel(const QString& bandName, const QString& caption, QWidget* panel)
{
    // A second call with the same name finds the existing band and only swaps the hosted panel.
    Band* band = m_bands->band(bandName);
    if (!band) {
        band = m_bands->addBand(bandName, Band::Kind::Dock, caption);
        auto* dock = qobject_cast<QDockWidget*>(band->widget());
        dock->setFeatures(dock->features() | QDockWidget::DockWidgetClosable);
        dock->installEventFilter(new DockCloseWatcher(band, dock));
        // The keyboard panel docks at the bottom; every other side panel docks on the left.
        addDockWidget(bandName == KeyboardBand ? Qt::BottomDockWidgetArea : Qt::LeftDockWidgetArea, dock);
        band->insertTool(m_bands->addTool(0, bandName, caption, BandTool::Kind::HostsWidget));
        band->setVisible(false);
    }
    if (BandTool* tool = band->tool(bandName))
        tool->setHostedWidget(panel);
    return band;
}

void ChartContainer::bandShownOrHidden(const QString& name, bool visible)
{
    // For example, "CurveSelector" becoming visible checks ShowCurveSelector; any other band name
    // gives 0, for which command answers null, so nothing changes.
    const int button = name == CurveSelectorBand ? ShowCurveSelector : name == KeyboardBand ? SelectPortionWithKeyboard : 0;
    if (BandTool* tool = command(button))
        tool->setChecked(visible);
}

void ChartContainer::showQuickView(QWidget* window)
{
    Band* band = m_bands->band(QuickViewBand);
    // Hiding the band before swapping the widget and showing it again makes it re-appear even when
    // it was already visible.
    band->setVisible(false);
    band->tool(QuickViewBand)->setHostedWidget(window);
    band->setVisible(true);
    m_bands->recalcLayout();
}

// Like quickViewShown, this relies on the Quick View band that the constructor always creates.
void ChartContainer::hideQuickView() { m_bands->band(QuickViewBand)->setVisible(false); }

bool ChartContainer::quickViewShown() const { return m_bands->band(QuickViewBand)->isVisible(); }

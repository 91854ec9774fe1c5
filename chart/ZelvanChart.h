#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <functional>
#include <memory>

class ByteStream;
class ChartCommands;
class ChartControlCommands;
class ChartAnnotationBar;
class ChartContainer;
class frmQuickGridView;
class frmQuickTextView;
class ChartControlLink;
class PropertyBag;
class ZelvanAxis;
class ZelvanCurveSelector;
class ZelvanFits;
class ZelvanLines;
class ZelvanObjects;
class ZelvanPeaks;
class ZelvanRegions;
class ZelvanTraces;
class frmKeyboardSelect;

// Registers the chart's automation classes ("ZelvanOrvalis.<class>") and the control a page makes for a
// chart ("ChartFX.Chart.4"). Also done when the library loads; calling it again changes nothing.
void registerChartClasses();

// The chart page object: the object analysis scripts place on document pages and fill with traces, lines,
// fits, peaks and regions. It owns its three axes, its five collections and its curve selector, keeps the
// zoom window and the selection state of the mouse tools, and keeps its whole state in one property-bag
// block of the document stream. It reaches its document through the window SetTheForm gave it, and its chart
// control through a ChartControlLink.
class ZelvanChart : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Tag MEMBER m_tag)
    Q_PROPERTY(QObject* Container READ Container)
    Q_PROPERTY(bool Visible MEMBER m_visible)
    Q_PROPERTY(QString Title READ Title WRITE setTitle)
    Q_PROPERTY(QObject* Lines READ linesObject)
    Q_PROPERTY(QObject* Fits READ fitsObject)
    Q_PROPERTY(QObject* Traces READ tracesObject)
    Q_PROPERTY(QObject* Peaks READ peaksObject)
    Q_PROPERTY(QObject* Regions READ regionsObject)
    Q_PROPERTY(QString ProgID READ progId CONSTANT)
    Q_PROPERTY(QString SuperID READ superId CONSTANT)
    Q_PROPERTY(bool Derived READ derived CONSTANT)
    Q_PROPERTY(int CurrentTrace READ CurrentTrace WRITE setCurrentTrace)
    Q_PROPERTY(int QuickView READ QuickView WRITE setQuickView)
    Q_PROPERTY(bool OneToOne MEMBER m_oneToOne)
    Q_PROPERTY(bool AutoScale MEMBER m_autoScale)
    Q_PROPERTY(double Top READ Top WRITE setTop)
    Q_PROPERTY(double Left READ Left WRITE setLeft)
    Q_PROPERTY(double Height READ Height WRITE setHeight)
    Q_PROPERTY(double Width READ Width WRITE setWidth)
    Q_PROPERTY(bool AllowPointDisabling READ AllowPointDisabling WRITE setAllowPointDisabling)
    // The kind of the last completed selection (read only: the mouse tools and the commands set it).
    Q_PROPERTY(int LASTSELECTED READ lastSelected)
    Q_PROPERTY(bool AlternateIV READ stubFlag WRITE setStubFlag)
    Q_PROPERTY(bool VsEref READ stubFlag WRITE setStubFlag)

public:
    static const QString ProgId;        // "ZelvanOrvalis.ZelvanChart"
    static const QString ControlProgId; // "ChartFX.Chart.4"
    static const QUuid ClassId;

    // enumQuickView.
    enum enumQuickView { qvNone = 0, qvGrid = 1, qvText = 2 };
    Q_ENUM(enumQuickView)

    // The rendering makes the link for a control the page created (Initialize); without a factory the chart
    // talks to no control.
    using LinkFactory = std::function<std::unique_ptr<ChartControlLink>(QObject* control, ZelvanChart& chart)>;
    static void setLinkFactory(LinkFactory factory);

    explicit ZelvanChart(QObject* parent = nullptr);
    ~ZelvanChart() override;

    // _ZelvanChart ------------------------------------------------------------------------------------
    // 0 YAxis, 1 Y2Axis, 2 XAxis; nothing for any other number.
    Q_INVOKABLE QObject* Axis(int anAxis) const;
    // The widget that holds the chart on its page: its container, or the chart control while it has none.
    QObject* Container() const;
    // Removes a trace and refreshes; the last trace is kept with the message "The graph must have at least
    // one series.".
    Q_INVOKABLE void RemoveSeries(int Series);
    QString Title() const { return m_title; }
    void setTitle(const QString& title);
    Q_INVOKABLE void Initialize(QObject* cControl);
    // The chart's block of the document stream (a stream device): always exactly one framed value. A block
    // that cannot be read leaves the chart as a new one and throws AutomationError with the reason, so that the
    // document names what it left out.
    Q_INVOKABLE void WriteToStream(QObject* TheStream);
    Q_INVOKABLE void ReadFromStream(QObject* TheStream);
    QString progId() const { return ControlProgId; }
    QString superId() const { return ProgId; }
    bool derived() const { return true; }
    // Makes the chart's container on the page's tab panel; the page then puts the chart control into it.
    Q_INVOKABLE void PreInitialize(QObject* Page);
    Q_INVOKABLE void PostInitialize(QObject* tmpControl, bool Reloaded);
    Q_INVOKABLE void PostInitialize(QObject* tmpControl) { PostInitialize(tmpControl, false); }
    // The document window the chart belongs to; the chart then lives as long as the window.
    Q_INVOKABLE void SetTheForm(QObject* it);
    // The curve portion P1..P2 (rows of the current trace's table) becomes the selection; a negative point
    // clears the selection. False when nothing was set.
    Q_INVOKABLE bool SetCurveSelectRegion(int P1, int P2);
    // The selected curve portion as [P1, P2] with P1 <= P2, or an empty list when none is selected.
    Q_INVOKABLE QVariantList CurveSelectRegion() const;
    bool curveSelectRegion(int& P1, int& P2) const;
    // The bounds of the selection on an axis (0 Y, 1 Y2, 2 X): those of an X (Y) region on X (Y), else the
    // range the control shows; 0 for any other axis.
    Q_INVOKABLE double LowerSelect(int Axis) const;
    Q_INVOKABLE double UpperSelect(int Axis) const;
    int CurrentTrace() const { return m_currentTrace; }
    void setCurrentTrace(int value);
    int QuickView() const { return m_quickView; }
    void setQuickView(int view);
    // Hand a grid or a text to the Quick View band's windows; neither shows the band.
    Q_INVOKABLE void SetQuickGrid(QObject* TheGrid);
    Q_INVOKABLE void SetQuickText(const QString& Text);
    // Draws the chart as its last refresh left it into the rectangle (l, t, r, b) of a print surface's page
    // (hdc, its device units); a chart without a control raises an error.
    Q_INVOKABLE void InternalPrint(int hdc, int l, int t, int r, int b);
    Q_INVOKABLE void Refresh();
    Q_INVOKABLE void InternalRefresh(bool Reloaded, bool UpdateTraceList);
    // The refresh of the chart's collections (peaks, regions): one `Refresh` from the event loop, however many
    // changes asked for it before, so that a script filling a collection one item at a time redraws the chart
    // once, not at every item. A refresh or a print meanwhile does it at once.
    void requestRefresh();
    bool refreshPending() const { return m_refreshPending; }
    // Puts the zoom window in order and gives the linear X and Y axes nice ranges for it (each axis's
    // MinWidth the least width).
    Q_INVOKABLE void RecalcNiceAxes();
    // The container's position and size in the page's units (twips): a get reads the container, a put moves or
    // sizes it at once (before the container exists the values are kept for it). A put takes the whole number
    // nearest the value (halves to even); a value that is not finite or lies beyond GeometryBound either way is
    // refused with ErrInvalidPropertyValue and changes nothing. The puts take any number (not only a 32-bit
    // integer) so that such a value reaches the check rather than wrapping on its way in.
    int Top() const { return geometry(0); }
    void setTop(double v);
    int Left() const { return geometry(1); }
    void setLeft(double v);
    int Height() const { return geometry(2); }
    void setHeight(double v);
    int Width() const { return geometry(3); }
    void setWidth(double v);
    // 8,192 pixels at 96 dots per inch (15 twips each): more than any screen (8K is 7,680 across); the
    // architecture notes tell why not more.
    static constexpr qint32 GeometryBound = 8192 * 15;
    static constexpr qint32 ErrInvalidPropertyValue = 380;
    Q_INVOKABLE QObject* CurveSelector() const;
    bool AllowPointDisabling() const { return m_allowPointDisabling; }
    int lastSelected() const { return m_selection.LASTSELECTED; }
    void setAllowPointDisabling(bool allowed);
    Q_INVOKABLE void DeleteLastLine(bool Refresh);
    // Turns the user-drawn line (LastLine) into a chart line with its slope and intercept.
    void AcceptUserLine();
    // Ends any selection: region strips, the curve portion, the rectangle and the freehand line's state.
    void ClearSelection();
    // Shows or hides the keyboard panel's band (when the chart panels gave it one).
    void showKeyboardPanel(bool shown);
    bool stubFlag() const { return false; }
    void setStubFlag(bool) {}
    // The chart control's tool bar with that identifier (the selection bar is 101), or null.
    Q_INVOKABLE QObject* ToolBarButton(int barId) const;
    // Lists every table a trace shows in the document's objects, under the document's key of the table.
    Q_INVOKABLE void UpdateObjectList();
    // The row of the whole table that is the Point-th enabled row (from 0); -1 when there is none.
    Q_INVOKABLE int TranslatePointWithoutDisabled(QObject* tblAllData, int Point) const;
    // Copy what the user changed inside the chart control back into the traces: every series' colours,
    // markers, line and gallery (by the series-to-trace map), or the styles of the drawable traces in the
    // order they were loaded.
    Q_INVOKABLE void UpdateColors();
    Q_INVOKABLE void UpdateSeriesStyles();
    // Raised by the control's own commands; the next paint runs UpdateColors / UpdateSeriesStyles and
    // lowers them.
    bool colorsChanged() const { return m_colorsChanged; }
    void setColorsChanged(bool v) { m_colorsChanged = v; }
    bool stylesChanged() const { return m_stylesChanged; }
    void setStylesChanged(bool v) { m_stylesChanged = v; }
    // The paint steps after every screen paint: UpdateColors, UpdateSeriesStyles while their flags are up.
    void updateAfterPaint();
    // The text of the last point, fit or line tip; a point's information is shown again only when its tip
    // text changes.
    QString lastTipText() const { return m_lastTipText; }
    void setLastTipText(const QString& text) { m_lastTipText = text; }
    bool exporting() const { return m_exporting; }
    void setExporting(bool v) { m_exporting = v; }
    ChartControlCommands& controlCommands();
    ChartAnnotationBar* annotationBar() const;

    // Friends --------------------------------------------------------------------------------------------
    ZelvanAxis* axisObject(int anAxis) const;
    ZelvanTraces* traces() const { return m_traces; }
    ZelvanLines* lines() const { return m_lines; }
    ZelvanPeaks* peaks() const { return m_peaks; }
    ZelvanFits* fits() const { return m_fits; }
    ZelvanRegions* regions() const { return m_regions; }
    ZelvanCurveSelector* curveSelector() const { return m_curveSelector; }
    // The keyboard curve-portion panel (null in a program without widgets).
    frmKeyboardSelect* keyboardSelect() const;
    QObject* TheForm() const { return m_form; }
    QObject* ChartControl() const { return m_control; }
    // The container on the page (null before PreInitialize, or once the page is gone).
    ChartContainer* container() const;
    // Whether set-up on the page ran to its end.
    bool setUpComplete() const { return m_setUpComplete; }
    // Shows a table row in the Quick View grid: a column per table column with its prompt, value and units.
    void showPointInformation(const QStringList& prompts, const QStringList& values, const QStringList& units);
    // A command of the chart's tool bars or menus was clicked (its identifier, ChartCommandIds.h).
    void commandClicked(int id);
    // A tool without identifier of the chart's container was clicked (the popup for user-drawn lines).
    void containerToolClicked(const QString& name);
    ChartControlLink& link() const;
    // The chart's commands (tool bar, context menus, the control's own commands).
    ChartCommands& commands() const { return *m_commands; }
    // The objects of the chart's document, or null.
    ZelvanObjects* documentObjects() const;
    // Switches the script host's run flag off before an error is raised to a running script.
    void stopScriptRun() const;
    bool EnableTool(int bar, int button);
    bool DisableTool(int bar, int button);
    void ResetTitleTrace() { m_titleTrace = -1; }
    bool HasVisibleData() const;

    // State that the mouse tools, the rendering and the stored form share.
    QString tag() const { return m_tag; }
    int titleTrace() const { return m_titleTrace; }
    void setTitleTrace(int v) { m_titleTrace = qint16(v); }
    bool showDisabledPoints() const { return m_showDisabledPoints; }
    void setShowDisabledPoints(bool v) { m_showDisabledPoints = v; }
    bool oneToOne() const { return m_oneToOne; }
    bool autoScale() const { return m_autoScale; }
    void setAutoScale(bool v) { m_autoScale = v; }
    struct ZoomWindow
    {
        double SPX = -1, SPY = -1, EPX = -1, EPY = -1;
    };
    ZoomWindow zoom() const { return m_zoom; }
    void setZoom(const ZoomWindow& zoom) { m_zoom = zoom; }
    struct Selection
    {
        qint32 LPP1 = 0, LPP2 = 0, LPSERIES = 0, CURRENTACTION = 0, LASTSELECTED = 0;
    };
    Selection selection() const { return m_selection; }
    void setSelection(const Selection& selection) { m_selection = selection; }
    QObject* lastLine() const { return m_lastLine; }
    // The annotation line last drawn by the user (an object of the control's annotation list).
    void setLastLine(QObject* line) { m_lastLine = line; m_lastLinePosition = 0; }
    bool enablePointMenu() const { return m_enablePointMenu; }
    void setEnablePointMenu(bool v) { m_enablePointMenu = v; }
    QString quickText() const { return m_quickText; }
    QObject* quickGrid() const { return m_quickGrid; }
    bool quickViewShown() const { return m_quickViewShown; }

    // The bag of the stored form, and the chart restored from one (the stream block is these bytes).
    PropertyBag toBag() const;
    void restore(const PropertyBag& bag);

private:
    QObject* linesObject() const;
    QObject* fitsObject() const;
    QObject* tracesObject() const;
    QObject* peaksObject() const;
    QObject* regionsObject() const;
    void writeItems(PropertyBag& bag) const;
    void readItems(const PropertyBag& bag, int traces, int lines, int peaks, int fits, int regions);
    void replaceAxis(ZelvanAxis*& axis, QObject* read);
    void resolveLastLine();
    // Has the curve selector's panel rebuild before a refresh, as the refresh asks or when nothing is drawn.
    void rebuildSelectorPanel(bool updateTraceList);
    // Binds the curve selector and the keyboard panel and docks them in the container's side bands.
    void setUpPanels(bool reloaded);
    void applyGeometry();
    int geometry(int which) const;
    void putGeometry(int which, double value);
    void setUpNewChart();
    void setUpReloadedChart();
    void zoomAgain();
    void toggleSidePanel(int button);
    void copyPicture();
    QString commandStates() const;
    void restoreCommandStates(const QString& states);
    frmQuickGridView* quickGridWindow();
    frmQuickTextView* quickTextWindow();

    QString m_tag;
    QString m_title;
    bool m_visible = false;
    bool m_oneToOne = false;
    bool m_allowPointDisabling = true;
    bool m_showDisabledPoints = false;
    bool m_autoScale = false;
    qint16 m_currentTrace = 1;
    qint16 m_titleTrace = -1;
    qint32 m_quickView = qvNone;
    ZoomWindow m_zoom;
    Selection m_selection;
    qint32 m_top = 0, m_left = 0, m_height = 0, m_width = 0;

    ZelvanAxis* m_xAxis;
    ZelvanAxis* m_yAxis;
    ZelvanAxis* m_y2Axis;
    ZelvanLines* m_lines;
    ZelvanFits* m_fits;
    ZelvanTraces* m_traces;
    ZelvanPeaks* m_peaks;
    ZelvanRegions* m_regions;
    ZelvanCurveSelector* m_curveSelector;
    QPointer<frmKeyboardSelect> m_keyboardSelect;

    QPointer<QObject> m_form;
    QPointer<QObject> m_page;
    QPointer<ChartContainer> m_container;
    QPointer<frmQuickGridView> m_quickGridWindow;
    QPointer<frmQuickTextView> m_quickTextWindow;
    // The states of the tool-bar buttons as a loaded document stored them, until set-up applies them.
    QString m_storedCommandStates;
    QPointer<QObject> m_control;
    std::unique_ptr<ChartControlLink> m_link;
    QPointer<QObject> m_lastLine;
    // The stored position of the last line in the control's annotation list, until the control is bound.
    qint32 m_lastLinePosition = 0;
    QPointer<QObject> m_quickGrid;
    QString m_quickText;
    bool m_quickViewShown = false;
    bool m_setUpComplete = false;
    bool m_enablePointMenu = false;
    std::unique_ptr<ChartCommands> m_commands;
    std::unique_ptr<ChartControlCommands> m_controlCommands;
    QPointer<ChartAnnotationBar> m_annotationBar;
    bool m_colorsChanged = false;
    bool m_stylesChanged = false;
    bool m_refreshPending = false;
    qint64 m_refreshCost = 0; // milliseconds the last Refresh took, its paint included
    bool m_exporting = false;
    QString m_lastTipText;
    void setUpAnnotationBar();
    double selectionBound(int axis, bool upper) const;
};

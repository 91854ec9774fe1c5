/*
 * Runs the program's main window: a band host of menus, tool bar and status panels around an MDI
 * area of document windows. Load restores the window's place and the recent files and opens the
 * read-only object database; closeEvent, closeAllDocuments and unload end the run in that order.
 * Each tool click passes through ToolClick; many commands are first offered to the standard global
 * project's StandardCommands module and fall back to built-in handling, or to the active document
 * script's MenuHandler, when no script takes them. Exiting and NoToAll are shared by the close
 * paths and askToSaveBeforeClosing, and m_unloaded stops event handling once unload has run.
 */
#include "MainFrame.h"

#include "AppSettings.h"
#include "AppShell.h"
#include "Application.h"
#include "BandHost.h"
#include "CommandLine.h"
#include "Document.h"
#include "DocumentWindow.h"
#include "Documents.h"
#include "GlobalProject.h"
#include "HelpWindow.h"
#include "MessageService.h"
#include "frmAskSaveChanges.h"
#include "Script.h"
#include "ScriptHost.h"
#include "ScriptProject.h"
#include "Scripts.h"
#include "SingleInstance.h"
#include "WindowPlacement.h"
#include "ZelvanMenu.h"
#include "ZelvanOptions.h"
#include "OptionsGeneral.h"
#include "cMRUFileList.h"
#include "cRegistry.h"
#include "frmAbout.h"
#include "frmMultiSelect.h"
#include "frmOptions.h"
#include "modFileDialog.h"
#include "modUtilities.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStyle>
#include <QTimer>
#include <QWhatsThis>

namespace {

// Pairs of description and pattern separated by "|"; the patterns of one entry are separated by
// ";".
const QString OpenFilter = QStringLiteral(
    "Zelvan Files (*.ZData, *.dta)|*.ZData;*.dta|Zelvan Data Files (*.ZData)|*.ZData|Quillet Files (*.dta)|*.dta|All "
    "Files (*.*)|*.*");
// The module of the standard global project in which offer and scriptMenuTool run their
// procedures.
const QString StandardCommands = QStringLiteral("ZelvanStandardCommands");
const QString OverlayUnavailable = QStringLiteral("This script does not handle overlaid files.");
const QString OverlayUnavailableTitle = QStringLiteral("Overlay routine unavailable...");
const QString MruKey = QStringLiteral("Software\\Zelvan Instruments\\Zelvan Orvalis\\MRU");
const QString ObjectConnectionName = QStringLiteral("ObjectConnection");
// The most lines the status text wraps onto before it is cut short.
constexpr int StatusLines = 3;

// Widths of the status panels are given in the tool-bar units; 12 units make a pixel.
int unitsToPixels(double units)
{
    // Truncates: 3490 units give 290 pixels, 2090 give 174, 1400 give 116 and 1000 give 83.
    return int(units / 12.0);
}

// Window positions are stored in twips; 15 make a pixel.
int twipsToPixels(double twips)
{
    // Truncates toward zero: 1440 twips give 96 pixels, and -1000 gives -66.
    return int(twips / 15.0);
}

// "True" of a script's answer: a value whose bitwise complement is zero (-1), or a Boolean true.
bool isTrue(const QVariant& v)
{
    // A Bool decides directly. Any other value counts only if it converts to an integer whose
    // complement is zero, which means exactly -1, and is not a string; so 1 is false and the text
    // "-1" is false.
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok && ~n == 0 && v.metaType().id() != QMetaType::QString;
}

cRegistry mruRegistry()
{
    // The current-user section that holds the recent-file list; it is made afresh for each load
    // and each save.
    cRegistry reg;
    reg.setClassKey(cRegistry::HKEY_CURRENT_USER);
    reg.setSectionKey(MruKey);
    return reg;
}

BandHost::ToolSpec sep()
{
    return BandHost::ToolSpec(QString(), QString(), QString(), 0, QString(), BandTool::Kind::Separator);
}

} // namespace

MainFrame::MainFrame(AppShell& shell, QWidget* parent) : QMainWindow(parent), m_shell(shell)
{
    setWindowTitle(applicationTitle());
    setObjectName(QStringLiteral("MainFrame"));
    m_bands = new BandHost(this);
    m_mdi = new QMdiArea(this);
    // The viewport's events are filtered for the double click that opens a file.
    m_mdi->viewport()->installEventFilter(this);
    // Menus are made by the bands, also later for scripts: the program's events are watched for F1 on them.
    qApp->installEventFilter(this);
    m_bands->setClientWidget(m_mdi);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &MainFrame::activeWindowChanged);
    connect(m_bands, &BandHost::toolClicked, this, [this](const QString& name, BandTool* tool) { ToolClick(name, tool); });
    // Made before buildStatusBar, which places this bar into the progress panel.
    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(false);
    buildBands();
    buildStatusBar();
}

MainFrame::~MainFrame()
{
    // The document windows go before the bands their menus stand in.
    qApp->removeEventFilter(this);
    // Disconnected before the area is deleted, so that activation signals sent while it is torn
    // down never reach activeWindowChanged; m_unloaded keeps eventFilter and the destroyed
    // handlers away from it.
    m_mdi->disconnect(this);
    m_unloaded = true;
    delete m_mdi;
    m_mdi = nullptr;
    // Only a connection that unload has not already closed and cleared is closed here.
    if (!ObjectConnection.isEmpty()) {
        QSqlDatabase::database(ObjectConnection, false).close();
        QSqlDatabase::removeDatabase(ObjectConnection);
    }
}

QString MainFrame::helpFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Help");
}

const QStringList& MainFrame::documentTools()
{
    // The tools that UpdateToolBar enables only while at least one document window exists.
    static const QStringList tools{QStringLiteral("miFileSave"),      QStringLiteral("miFileSaveAs"),
                                   QStringLiteral("miFilePrint"),     QStringLiteral("miFilePrintTabs"),
                                   QStringLiteral("miWindowTileHorizontally"), QStringLiteral("miWindowCascade"),
                                   QStringLiteral("miWindowTileVertically"),   QStringLiteral("miFileOverlay"),
                                   QStringLiteral("miFileClose"),     QStringLiteral("miWindowCloseAll")};
    return tools;
}

void MainFrame::buildBands()
{
    using T = BandHost::ToolSpec;
    // The four main-menu entries carry the names of the popup bands defined after them; the tool
    // bar names tools of those menus and gives them no captions of their own.
    const QList<BandHost::BandSpec> layout{
        {QStringLiteral("mnuMain"), QStringLiteral("Main Menu"), Band::Kind::MenuBar,
         {T(QStringLiteral("mnuFile"), QStringLiteral("&File"), {}, 1, QStringLiteral("mnuFile")),
          T(QStringLiteral("mnuTools"), QStringLiteral("&Tools"), {}, 2, QStringLiteral("mnuTools")),
          T(QStringLiteral("mnuWindow"), QStringLiteral("&Window"), {}, 3, QStringLiteral("mnuWindow")),
          T(QStringLiteral("mnuHelp"), QStringLiteral("&Help"), {}, 4, QStringLiteral("mnuHelp"))}},
        {QStringLiteral("mnuFile"), QStringLiteral("&File"), Band::Kind::Popup,
         {T(QStringLiteral("miFileOpen"), QStringLiteral("&Open"), QStringLiteral("Open Data File"), 10),
          T(QStringLiteral("miFileSave"), QStringLiteral("&Save"), QStringLiteral("Save File"), 11),
          T(QStringLiteral("miFileSaveAs"), QStringLiteral("Save &As"), QStringLiteral("Save File As"), 12),
          T(QStringLiteral("miFileClose"), QStringLiteral("&Close"), {}, 13), sep(),
          T(QStringLiteral("miFileUndo"), QStringLiteral("&Undo"), QStringLiteral("Undo"), 14), sep(),
          T(QStringLiteral("miFileOverlay"), QStringLiteral("O&verlay File"), QStringLiteral("Overlay Data"), 15), sep(),
          T(QStringLiteral("miFilePrint"), QStringLiteral("&Print"), QStringLiteral("Print Report"), 16),
          T(QStringLiteral("miFilePrintTabs"), QStringLiteral("Print &Tabs"), {}, 17), sep(),
          T(QStringLiteral("miFMRU1"), {}, {}, 18), T(QStringLiteral("miFMRU2"), {}, {}, 19),
          T(QStringLiteral("miFMRU3"), {}, {}, 20), T(QStringLiteral("miFMRU4"), {}, {}, 21),
          T(QStringLiteral("miFMRUSep"), {}, {}, 22, {}, BandTool::Kind::Separator),
          T(QStringLiteral("miFileExit"), QStringLiteral("E&xit"), {}, 23)}},
        {QStringLiteral("mnuTools"), QStringLiteral("&Tools"), Band::Kind::Popup,
         {T(QStringLiteral("miToolsScripts"), QStringLiteral("&Scripts"), QStringLiteral("Analysis Scripts"), 30), sep(),
          T(QStringLiteral("miToolsRunNamedScript"), QStringLiteral("&Run Named Script"),
            QStringLiteral("Run a Named Script"), 31),
          sep(),
          T(QStringLiteral("miToolsNewAnalysisScript"), QStringLiteral("&Create New Analysis Script"), {}, 32),
          T(QStringLiteral("miToolsEditExistingAnalysisScript"), QStringLiteral("&Edit Exisiting Analysis Script"), {}, 33),
          sep(), T(QStringLiteral("miToolsOptions"), QStringLiteral("&Options"), {}, 34)}},
        {QStringLiteral("mnuWindow"), QStringLiteral("&Window"), Band::Kind::Popup,
         {T(QStringLiteral("miWindowTileHorizontally"), QStringLiteral("&Tile &Horizontally"),
            QStringLiteral("Tile Horizontally"), 40),
          T(QStringLiteral("miWindowCascade"), QStringLiteral("&Cascade"), QStringLiteral("Cascade"), 41),
          T(QStringLiteral("miWindowTileVertically"), QStringLiteral("Tile &Vertically"), QStringLiteral("Tile Vertically"), 42),
          T(QStringLiteral("miWindowCloseAll"), QStringLiteral("Close Al&l"), {}, 43)}},
        {QStringLiteral("mnuHelp"), QStringLiteral("&Help"), Band::Kind::Popup,
         {T(QStringLiteral("miHelpZelvanHelp"), QStringLiteral("Zelvan &Help"), QStringLiteral("Help"), 50),
          T(QStringLiteral("miWhatsThis"), QStringLiteral("What's This?"), {}, 51), sep(),
          T(QStringLiteral("miHelpAbout"), QStringLiteral("&About the Zelvan Orvalis"), {}, 52)}},
        {QStringLiteral("tbMain"), QStringLiteral("Main Toolbar"), Band::Kind::ToolBar,
         {T(QStringLiteral("miFileOpen")), T(QStringLiteral("miFileSave")), sep(), T(QStringLiteral("miFileOverlay")), sep(),
          T(QStringLiteral("miFilePrint")), sep(), T(QStringLiteral("miToolsScripts")), sep(),
          T(QStringLiteral("miWindowTileHorizontally")), T(QStringLiteral("miWindowCascade")),
          T(QStringLiteral("miWindowTileVertically")), sep(), T(QStringLiteral("miFileUndo")), sep(),
          T(QStringLiteral("miHelpZelvanHelp")), T(QStringLiteral("miWhatsThis"))}},
    };
    m_bands->build(layout);
    // In the tool collection, handled by the dispatch, shown by no band.
    m_bands->addTool(24, QStringLiteral("miFileNew"), QStringLiteral("&New"));
    // The four recent-file entries and their separator start hidden; RefreshRecentFilesMenu shows
    // the ones that have a file.
    for (int i = 1; i <= 4; ++i)
        m_bands->tool(QStringLiteral("miFMRU") + QString::number(i))->setVisible(false);
    m_bands->tool(QStringLiteral("miFMRUSep"))->setVisible(false);
    // The list of open windows at the end of the Window menu, made afresh each time the menu opens.
    if (Band* windowMenu = m_bands->band(QStringLiteral("mnuWindow")))
        connect(windowMenu->menu(), &QMenu::aboutToShow, this, &MainFrame::refreshWindowList);
    // The help topic of each tool (F1 on the tool), a context id of the program's help pages.
    const std::initializer_list<std::pair<const char*, qint32>> helpTopics{
        {"miFileNew", 1001},      {"miFileOpen", 1001},      {"miFMRU1", 1001},       {"miFMRU2", 1001},
        {"miFMRU3", 1001},        {"miFMRU4", 1001},         {"miFileSave", 1002},    {"miFileSaveAs", 1002},
        {"miFileOverlay", 1003},  {"miFilePrint", 1004},     {"miFilePrintTabs", 1004}, {"miFileClose", 1005},
        {"miFileExit", 1005},     {"miFileUndo", 1006},      {"miToolsScripts", 1010}, {"miToolsRunNamedScript", 1010},
        {"miToolsNewAnalysisScript", 1010}, {"miToolsEditExistingAnalysisScript", 1010}, {"miToolsOptions", 1020},
        {"miWindowTileHorizontally", 1030}, {"miWindowCascade", 1030}, {"miWindowTileVertically", 1030},
        {"miWindowCloseAll", 1030}, {"mnuFile", 1001},       {"mnuTools", 1010},      {"mnuWindow", 1030},
        {"mnuHelp", 1050},        {"miHelpZelvanHelp", 1050}, {"miWhatsThis", 1050},  {"miHelpAbout", 1060}};
    // Names with no tool are skipped; eventFilter reads these ids when F1 is pressed on a menu
    // entry, and contextHelp then looks them up in the help pages.
    for (const auto& [name, topic] : helpTopics)
        if (BandTool* tool = m_bands->tool(QLatin1String(name)))
            tool->setHelpId(topic);
    // Pictures of the main tool bar's tools.
    const std::initializer_list<std::pair<const char*, QStyle::StandardPixmap>> pictures{
        {"miFileOpen", QStyle::SP_DialogOpenButton},          {"miFileSave", QStyle::SP_DialogSaveButton},
        {"miFileOverlay", QStyle::SP_FileDialogNewFolder},    {"miFilePrint", QStyle::SP_FileDialogDetailedView},
        {"miToolsScripts", QStyle::SP_FileDialogContentsView}, {"miWindowTileHorizontally", QStyle::SP_TitleBarShadeButton},
        {"miWindowCascade", QStyle::SP_TitleBarNormalButton}, {"miWindowTileVertically", QStyle::SP_TitleBarUnshadeButton},
        {"miFileUndo", QStyle::SP_ArrowBack},                 {"miHelpZelvanHelp", QStyle::SP_DialogHelpButton},
        {"miWhatsThis", QStyle::SP_TitleBarContextHelpButton}};
    // Each name must be a tool the bands have made, since the result is used without a check.
    for (const auto& [name, picture] : pictures)
        m_bands->tool(QLatin1String(name))->setPicture(0, style()->standardPixmap(picture), QColor());
    m_bands->recalcLayout();
}

void MainFrame::buildStatusBar()
{
    // The status text keeps its panel's width as the least and takes whatever room the other panels leave, so
    // a long analysis summary shows whole on a wide window; on a narrower one it wraps onto up to three lines (an
    // analysis's warning, such as an uncertain Tafel fit, is read whole there). A longer summary ends in "…": the
    // command's notices on its results page hold it whole (Layout.runAndSay of the analysis scripts).
    m_ToolStatus = m_bands->addStatusPanel(QStringLiteral("sbStatus"), unitsToPixels(3490), QStringLiteral("Ready "));
    m_ToolStatus->setSpring(true);
    m_ToolStatus->setMaxLines(StatusLines);
    // Where the window is too narrow for every panel at its width, the panels with nothing in them give way first,
    // then the column and row together (half a cell's address would mislead; the grid shows its current cell), then
    // the progress of a loading file; the status text keeps its width the longest, then cuts its text short.
    m_ToolProgress = m_bands->addStatusPanel(QStringLiteral("sbProgress"), unitsToPixels(2090), QStringLiteral("Progress"));
    m_ToolProgress->setImportance(1);
    m_toolSpacer = m_bands->addStatusPanel(QStringLiteral("sbSpacer"));
    for (int i = 1; i <= 4; ++i)
        m_bands->addStatusPanel(QStringLiteral("sbPos") + QString::number(i), unitsToPixels(1000));
    m_ToolProgress->hostWidget(m_progress);
    // Hidden until SetStatus shows it during a load.
    m_ToolProgress->setVisible(false);
}

// Load -----------------------------------------------------------------------------------------------------------

bool MainFrame::Load()
{
    // Hand-offs from other instances are taken from the start of Load; closeEvent turns them off,
    // and turns them on again when the close is refused.
    if (SingleInstance* instance = m_shell.singleInstance())
        instance->setReceiving(true);
    m_shell.WriteLog(QStringLiteral("Attempting to Update Toolbar"));
    UpdateToolBar();
    loadPosition();
    m_shell.WriteLog(QStringLiteral("Attempting to Load MRU"));
    {
        cRegistry reg = mruRegistry();
        // The list is loaded before its count is capped at four, which matches the four miFMRU
        // entries.
        recentFiles().Load(reg);
        recentFiles().setMaxFileCount(4);
        RefreshRecentFilesMenu();
    }
    // Without an application object, the initial folders stay as they were.
    if (Application* app = m_shell.application()) {
        m_InitRawDir = app->options().General()->PathRawData();
        m_InitQuarroDir = app->options().General()->PathZdata();
    }
    // The close state is reset here, so an earlier close attempt cannot carry over into this run.
    Exiting = false;
    NoToAll = false;
    m_ScriptBeingCreated = false;
    // A failed database open closes the window through closeEvent, which runs the normal
    // shut-down, and Load returns false.
    if (!openObjectDatabase()) {
        close();
        return false;
    }
    m_shell.WriteLog(QStringLiteral("Exiting MDIForm Load"));
    return true;
}

bool MainFrame::openObjectDatabase()
{
    m_shell.WriteLog(QStringLiteral("Loading ADODB Connection"));
    // Checked first, so that no connection is ever added for a driver that is missing.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        MessageService::show(QStringLiteral("Unable to create database connection. Please check your installation."),
                             QStringLiteral("Data Access Error..."), MessageService::Icon::Critical);
        return false;
    }
    const QString folder = modUtilities::WithTrailingSeparator(GetAppSetting(
        AppSettings::MainProgram, QStringLiteral("Paths"), QStringLiteral("DatabaseDir"),
        m_shell.CommonAppDataFolder() + QStringLiteral("/Databases/")));
    const QString file = folder + QStringLiteral("ZelvanObjects.mdb");
    // Added under a fixed name. On failure the handle is released before removeDatabase, because
    // Qt warns about removing a connection that is still referred to.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ObjectConnectionName);
    db.setDatabaseName(file);
    // Read-only: a missing file is a failure, never a new empty database.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!QFileInfo::exists(file) || !db.open()) {
        const QSqlError error = db.lastError();
        // The reported number is the driver's native code, or 14 when the driver gives none, as
        // for a file that does not exist and so was never opened.
        const QString description = QFileInfo::exists(file) ? error.text()
                                                            : QStringLiteral("The database '%1' does not exist.").arg(file);
        const QString number = error.nativeErrorCode().isEmpty() ? QStringLiteral("14") : error.nativeErrorCode();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(ObjectConnectionName);
        MessageService::show(description + QStringLiteral("(") + number + QStringLiteral(")"),
                             QStringLiteral("Unable to open the database connection."), MessageService::Icon::Critical);
        return false;
    }
    // Set only on success; unload and the destructor test it to learn whether there is a
    // connection to close.
    ObjectConnection = ObjectConnectionName;
    return true;
}

void MainFrame::loadPosition()
{
    // The stored place, when all four values are stored numbers.
    bool stored = true;
    const auto read = [&stored](const QString& key) {
        bool ok = false;
        // A missing or non-numeric value gives 0 and clears stored, so the four values are used
        // only all together.
        const float v = GetAppSetting(AppSettings::MainProgram, QStringLiteral("Settings"), key, QString()).toFloat(&ok);
        stored = stored && ok;
        return ok ? twipsToPixels(v) : 0;
    };
    const QRect place(read(QStringLiteral("MainLeft")), read(QStringLiteral("MainTop")), read(QStringLiteral("MainWidth")),
                      read(QStringLiteral("MainHeight")));
    // The primary screen is listed first and the other screens after it, for WindowPlacement to
    // fit the window into.
    QList<QRect> screens;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        screens << primary->availableGeometry();
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            screens << screen->availableGeometry();
    // When nothing is stored, nullopt leaves the choice of place to WindowPlacement.
    setGeometry(WindowPlacement::place(stored ? std::optional<QRect>(place) : std::nullopt, screens));
}

void MainFrame::savePosition()
{
    // The normal geometry is stored, so a maximized or minimized window keeps its restored place;
    // geometry() is used when there is no normal geometry.
    const QRect r = normalGeometry().isValid() ? normalGeometry() : geometry();
    const auto save = [](const QString& key, int pixels) {
        try {
            // Pixels are turned back into twips (×15), so 96 pixels are stored as 1440; a failing
            // setting is ignored so that the others are still saved.
            SaveAppSetting(AppSettings::MainProgram, QStringLiteral("Settings"), key, QString::number(float(pixels * 15)));
        } catch (const AutomationError&) {
        }
    };
    save(QStringLiteral("MainLeft"), r.left());
    save(QStringLiteral("MainTop"), r.top());
    save(QStringLiteral("MainWidth"), r.width());
    save(QStringLiteral("MainHeight"), r.height());
}

cMRUFileList& MainFrame::recentFiles()
{
    // Made on first use, so recentFiles works even before Load.
    if (!m_mru)
        m_mru = std::make_unique<cMRUFileList>();
    return *m_mru;
}

void MainFrame::saveRecentFiles()
{
    cRegistry reg = mruRegistry();
    recentFiles().Save(reg);
}

// Shut-down ------------------------------------------------------------------------------------------------------

void MainFrame::closeEvent(QCloseEvent* event)
{
    // Once unloaded, any further close is accepted without asking again.
    if (m_unloaded) {
        event->accept();
        return;
    }
    // A running script blocks the close; QuitPending makes Host_AfterRun close the window when the
    // run ends.
    const bool scriptRunning = Host && !Host->isIdle();
    if (scriptRunning) {
        m_shell.QuitPending = true;
        MessageService::show(QStringLiteral("VBA is still active."), QStringLiteral("Unable to close application..."),
                             MessageService::Icon::Critical);
    }
    // The recent-file list is saved and hand-offs are stopped before any document is asked about,
    // even when the close is then refused.
    saveRecentFiles();
    SingleInstance* instance = m_shell.singleInstance();
    if (instance)
        instance->setReceiving(false);
    // Exiting makes askToSaveBeforeClosing use the multi-file question while more than one
    // document is open.
    Exiting = true;
    if (scriptRunning || !closeAllDocuments()) {
        // The program goes on running: it takes hand-offs again. A close stopped by a document also forgets a
        // pending quit; one refused while a script runs keeps it, so the end of the run closes the window.
        event->ignore();
        Exiting = false;
        NoToAll = false;
        if (!scriptRunning)
            m_shell.QuitPending = false;
        if (instance)
            instance->setReceiving(true);
        return;
    }
    event->accept();
    unload();
}

bool MainFrame::closeAllDocuments()
{
    // Stops at the first window that declines; the windows before it stay closed.
    for (DocumentWindow* window : documentWindows())
        if (!closeDocumentWindow(window))
            return false;
    return true;
}

void MainFrame::unload()
{
    // Set first, so that eventFilter, the destroyed handlers and closeEvent stop acting while
    // shut-down goes on.
    m_unloaded = true;
    // With Host cleared, the delayed close in Host_AfterRun no longer finds an idle host.
    Host = nullptr;
    // A headless run (a QC run, a run without a display) shows nobody a window: the place the user gave it stays.
    if (!m_shell.isHeadless())
        savePosition();
    if (!ObjectConnection.isEmpty()) {
        QSqlDatabase::database(ObjectConnection, false).close();
        QSqlDatabase::removeDatabase(ObjectConnection);
        ObjectConnection.clear();
    }
    emit unloaded();
}

// Documents ------------------------------------------------------------------------------------------------------

QList<DocumentWindow*> MainFrame::documentWindows() const
{
    QList<DocumentWindow*> windows;
    // Only subwindows whose widget is a DocumentWindow count, in the area's creation order;
    // activateListedWindow relies on this order.
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        if (auto* w = qobject_cast<DocumentWindow*>(sub->widget()))
            windows << w;
    return windows;
}

DocumentWindow* MainFrame::activeDocumentWindow() const
{
    QMdiSubWindow* sub = m_mdi->activeSubWindow();
    // When no subwindow is active (for example while another program is in front), the last
    // activated one is used if it is still in the area and visible.
    if (!sub && m_active && m_mdi->subWindowList().contains(m_active.data()) && m_active->isVisible())
        sub = m_active;
    return sub ? qobject_cast<DocumentWindow*>(sub->widget()) : nullptr;
}

DocumentWindow* MainFrame::addDocumentWindow()
{
    // Without a factory no window can be made; callers treat null as failure.
    if (!m_factory)
        return nullptr;
    DocumentWindow* window = m_factory(*this);
    if (!window)
        return nullptr;
    QMdiSubWindow* sub = m_mdi->addSubWindow(window);
    // The subwindow deletes itself when closed, and it stays hidden until showDocumentWindow, so a
    // failed open is never seen.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->resize(520, 360);
    sub->hide();
    // NumChildren counts a window from its creation, and the destroyed handler takes it off
    // however the window goes, so the count stays right.
    IncDecChildren(1);
    connect(window, &QObject::destroyed, this, [this] {
        IncDecChildren(-1);
        if (!m_unloaded)
            UpdateToolBar();
    });
    return window;
}

void MainFrame::showDocumentWindow(DocumentWindow* window)
{
    // A window that is not inside a subwindow is not shown.
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (!sub)
        return;
    sub->show();
    m_mdi->setActiveSubWindow(sub);
    // Without the focus (another program in front) the area reports no activation: the window counts as
    // active all the same.
    activeWindowChanged(sub);
}

bool MainFrame::closeDocumentWindow(DocumentWindow* window)
{
    // If queryClose refuses, nothing changes; otherwise the document leaves the collection before
    // its window is deleted.
    if (!window->queryClose())
        return false;
    if (Document* doc = window->QuarroDoc())
        m_shell.documents().Remove(doc);
    QWidget* frame = window->parentWidget();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame))
        m_mdi->removeSubWindow(sub);
    // Deleting the subwindow frame also deletes the document window inside it; a window without a
    // frame is deleted on its own.
    delete (frame ? frame : static_cast<QWidget*>(window));
    // If the area lost its active window, the last remaining one is shown; otherwise the menus are
    // updated for whatever is active now.
    if (!m_mdi->activeSubWindow() && !m_mdi->subWindowList().isEmpty())
        showDocumentWindow(qobject_cast<DocumentWindow*>(m_mdi->subWindowList().last()->widget()));
    else
        activeWindowChanged(m_mdi->activeSubWindow());
    return true;
}

DocumentWindow* MainFrame::FindOpenDocument(const QString& path) const
{
    // Linux file names differ in letter case; a path through ".." or a link names the file it leads to.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (DocumentWindow* window : documentWindows()) {
        const QString name = window->TheFileName();
        // A match is either an exact name or the same canonical file; canonical paths are empty
        // for files that do not exist, so such files match only exactly.
        if (name == path || (!canonical.isEmpty() && !name.isEmpty() && QFileInfo(name).canonicalFilePath() == canonical))
            return window;
    }
    return nullptr;
}

DocumentWindow* MainFrame::InternalOpen(const QString& path, bool isDisplayErrors)
{
    SetStatus(true, QStringLiteral("Loading Data File"));
    // An already open file is brought to the front instead of opening a second window.
    if (DocumentWindow* open = FindOpenDocument(path)) {
        showDocumentWindow(open);
        SetStatus(false, QStringLiteral("Ready"));
        return open;
    }
    // Held in a QPointer: if the window is deleted during its own InternalOpen, the pointer
    // becomes null, opened is false and null is returned.
    QPointer<DocumentWindow> window = addDocumentWindow();
    const bool opened = window && window->InternalOpen(path, isDisplayErrors);
    SetStatus(false, QStringLiteral("Ready"));
    if (!window)
        return nullptr;
    // A failed open discards the hidden window and its document, which were never shown.
    if (!opened) {
        if (Document* doc = window->QuarroDoc())
            m_shell.documents().Remove(doc);
        delete window->parentWidget();
        return nullptr;
    }
    showDocumentWindow(window);
    return window;
}

DocumentWindow* MainFrame::InternalNew()
{
    DocumentWindow* window = addDocumentWindow();
    if (!window)
        return nullptr;
    window->InternalNew();
    showDocumentWindow(window);
    return window;
}

Script* MainFrame::AnalysisInternalOpen(const QString& path, bool isDisplayErrors, bool ShowIDE)
{
    // Made with the script collection and deleted at once if opening fails; the editor is shown
    // only on request.
    auto* script = new Script(m_shell, &m_shell.scripts());
    if (!script->InternalOpen(path, isDisplayErrors)) {
        delete script;
        return nullptr;
    }
    if (ShowIDE)
        m_shell.host().setEditorVisible(true);
    return script;
}

void MainFrame::activeWindowChanged(QMdiSubWindow* sub)
{
    // The active document's script menu stands in place of the main menu.
    if (sub)
        m_active = sub;
    DocumentWindow* active = activeDocumentWindow();
    // Every other window's menu band is hidden; the active window's script menu is shown, or the
    // main menu when there is none.
    for (DocumentWindow* window : documentWindows())
        if (window != active && window->Menu())
            window->Menu()->HideBand();
    if (active && active->Menu())
        active->Menu()->ShowBand();
    else if (Band* mainMenu = m_bands->band(QStringLiteral("mnuMain")))
        mainMenu->setVisible(true);
}

void MainFrame::arrangeWindows(int arrangement)
{
    // 0 cascades, 1 stacks full-width strips from top to bottom, 2 uses the area's tiling (the
    // Tile Vertically tool), and 3 minimizes the minimized windows again.
    switch (arrangement) {
    case 0: m_mdi->cascadeSubWindows(); break;
    case 1: {
        // Tiled one above the other, each the full width.
        const QList<QMdiSubWindow*> subs = m_mdi->subWindowList();
        const QSize area = m_mdi->viewport()->size();
        int visible = 0;
        for (QMdiSubWindow* s : subs)
            visible += s->isVisible() && !s->isMinimized();
        if (visible == 0)
            break;
        // The height is an integer: a 500-pixel area with 3 windows gives strips of 166, leaving 2
        // pixels unused at the bottom.
        const int h = area.height() / visible;
        int y = 0;
        for (QMdiSubWindow* s : subs)
            if (s->isVisible() && !s->isMinimized()) {
                // Each window is restored first, so the new geometry applies to a normal window.
                s->showNormal();
                s->setGeometry(0, y, area.width(), h);
                y += h;
            }
        break;
    }
    case 2: m_mdi->tileSubWindows(); break;
    case 3: {
        for (QMdiSubWindow* s : m_mdi->subWindowList())
            if (s->isMinimized())
                s->showMinimized();
        break;
    }
    default: break;
    }
}

void MainFrame::bringToFront()
{
    // A minimized window is restored before it is raised and activated, as for a hand-off that
    // names no file.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

// Status and tools -----------------------------------------------------------------------------------------------

void MainFrame::SetStatus(bool Visible, const QString& Caption)
{
    // While visible, the status text shrinks to 116 pixels (1400 units) to make room for the
    // 174-pixel progress panel; when hidden, it goes back to 290 pixels and the bar is reset to 0.
    m_ToolStatus->setCaption(Caption);
    if (Visible) {
        m_ToolStatus->setWidth(unitsToPixels(1400));
        m_ToolProgress->setWidth(unitsToPixels(2090));
        m_ToolProgress->setVisible(true);
    } else {
        m_ToolStatus->setWidth(unitsToPixels(3490));
        m_ToolProgress->setVisible(false);
        m_progress->setValue(0);
    }
    m_bands->recalcLayout();
    // Events are processed so that the change is drawn before the caller's long work, such as
    // loading a file, begins.
    QCoreApplication::processEvents();
}

void MainFrame::UpdateToolBar()
{
    for (const QString& name : documentTools())
        if (BandTool* tool = m_bands->tool(name))
            tool->setEnabled(NumChildren > 0);
}

void MainFrame::RefreshRecentFilesMenu()
{
    cMRUFileList& mru = recentFiles();
    Band* fileMenu = m_bands->band(QStringLiteral("mnuFile"));
    // Entries whose file does not exist are left as they are; the tag keeps the list index that
    // openRecentFile reads back.
    for (qint32 i = 1; i <= mru.FileCount(); ++i) {
        if (!mru.FileExists(i))
            continue;
        BandTool* tool = fileMenu ? fileMenu->tool(QStringLiteral("miFMRU") + QString::number(i)) : nullptr;
        if (!tool)
            continue;
        tool->setVisible(true);
        tool->setCaption(mru.MenuCaption(i));
        tool->setTag(QString::number(i));
    }
    // The separator follows the list's count, not the number of entries shown.
    if (BandTool* sepTool = m_bands->tool(QStringLiteral("miFMRUSep")))
        sepTool->setVisible(mru.FileCount() > 0);
}

void MainFrame::addToRecentFiles(const QString& path)
{
    // A failure of the recent-file list never stops the command that opened or saved the file.
    try {
        recentFiles().AddFile(path);
    } catch (const AutomationError&) {
    }
}

// Dispatch -------------------------------------------------------------------------------------------------------

void MainFrame::ToolClick(const QString& name, BandTool* tool)
{
    // Every failure of a command is ignored; only the commands' own messages are shown.
    try {
        using Handler = std::function<void()>;
        // Tools are matched by name in this table, and a name that is not found goes to
        // scriptMenuTool as a tool of a script menu. Exit and New are offered to the standard
        // project here; the other file commands make their own offer.
        const std::initializer_list<std::pair<const char*, Handler>> table{
            {"miFileExit", [this] { if (!offer(QStringLiteral("FileExit"))) close(); }},
            {"miFileNew", [this] { if (!offer(QStringLiteral("FileNew"))) { InternalNew(); UpdateToolBar(); } }},
            {"miFileOpen", [this] { fileOpen(); }},
            {"miFileClose", [this] { fileClose(); }},
            {"miFileUndo", [this] { fileUndo(); }},
            {"miFileOverlay", [this] { fileOverlay(); }},
            {"miFileSave", [this] { fileSave(false); }},
            {"miFilePrint", [this] { filePrint(); }},
            {"miFilePrintTabs", [this] { filePrintTabs(); }},
            {"miFileSaveAs", [this] { fileSave(true); }},
            {"miToolsScripts", [this] { m_shell.host().setEditorVisible(true); }},
            {"miToolsNewAnalysisScript", [this] { newAnalysisScript(); }},
            {"miToolsEditExistingAnalysisScript", [this] { editExistingAnalysisScript(); }},
            {"miToolsRunNamedScript", [this] { runNamedScript(); }},
            {"miWindowTileHorizontally", [this] { arrangeWindows(1); }},
            {"miWindowTileVertically", [this] { arrangeWindows(2); }},
            {"miWindowCascade", [this] { arrangeWindows(0); }},
            {"miFMRU1", [this, tool] { openRecentFile(tool); }},
            {"miFMRU2", [this, tool] { openRecentFile(tool); }},
            {"miFMRU3", [this, tool] { openRecentFile(tool); }},
            {"miFMRU4", [this, tool] { openRecentFile(tool); }},
            {"miHelpAbout",
             [this] {
                 frmAbout about(applicationTitle(), QCoreApplication::applicationVersion(), this);
                 about.exec();
             }},
            {"miHelpZelvanHelp", [this] { showHelp(helpFolder() + QStringLiteral("/ZelvanAnalysisHelp.html"), 0); }},
            {"miToolsOptions",
             [this] {
                 if (Application* app = m_shell.application()) {
                     frmOptions dialog(app->options(), this);
                     // The options dialog reports new initial folders, which the open dialog and
                     // bare command-line names then use.
                     connect(&dialog, &frmOptions::initialFoldersApplied, this,
                             [this](const QString& rawDataDir, const QString& savedDataDir) {
                                 m_InitRawDir = rawDataDir;
                                 m_InitQuarroDir = savedDataDir;
                             });
                     dialog.exec();
                 }
             }},
            {"miWindowCloseAll", [this] { closeAll(); }},
            {"miWindowList", [this, tool] { activateListedWindow(tool); }},
            {"miWhatsThis", [] { QWhatsThis::enterWhatsThisMode(); }},
        };
        for (const auto& [toolName, handler] : table)
            if (name == QLatin1String(toolName)) {
                handler();
                return;
            }
        scriptMenuTool(name);
    } catch (const std::exception&) {
    }
}

bool MainFrame::askToSaveBeforeClosing(const QString& fileName, QWidget* window, const std::function<bool()>& save)
{
    // Nobody answers a QC run: what it could save it has saved (or said why not), and the rest closes unsaved.
    if (NoToAll || m_shell.qcMode())
        return true;
    const QString question = frmAskSaveChanges::question(fileName);
    int answer = frmAskSaveChanges::Cancel;
    // The multi-file form is used only while closing with several windows open; the plain question
    // maps Yes and No, and any other answer counts as Cancel.
    if (Exiting && NumChildren > 1) {
        answer = frmAskSaveChanges::ask(question, window);
    } else {
        const int button = MessageService::show(question, applicationTitle(), MessageService::Icon::Question,
                                                 MessageService::Yes | MessageService::No | MessageService::Cancel);
        answer = button == MessageService::Yes ? frmAskSaveChanges::Yes
                 : button == MessageService::No ? frmAskSaveChanges::No
                                                : frmAskSaveChanges::Cancel;
    }
    switch (answer) {
    case frmAskSaveChanges::Yes: return save();
    case frmAskSaveChanges::No: return true;
    // NoToAll makes every later question of this close answer No without asking; the close paths
    // reset it afterwards.
    case frmAskSaveChanges::NoToAll: NoToAll = true; return true;
    default: return false;
    }
}

bool MainFrame::offer(const QString& procedure)
{
    // True only when the standard project's procedure ran and returned a valid value; no project,
    // an error or an empty result lets the caller do the built-in work.
    GlobalProject* standard = m_shell.standardGlobalProject();
    ScriptProject* project = standard ? standard->GetTheProject() : nullptr;
    if (!project)
        return false;
    // RunSwitchOff is held for the scope of the run and released on leaving it, also when an
    // exception is thrown.
    ScriptHost::RunSwitchOff switchOff(project->host());
    try {
        return project->run(StandardCommands, procedure).isValid();
    } catch (const AutomationError&) {
        return false;
    }
}

bool MainFrame::runMenuHandler(DocumentWindow* window, const QVariantList& args)
{
    // Runs Main.MenuHandler of the window's own script project with the given arguments; false
    // when there is no window, no project, or the run throws.
    ScriptProject* project = window ? window->scriptProject() : nullptr;
    if (!project)
        return false;
    ScriptHost::RunSwitchOff switchOff(project->host());
    try {
        project->run(QStringLiteral("Main"), QStringLiteral("MenuHandler"), args);
        return true;
    } catch (const AutomationError&) {
        return false;
    }
}

bool MainFrame::hasPrinter() const
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void MainFrame::scriptMenuTool(const QString& name)
{
    GlobalProject* standard = m_shell.standardGlobalProject();
    if (ScriptProject* project = standard ? standard->GetTheProject() : nullptr) {
        ScriptHost::RunSwitchOff switchOff(project->host());
        try {
            // The standard handler keeps the tool only when it answers true as isTrue reads it;
            // otherwise the active document saves its undo state and passes the tool to its own
            // script's handler.
            if (isTrue(project->run(StandardCommands, QStringLiteral("StandardMenuHandler"), {name})))
                return;
        } catch (const AutomationError&) {
        }
    }
    DocumentWindow* window = activeDocumentWindow();
    if (!window)
        return;
    window->FileSaveUndo();
    runMenuHandler(window, {name});
}

void MainFrame::fileClose()
{
    if (offer(QStringLiteral("FileClose")))
        return;
    // Offered to the standard project first; only if it declines does the active window close,
    // with its usual question.
    if (DocumentWindow* window = activeDocumentWindow())
        closeDocumentWindow(window);
}

void MainFrame::fileUndo()
{
    if (offer(QStringLiteral("FileUndo")))
        return;
    if (DocumentWindow* window = activeDocumentWindow())
        window->FileUndo();
}

void MainFrame::fileOverlay()
{
    // The undo state is saved before the overlay, whether a script or the built-in path then
    // handles it.
    if (DocumentWindow* window = activeDocumentWindow())
        window->FileSaveUndo();
    if (!offer(QStringLiteral("FileOverlay")))
        InternalOverlay();
}

void MainFrame::InternalOverlay()
{
    if (!runMenuHandler(activeDocumentWindow(), {QStringLiteral("miFileOverlay")}))
        MessageService::show(OverlayUnavailable, OverlayUnavailableTitle, MessageService::Icon::Information);
}

void MainFrame::fileSave(bool saveAs)
{
    if (offer(saveAs ? QStringLiteral("FileSaveAs") : QStringLiteral("FileSave")))
        return;
    DocumentWindow* window = activeDocumentWindow();
    if (!window)
        return;
    // Only a successful save adds the file to the recent list.
    if (saveAs ? window->FileSaveAs() : window->FileSave()) {
        addToRecentFiles(window->TheFileName());
        RefreshRecentFilesMenu();
    }
}

void MainFrame::filePrint()
{
    // Both print commands need an installed printer before anything runs; the printing itself is
    // left to the document's script.
    if (!hasPrinter()) {
        MessageService::show(QStringLiteral("There are no printers installed on your system."),
                             QStringLiteral("Unable to print..."), MessageService::Icon::Critical);
        return;
    }
    if (!runMenuHandler(activeDocumentWindow(), {QStringLiteral("miFilePrint")}))
        MessageService::show(QStringLiteral("This script does not handle printing."),
                             QStringLiteral("Printing routine unavailable..."), MessageService::Icon::Information);
}

void MainFrame::filePrintTabs()
{
    if (!hasPrinter()) {
        MessageService::show(QStringLiteral("There are no printers installed on your system."),
                             QStringLiteral("Unable to print..."), MessageService::Icon::Critical);
        return;
    }
    if (offer(QStringLiteral("FilePrintTabs")))
        return;
    if (DocumentWindow* window = activeDocumentWindow())
        window->FilePrintTabs();
}

void MainFrame::fileOpen()
{
    if (offer(QStringLiteral("FileOpen")))
        return;
    const QStringList files = modFileDialog::ShowFileOpen(OpenFilter, m_InitRawDir, this);
    // A cancelled dialog may give an empty list or a single empty name.
    if (files.isEmpty() || (files.size() == 1 && files.first().isEmpty())) {
        UpdateToolBar();
        return;
    }
    if (files.size() == 1) {
        if (InternalOpen(files.first(), true)) {
            addToRecentFiles(files.first());
            RefreshRecentFilesMenu();
        }
        UpdateToolBar();
        return;
    }
    QStringList names;
    for (const QString& f : files)
        names << QFileInfo(f).fileName();
    // With several files, the user chooses to open them all, or to overlay the others onto one
    // primary file.
    const frmMultiSelect::Choice choice = frmMultiSelect::ask(names, this);
    if (choice.WasCanceled) {
        UpdateToolBar();
        return;
    }
    if (!choice.overlay) {
        // Each file that opens is added to the recent list; a file that fails does not stop the
        // rest.
        for (const QString& f : files)
            if (InternalOpen(f, true))
                addToRecentFiles(f);
        RefreshRecentFilesMenu();
        UpdateToolBar();
        return;
    }
    // The primary index is clamped to the list: 7 with three files becomes 2.
    const int primaryIndex = qBound(0, choice.primary, int(files.size()) - 1);
    const QString primary = files.at(primaryIndex);
    DocumentWindow* window = InternalOpen(primary, true);
    if (!window) {
        MessageService::show(QStringLiteral("Cannot continue with operation because primary file was unable to be opened."),
                             QStringLiteral("Fatal error..."), MessageService::Icon::Critical);
        UpdateToolBar();
        return;
    }
    addToRecentFiles(primary);
    RefreshRecentFilesMenu();
    QStringList others = files;
    others.removeAt(primaryIndex);
    // The other files go to the primary window's script as the second argument of the overlay
    // tool.
    if (!runMenuHandler(window, {QStringLiteral("miFileOverlay"), others}))
        MessageService::show(OverlayUnavailable, OverlayUnavailableTitle, MessageService::Icon::Information);
    UpdateToolBar();
}

void MainFrame::openRecentFile(BandTool* tool)
{
    if (!tool)
        return;
    // The tag set by RefreshRecentFilesMenu holds the list index.
    const qint32 index = tool->tag().toInt();
    const QString path = recentFiles().file(index);
    InternalOpen(path, true);
    UpdateToolBar();
    // The path is added to the list again whether or not it opened.
    addToRecentFiles(path);
    RefreshRecentFilesMenu();
}

void MainFrame::closeAll()
{
    // The windows are hidden first, then closed one by one with Exiting set for the multi-file
    // question, and any that refused are shown again; a Cancel does not stop the loop, so later
    // windows are still asked.
    Exiting = true;
    const QList<DocumentWindow*> windows = documentWindows();
    for (DocumentWindow* window : windows)
        if (window->parentWidget())
            window->parentWidget()->hide();
    for (DocumentWindow* window : windows)
        closeDocumentWindow(window);
    // A window that refused to close is shown again.
    for (DocumentWindow* window : documentWindows())
        showDocumentWindow(window);
    Exiting = false;
    NoToAll = false;
}

void MainFrame::newAnalysisScript()
{
    // While this flag is set, Host_OpenProject refuses to open projects for the script host.
    m_ScriptBeingCreated = true;
    auto* script = new Script(m_shell, &m_shell.scripts());
    if (!script->InternalNew())
        delete script;
    else
        m_shell.host().setEditorVisible(true);
    m_ScriptBeingCreated = false;
}

void MainFrame::editExistingAnalysisScript()
{
    const QString path = modFileDialog::EditScriptDialog(m_shell.scriptFolder(), this);
    if (!path.isEmpty())
        AnalysisInternalOpen(path, true, true);
}

void MainFrame::runNamedScript()
{
    const QString path = modFileDialog::RunScriptDialog(m_shell.scriptFolder(), this);
    Script* script = nullptr;
    if (!path.isEmpty() && LoadNamedScript(path, script))
        script->Run(nullptr);
}

bool MainFrame::LoadNamedScript(const QString& path, Script*& script)
{
    // Tries the path as given, then the same file name in the script folder; the fresh script is
    // deleted if both fail, and a script already open under either path is used instead.
    auto* fresh = new Script(m_shell, &m_shell.scripts());
    if (fresh->InternalOpen(path, false)) {
        script = fresh;
        return true;
    }
    QString folder, base, extension;
    modUtilities::SplitPath(path, folder, base, extension);
    const QString second = m_shell.scriptFolder() + QLatin1Char('/') + base + QLatin1Char('.') + extension;
    if (fresh->InternalOpen(second, false)) {
        script = fresh;
        return true;
    }
    delete fresh;
    for (const QString& candidate : {path, second})
        if (auto* open = qobject_cast<Script*>(m_shell.scripts().Item(candidate))) {
            script = open;
            return true;
        }
    MessageService::show(QStringLiteral("Unable to open specified Analysis Script.  Please check the Tag assignment and "
                                        "make sure the script is in the appropriate directory."),
                         QStringLiteral("Script not loaded..."), MessageService::Icon::Warning);
    return false;
}

// Command line, commands of other programs, hand-off -------------------------------------------------------------

bool MainFrame::OpenFromCommandLine(const QString& text)
{
    // Only the extension decides: the script extension, in any letter case, opens as an analysis
    // script with the editor shown, and anything else opens as a data file.
    QString folder, base, extension;
    modUtilities::SplitPath(text, folder, base, extension);
    if (extension.toUpper() == QLatin1String("ZSCRIPT"))
        return AnalysisInternalOpen(text, true, true) != nullptr;
    return OpenDataFileFromCommandLine(text) != nullptr;
}

DocumentWindow* MainFrame::OpenDataFileFromCommandLine(const QString& text)
{
    QString folder, base, extension;
    modUtilities::SplitPath(text, folder, base, extension);
    // A bare file name (the program was started elsewhere than in the folder holding it) is looked for in the
    // current raw-data folder, then in the options' raw-data folder; it is opened from the first that holds it,
    // and only once, so a file found in neither is reported once. A path with a folder is tried as it stands.
    const bool bare = base.isEmpty() && !text.isEmpty();
    QString opened = bare ? m_InitRawDir + QLatin1Char('/') + text : text;
    if (bare && !QFileInfo(opened).isFile()) {
        Application* app = m_shell.application();
        const QString rawData = app ? app->options().General()->PathRawData() : QString();
        const QString inOptions = rawData + QLatin1Char('/') + text;
        if (!rawData.isEmpty() && QFileInfo(inOptions).isFile())
            opened = inOptions;
    }
    // InternalOpen sets the status again itself and always ends it at Ready.
    SetStatus(true, QStringLiteral("Loading Data File"));
    DocumentWindow* window = InternalOpen(opened, true);
    if (!window)
        return nullptr;
    addToRecentFiles(opened);
    RefreshRecentFilesMenu();
    UpdateToolBar();
    return window;
}

void MainFrame::QCexit()
{
    // Works like the Exit tool: the standard project's FileExit first, else a normal close.
    if (!offer(QStringLiteral("FileExit")))
        close();
}

bool MainFrame::ExecuteCommand(const QString& command)
{
    try {
        // Parsing errors are swallowed and answered with false, as unknown verbs are.
        const CommandLine::WindowCommand c = CommandLine::parseWindowCommand(command);
        switch (c.verb) {
        case CommandLine::WindowCommand::Verb::Big: showMaximized(); return true;
        case CommandLine::WindowCommand::Verb::Little: showMinimized(); return true;
        case CommandLine::WindowCommand::Verb::Show:
            if (isMinimized())
                showNormal();
            show();
            return true;
        case CommandLine::WindowCommand::Verb::Open: return OpenFromCommandLine(c.fileName);
        case CommandLine::WindowCommand::Verb::Unknown: return false;
        }
    } catch (const std::exception&) {
    }
    return false;
}

void MainFrame::receiveHandOff(const QString& text)
{
    // Quotes are stripped; an empty or blank hand-off only brings the window to the front.
    const QString path = CommandLine::stripQuotes(text);
    if (path.trimmed().isEmpty()) {
        bringToFront();
        return;
    }
    OpenFromCommandLine(path);
}

// Help -----------------------------------------------------------------------------------------------------------

bool MainFrame::showHelp(const QString& file, qint32 contextId)
{
    return HelpWindow::instance(this)->showTopic(file, contextId);
}

QString MainFrame::scriptHelpFile(const ZelvanMenu& menu)
{
    const QString helpFile = menu.HelpFile();
    QString folder, base, extension;
    modUtilities::SplitPath(helpFile, folder, base, extension);
    // A help file name without a folder is looked for in the program's help folder; a name with a
    // folder is used as given.
    return base.isEmpty() ? helpFolder() + QLatin1Char('/') + helpFile : helpFile;
}

void MainFrame::contextHelp(const QString& bandName, qint32 helpContext)
{
    QString file = helpFolder() + QStringLiteral("/ZelvanAnalysisHelp.html");
    Band* band = m_bands->band(bandName);
    // Bands marked as script menus use the help file of the active document's script; the
    // program's own tools use the program help page.
    if (band && band->tag().toInt() == ZelvanMenu::ScriptMenuMark) {
        DocumentWindow* window = activeDocumentWindow();
        // With no active script window, the F1 is dropped silently.
        if (!window || !window->Menu())
            return;
        file = scriptHelpFile(*window->Menu());
    }
    if (!showHelp(file, helpContext))
        MessageService::show(QStringLiteral("No help specified for this menu item. (") + QString::number(helpContext) +
                                 QStringLiteral(")"),
                             QStringLiteral("Unable to display help..."), MessageService::Icon::Information);
}

bool MainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // After unload, or once the area is gone in the destructor, events pass through untouched.
    if (m_unloaded || !m_mdi)
        return QMainWindow::eventFilter(watched, event);
    // F1 on an entry of an open menu: the help of that tool.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1)
        if (auto* menu = qobject_cast<QMenu*>(watched); menu && menu->activeAction())
            for (BandTool* tool : m_bands->tools())
                if (tool->action() == menu->activeAction()) {
                    menu->close();
                    contextHelp(menu->objectName(), tool->helpId());
                    return true;
                }
    // A double click on the empty area of the frame: File Open, as the tool.
    if (watched == m_mdi->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // Handled as a click on the tool, so the script offer and the recent-file update happen as
        // they do for a click.
        ToolClick(QStringLiteral("miFileOpen"));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Host events ----------------------------------------------------------------------------------------------------

QString MainFrame::Host_FindFile(const QString& FileName)
{
    m_shell.WriteLog(QStringLiteral("MainFrame.Host_FindFile: FileName = ") + FileName);
    QString folder, base, extension;
    modUtilities::SplitPath(FileName, folder, base, extension);
    if (base.isEmpty()) // a name without a folder
        modUtilities::SplitAtLast(FileName, QLatin1Char('.'), base, extension);
    // The script folder is searched before the global-projects folder; the first candidate that
    // exists is returned, otherwise an empty string.
    const QStringList folders{
        modUtilities::WithTrailingSeparator(m_shell.scriptFolder()),
        modUtilities::WithTrailingSeparator(GetAppSetting(AppSettings::MainProgram, QStringLiteral("Paths"), QStringLiteral("GlobalProjectDir"),
                                m_shell.CommonAppDataFolder() + QStringLiteral("/Global Projects/")))};
    for (const QString& f : folders) {
        const QString candidate = f + base + QLatin1Char('.') + extension;
        m_shell.WriteLog(QStringLiteral("MainFrame.Host_FindFile: Trying Fullpath: ") + candidate);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    m_shell.WriteLog(QStringLiteral("MainFrame.Host_FindFile: Unsuccessful in locating file"));
    return {};
}

ScriptProject* MainFrame::Host_OpenProject(const QString& ProjectFileName)
{
    m_shell.WriteLog(QStringLiteral("MainFrame.Host_OpenProject: Entering Routine"));
    if (m_ScriptBeingCreated)
        return nullptr;
    m_shell.WriteLog(QStringLiteral("MainFrame.Host_OpenProject: ProjectFileName = ") + ProjectFileName);
    // Errors are not displayed here; the host receives null when the script cannot be opened.
    Script* script = AnalysisInternalOpen(ProjectFileName, false, false);
    if (!script) {
        m_shell.WriteLog(QStringLiteral("MainFrame.Host_OpenProject: Unsuccessful Attempt to Open Project"));
        return nullptr;
    }
    m_shell.WriteLog(QStringLiteral("MainFrame.Host_OpenProject: Success!"));
    return script->project();
}

void MainFrame::Host_AfterRun()
{
    // The close waits until the run has wound down.
    if (m_shell.QuitPending && !m_unloaded)
        QTimer::singleShot(0, this, [this] {
            if (m_shell.QuitPending && !m_unloaded && Host && Host->isIdle())
                close();
        });
}

// Window list ----------------------------------------------------------------------------------------------------

void MainFrame::refreshWindowList()
{
    Band* windowMenu = m_bands->band(QStringLiteral("mnuWindow"));
    if (!windowMenu)
        return;
    // Entries of an earlier opening are taken out; their tools are reused in order.
    QList<BandTool*> entries;
    // Walked backwards so that removing an entry does not shift the ones still to visit; prepend
    // keeps the found entries in menu order.
    for (int i = windowMenu->toolCount() - 1; i >= 0; --i)
        if (windowMenu->tools().at(i)->name() == QLatin1String("miWindowList")) {
            entries.prepend(windowMenu->tools().at(i));
            windowMenu->removeToolAt(i);
        }
    const QList<DocumentWindow*> windows = documentWindows();
    const DocumentWindow* active = activeDocumentWindow();
    for (int i = 0; i < windows.size(); ++i) {
        // Entries are reused in order, and new ones are made only beyond their count; surplus
        // entries from a longer earlier list stay removed.
        BandTool* entry = i < entries.size() ? entries.at(i) : m_bands->addTool(60, QStringLiteral("miWindowList"));
        // The caption for the second window titled "Report" is "&2 Report"; the tag holds the
        // zero-based index that activateListedWindow reads.
        entry->setCaption(QStringLiteral("&%1 %2").arg(i + 1).arg(windows.at(i)->windowTitle()));
        entry->setTag(i);
        entry->setChecked(windows.at(i) == active);
        windowMenu->insertTool(entry);
    }
}

void MainFrame::activateListedWindow(BandTool* tool)
{
    const QList<DocumentWindow*> windows = documentWindows();
    // An index out of range, such as for a window closed since the menu opened, does nothing.
    const int index = tool ? tool->tag().toInt() : -1;
    if (index >= 0 && index < windows.size())
        showDocumentWindow(windows.at(index));
}

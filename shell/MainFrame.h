#pragma once
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class AppShell;
class BandHost;
class BandTool;
class DocumentWindow;
class QMdiArea;
class QMdiSubWindow;
class QProgressBar;
class Script;
class ScriptHost;
class ScriptProject;
class ZelvanMenu;
class StatusPanel;
class cMRUFileList;

// The program's main window: menus, the main tool bar and the status bar (bands of one band host), the area
// of the document windows, and the dispatch of every command on the clicked tool's name.
class MainFrame : public QMainWindow
{
    Q_OBJECT
public:
    // Makes a document window (the document subsystem's window; a stand-in until it exists).
    using DocumentFactory = std::function<DocumentWindow*(MainFrame& frame)>;

    explicit MainFrame(AppShell& shell, QWidget* parent = nullptr);
    ~MainFrame() override;

    static QString applicationTitle() { return QStringLiteral("Zelvan Orvalis"); }
    // The program's help pages: the folder Help beside the program.
    static QString helpFolder();

    // The load: bands, position, recent files, status panels and the object database. False when the
    // database connection failed (the window has then been closed).
    bool Load();

    // Public state.
    ScriptHost* Host = nullptr;
    QString ObjectConnection; // the connection name of the object database (empty when none)
    qint16 NumChildren = 0;
    bool Exiting = false;
    bool NoToAll = false;
    QString m_InitRawDir;
    QString m_InitQuarroDir;
    StatusPanel* m_ToolProgress = nullptr;
    StatusPanel* m_ToolStatus = nullptr;
    StatusPanel* m_toolSpacer = nullptr;

    // Public operations.
    DocumentWindow* InternalOpen(const QString& path, bool isDisplayErrors);
    DocumentWindow* InternalNew();
    Script* AnalysisInternalOpen(const QString& path, bool isDisplayErrors, bool ShowIDE);
    void InternalOverlay();
    void SetStatus(bool Visible, const QString& Caption);
    void IncDecChildren(qint16 count) { NumChildren = qint16(NumChildren + count); }
    // The save question of a changed document that is closing: Yes saves (save() says whether it did),
    // No closes without saving, "No To All" (offered while the program closes several documents) closes
    // this and every other document without asking, Cancel keeps the document open. True: it may close.
    bool askToSaveBeforeClosing(const QString& fileName, QWidget* window, const std::function<bool()>& save);
    void UpdateToolBar();
    // True when a document (or, for an analysis script, the script editor) opened.
    bool OpenFromCommandLine(const QString& text);
    // The data-file branch of OpenFromCommandLine: the document window that opened, or null.
    DocumentWindow* OpenDataFileFromCommandLine(const QString& text);
    void QCexit();
    void RefreshRecentFilesMenu();
    // The command texts other programs send ("[open](file)", "[show]", "[big]", "[little]"): true when accepted.
    bool ExecuteCommand(const QString& command);
    // A hand-off from a second start: an empty text only brings the window to the front.
    void receiveHandOff(const QString& text);

    // The tool click: the command of the tool's name.
    void ToolClick(const QString& name, BandTool* tool = nullptr);

    // Document windows.
    void setDocumentFactory(DocumentFactory factory) { m_factory = std::move(factory); }
    QList<DocumentWindow*> documentWindows() const;
    DocumentWindow* activeDocumentWindow() const;
    bool closeDocumentWindow(DocumentWindow* window);
    void arrangeWindows(int arrangement);
    void bringToFront();
    QMdiArea* mdiArea() const { return m_mdi; }
    BandHost* bands() const { return m_bands; }
    QProgressBar* progressBar() const { return m_progress; }
    cMRUFileList& recentFiles();

    // Help: shows the topic of the context id in the help window; false when the help has no such topic.
    bool showHelp(const QString& file, qint32 contextId);
    // The context help of a tool (F1 on a menu entry).
    void contextHelp(const QString& bandName, qint32 helpContext);
    // The help page of a script menu's topics: its HelpFile, a bare name taken from the help folder (without
    // one, the folder's help index finds the page of each id).
    static QString scriptHelpFile(const ZelvanMenu& menu);

    // Events of the script host: where a referenced project file is (empty: not found), opening a
    // referenced project that is not loaded, and the end of a run.
    QString Host_FindFile(const QString& FileName);
    ScriptProject* Host_OpenProject(const QString& ProjectFileName);
    void Host_AfterRun();

    // The tools that follow the open documents.
    static const QStringList& documentTools();

signals:
    // The window has unloaded; the program ends.
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBands();
    void buildStatusBar();
    void loadPosition();
    void savePosition();
    void saveRecentFiles();
    bool openObjectDatabase();
    void unload();
    // Asks every document window to close; false when one refused.
    bool closeAllDocuments();

    // Offers a File command to the standard global project: true when its procedure returned a value.
    bool offer(const QString& procedure);
    // Runs Main.MenuHandler of a document's script with these arguments; false when that failed.
    bool runMenuHandler(DocumentWindow* window, const QVariantList& args);
    bool hasPrinter() const;
    void fileOpen();
    void fileSave(bool saveAs);
    void fileClose();
    void fileUndo();
    void fileOverlay();
    void filePrint();
    void filePrintTabs();
    void newAnalysisScript();
    void editExistingAnalysisScript();
    void runNamedScript();
    bool LoadNamedScript(const QString& path, Script*& script);
    void openRecentFile(BandTool* tool);
    void closeAll();
    void scriptMenuTool(const QString& name);
    void addToRecentFiles(const QString& path);
    DocumentWindow* addDocumentWindow();
    DocumentWindow* FindOpenDocument(const QString& path) const;
    void showDocumentWindow(DocumentWindow* window);
    void activeWindowChanged(QMdiSubWindow* sub);
    // The Window menu's list of the open document windows ("miWindowList" entries).
    void refreshWindowList();
    void activateListedWindow(BandTool* tool);

    AppShell& m_shell;
    BandHost* m_bands = nullptr;
    QMdiArea* m_mdi = nullptr;
    QPointer<QMdiSubWindow> m_active; // the document window last made active
    QProgressBar* m_progress = nullptr;
    std::unique_ptr<cMRUFileList> m_mru;
    DocumentFactory m_factory;
    bool m_ScriptBeingCreated = false;
    bool m_unloaded = false;
};

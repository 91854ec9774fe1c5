#pragma once
#include "DocumentHost.h"
#include "DocumentWindow.h"

#include <QList>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <array>
#include <memory>

class ByteStream;
class CompoundFile;
class CompoundStream;

class AppShell;
class MainFrame;
class PageSurface;
#include "Script.h"
class ZelvanMenu;
class ZelvanObjects;
class ZelvanFiles;
class ZelvanPages;
class ZelvanScript;

// The document window interface, its `Document` answered through documentObject(): the window class below
// bears the name of that member and so cannot declare it itself.
class DocumentWindowBase : public DocumentWindow
{
    Q_OBJECT
public:
    using DocumentWindow::DocumentWindow;
    Document* QuarroDoc() const final { return documentObject(); }

protected:
    virtual Document* documentObject() const = 0;
};

// The document window: one analysis document in the main window's work area. It carries the tabs of the
// document's pages with one panel each, the document's objects, pages and data files, its analysis script and
// its script menu band. A data file of the older dialect is indexed when it opens, its analysis script (chosen
// by the file's tag) runs with the `Document` object and builds the pages; further files can be overlaid.
class QuarroDoc : public DocumentWindowBase, public DocumentHost
{
    Q_OBJECT
    Q_PROPERTY(QString Notify READ Notify WRITE setNotify)
    Q_PROPERTY(QString AnalysisTag READ AnalysisTag WRITE setAnalysisTag)
    Q_PROPERTY(bool Reloaded READ Reloaded)
    Q_PROPERTY(bool Initialized READ Initialized)
    Q_PROPERTY(QString CurrentOverlayFile READ CurrentOverlayFile)
    Q_PROPERTY(int ZDataVersion READ zDataVersion)
    Q_PROPERTY(bool Dirty READ isDirty WRITE setDirty)

public:
    QuarroDoc(MainFrame& frame, AppShell& shell);
    ~QuarroDoc() override;

    // DocumentWindow.
    // Opens a compound document, or a text data file through the reader of its dialect (chosen by the file's
    // first bytes and its first line). False: the caller unloads the window.
    bool InternalOpen(const QString& path, bool isDisplayErrors) override;
    bool InternalNew() override { return InternalNew(QString()); }
    // An empty document with its own script project and one page, named after `name` ("Untitled<n>" when empty).
    bool InternalNew(const QString& name);
    QString TheFileName() const override { return m_fileName; }
    // Save: Save As while the document has no file name or its project is not stored in a compound file yet.
    bool FileSave() override;
    // Asks for a name ("Save As") and saves under it.
    bool FileSaveAs() override;
    // Restores the newest undo snapshot; true when it was read back completely.
    bool FileUndo() override;
    // Takes an undo snapshot (when undo was allowed as the window was made).
    void FileSaveUndo() override;
    bool FilePrintTabs() override;
    // Every tab laid out as in the print preview, one page each, printed into that PDF file.
    bool PrintTabsToPdf(const QString& pdf) override;
    // The document's report (DocumentReport) printed into that PDF file.
    bool PrintReportToPdf(const QString& pdf) override;
    ScriptProject* scriptProject() const override;
    ZelvanMenu* Menu() const override { return m_menu; }
    bool queryClose() override;

    // Saving ---------------------------------------------------------------------------------------------------
    // Writes the document into its compound file TheFileName: a complete new file is written beside it and takes
    // its place only when everything is written; any failure keeps the old file, reports it and gives false.
    // bForce saves the script project whether or not it changed.
    bool InternalSave(bool bForce);
    // Saves under another name; a failure keeps the document's name, file and changed state.
    bool InternalSaveAs(const QString& sNewName) override;
    // Asks whether to save a changed document; true when it may close. A failure keeps it open.
    bool AskSaveChanges();
    bool ReadDocumentInfo(ByteStream& stream);
    bool WriteDocumentInfo(ByteStream& stream);
    bool ReadDocumentBody(ByteStream& stream);
    bool WriteDocumentBody(ByteStream& stream);
    void SetDocumentName(const QString& name = QString());
    QString displayName() const { return m_displayName; }
    bool projectStored() const { return m_projectStored; }
    int undoCount() const { return m_undoCount; }

    // Members scripts reach through `Document`.
    QString Notify() const;
    void setNotify(const QString& text);
    QString AnalysisTag() const { return m_analysisTag; }
    void setAnalysisTag(const QString& tag) { m_analysisTag = tag; }
    bool Reloaded() const { return m_reloaded; }
    bool Initialized() const { return m_initialized; }
    QString CurrentOverlayFile() const { return m_currentOverlayFile; }
    bool isDirty() const { return m_dirty; }
    Q_INVOKABLE QObject* Objects() const;
    Q_INVOKABLE QObject* Pages() const;
    Q_INVOKABLE QObject* colFiles() const;
    // Puts: replace the collection (a ZelvanObjects, ZelvanPages or ZelvanFiles; anything else is refused).
    Q_INVOKABLE void setObjects(QObject* objects);
    Q_INVOKABLE void setPages(QObject* pages);
    Q_INVOKABLE void setColFiles(QObject* files);
    Q_INVOKABLE QObject* ZelvanScript() const;
    Q_INVOKABLE void InternalRefresh();
    // Starts the document over from its file; keeps everything when the file cannot be read again.
    Q_INVOKABLE void InternalReload();
    // Rebuilds tabs, panels and page-object controls from the pages.
    Q_INVOKABLE void Update();
    Q_INVOKABLE void Resize() { relayout(); }
    Q_INVOKABLE float ScaleWidth() const { return scaleWidth(); }
    Q_INVOKABLE float ScaleHeight() const { return scaleHeight(); }

    // Reads an older-dialect data file: a new document, or (while overlaying) a further file.
    bool InternalRawNew(const QString& path, const QString& newName);
    // Reads a version-3 data file under the document's FileTag: a new document, or (while overlaying) a
    // further file. False when the read failed.
    bool InternalRawNewVersion3(const QString& FileName, const QString& NewName);
    // Cuts the line at its first Tab and tells whether the rest is a file tag of the version-3 tag database.
    bool CheckFileTag(QString& Line);
    QString FileTag() const { return m_fileTag; }
    // Lays the captured tab pictures out on the print preview, one page each.
    Q_INVOKABLE void Render();
    // Reads a further data file into the document (an overlay); true when it was read.
    bool InternalAdd(const QString& path, bool showErrors);
    // Binds the document to an analysis script (the window's own and its ZelvanScript's); the automation root
    // calls it by name for a new document, so it takes any object and binds only a Script.
    Q_INVOKABLE void SetTheScript(QObject* script);
    Script* TheScript() const { return m_script; }
    ScriptProject* GetTheProject() const { return m_project; }
    PageSurface& pageSurface() const { return *m_surface; }

    // DocumentHost.
    QObject* form() override { return this; }
    void setDirty(bool dirty) override { m_dirty = dirty; }
    void parseObject(ZelvanObject& entry) override;
    QString firstFilePath() const override;
    int zDataVersion() const override { return m_zDataVersion; }
    float scaleWidth() const override;
    float scaleHeight() const override;
    void relayout() override;
    QObject* addControl(const QString& progId, const QString& name, QWidget* container) override;
    bool removeControl(QObject* control) override;
    void removeRuntimeControls() override;
    int tabCount() const override;
    int appendTab(const QString& caption) override;
    void removeTab(int number) override;
    void setTabCaption(int number, const QString& caption) override;
    QWidget* tabPanel(int number) override;
    int selectedTab() const override;
    void selectTab(int number) override;
    bool internalAdd(const QString& path, bool showErrors) override { return InternalAdd(path, showErrors); }
    void saveUndoSnapshot() override { FileSaveUndo(); }
    int placedObjectCount() const override;
    void showStatus(const QString& text) override;
    void stopScriptRun() override;
    const OptionsGrid* gridOptions() const override;
    QString rawDataFolder() const override;
    void setPositionCaptions(const QString& column, const QString& row) override;

protected:
    Document* documentObject() const override { return m_document; }
    void resizeEvent(QResizeEvent* event) override;
    // The window opens maximised in the main window's document area.
    void showEvent(QShowEvent* event) override;

private:
    // The document reads object types through the main window's object database: without it the window tells
    // the user and unloads. False then.
    bool hasObjectDatabase();
    // Each tab drawn into a picture as the window shows it (m_pagePictures); the selected tab is kept.
    void capturePagePictures();
    bool ScanDataFile(const QString& path);
    // A data file read and its analysis script run: the window shows it unchanged, on its first tab, with the
    // menu band back and the status "Ready". True.
    bool showOpenedDataFile();
    // The version-3 branches of the open and the overlay of a text data file.
    bool openVersion3(const QString& path, bool isDisplayErrors);
    bool overlayVersion3(const QString& path, bool showErrors);
    // The analysis tag of a version-3 file's TAG line; false ends the read as failed.
    bool attachVersion3Tag(const QString& tag);
    QString tagDatabasePath() const;
    bool BindAnalysisScript(const QString& tag);
    bool LoadAnalysisScript();
    void ReadAcquisitionVersion();
    // New, empty collections bound to the window, with the first page "ZelvanPage" on tab 1.
    void newCollections();
    void refreshCaption();
    // The reading of a compound document once its container is open.
    bool InternalOpenCompound(const QString& path, bool showErrors);
    // Does the document's own file still read (a reload empties the document only then)? Says why when not.
    bool fileReadsAgain();
    // The stored analysis script's path resolved by its file name inside the scripts folders (empty when none
    // holds it): a path read from a document never chooses a file elsewhere.
    QString trustedScriptPath(const QString& storedPath) const;
    // Whether the document's own scripts may run: without a question inside the data folders, else the user
    // is asked (QC mode: no).
    bool mayRunDocumentScripts(const QString& path) const;
    // Whether the document may be saved over the file its open left parts of out (the user is asked; a QC
    // run never does it).
    bool mayReplaceWhatWasLeftOut();
    // The stored project opened with its file references resolved inside the scripts and global-project
    // folders (references found nowhere there are dropped); nullptr when it cannot be opened.
    ScriptProject* openStoredProject(const QString& itemName);
    void watchProject();
    void makeUndoStore();
    void updateUndoTool();
    void ReleaseDocument();
    // The document's own script project "Zdata": references to both global projects and the item
    // "ThisDocument" bound to the `Document` object.
    void makeDocumentProject();
    void closeDocumentProject();

    MainFrame& m_frame;
    AppShell& m_shell;
    Document* m_document;
    ZelvanMenu* m_menu;
    PageSurface* m_surface;
    class ZelvanScript* m_zelvanScript;
    ZelvanObjects* m_objects = nullptr;
    ZelvanPages* m_pages = nullptr;
    ZelvanFiles* m_files = nullptr;
    QPointer<Script> m_script;
    QPointer<ScriptProject> m_project;
    QString m_fileName;
    QString m_displayName;
    QString m_currentOverlayFile;
    QString m_analysisTag;
    QString m_scriptPath;
    QString m_fileTag;
    QString m_bodyFailure; // why the last ReadDocumentBody failed, when it can tell
    QStringList m_bodyLeftOut; // what the last ReadDocumentBody left out
    // What the open left out of the file it read, which is not saved over without the user's consent.
    QStringList m_leftOut;
    QString m_leftOutFile;
    class PrintSurface* m_previewPrinter = nullptr;
    // A tab as the window draws it, at twice the screen's resolution, and the charts on it with their places,
    // which print themselves over it as lines and texts.
    struct PagePicture
    {
        QImage picture;
        QSize size;
        QList<QPair<QPointer<QObject>, QRect>> charts;
    };
    QList<PagePicture> m_pagePictures;
    bool m_initialized = false;
    bool m_reloaded = false;
    bool m_dirty = false;
    bool m_overlaying = false;
    bool m_maximised = false;
    bool m_loaded = false;
    int m_zDataVersion = 0;
    qint16 m_selectedTab = 1;
    QString m_itemName = QStringLiteral("ThisDocument");
    std::shared_ptr<CompoundFile> m_storage;
    // The script project the file held when it was not run (declined or unreadable), kept byte for byte.
    std::shared_ptr<CompoundFile> m_keptProject;
    bool m_projectStored = false;
    bool m_allowUndo = false;
    std::unique_ptr<CompoundFile> m_undoStorage;
    std::array<std::unique_ptr<CompoundStream>, 4> m_undoStreams;
    qint32 m_undoNext = 0;
    qint16 m_undoCount = 0;
};

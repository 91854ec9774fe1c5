#include "QuarroDoc.h"

#include "AppShell.h"
#include "AutomationError.h"
#include "BandHost.h"
#include "CollectionPut.h"
#include "Document.h"
#include "Documents.h"
#include "GlobalProject.h"
#include "ScriptHost.h"
#include "MainFrame.h"
#include "MessageService.h"
#include "ObjectDatabase.h"
#include "PageQuadrant.h"
#include "PageSurface.h"
#include "QuilletClasses.h"
#include "QuilletReader.h"
#include "Script.h"
#include "ScriptLookups.h"
#include "Scripts.h"
#include "StatusPanel.h"
#include "ZelvanFiles.h"
#include "ZelvanGrid.h"
#include "ZelvanMenu.h"
#include "ZelvanObject.h"
#include "ZelvanObjects.h"
#include "ZelvanPage.h"
#include "ZelvanPages.h"
#include "ZelvanScript.h"
#include "modUtilities.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString FirstPageName = QStringLiteral("ZelvanPage");
const QString NotADataFile = QStringLiteral("This is not a valid Zelvan Data File.");

// The first line of a file (empty when it cannot be read).
QString firstLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readLine(4096)).trimmed();
}

// A compound document (a storage container) cannot be read as a data file.
bool isCompoundDocument(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3\0", 16);
}

// Resets the overlaying flag and the file being read however the read ends.
struct OverlayScope
{
    OverlayScope(bool& flag, QString& current, const QString& path) : m_flag(flag), m_current(current)
    {
        m_flag = true;
        m_current = path;
    }
    ~OverlayScope()
    {
        m_flag = false;
        m_current.clear();
    }
    bool& m_flag;
    QString& m_current;
};

} // namespace

QuarroDoc::QuarroDoc(MainFrame& frame, AppShell& shell)
    : m_frame(frame), m_shell(shell), m_document(new Document(this)),
      m_menu(new ZelvanMenu(*frame.bands(), &shell.host(), this)), m_surface(new PageSurface(this)),
      m_zelvanScript(new class ZelvanScript(this))
{
    registerQuilletClasses();
    registerGridClasses();
    setWindowTitle(QStringLiteral("Quarro Document"));
    m_document->SetTheDoc(this);
    m_menu->SetOwner(this);
    m_menu->CreateBand(modUtilities::NextMenuName());
    m_menu->AttachToWindow(this);
    // The position panels start empty for every document.
    for (const char* panel : {"sbPos1", "sbPos2", "sbPos3", "sbPos4"})
        if (StatusPanel* p = frame.bands()->statusPanel(QLatin1String(panel)))
            p->setCaption(QString());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_surface);
    m_surface->setVisible(false);
    setMinimumSize(320, 200);
    newCollections();
}

QuarroDoc::~QuarroDoc()
{
    ReleaseDocument();
    CollectionPut::drop(this, m_pages);
    CollectionPut::drop(this, m_objects);
    CollectionPut::drop(this, m_files);
}

void QuarroDoc::makeDocumentProject()
{
    closeDocumentProject();
    m_project = m_shell.host().addProject(QStringLiteral("Zdata"));
    for (GlobalProject* global : {m_shell.standardGlobalProject(), m_shell.customGlobalProject()}) {
        try {
            if (global && global->GetTheProject())
                global->AddReferenceToGlobalProject(m_project);
        } catch (const AutomationError&) {
        }
    }
    m_project->addHostItem(QStringLiteral("ThisDocument"), m_document);
    m_project->setChanged(false);
}

void QuarroDoc::closeDocumentProject()
{
    if (m_project)
        m_project->close();
    m_project = nullptr;
}

void QuarroDoc::ReleaseDocument()
{
    m_shell.documents().Remove(m_document);
    closeDocumentProject();
    if (m_script && !m_script->IsLocked() && m_script->Unload())
        m_shell.scripts().Remove(m_script);
    m_script = nullptr;
}

void QuarroDoc::newCollections()
{
    if (CollectionPut::owns(this, m_pages))
        m_pages->Clear();
    if (CollectionPut::owns(this, m_objects))
        m_objects->Clear();
    CollectionPut::drop(this, m_pages);
    CollectionPut::drop(this, m_objects);
    CollectionPut::drop(this, m_files);
    m_objects = new ZelvanObjects;
    m_pages = new ZelvanPages;
    m_files = new ZelvanFiles;
    m_objects->SetOwner(this);
    m_pages->SetOwner(this);
    m_files->SetOwner(this);
    auto* page = new ZelvanPage;
    page->setIndex(1);
    page->SetOwner(this);
    page->setCaption(FirstPageName);
    page->setName(FirstPageName);
    m_pages->AddPage(page);
}

QObject* QuarroDoc::Objects() const { return m_objects; }
QObject* QuarroDoc::Pages() const { return m_pages; }
QObject* QuarroDoc::colFiles() const { return m_files; }

namespace {
const QString WindowClass = QStringLiteral("QuarroDoc");
}

void QuarroDoc::setObjects(QObject* objects)
{
    CollectionPut::put(this, m_objects, objects, this, WindowClass, QStringLiteral("Objects"), WindowClass);
}

void QuarroDoc::setPages(QObject* pages)
{
    CollectionPut::put(this, m_pages, pages, this, WindowClass, QStringLiteral("Pages"), WindowClass);
}

void QuarroDoc::setColFiles(QObject* files)
{
    CollectionPut::put(this, m_files, files, this, WindowClass, QStringLiteral("colFiles"), WindowClass);
}
QObject* QuarroDoc::ZelvanScript() const { return m_zelvanScript; }

ScriptProject* QuarroDoc::scriptProject() const
{
    return m_script ? m_script->project() : nullptr;
}

void QuarroDoc::SetTheScript(Script* script)
{
    m_script = script;
    m_scriptPath = script ? script->TheFileName() : QString();
    m_zelvanScript->SetTheScript(script);
}

void QuarroDoc::SetDocumentName(const QString& name)
{
    static int untitled = 0;
    m_fileName = name;
    m_displayName = name.isEmpty() ? QStringLiteral("Untitled%1").arg(++untitled) : QFileInfo(name).fileName();
    setWindowTitle(m_displayName);
}

QString QuarroDoc::Notify() const
{
    return m_frame.m_ToolStatus ? m_frame.m_ToolStatus->caption() : QString();
}

void QuarroDoc::setNotify(const QString& text)
{
    m_frame.SetStatus(false, text);
    QCoreApplication::processEvents();
}

void QuarroDoc::showStatus(const QString& text)
{
    setNotify(text);
}

void QuarroDoc::stopScriptRun()
{
    m_shell.host().setRunEnabled(false);
}

QString QuarroDoc::rawDataFolder() const
{
    return m_frame.m_InitRawDir;
}

void QuarroDoc::setPositionCaptions(const QString& column, const QString& row)
{
    if (StatusPanel* panel = m_frame.bands()->statusPanel(QStringLiteral("sbPos1")))
        panel->setCaption(column);
    if (StatusPanel* panel = m_frame.bands()->statusPanel(QStringLiteral("sbPos2")))
        panel->setCaption(row);
}

void QuarroDoc::InternalRefresh()
{
    m_surface->setVisible(true);
}

bool QuarroDoc::hasObjectDatabase()
{
    if (m_loaded)
        return true;
    if (ObjectDatabase(m_frame.ObjectConnection).isAvailable()) {
        m_loaded = true;
        return true;
    }
    MessageService::show(QStringLiteral("Unable to create recordset. Please install MDAC.  This can be found on your "
                                        "Zelvan CD in the MDAC folder."),
                         QStringLiteral("Data Access Error..."), MessageService::Icon::Critical);
    hide();
    // The main window unloads a window whose open failed; a new one unloads itself.
    QWidget* frame = parentWidget() ? parentWidget() : this;
    frame->hide();
    frame->deleteLater();
    return false;
}

bool QuarroDoc::InternalNew()
{
    if (!hasObjectDatabase())
        return false;
    SetDocumentName(QString());
    m_shell.documents().Add(m_document);
    m_dirty = false;
    m_surface->setVisible(true);
    return true;
}

bool QuarroDoc::InternalOpen(const QString& path, bool isDisplayErrors)
{
    if (!hasObjectDatabase())
        return false;
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        if (isDisplayErrors)
            MessageService::show(QStringLiteral("Unable to open the file '%1'.").arg(path),
                                 QStringLiteral("Unable to open file..."), MessageService::Icon::Critical);
        return false;
    }
    if (!isCompoundDocument(path) && QuilletReader::isQuilletHeader(firstLine(path))) {
        m_currentOverlayFile = path;
        return InternalRawNew(path, path);
    }
    // Compound documents and the version-3 dialect are read by readers of their own, not built here yet.
    if (isDisplayErrors)
        MessageService::show(NotADataFile, QStringLiteral("Zelvan Orvalis Error (%1)").arg(HResult::Fail),
                             MessageService::Icon::Warning);
    return false;
}

bool QuarroDoc::InternalRawNew(const QString& path, const QString& newName)
{
    if (!m_overlaying) {
        makeDocumentProject();
        SetDocumentName(newName);
        m_document->AddNameEntry();
        m_shell.documents().Add(m_document);
    }
    if (QProgressBar* progress = m_frame.progressBar()) {
        progress->setRange(0, 100);
        progress->setValue(0);
    }
    const bool read = ScanDataFile(path);
    if (m_overlaying)
        return read;
    if (!read)
        return false;
    m_files->AddFile(new ZelvanFile(path));
    m_frame.SetStatus(false, QStringLiteral("Executing Script..."));
    if (!m_script) {
        // A new document needs the analysis script that its TAG line names.
        MessageService::show(NotADataFile, QStringLiteral("Zelvan Orvalis Error (%1)").arg(HResult::Fail),
                             MessageService::Icon::Warning);
        return false;
    }
    m_menu->HideBand();
    m_script->Run(m_document);
    m_dirty = false;
    if (m_project)
        m_project->setChanged(false);
    selectTab(1);
    m_surface->setVisible(true);
    m_menu->ShowBand();
    relayout();
    m_frame.SetStatus(false, QStringLiteral("Ready"));
    return true;
}

bool QuarroDoc::ScanDataFile(const QString& path)
{
    QuilletReader::Index index = QuilletReader::indexFile(path, m_currentOverlayFile, [this](int percent) {
        if (QProgressBar* progress = m_frame.progressBar())
            progress->setValue(percent);
    });
    if (!index.ok) {
        MessageService::show(index.error, index.errorTitle, MessageService::Icon::Critical);
        return false;
    }
    auto dropEntries = [&index] {
        qDeleteAll(index.entries);
        index.entries.clear();
    };
    if (index.hasTag && index.tag != m_analysisTag && m_overlaying) {
        if (!modUtilities::IsOverlayScript(index.tag, m_scriptPath)) {
            MessageService::show(QStringLiteral("Selected file has tag '%1' which cannot overlay with the current "
                                                "analysis tag '%2'.")
                                     .arg(index.tag, m_analysisTag),
                                 QStringLiteral("Unable to overlay..."), MessageService::Icon::Warning);
            dropEntries();
            return false;
        }
    } else if (index.hasTag && !m_overlaying) {
        m_scriptPath = m_shell.qcMode() && !m_shell.QCScriptPath().isEmpty() ? m_shell.QCScriptPath()
                                                                               : modUtilities::ScriptPathFromTag(index.tag);
        if (m_scriptPath == modUtilities::NoScript || !LoadAnalysisScript()) {
            dropEntries();
            return false;
        }
        m_zelvanScript->SetTheScript(m_script);
        m_scriptPath = m_script->TheFileName();
        m_analysisTag = index.tag;
        try {
            if (m_project)
                m_project->addReferenceFromFile(m_scriptPath);
        } catch (const AutomationError&) {
            MessageService::show(QStringLiteral("Bad reference in ZScript."), QStringLiteral("Unable to use script file..."),
                                 MessageService::Icon::Critical);
            dropEntries();
            return false;
        }
    }
    int added = 0;
    for (ZelvanObject* entry : std::as_const(index.entries))
        added += m_objects->AddWrapper(entry) ? 1 : 0;
    index.entries.clear();
    ReadAcquisitionVersion();
    // An overlaid file whose every object is already there (the same file in other letter case) adds nothing.
    return !m_overlaying || added > 0;
}

void QuarroDoc::ReadAcquisitionVersion()
{
    ZelvanObject* entry = m_objects->find(m_currentOverlayFile + QStringLiteral("!TRELLIUMVERSION"));
    if (!entry || entry->loaded())
        return;
    try {
        parseObject(*entry);
    } catch (const AutomationError&) {
    }
}

bool QuarroDoc::LoadAnalysisScript()
{
    auto* script = new Script(m_shell);
    if (script->InternalOpen(m_scriptPath, false)) {
        m_script = script;
        return true;
    }
    const QString inFolder = m_shell.scriptFolder() + QLatin1Char('/') + QFileInfo(m_scriptPath).fileName();
    if (script->InternalOpen(inFolder, false)) {
        m_scriptPath = inFolder;
        m_script = script;
        return true;
    }
    delete script;
    for (const QString& candidate : {m_scriptPath, inFolder}) {
        try {
            if (auto* open = qobject_cast<Script*>(m_shell.scripts().Item(candidate))) {
                m_scriptPath = candidate;
                m_script = open;
                return true;
            }
        } catch (const AutomationError&) {
        }
    }
    MessageService::show(QStringLiteral("Unable to open specified Analysis Script.  Please check the Tag assignment "
                                        "and make sure the script is in the appropriate directory."),
                         QStringLiteral("Script not loaded..."), MessageService::Icon::Warning);
    m_script = nullptr;
    return false;
}

bool QuarroDoc::InternalAdd(const QString& path, bool showErrors)
{
    for (ZelvanFile* file : m_files->files())
        if (file->path() == path)
            return false;
    if (isCompoundDocument(path))
        return false;
    const QString line = firstLine(path);
    if (line.startsWith(QLatin1String("QUILLET"))) {
        const int before = m_objects->Count();
        OverlayScope scope(m_overlaying, m_currentOverlayFile, path);
        const bool read = InternalRawNew(path, path);
        if (!read) // nothing of a failed overlay stays
            while (m_objects->Count() > before)
                m_objects->Remove(m_objects->Count());
        return read;
    }
    if (showErrors)
        MessageService::show(QStringLiteral("This is not a valid Zelvan Data file."), MainFrame::applicationTitle(),
                             MessageService::Icon::Warning);
    return false;
}

void QuarroDoc::InternalReload()
{
    // The file must still read before anything is emptied: otherwise the document stays as it is.
    const QuilletReader::Index check = QuilletReader::indexFile(m_fileName, m_fileName);
    qDeleteAll(check.entries);
    if (!check.ok) {
        MessageService::show(check.error, check.errorTitle, MessageService::Icon::Critical);
        return;
    }
    m_surface->setVisible(false);
    m_menu->ResetBand();
    newCollections();
    m_reloaded = true;
    m_surface->setTabCaption(1, FirstPageName);
    setWindowTitle(m_displayName);
    if (ScriptProject* project = scriptProject())
        project->setChanged(false);
    m_dirty = false;
    if (m_script && !m_script->IsLocked() && m_script->Unload())
        m_shell.scripts().Remove(m_script);
    m_script = nullptr;
    InternalOpen(m_fileName, false);
}

void QuarroDoc::Update()
{
    for (ZelvanPage* page : m_pages->pages()) {
        const int number = page->index();
        while (m_surface->tabCount() < number)
            m_surface->appendTab(page->Caption());
        m_surface->selectTab(number);
        m_surface->setTabCaption(number, page->Caption());
        for (ZelvanObject* entry : page->Objects()->entries()) {
            if (entry->objectType().isEmpty())
                continue;
            try {
                addControl(entry->objectType(), entry->key(), m_surface->panel(number));
            } catch (const AutomationError&) {
            }
        }
    }
}

void QuarroDoc::parseObject(ZelvanObject& entry)
{
    QuilletReader::parseObject(entry, ObjectDatabase(m_frame.ObjectConnection));
}

QString QuarroDoc::firstFilePath() const
{
    return m_files && m_files->Count() > 0 ? m_files->files().first()->path() : QString();
}

float QuarroDoc::scaleWidth() const
{
    return float(pixelsToTwips(width(), logicalDpiX()));
}

float QuarroDoc::scaleHeight() const
{
    return float(pixelsToTwips(height(), logicalDpiY()));
}

void QuarroDoc::relayout()
{
    const float sw = scaleWidth();
    const float sh = scaleHeight();
    m_document->RaiseResize(qint32(std::nearbyint(sw - 480)), qint32(std::nearbyint(sh - 796)));
    m_surface->setUpdatesEnabled(false);
    if (m_pages)
        m_pages->layOut(sw, sh);
    m_surface->setUpdatesEnabled(true);
}

void QuarroDoc::showEvent(QShowEvent* event)
{
    DocumentWindowBase::showEvent(event);
    if (m_maximised)
        return;
    m_maximised = true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->showMaximized();
}

void QuarroDoc::resizeEvent(QResizeEvent* event)
{
    DocumentWindowBase::resizeEvent(event);
    relayout();
}

QObject* QuarroDoc::addControl(const QString& progId, const QString& name, QWidget* container)
{
    return m_surface->addControl(progId, name, container);
}

bool QuarroDoc::removeControl(QObject* control) { return m_surface->removeControl(control); }
void QuarroDoc::removeRuntimeControls() { m_surface->removeRuntimeControls(); }
int QuarroDoc::tabCount() const { return m_surface->tabCount(); }
int QuarroDoc::appendTab(const QString& caption) { return m_surface->appendTab(caption); }
void QuarroDoc::removeTab(int number) { m_surface->removeTabNumber(number); }
void QuarroDoc::setTabCaption(int number, const QString& caption) { m_surface->setTabCaption(number, caption); }
QWidget* QuarroDoc::tabPanel(int number) { return m_surface->panel(number); }
int QuarroDoc::selectedTab() const { return m_surface->selectedTab(); }
void QuarroDoc::selectTab(int number) { m_surface->selectTab(number); }

bool QuarroDoc::FileSave()
{
    // Compound documents are written by the document store, which this window does not have yet.
    MessageService::show(QStringLiteral("Saving documents is not available yet."), QStringLiteral("Unable to save..."),
                         MessageService::Icon::Warning);
    return false;
}

bool QuarroDoc::queryClose()
{
    return !m_dirty || m_frame.askToSaveBeforeClosing(m_displayName, this, [this] { return FileSave(); });
}

/*
 * Runs one document window. It creates or opens a document from a raw data file, a compound
 * container or a version-3 text file, and fills the object, page and file collections. It binds
 * the analysis script named by the data's tag and runs it to lay out the pages, then saves
 * everything back into a compound container. State shared across reading and saving: m_storage
 * holds the open container, m_project the document's script project, and m_keptProject a stored
 * project that was not run. A compound document opens through InternalOpen, InternalOpenCompound,
 * ReadDocumentInfo and ReadDocumentBody, then the script run. The same info and body writers fill
 * both the file and the four undo slots.
 */
#include "QuarroDoc.h"

#include "AppShell.h"
#include "Application.h"
#include "AutomationError.h"
#include "BandHost.h"
#include "BandTool.h"
#include "CommonDialogService.h"
#include "CompoundFile.h"
#include "CompoundStorage.h"
#include "CompoundStream.h"
#include "CollectionPut.h"
#include "Document.h"
#include "DocumentBody.h"
#include "DocumentInfo.h"
#include "Documents.h"
#include "DocumentStream.h"
#include "GlobalProject.h"
#include "MainFrame.h"
#include "MessageService.h"
#include "modUtilities.h"
#include "ObjectDatabase.h"
#include "OptionsGeneral.h"
#include "PageQuadrant.h"
#include "PageSurface.h"
#include "QuilletClasses.h"
#include "QuilletReader.h"
#include "Script.h"
#include "ScriptHost.h"
#include "ScriptLookups.h"
#include "ScriptProject.h"
#include "ScriptProjectFile.h"
#include "Scripts.h"
#include "StatusPanel.h"
#include "StorageResult.h"
#include "Version3Reader.h"
#include "Version3Tags.h"
#include "ZDataFile.h"
#include "ZelvanFiles.h"
#include "ZelvanGrid.h"
#include "ZelvanMenu.h"
#include "ZelvanObject.h"
#include "ZelvanObjects.h"
#include "ZelvanOptions.h"
#include "ZelvanPage.h"
#include "ZelvanPages.h"
#include "ZelvanScript.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Every new, emptied or reloaded document gives this name and caption to its first page and tab 1.
const QString FirstPageName = QStringLiteral("ZelvanPage");
const QString NotADataFile = QStringLiteral("This is not a valid Zelvan Data File.");

// The first line of a file (empty when it cannot be read).
QString firstLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // At most 4096 bytes are read, so a file without line breaks is not loaded whole; Latin-1 maps
    // each byte to exactly one character.
    return QString::fromLatin1(file.readLine(4096)).trimmed();
}

// Copies every element of one storage into another, streams byte for byte, except the names skipped.
void copyElements(const CompoundStorage& from, CompoundStorage to, const QStringList& skipped = {})
{
    for (const QString& name : from.streamNames()) {
        if (skipped.contains(name, Qt::CaseInsensitive))
            continue;
        const QByteArray bytes = from.openStream(name)->readAll();
        // A write that stores fewer bytes than it was given throws, so a half-copied stream is
        // never passed over in silence.
        if (to.createStream(name)->write(bytes) != bytes.size())
            throw AutomationError(QStringLiteral("The stream \"%1\" could not be copied.").arg(name),
                                  QStringLiteral("QuarroDoc"), StorageResult::CommitFailed);
    }
    // Sub-storages are copied by recursion, but the skip list applies only at the top level:
    // nested elements are always copied whole.
    for (const QString& name : from.storageNames())
        if (!skipped.contains(name, Qt::CaseInsensitive))
            copyElements(from.openStorage(name), to.createStorage(name));
}

// What a document's container holds besides the document's own two streams (its script project), copied
// into memory; null when it cannot be read.
std::shared_ptr<CompoundFile> keepStoredProject(const CompoundFile& container)
{
    try {
        std::shared_ptr<CompoundFile> kept = CompoundFile::createInMemory();
        // The two streams the document writes for itself are skipped, because every save writes
        // them anew.
        copyElements(container.root(), kept->root(), {QStringLiteral("ThisDocument"), QStringLiteral("DocumentInfo")});
        return kept;
    } catch (const AutomationError&) {
        // Any failed copy throws away the whole in-memory copy, so the caller gets either
        // everything or null.
        return nullptr;
    }
}

// A compound document (a storage container) cannot be read as a data file.
bool isCompoundDocument(const QString& path)
{
    return ZDataFile::looksLikeContainer(path);
}

const QString CouldNotOpen = QStringLiteral("This file could not be opened.  It may have been moved or deleted.");
const QString InUseByAnother = QStringLiteral("This file is already in use by another process. Make sure it is closed in "
                                              "all other programs, including the Trellium.");

// Is a text file refused to this program (reading not permitted) or locked by another process (an exclusive
// lock of either kind held on it, as a writing program holds it)?
bool textFileInUse(const QString& path)
{
    // The descriptor is only used to probe locks; O_NONBLOCK keeps the open from waiting on
    // special files.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == EACCES || errno == EPERM;
    // A non-blocking shared flock fails with EWOULDBLOCK only while another holder has an
    // exclusive flock.
    bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    // When the shared lock was taken, it is dropped at once so the probe does not hold the file.
    // Record locks are checked next, since flock does not see them.
    if (!locked) {
        ::flock(fd, LOCK_UN);
        struct flock probe = {};
        probe.l_type = F_RDLCK;
        probe.l_whence = SEEK_SET;
        // F_GETLK for a read lock reports any conflicting record lock, which means a write lock,
        // by leaving its type in l_type; F_UNLCK means nothing is in the way.
        locked = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    }
    ::close(fd);
    return locked;
}
const QString UnableToSave = QStringLiteral("Unable to save...");

// The main window's busy pointer for as long as it lives.
struct BusyPointer
{
    // The override cursor is restored on every way out of the scope, including early returns and
    // exceptions.
    BusyPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }
};

// Is path inside folder (both resolved)?
bool isInside(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    // canonicalPath is empty for a path that does not exist, so a missing file or folder is never
    // inside.
    const QString dir = QFileInfo(path).canonicalPath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    // The added slash keeps a folder "/data" from counting "/data2/x" as inside it.
    return !dir.isEmpty() && !root.isEmpty() && (dir == root || dir.startsWith(root + QLatin1Char('/')));
}

// Resets the overlaying flag and the file being read however the read ends.
struct OverlayScope
{
    // The flag and the path stay set for the whole overlay read, which InternalRawNew and
    // ScanDataFile test, and they are cleared even when the read throws.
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
    // Each document's menu band gets a name of its own from modUtilities, so it does not collide
    // with another window's band.
    m_menu->CreateBand(modUtilities::NextMenuName());
    m_menu->AttachToWindow(this);
    // The position panels start empty for every document.
    for (const char* panel : {"sbPos1", "sbPos2", "sbPos3", "sbPos4"})
        if (StatusPanel* p = frame.bands()->statusPanel(QLatin1String(panel)))
            p->setCaption(QString());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_surface);
    // The surface stays hidden until a new, opened or reloaded document is ready to show.
    m_surface->setVisible(false);
    setMinimumSize(320, 200);
    // Without an application, the undo option keeps the value the member starts with.
    if (Application* app = shell.application())
        m_allowUndo = app->options().General()->AllowUndo();
    // The undo slots must exist before FileSaveUndo can write a snapshot into them.
    makeUndoStore();
    newCollections();
}

QuarroDoc::~QuarroDoc()
{
    // The document leaves the shell's list and its project is closed before the collections are
    // dropped.
    ReleaseDocument();
    CollectionPut::drop(this, m_pages);
    CollectionPut::drop(this, m_objects);
    CollectionPut::drop(this, m_files);
}

void QuarroDoc::makeDocumentProject()
{
    // Any earlier project is closed first, so making the project again does not leave a second one
    // open in the host.
    closeDocumentProject();
    m_project = m_shell.host().addProject(QStringLiteral("Zdata"));
    for (GlobalProject* global : {m_shell.standardGlobalProject(), m_shell.customGlobalProject()}) {
        // A global project that refuses the reference is skipped, and the document's project is
        // still made.
        try {
            if (global && global->GetTheProject())
                global->AddReferenceToGlobalProject(m_project);
        } catch (const AutomationError&) {
        }
    }
    m_itemName = QStringLiteral("ThisDocument");
    m_project->addHostItem(m_itemName, m_document);
    // A new project counts as unchanged, so it does not by itself prompt for saving.
    m_project->setChanged(false);
    watchProject();
}

void QuarroDoc::watchProject()
{
    if (!m_project)
        return;
    m_project->setDisplayName(m_displayName);
    // A save requested from the script project saves the whole document through the same path as
    // the menu.
    connect(m_project, &ScriptProject::saveRequested, this, [this] { FileSave(); });
    connect(m_project, &ScriptProject::viewRequested, this, [this](const QString&) {
        if (isVisible())
            setFocus();
    });
}

void QuarroDoc::closeDocumentProject()
{
    if (m_project)
        m_project->close();
    m_project = nullptr;
}

void QuarroDoc::ReleaseDocument()
{
    // The document leaves the shell's list and closes its project before the script is released.
    m_shell.documents().Remove(m_document);
    closeDocumentProject();
    // The script is unloaded only when nothing locks it, and leaves the shell's list only when the
    // unload succeeds; either way this window lets go of it.
    if (m_script && !m_script->IsLocked() && m_script->Unload())
        m_shell.scripts().Remove(m_script);
    m_script = nullptr;
}

void QuarroDoc::newCollections()
{
    // Only collections this window owns are cleared before the drops; the three are then made
    // anew.
    if (CollectionPut::owns(this, m_pages))
        m_pages->Clear();
    if (CollectionPut::owns(this, m_objects))
        m_objects->Clear();
    CollectionPut::drop(this, m_pages);
    CollectionPut::drop(this, m_objects);
    CollectionPut::drop(this, m_files);
    // The new collections start with one page: index 1, named and captioned with FirstPageName.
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

void QuarroDoc::SetTheScript(QObject* object)
{
    auto* script = qobject_cast<Script*>(object);
    m_script = script;
    m_scriptPath = script ? script->TheFileName() : QString();
    m_zelvanScript->SetTheScript(script);
}

void QuarroDoc::SetDocumentName(const QString& name)
{
    m_fileName = name;
    if (!name.isEmpty()) {
        QString folder, base, extension;
        modUtilities::SplitPath(name, folder, base, extension);
        m_displayName = base + QLatin1Char('.') + extension;
    } else {
        // One more than the largest number of the other windows captioned "Untitled<number>".
        int largest = 0;
        for (DocumentWindow* window : m_frame.documentWindows()) {
            const QString caption = window->windowTitle();
            // The window itself is skipped, as is any caption that does not start with "Untitled"
            // in any letter case.
            if (window == this || caption.left(8).compare(QLatin1String("Untitled"), Qt::CaseInsensitive) != 0)
                continue;
            bool numeric = false;
            // Example: with windows captioned Untitled1 and untitled3 this one becomes Untitled4;
            // a suffix such as "2a" fails toShort and is ignored.
            const int number = caption.mid(8).toShort(&numeric);
            if (numeric && number > largest)
                largest = number;
        }
        m_displayName = QStringLiteral("Untitled%1").arg(largest + 1);
    }
    if (m_project)
        m_project->setDisplayName(m_displayName);
}

void QuarroDoc::refreshCaption()
{
    setWindowTitle(m_displayName);
}

QString QuarroDoc::Notify() const
{
    return m_frame.m_ToolStatus ? m_frame.m_ToolStatus->caption() : QString();
}

void QuarroDoc::setNotify(const QString& text)
{
    m_frame.SetStatus(false, text);
    m_shell.scriptNotice(text);
    // Pending events are processed so the status text shows at once, even while a long script step
    // keeps running.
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

const OptionsGrid* QuarroDoc::gridOptions() const
{
    const Application* application = m_shell.application();
    return application ? application->options().Grid() : nullptr;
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
    // The connection is checked once per window; after one success, later calls return at once.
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

bool QuarroDoc::InternalNew(const QString& name)
{
    if (!hasObjectDatabase())
        return false;
    makeDocumentProject();
    SetDocumentName(name);
    m_document->AddNameEntry();
    newCollections();
    m_surface->setTabCaption(1, FirstPageName);
    // A new document has no container and no stored project, so its first save goes through Save
    // As.
    m_storage.reset();
    m_projectStored = false;
    refreshCaption();
    // The document joins the shell's list only once its project, name and collections exist.
    m_shell.documents().Add(m_document);
    m_project->setChanged(false);
    m_dirty = false;
    m_surface->setVisible(true);
    return true;
}

bool QuarroDoc::InternalOpen(const QString& path, bool isDisplayErrors)
{
    if (!hasObjectDatabase())
        return false;
    const QFileInfo info(path);
    if (!info.isFile()) {
        if (isDisplayErrors)
            MessageService::show(CouldNotOpen, path, MessageService::Icon::Warning);
        return false;
    }
    // The first bytes tell a compound document from a text data file.
    const bool compound = isCompoundDocument(path);
    // Only text files are probed for locks; for a container, in-use is judged from the error of
    // ZDataFile::open.
    if (!compound && textFileInUse(path)) {
        if (isDisplayErrors)
            MessageService::show(InUseByAnother, path, MessageService::Icon::Warning);
        return false;
    }
    if (compound) {
        try {
            m_storage = ZDataFile::open(path);
        } catch (const AutomationError& e) {
            // Each reason is said as it is: a document another window or program holds is in use, not gone; a
            // container the storage refuses (a save cut off, a bound exceeded, tables not its own) names why.
            if (isDisplayErrors) {
                if (e.number() == StorageResult::InUse)
                    MessageService::show(InUseByAnother, path, MessageService::Icon::Warning);
                else if (e.number() == StorageResult::NotCompoundFile)
                    MessageService::show(QStringLiteral("The document could not be read: %1").arg(e.description()), path,
                                         MessageService::Icon::Warning);
                else
                    MessageService::show(CouldNotOpen, path, MessageService::Icon::Warning);
            }
            return false;
        }
        // An open that returns no container without throwing falls through to the text readers
        // below.
        if (m_storage)
            return InternalOpenCompound(path, isDisplayErrors);
    }
    // A Quillet header makes the file a raw data file, read as a new document named after its
    // path; anything else is tried as a version-3 file.
    if (QuilletReader::isQuilletHeader(firstLine(path))) {
        BusyPointer busy;
        // The path is set before the read, because ScanDataFile passes it to the indexer and
        // ReadAcquisitionVersion finds the version object by it.
        m_currentOverlayFile = path;
        return InternalRawNew(path, path);
    }
    return openVersion3(path, isDisplayErrors);
}

bool QuarroDoc::InternalRawNew(const QString& path, const QString& newName)
{
    // An overlay adds to the open document, so it gets no new project, name or entry in the
    // shell's list.
    if (!m_overlaying) {
        makeDocumentProject();
        SetDocumentName(newName);
        refreshCaption();
        m_document->AddNameEntry();
        m_shell.documents().Add(m_document);
    }
    if (QProgressBar* progress = m_frame.progressBar()) {
        progress->setRange(0, 100);
        progress->setValue(0);
    }
    const bool read = ScanDataFile(path);
    // An overlay returns after the scan, without running the script again or listing the file in
    // m_files here.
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
    // The band stays hidden while the script runs, and showOpenedDataFile shows it again.
    m_menu->HideBand();
    m_script->Run(m_document);
    return showOpenedDataFile();
}

bool QuarroDoc::showOpenedDataFile()
{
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
    // The frame's progress bar follows the indexing from 0 to 100.
    QuilletReader::Index index = QuilletReader::indexFile(path, m_currentOverlayFile, [this](int percent) {
        if (QProgressBar* progress = m_frame.progressBar())
            progress->setValue(percent);
    });
    if (!index.ok) {
        MessageService::show(index.error, index.errorTitle, MessageService::Icon::Critical);
        return false;
    }
    // Entries not yet handed to the collection belong to this function and are deleted on each
    // early return.
    auto dropEntries = [&index] {
        qDeleteAll(index.entries);
        index.entries.clear();
    };
    // Three cases: an overlay with a different tag needs an overlay script for that tag; a new
    // document with a tag binds the script its tag names; an overlay with the same tag, or any
    // file without a tag, reads on unchanged.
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
        // In QC mode, a QC script path that is set replaces the script named by the tag.
        m_scriptPath = m_shell.qcMode() && !m_shell.QCScriptPath().isEmpty() ? m_shell.QCScriptPath()
                                                                               : modUtilities::ScriptPathFromTag(index.tag);
        if (!BindAnalysisScript(index.tag)) {
            dropEntries();
            return false;
        }
    }
    int added = 0;
    // Each entry is offered to the collection; a refused entry adds nothing to the count.
    for (ZelvanObject* entry : std::as_const(index.entries))
        added += m_objects->AddWrapper(entry) ? 1 : 0;
    // Every entry has been offered to the collection, so none is deleted here any more.
    index.entries.clear();
    ReadAcquisitionVersion();
    // An overlaid file whose every object is already there (the same file in other letter case) adds nothing.
    return !m_overlaying || added > 0;
}

void QuarroDoc::ReadAcquisitionVersion()
{
    // The acquisition version is an object of the file just read, named with a version suffix. It
    // is parsed only when present and not yet loaded, and a parse error is ignored.
    ZelvanObject* entry = m_objects->find(m_currentOverlayFile + QStringLiteral("!TRELLIUMVERSION"));
    if (!entry || entry->loaded())
        return;
    try {
        parseObject(*entry);
    } catch (const AutomationError&) {
    }
}

// Loads the analysis script at m_scriptPath, binds it to the document under the tag and references it from the
// document's project; false (with its message shown) when any step fails.
bool QuarroDoc::BindAnalysisScript(const QString& tag)
{
    // NoScript marks a tag that names no script; binding then fails without a message here.
    if (m_scriptPath == modUtilities::NoScript || !LoadAnalysisScript())
        return false;
    m_zelvanScript->SetTheScript(m_script);
    // The path is taken from the loaded script, which may have been found in the scripts folder
    // rather than at the first path tried.
    m_scriptPath = m_script->TheFileName();
    m_analysisTag = tag;
    try {
        // A reference that cannot be added fails the bind even though m_script stays loaded.
        if (m_project)
            m_project->addReferenceFromFile(m_scriptPath);
    } catch (const AutomationError&) {
        MessageService::show(QStringLiteral("Bad reference in ZScript."), QStringLiteral("Unable to use script file..."),
                             MessageService::Icon::Critical);
        return false;
    }
    return true;
}

bool QuarroDoc::LoadAnalysisScript()
{
    // One Script object tries both paths and is deleted only after both fail.
    auto* script = new Script(m_shell);
    if (script->InternalOpen(m_scriptPath, false)) {
        m_script = script;
        return true;
    }
    // Why each place failed, for the message: the user is to learn which script and what kept it shut.
    QStringList reasons{script->openError()};
    // The second try is the same file name in the shell's scripts folder.
    const QString inFolder = m_shell.scriptFolder() + QLatin1Char('/') + QFileInfo(m_scriptPath).fileName();
    if (script->InternalOpen(inFolder, false)) {
        m_scriptPath = inFolder;
        m_script = script;
        return true;
    }
    // Each distinct reason is listed once, and empty reasons are dropped before the message.
    if (!reasons.contains(script->openError()))
        reasons << script->openError();
    reasons.removeAll(QString());
    delete script;
    // Last, a script the shell already has open under either path is reused; a lookup that throws
    // counts as not found.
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
                                        "and make sure the script is in the appropriate directory.") +
                             QStringLiteral("\n\n") + reasons.join(QLatin1Char('\n')),
                         QStringLiteral("Script not loaded..."), MessageService::Icon::Warning);
    m_script = nullptr;
    return false;
}

bool QuarroDoc::InternalAdd(const QString& path, bool showErrors)
{
    // A path already listed is refused; the comparison is exact, so a path that differs only in
    // letter case passes this test.
    for (ZelvanFile* file : m_files->files())
        if (file->path() == path)
            return false;
    // Compound documents are never overlaid onto an open document.
    if (isCompoundDocument(path))
        return false;
    const QString line = firstLine(path);
    // A first line starting with QUILLET is overlaid as raw data; any other file goes to the
    // version-3 overlay.
    if (line.startsWith(QLatin1String("QUILLET"))) {
        // The object count before the read lets a failed overlay be rolled back.
        const int before = m_objects->Count();
        OverlayScope scope(m_overlaying, m_currentOverlayFile, path);
        const bool read = InternalRawNew(path, path);
        // Objects are removed by 1-based index from the end. Example: 10 objects before and 14
        // after a failed read means items 14, 13, 12 and 11 are removed.
        if (!read) // nothing of a failed overlay stays
            while (m_objects->Count() > before)
                m_objects->Remove(m_objects->Count());
        return read;
    }
    return overlayVersion3(path, showErrors);
}

bool QuarroDoc::fileReadsAgain()
{
    if (isCompoundDocument(m_fileName)) {
        // The window holds its container; the check opens it anew once that hold is let go, and takes the hold
        // back when the file does not read.
        const bool projectInFile = m_project && m_storage && m_project->storage() == m_storage;
        if (projectInFile)
            m_project->setStorage(nullptr);
        m_storage.reset();
        QString why;
        try {
            const std::shared_ptr<CompoundFile> probe = ZDataFile::open(m_fileName);
            // Both streams the compound reader needs are opened. On success the window keeps no
            // container, and the open that follows in InternalReload takes it again.
            probe->root().openStream(QStringLiteral("DocumentInfo"));
            probe->root().openStream(QStringLiteral("ThisDocument"));
            return true;
        } catch (const AutomationError& e) {
            why = e.description();
        }
        try {
            // On failure the hold is taken back, so the document keeps its file as before.
            m_storage = ZDataFile::open(m_fileName);
        } catch (const AutomationError&) {
            m_storage.reset(); // the next save makes the file anew
        }
        if (projectInFile)
            m_project->setStorage(m_storage);
        MessageService::show(QStringLiteral("The document could not be read: %1").arg(why), m_fileName,
                             MessageService::Icon::Warning);
        return false;
    }
    if (!QuilletReader::isQuilletHeader(firstLine(m_fileName))) {
        QStringList candidates;
        QString refusal;
        {
            // The tag database exists only inside this block, and is gone before any message is
            // shown.
            const Version3Tags tags(tagDatabasePath());
            candidates = Version3Reader::fileTagCandidates(m_fileName, tags, &refusal);
        }
        if (!refusal.isEmpty()) {
            MessageService::show(refusal, QStringLiteral("File Error..."), MessageService::Icon::Critical);
            return false;
        }
        if (candidates.isEmpty()) {
            MessageService::show(QStringLiteral("This is not a valid Zelvan Data File."),
                                 QStringLiteral("Zelvan Orvalis Error (0)"), MessageService::Icon::Warning);
            return false;
        }
        return true;
    }
    // The file is indexed only as a check, so its entries are deleted at once.
    const QuilletReader::Index check = QuilletReader::indexFile(m_fileName, m_fileName);
    qDeleteAll(check.entries);
    if (!check.ok) {
        MessageService::show(check.error, check.errorTitle, MessageService::Icon::Critical);
        return false;
    }
    return true;
}

void QuarroDoc::InternalReload()
{
    // The file must still read before anything is emptied: otherwise the document stays as it is.
    if (!fileReadsAgain())
        return;
    // From here on the document is emptied, its script released, and the file read again through
    // InternalOpen with errors not shown.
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
    m_initialized = false;
    InternalOpen(m_fileName, false);
}

void QuarroDoc::Update()
{
    DocumentBody::rebuildControls(*m_pages, *this);
}

void QuarroDoc::parseObject(ZelvanObject& entry)
{
    // A database object is made for each parse; it holds only the frame's connection name.
    QuilletReader::parseObject(entry, ObjectDatabase(m_frame.ObjectConnection));
}

QString QuarroDoc::firstFilePath() const
{
    return m_files && m_files->Count() > 0 ? m_files->files().first()->path() : QString();
}

float QuarroDoc::scaleWidth() const
{
    // Example: 800 pixels at 96 dpi give 800 × 1440 / 96 = 12000 twips.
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
    // The size raised to the document is the page frame: 480 twips narrower and 796 shorter than
    // the window, the same full width and height PageQuadrant uses. Example: 12000 wide gives
    // 11520.
    m_document->RaiseResize(qint32(std::nearbyint(sw - 480)), qint32(std::nearbyint(sh - 796)));
    // Painting is held back while every page moves its places, so the surface paints once at the
    // end.
    m_surface->setUpdatesEnabled(false);
    if (m_pages)
        m_pages->layOut(sw, sh);
    m_surface->setUpdatesEnabled(true);
}

void QuarroDoc::showEvent(QShowEvent* event)
{
    DocumentWindowBase::showEvent(event);
    // Maximising happens only on the first show; later shows keep the size the user chose.
    if (m_maximised)
        return;
    m_maximised = true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->showMaximized();
}

void QuarroDoc::resizeEvent(QResizeEvent* event)
{
    DocumentWindowBase::resizeEvent(event);
    // Every resize lays the pages out again for the new size in twips.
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

// Compound documents ---------------------------------------------------------------------------------------------

QString QuarroDoc::trustedScriptPath(const QString& storedPath) const
{
    // Backslashes become slashes first, so a stored path written with either separator yields its
    // last part: "x\\y\\name" gives "name".
    const QString name = QFileInfo(QString(storedPath).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    if (name.isEmpty())
        return QString();
    // Only the shell's scripts folder and the default scripts folder are searched; the first that
    // holds the file name wins, and an empty folder is skipped.
    QStringList folders{m_shell.scriptFolder(), OptionsGeneral::defaultScriptFolder()};
    folders.removeDuplicates();
    for (const QString& folder : std::as_const(folders)) {
        const QString candidate = QDir(folder).filePath(name);
        if (!folder.isEmpty() && QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

bool QuarroDoc::mayRunDocumentScripts(const QString& path) const
{
    // A document inside the raw-data or document folders runs its scripts without any question.
    if (Application* app = m_shell.application())
        for (const QString& folder : {app->options().General()->PathRawData(), app->options().General()->PathZdata()})
            if (isInside(path, folder))
                return true;
    // In QC mode nobody is asked, so a document outside those folders does not run its scripts.
    if (m_shell.qcMode())
        return false;
    const int answer = MessageService::show(
        QStringLiteral("The document \"%1\" lies outside your data folders and holds scripts of its own. Run its "
                       "scripts?\n\nNo opens its pages and data without them.")
            .arg(QFileInfo(path).fileName()),
        MainFrame::applicationTitle(), MessageService::Icon::Question, MessageService::Yes | MessageService::No);
    return answer == MessageService::Yes;
}

ScriptProject* QuarroDoc::openStoredProject(const QString& itemName)
{
    // The project is read into a store of its own, with every file reference resolved by its file name inside
    // the folders of scripts and global projects: a document never makes the program open a project elsewhere.
    try {
        ScriptProjectImage image = ScriptProjectImage::read(m_storage->root());
        std::vector<ScriptProjectImage::Reference> kept;
        const QString globals = QFileInfo(m_shell.CommonAppDataFolder() + QStringLiteral("/Global Projects")).absoluteFilePath();
        for (ScriptProjectImage::Reference reference : image.references) {
            // References that are not file references are kept unchanged.
            if (reference.kind != qint32(ScriptProject::ReferenceKind::File)) {
                kept.push_back(reference);
                continue;
            }
            // A file reference is sought in turn in the scripts folders, then among the loaded
            // global projects of that file name, then in the Global Projects folder; a reference
            // found nowhere is dropped.
            QString found = trustedScriptPath(reference.target);
            if (found.isEmpty()) {
                const QString name = QFileInfo(QString(reference.target).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
                for (GlobalProject* global : {m_shell.standardGlobalProject(), m_shell.customGlobalProject()})
                    if (global && global->GetTheProject() && QFileInfo(global->GetTheProject()->fileName()).fileName() == name)
                        found = global->GetTheProject()->fileName();
                if (found.isEmpty() && QFileInfo(QDir(globals).filePath(name)).isFile())
                    found = QDir(globals).filePath(name);
            }
            if (found.isEmpty())
                continue;
            reference.target = found;
            kept.push_back(reference);
        }
        image.references = kept;
        // The filtered image is written to an in-memory store, and the project is opened from that
        // copy, not from the document's file.
        std::shared_ptr<CompoundFile> store = CompoundFile::createInMemory();
        image.write(store->root());
        // The document is bound as the host item under the name stored with it.
        return m_shell.host().openProject(store, false, {{itemName, m_document}});
    } catch (const AutomationError&) {
        return nullptr;
    }
}

bool QuarroDoc::InternalOpenCompound(const QString& path, bool showErrors)
{
    BusyPointer busy;
    // Every failure from here on releases the container. An empty reason fails silently, as it
    // does after LoadAnalysisScript, which has shown its own message.
    const auto failed = [&](const QString& why) {
        if (showErrors && !why.isEmpty())
            MessageService::show(QStringLiteral("The document could not be read: %1").arg(why), path,
                                 MessageService::Icon::Warning);
        m_storage.reset();
        return false;
    };
    std::unique_ptr<CompoundStream> info;
    std::unique_ptr<CompoundStream> body;
    QString itemName;
    bool stored = false;
    try {
        info = m_storage->root().openStream(QStringLiteral("DocumentInfo"));
        body = m_storage->root().openStream(QStringLiteral("ThisDocument"));
        // ThisDocument starts with the host item's name and then whether a project was stored, in
        // the same order InternalSave writes them.
        itemName = DocumentStream::readText(body->values());
        stored = DocumentStream::readBool(body->values());
    } catch (const AutomationError& e) {
        return failed(e.description());
    }
    if (!ReadDocumentInfo(info->values()))
        return failed(QStringLiteral("its document information is damaged."));
    if (!ReadDocumentBody(body->values()))
        return failed(m_bodyFailure.isEmpty() ? QStringLiteral("its pages and objects are damaged.") : m_bodyFailure);
    // What was left out is recorded together with this path, so a later save over the same file
    // asks first.
    m_leftOut = m_bodyLeftOut;
    m_leftOutFile = path;
    if (!m_leftOut.isEmpty()) {
        // An error: a QC run stops here and writes nothing.
        const QString text = QStringLiteral("Parts of the document \"%1\" could not be read and were left out:\n%2\n\n"
                                            "It is not saved over its file without your consent.")
                                 .arg(QFileInfo(path).fileName(), m_leftOut.join(QLatin1Char('\n')));
        MessageService::show(text, path, MessageService::Icon::Critical);
    }
    // Both streams are released before the container is used again by InternalNew or by the
    // project.
    info.reset();
    body.reset();
    m_projectStored = stored;
    // InternalNew also releases the container and clears m_projectStored, so the first save of
    // such a document goes through Save As.
    if (!stored) {
        // A document whose project was never stored starts empty under its name.
        InternalNew(path);
        return true;
    }
    // The analysis script is the one of that file name in the scripts folders, never a path the document names.
    const QString inScripts = trustedScriptPath(m_scriptPath);
    const QString storedName = QFileInfo(QString(m_scriptPath).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    // One that is not there is sought, and reported missing, in the scripts folder under the name the document gives.
    m_scriptPath = !inScripts.isEmpty()   ? inScripts
                   : storedName.isEmpty() ? QStringLiteral("(none)")
                                          : QDir(m_shell.scriptFolder()).filePath(storedName);
    if (!LoadAnalysisScript())
        return failed(QString());
    m_scriptPath = m_script->TheFileName();
    // The question comes only after the script has loaded, so a document whose script is missing
    // never asks it.
    const bool trusted = mayRunDocumentScripts(path);
    if (itemName.isEmpty())
        itemName = QStringLiteral("ThisDocument");
    closeDocumentProject(); // a reload replaces the project the document had
    m_keptProject.reset();
    // A stored project that was declined or fails to read is replaced below by a new project.
    m_project = trusted ? openStoredProject(itemName) : nullptr;
    if (m_project) {
        m_itemName = itemName;
        watchProject();
    } else {
        // Without its own scripts the document gets a new project of its own. The stored one is kept as the
        // file holds it, and saved with the document as it was, as long as the document's project is unchanged.
        m_keptProject = keepStoredProject(*m_storage);
        makeDocumentProject();
        // With m_projectStored false, FileSave goes through Save As.
        m_projectStored = false;
        try {
            // The new project references the analysis script; if that fails, it goes on without
            // the reference.
            m_project->addReferenceFromFile(m_scriptPath);
        } catch (const AutomationError&) {
        }
    }
    m_document->AddNameEntry();
    SetDocumentName(path);
    m_initialized = true;
    m_zelvanScript->SetTheScript(m_script);
    m_shell.documents().Add(m_document);
    refreshCaption();
    m_menu->ShowBand();
    // The script lays out the document before Load is raised and before the first layout.
    m_script->Run(m_document);
    m_document->RaiseLoad();
    relayout();
    m_surface->setVisible(true);
    m_dirty = false;
    if (m_project)
        m_project->setChanged(false);
    m_frame.SetStatus(false, QStringLiteral("Ready"));
    return true;
}

bool QuarroDoc::ReadDocumentInfo(ByteStream& stream)
{
    // Tab 1 is selected first; ReadDocumentBody selects the stored tab once the pages exist again.
    m_surface->selectTab(1);
    try {
        const DocumentInfo info = DocumentInfo::read(stream);
        m_zDataVersion = info.version;
        m_selectedTab = info.selectedTab;
    } catch (const AutomationError&) {
        return false;
    }
    return true;
}

bool QuarroDoc::WriteDocumentInfo(ByteStream& stream)
{
    DocumentInfo info;
    info.version = DocumentInfo::CurrentVersion;
    info.selectedTab = qint16(m_surface->selectedTab());
    return info.write(stream);
}

bool QuarroDoc::WriteDocumentBody(ByteStream& stream)
{
    // The file save and the undo snapshots both write the body through this method.
    DocumentBody::Parts parts{m_scriptPath, m_analysisTag, m_objects, m_pages, m_files};
    return DocumentBody::write(stream, parts, *this);
}

int QuarroDoc::placedObjectCount() const
{
    int count = 0;
    if (m_pages)
        for (ZelvanPage* page : m_pages->pages())
            count += page->Objects()->Count();
    return count;
}

bool QuarroDoc::ReadDocumentBody(ByteStream& stream)
{
    QProgressBar* progress = m_frame.progressBar();
    const auto setProgress = [progress](int value) {
        if (progress)
            progress->setValue(value);
    };
    if (progress) {
        progress->setRange(0, 100);
        setProgress(0);
    }
    if (m_frame.m_ToolProgress)
        m_frame.m_ToolProgress->setVisible(true);
    DocumentBody::Blocks blocks;
    m_bodyFailure.clear();
    try {
        blocks = DocumentBody::readBlocks(stream, *this);
    } catch (const AutomationError& e) {
        // Only an error whose source is ZelvanObjects brings its own text; other failures leave
        // m_bodyFailure empty, and the caller uses a general text.
        if (e.source() == QLatin1String("ZelvanObjects")) // a block of more objects than may be placed
            m_bodyFailure = e.description();
        if (m_frame.m_ToolProgress)
            m_frame.m_ToolProgress->setVisible(false);
        return false;
    }
    setProgress(40);
    // The blocks replace the document's collections only once they have been read completely.
    m_pages->Clear();
    m_objects->Clear();
    // The old collections are deleted, and the ones just read take their place as the blocks give
    // up ownership.
    delete m_pages;
    delete m_objects;
    delete m_files;
    m_scriptPath = blocks.scriptPath;
    m_analysisTag = blocks.analysisTag;
    m_objects = blocks.objects.release();
    m_pages = blocks.pages.release();
    m_files = blocks.files.release();
    m_surface->setVisible(false);
    // Controls are rebuilt with the surface hidden, before the page objects are restored into
    // them.
    Update();
    int value = 40;
    DocumentBody::Parts parts{m_scriptPath, m_analysisTag, m_objects, m_pages, m_files};
    // Each restored object moves the progress one step up from 40, capped at 100; the parts that
    // could not be restored are added to those the blocks already left out.
    m_bodyLeftOut = blocks.leftOut + DocumentBody::restorePageObjects(stream, parts, *this,
                                                                      [&] { setProgress(value = std::min(100, value + 1)); });
    setProgress(100);
    // A stored tab number outside the tabs that now exist is ignored.
    if (m_selectedTab >= 1 && m_selectedTab <= m_surface->tabCount())
        m_surface->selectTab(m_selectedTab);
    return true;
}

bool QuarroDoc::mayReplaceWhatWasLeftOut()
{
    // There is nothing to ask when nothing was left out or when the save goes to a different file.
    if (m_leftOut.isEmpty() || !ZDataFile::samePath(m_fileName, m_leftOutFile))
        return true;
    const QString name = QFileInfo(m_fileName).fileName();
    if (m_shell.qcMode()) {
        MessageService::show(QStringLiteral("\"%1\" is not saved over: parts of it could not be read when it opened.").arg(name),
                             UnableToSave, MessageService::Icon::Warning);
        return false;
    }
    const int answer = MessageService::show(
        QStringLiteral("Parts of \"%1\" could not be read when it opened and were left out:\n%2\n\nSaving replaces the "
                       "file without them. Save over it anyway?")
            .arg(name, m_leftOut.join(QLatin1Char('\n'))),
        MainFrame::applicationTitle(), MessageService::Icon::Question, MessageService::Yes | MessageService::No);
    return answer == MessageService::Yes;
}

bool QuarroDoc::InternalSave(bool bForce)
{
    if (m_fileName.isEmpty() || !mayReplaceWhatWasLeftOut())
        return false;
    // The document's own open container does not count as a hold by another process.
    const bool ownFile = m_storage && ZDataFile::samePath(m_storage->fileName(), m_fileName);
    if (!ownFile && ZDataFile::isHeldByOther(m_fileName)) {
        MessageService::show(QStringLiteral("File already in use."), UnableToSave, MessageService::Icon::Warning);
        return false;
    }
    BusyPointer busy;
    const std::shared_ptr<CompoundFile> projectStorage = m_project ? m_project->storage() : nullptr;
    // A stored project that was not run (declined, or unreadable) goes back into the file as it came, until the
    // user changes the document's own project.
    const bool keepStored = m_keptProject && !(m_project && m_project->isChanged());
    // The document's project is written when the save is forced, when the project changed, or when
    // the file already holds one; otherwise the file gets no project. Example: the first save
    // under a new name is forced.
    const bool saveProject = !keepStored && m_project && (bForce || m_project->isChanged() || m_projectStored);
    try {
        // The callback fills a new container; a throw inside it leaves the existing file as it
        // was.
        ZDataFile::writeAtomically(m_fileName, [&](const std::shared_ptr<CompoundFile>& container) {
            if (keepStored)
                copyElements(m_keptProject->root(), container->root());
            else if (saveProject)
                m_project->saveInto(container);
            CompoundStorage root = container->root();
            std::unique_ptr<CompoundStream> body = root.createStream(QStringLiteral("ThisDocument"));
            std::unique_ptr<CompoundStream> info = root.createStream(QStringLiteral("DocumentInfo"));
            // The stored flag tells whether the file holds a project, kept or written, which
            // InternalOpenCompound reads back to choose its path.
            const bool written = DocumentStream::writeText(body->values(), m_itemName) &&
                                 DocumentStream::writeBool(body->values(), keepStored || saveProject || m_projectStored) &&
                                 WriteDocumentBody(body->values()) && WriteDocumentInfo(info->values());
            if (!written) {
                const QString why = !body->values().writeFailure().isEmpty() ? body->values().writeFailure()
                                                                              : info->values().writeFailure();
                throw AutomationError(why.isEmpty() ? QStringLiteral("The document could not be written.")
                                                    : QStringLiteral("The document could not be written: %1").arg(why),
                                      QStringLiteral("QuarroDoc"), StorageResult::CommitFailed);
            }
        });
    } catch (const AutomationError& e) {
        // After a failed save, the project goes back to the storage it had before the save.
        if (m_project)
            m_project->setStorage(projectStorage);
        const QString text = e.number() == StorageResult::InUse ? QStringLiteral("File already in use.")
                             : e.number() == StorageResult::WriteDenied || e.number() == StorageResult::PathNotFound
                                 ? QStringLiteral("Error creating storage file, please check name.")
                                 : QStringLiteral("The document could not be saved; the file keeps what it held.\n%1")
                                       .arg(e.description());
        MessageService::show(text, UnableToSave, MessageService::Icon::Warning);
        return false;
    }
    // The new file is in place: it is held open as the document's file from now on.
    if (m_project)
        m_project->setStorage(nullptr);
    // The project lets go of the old container before that container is released and the new file
    // is opened.
    m_storage.reset();
    try {
        m_storage = ZDataFile::open(m_fileName);
    } catch (const AutomationError&) {
        m_storage.reset(); // saved all the same; the next save makes the file anew
    }
    if (saveProject) {
        m_projectStored = true;
        m_keptProject.reset(); // the document's own project has taken its place in the file
        m_project->saveCompleted(true);
    }
    if (m_project)
        m_project->setStorage(m_storage);
    if (ZDataFile::samePath(m_fileName, m_leftOutFile))
        m_leftOut.clear(); // the file now holds the document as it is
    return true;
}

bool QuarroDoc::FileSave()
{
    // A document never saved, or whose project is not stored in its file, goes through Save As so
    // the project gets stored with it.
    if (m_fileName.isEmpty() || !m_projectStored)
        return FileSaveAs();
    if (!InternalSave(false))
        return false;
    m_dirty = false;
    return true;
}

bool QuarroDoc::FileSaveAs()
{
    QString folder, base, extension;
    modUtilities::SplitPath(m_fileName, folder, base, extension);
    CommonDialogService::Request request;
    request.kind = CommonDialogService::Kind::SaveFile;
    request.title = QStringLiteral("Save As");
    request.filter = QStringLiteral("Zelvan Data Files (*.ZData)|*.ZData");
    // The dialog starts in the Quarro folder, with the document's base name added when there is
    // one.
    request.startFolder = base.isEmpty() ? m_frame.m_InitQuarroDir : QDir(m_frame.m_InitQuarroDir).filePath(base);
    const CommonDialogService::Answer answer = CommonDialogService::ask(request, this);
    if (!answer.accepted || answer.paths.isEmpty() || answer.paths.first().isEmpty())
        return false;
    return InternalSaveAs(answer.paths.first());
}

bool QuarroDoc::InternalSaveAs(const QString& sNewName)
{
    if (ZDataFile::samePath(sNewName, m_fileName)) { // also through ".." or a link: the document's own file
        // A document not yet kept in a compound file stores its project with it, or it would reopen empty.
        const bool saved = InternalSave(!m_projectStored);
        if (saved)
            m_dirty = false;
        return saved;
    }
    // The old container and name are kept so that a failed save returns the document to its old
    // file.
    const std::shared_ptr<CompoundFile> oldStorage = m_storage;
    const QString oldName = m_fileName;
    // With no container of its own, InternalSave sees the new target as another file, so a target
    // held elsewhere is refused.
    m_storage.reset();
    m_fileName = sNewName;
    const bool saved = InternalSave(true);
    if (saved) {
        m_dirty = false;
    } else {
        m_storage = oldStorage;
        m_fileName = oldName;
    }
    // The caption follows whichever name the document ends up with, the new one or the old.
    SetDocumentName(m_fileName);
    refreshCaption();
    return saved;
}

// The save question ------------------------------------------------------------------------------------------------

bool QuarroDoc::AskSaveChanges()
{
    const bool projectChanged = m_project && m_project->isChanged();
    // NoToAll on the frame skips the question for every document closed after it.
    if ((!m_dirty && !projectChanged) || m_frame.NoToAll)
        return true;
    try {
        if (isVisible())
            setFocus();
        return m_frame.askToSaveBeforeClosing(m_fileName.isEmpty() ? QString() : modUtilities::FileNameOfPath(m_fileName),
                                              this, [this] { return FileSave(); });
    } catch (const std::exception& e) {
        // Nothing is lost to a failure: the document stays open and says why.
        MessageService::show(QStringLiteral("The document was not closed: %1").arg(QString::fromLocal8Bit(e.what())),
                             MainFrame::applicationTitle(), MessageService::Icon::Warning);
        return false;
    }
}

bool QuarroDoc::queryClose()
{
    // A project that another document references keeps this window open.
    if (m_project && m_project->isReferenced()) {
        MessageService::show(QStringLiteral("This document is currently referenced by another document and cannot be "
                                            "closed closed."),
                             MainFrame::applicationTitle(), MessageService::Icon::Warning);
        return false;
    }
    return AskSaveChanges();
}

// Undo ---------------------------------------------------------------------------------------------------------------

void QuarroDoc::makeUndoStore()
{
    m_undoStorage = CompoundFile::createInMemory();
    // Each slot is a stream named Undo followed by its number from 0, all in one in-memory
    // container.
    for (size_t slot = 0; slot < m_undoStreams.size(); ++slot)
        m_undoStreams[slot] = m_undoStorage->root().createStream(QStringLiteral("Undo%1").arg(slot));
}

void QuarroDoc::updateUndoTool()
{
    if (BandTool* tool = m_frame.bands()->tool(QStringLiteral("miFileUndo")))
        tool->setEnabled(m_undoCount > 0);
}

void QuarroDoc::FileSaveUndo()
{
    if (!m_allowUndo)
        return;
    // Snapshots go round the four slots: m_undoNext counts snapshots, and its remainder by 4 picks
    // the slot. Example: after five snapshots, the sixth goes to slot 1 and overwrites the oldest
    // one kept.
    CompoundStream& stream = *m_undoStreams[size_t(m_undoNext % 4)];
    // Each snapshot fills its slot from the start; the slot holds nothing else.
    stream.setPosition(0);
    stream.truncate(0);
    const bool written = WriteDocumentInfo(stream.values()) && WriteDocumentBody(stream.values());
    stream.setPosition(0);
    // A failed write empties the slot and is not counted, so undo never reads a partial snapshot.
    if (!written) {
        stream.truncate(0);
        return;
    }
    ++m_undoNext;
    // At most four snapshots count; older ones have been overwritten.
    m_undoCount = qint16(std::min(4, m_undoCount + 1));
    updateUndoTool();
}

bool QuarroDoc::FileUndo()
{
    bool result = false;
    if (m_undoCount > 0) {
        --m_undoCount;
        --m_undoNext;
        // Adding 4 before the last remainder keeps the slot in 0 to 3 even when m_undoNext drops
        // below zero: -1 gives ((-1) + 4) % 4 = 3.
        CompoundStream& stream = *m_undoStreams[size_t(((m_undoNext % 4) + 4) % 4)];
        stream.setPosition(0);
        // The pages are emptied before the snapshot's body replaces every collection.
        m_pages->Clear();
        setUpdatesEnabled(false);
        result = ReadDocumentInfo(stream.values()) && ReadDocumentBody(stream.values());
        // The slot is rewound after reading; the count has already gone down, so the next snapshot
        // overwrites this slot.
        stream.setPosition(0);
        m_surface->setVisible(true);
        setUpdatesEnabled(true);
        relayout();
        update();
    }
    updateUndoTool();
    return result;
}

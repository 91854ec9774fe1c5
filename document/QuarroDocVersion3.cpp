// The version-3 dialect in the document window: recognising a file by its file tag, choosing among several
// tags, and reading the file into a new document or onto an open one.
#include "QuarroDoc.h"

#include "AppShell.h"
#include "AutomationError.h"
#include "Document.h"
#include "Documents.h"
#include "MainFrame.h"
#include "MessageService.h"
#include "ObjectDatabase.h"
#include "PageSurface.h"
#include "Script.h"
#include "ScriptHost.h"
#include "ScriptLookups.h"
#include "Version3Reader.h"
#include "Version3Tags.h"
#include "ZelvanFiles.h"
#include "ZelvanMenu.h"
#include "ZelvanObjects.h"
#include "ZelvanScript.h"
#include "dlgTagList.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressBar>

namespace {

const QString NoEngine = QStringLiteral("Unable to create database connection. Please install MDAC.");
const QString NoEngineTitle = QStringLiteral("Data Access Error...");
const QString FileError = QStringLiteral("File Error...");

// Restores the mouse pointer however the read ends.
struct BusyPointer
{
    // Sets the wait pointer for as long as the object lives, and restores it on every way out of
    // the scope, an exception included.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

} // namespace

QString QuarroDoc::tagDatabasePath() const
{
    return modUtilities::DatabaseFolder() + QString::fromLatin1(Version3Tags::FileName);
}

// When the tag database engine is missing, Line is cut at its first Tab, the error is shown, and
// false is returned. Otherwise Version3Reader decides, using the tags.
bool QuarroDoc::CheckFileTag(QString& Line)
{
    const Version3Tags tags(tagDatabasePath());
    if (tags.status() == Version3Tags::Status::NoEngine) {
        const qsizetype tab = Line.indexOf(QLatin1Char('\t'));
        if (tab >= 0)
            Line.truncate(tab);
        MessageService::show(NoEngine, NoEngineTitle, MessageService::Icon::Critical);
        return false;
    }
    return Version3Reader::CheckFileTag(Line, tags);
}

// The tags are opened in a block of their own, so they are closed again before any dialog or the
// read, which opens them itself. A single candidate tag is used directly; with several, the user
// chooses one, and cancelling returns false. The path becomes m_currentOverlayFile, which the read
// uses as the prefix of every object key.
bool QuarroDoc::openVersion3(const QString& path, bool isDisplayErrors)
{
    QStringList candidates;
    QString refusal; // a line too long among the first ones
    {
        const Version3Tags tags(tagDatabasePath());
        if (tags.status() == Version3Tags::Status::NoEngine) {
            MessageService::show(NoEngine, NoEngineTitle, MessageService::Icon::Critical);
            return false;
        }
        candidates = Version3Reader::fileTagCandidates(path, tags, &refusal);
    }
    // A refusal is checked before the candidates, so a file with an over-long early line is
    // reported as such and not as an invalid file.
    if (!refusal.isEmpty()) {
        if (isDisplayErrors)
            MessageService::show(refusal, FileError, MessageService::Icon::Critical);
        return false;
    }
    if (candidates.isEmpty()) {
        if (isDisplayErrors)
            MessageService::show(QStringLiteral("This is not a valid Zelvan Data File."),
                                 QStringLiteral("Zelvan Orvalis Error (0)"), MessageService::Icon::Warning);
        return false;
    }
    if (candidates.size() == 1) {
        m_fileTag = candidates.first();
    } else {
        dlgTagList dialog(this);
        dialog.addTags(candidates);
        const int chosen = dialog.choose();
        if (chosen < 0)
            return false; // cancelled: nothing was opened
        m_fileTag = candidates.at(chosen);
    }
    m_currentOverlayFile = path;
    // The wait pointer stays until the read, including the script it runs, returns.
    const BusyPointer busy;
    return InternalRawNewVersion3(path, path);
}

// Reads a second file onto the open document. The document's own analysis tag is preferred when
// the file offers it; otherwise the first candidate is tried, and attachVersion3Tag rejects it
// during the read if it differs. m_overlaying holds only while the read runs.
bool QuarroDoc::overlayVersion3(const QString& path, bool showErrors)
{
    QStringList candidates;
    QString refusal;
    {
        const Version3Tags tags(tagDatabasePath());
        candidates = Version3Reader::fileTagCandidates(path, tags, &refusal);
    }
    if (!refusal.isEmpty()) {
        if (showErrors)
            MessageService::show(refusal, FileError, MessageService::Icon::Critical);
        return false;
    }
    if (candidates.isEmpty()) {
        if (showErrors)
            MessageService::show(QStringLiteral("This is not a valid Zelvan Data file."), MainFrame::applicationTitle(),
                                 MessageService::Icon::Warning);
        return false;
    }
    m_fileTag = candidates.contains(m_analysisTag) ? m_analysisTag : candidates.first();
    m_overlaying = true;
    m_currentOverlayFile = path;
    const bool read = InternalRawNewVersion3(path, path);
    m_overlaying = false;
    m_currentOverlayFile.clear();
    return read;
}

// Called by the reader when it meets the file's analysis tag. During an overlay, the tag is
// accepted only if it equals the open document's analysis tag; otherwise the script path is taken
// from the tag and the script is bound.
bool QuarroDoc::attachVersion3Tag(const QString& tag)
{
    if (m_overlaying) {
        if (tag == m_analysisTag)
            return true;
        MessageService::show(QStringLiteral("Selected file has incorrect tag."), QStringLiteral("Unable to overlay..."),
                             MessageService::Icon::Warning);
        return false;
    }
    // The tag always chooses the script: a script named for a QC run does not replace it in this dialect.
    m_scriptPath = modUtilities::ScriptPathFromTag(tag);
    return BindAnalysisScript(tag);
}

// For a new document, this first creates the project, names it, marks it unchanged, and adds it to
// the shell's documents. An overlay skips all of that and gets back only the read's result. For a
// new document, the file is listed even when the read fails, and the script runs only after a
// successful read.
bool QuarroDoc::InternalRawNewVersion3(const QString& FileName, const QString& NewName)
{
    if (!m_overlaying) {
        makeDocumentProject();
        SetDocumentName(NewName);
        m_displayName = QFileInfo(NewName).fileName() + QStringLiteral(" (Version 3)");
        setWindowTitle(m_displayName);
        if (m_project) {
            m_project->setDisplayName(m_displayName);
            m_project->setChanged(false);
        }
        m_document->AddNameEntry();
        m_shell.documents().Add(m_document);
    }
    QProgressBar* progress = m_frame.progressBar();
    if (progress) {
        progress->setRange(0, 100);
        progress->setValue(0);
    }
    bool read = false;
    {
        const Version3Tags tags(tagDatabasePath());
        // At this point a new document has already been named and registered.
        if (tags.status() == Version3Tags::Status::NoEngine) {
            MessageService::show(NoEngine, NoEngineTitle, MessageService::Icon::Critical);
            return false;
        }
        Version3Reader::Target target;
        target.objects = m_objects;
        target.objectDatabase = ObjectDatabase(m_frame.ObjectConnection);
        target.keyPrefix = m_currentOverlayFile;
        // The reader reports the file's analysis tag and its progress through these callbacks. The
        // progress bar is reached only through the captured pointer, which may be null.
        target.onAnalysisTag = [this](const QString& tag) { return attachVersion3Tag(tag); };
        target.progress = [progress](int percent) {
            if (progress)
                progress->setValue(percent);
        };
        Version3Reader reader(tags, std::move(target));
        read = reader.read(FileName, m_fileTag);
    }
    if (m_overlaying)
        return read;
    m_files->AddFile(new ZelvanFile(FileName));
    if (!read)
        return false;
    m_frame.SetStatus(false, QStringLiteral("Executing Script..."));
    m_menu->HideBand();
    if (m_script)
        m_script->Run(m_document);
    return showOpenedDataFile();
}

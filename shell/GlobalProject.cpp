/*
 * Keeps one global script project in a compound file of the global-projects folder.
 * OpenGlobalProject opens the existing file (shared, or read-only when writing is denied) and
 * hands the storage to the script host; otherwise it adds an empty project and may write it at
 * once. Save, also reached through the project's saveRequested signal, writes into the kept
 * storage or creates a new file, and commit reports the outcome to the project. m_openFailed marks
 * a project that stands in for an unreadable file; Save writes such a project only under another
 * name chosen in saveAsOtherFile.
 */
#include "GlobalProject.h"

#include "modUtilities.h"

#include "AppSettings.h"
#include "CommitAsking.h"
#include "CommonDialogService.h"
#include "CompoundFile.h"
#include "MessageService.h"
#include "ScriptHost.h"
#include "ScriptProject.h"
#include "ShellContext.h"
#include "ShellFolders.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Shown with the host's error description when an existing file cannot be opened; m_openFailed and
// saveAsOtherFile keep the promise it makes about saving.
const QString OpenFailedText = QStringLiteral(
    "The existing Global Project was not able to be accessed.  Please make sure that it has not been renamed, moved, "
    "or been write-protected.  An empty project takes its place until the program ends; saving it asks for another "
    "file name, so that the existing file is kept.");


} // namespace

GlobalProject::GlobalProject(ShellContext& shell, QObject* parent) : QObject(parent), m_shell(shell) {}

GlobalProject::~GlobalProject() = default;

void GlobalProject::OpenGlobalProject(const QString& FileName, bool SaveInitialFile, const QString& ProjectName)
{
    // The folder is given a trailing separator so that FileName can simply be appended to it.
    m_folder = modUtilities::WithTrailingSeparator(GetAppSetting(AppSettings::MainProgram, QStringLiteral("Paths"),
                                               QStringLiteral("GlobalProjectDir"),
                                               ShellFolders::programData() + QStringLiteral("/Global Projects/")));
    m_filePath = m_folder + FileName;
    ScriptHost& host = m_shell.host();
    bool opened = false;
    if (QFileInfo::exists(m_filePath)) {
        try {
            bool readOnly = false;
            // A write-denied error from the shared open falls back to a read-only open, and the
            // project is then opened read-only; any other error goes on to the outer handler.
            try {
                m_storage = CompoundFile::open(m_filePath, CompoundFile::Access::Shared);
            } catch (const AutomationError& e) {
                if (e.number() != StorageResult::WriteDenied)
                    throw;
                m_storage = CompoundFile::open(m_filePath, CompoundFile::Access::ReadOnly);
                readOnly = true;
            }
            m_project = host.openProject(m_storage, readOnly);
            opened = true;
        } catch (const AutomationError& e) {
            // The storage is dropped and the initial save is cancelled, so the existing file is
            // never overwritten; m_openFailed sends a later Save through saveAsOtherFile.
            m_storage.reset();
            MessageService::show(OpenFailedText, e.description(), MessageService::Icon::Critical);
            SaveInitialFile = false;
            m_openFailed = true;
        }
    }
    if (!opened) {
        // Both a new project and its file need the folder, so a missing folder is shown and then
        // thrown with FolderMissing.
        if (!QDir(m_folder).exists()) {
            const QString text = QStringLiteral("The global project directory, %1 does not exist.  Please reinstall the software.")
                                     .arg(m_folder);
            MessageService::show(text, m_shell.title(), MessageService::Icon::None, MessageService::Ok);
            throw AutomationError(text, QStringLiteral("GlobalProject"), FolderMissing);
        }
        m_project = host.addProject(ProjectName);
        if (SaveInitialFile) {
            // The storage is kept only after the file has been created, filled and committed;
            // saveCompleted(true) marks the new project as saved.
            auto storage = std::shared_ptr<CompoundFile>(CompoundFile::create(m_filePath));
            m_project->saveInto(storage);
            storage->commit();
            m_storage = storage;
            m_project->saveCompleted(true);
        }
    }
    m_project->setDisplayName(QFileInfo(m_filePath).fileName());
    // Connected on every path, so each opened or new project sends its save requests to Save; no
    // error travels back to the signal's sender.
    connect(m_project, &ScriptProject::saveRequested, this, [this] {
        try {
            Save();
        } catch (const AutomationError&) {
            // the project was told that saving did not complete
        }
    });
}

void GlobalProject::AddReferenceToGlobalProject(ScriptProject* project)
{
    if (!project)
        throw AutomationError(QStringLiteral("No project to refer from."), QStringLiteral("GlobalProject"));
    project->addReferenceFromFile(m_filePath);
}

bool GlobalProject::saveAsOtherFile()
{
    CommonDialogService::Request request;
    request.kind = CommonDialogService::Kind::SaveFile;
    request.title = QStringLiteral("Save Global Project As");
    request.filter = QStringLiteral("Global Projects (*.pat)|*.pat");
    request.startFolder = m_folder;
    const auto answer = CommonDialogService::ask(request);
    // A cancelled dialog, or one accepted with no path, leaves m_filePath unchanged, and Save then
    // returns false.
    if (!answer.accepted || answer.paths.isEmpty())
        return false;
    const QString chosen = QFileInfo(answer.paths.front()).absoluteFilePath();
    // Both paths are compared in absolute form, so the unreadable file cannot be picked again
    // under a relative spelling.
    if (chosen == QFileInfo(m_filePath).absoluteFilePath()) {
        MessageService::show(QStringLiteral("The existing file \"%1\" could not be opened and is kept as it is.  "
                                            "Please choose another file name.").arg(m_filePath),
                             m_shell.title(), MessageService::Icon::Warning);
        return false;
    }
    m_filePath = chosen;
    return true;
}

bool GlobalProject::Save()
{
    if (!m_project)
        return false;
    // When there is no storage (a project never written, or one standing in for a failed open), a
    // fresh file is created; otherwise the project saves into the storage it already has.
    if (!m_storage) {
        if (m_openFailed && !saveAsOtherFile())
            return false;
        auto storage = std::shared_ptr<CompoundFile>(CompoundFile::create(m_filePath));
        m_project->saveInto(storage);
        m_storage = storage;
        m_openFailed = false;
    } else {
        m_project->save();
    }
    return commit();
}

bool GlobalProject::commit()
{
    // The project learns the outcome before any error is thrown; an outcome with no error that did
    // not commit returns false.
    const CommitOutcome outcome = commitAsking(*m_storage, m_filePath, m_shell);
    m_project->saveCompleted(outcome.committed());
    if (outcome.error)
        throw *outcome.error;
    return outcome.committed();
}

bool GlobalProject::ReleasePrompt()
{
    if (!m_project || !m_project->isChanged())
        return true;
    const QString question = QStringLiteral("The %1 '%2' has changed.  Do you want to save the changes?")
                                 .arg(m_project->name(), m_filePath);
    // Any answer but Yes releases without saving; a thrown save failure becomes false, which holds
    // the release back.
    if (MessageService::show(question, QStringLiteral("Save Changes?"), MessageService::Icon::None,
                             MessageService::Yes | MessageService::No) != MessageService::Yes)
        return true;
    try {
        return Save();
    } catch (const AutomationError&) {
        return false;
    }
}

#include "Script.h"

#include "AppSettings.h"
#include "ClassRegistry.h"
#include "CommitAsking.h"
#include "CommonDialogService.h"
#include "CompoundFile.h"
#include "GlobalProject.h"
#include "LogWriter.h"
#include "MessageService.h"
#include "ScriptHost.h"
#include "ScriptProject.h"
#include "Scripts.h"
#include "ShellContext.h"
#include "modUtilities.h"

#include <QFileInfo>

namespace {

const QString AlreadyOpenText = QStringLiteral("Analysis Script is already open.");

// The type libraries every new analysis script refers to: the data tables and the parameter objects.
const char* const TypeLibraries[] = {"{C8780B41-1F42-11D4-BF42-00609737B5E5}", "{9D4398C1-1B7A-11D4-BF42-00609737B5E5}"};

// The number that follows "Untitled" in the captions of the open document windows, at most.
int largestUntitledNumber(const QStringList& captions)
{
    const QString prefix = QStringLiteral("Untitled");
    int largest = 0;
    for (const QString& caption : captions) {
        if (!caption.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        bool numeric = false;
        const double n = caption.mid(prefix.size()).trimmed().toDouble(&numeric);
        if (numeric && n > largest)
            largest = int(std::min(n, 2.0e9));
    }
    return largest;
}

ShellContext& requireContext()
{
    ShellContext* context = ShellContext::current();
    if (!context)
        throw AutomationError(QStringLiteral("The program is not ready for scripts."), QStringLiteral("ZelvanOrvalis.Script"));
    return *context;
}

} // namespace

const QString Script::ProgId = QStringLiteral("ZelvanOrvalis.Script");

void Script::registerClass()
{
    ClassRegistry::instance().add({ProgId + QStringLiteral(".1"), ProgId,
                                   QUuid(QStringLiteral("{5B1E6C2A-7D3F-4E8A-9C41-2F6A0B9D3E17}")),
                                   [] { return new Script(); }});
}

namespace {
const struct ScriptClassRegistration
{
    ScriptClassRegistration() { Script::registerClass(); }
} scriptClassRegistration;
} // namespace

Script::Script(ShellContext& shell, QObject* parent) : QObject(parent), m_shell(shell) {}

Script::Script() : Script(requireContext()) {}

Script::~Script()
{
    release();
}

void Script::log(const QString& line) const
{
    m_shell.log().writeLine(line);
}

void Script::bindProject()
{
    connect(m_project, &ScriptProject::saveRequested, this, [this] { FileSave(); });
}

// ---- naming -------------------------------------------------------------------------------------------------

void Script::name(const QString& newName)
{
    m_fileName = newName;
    QString display;
    if (m_fileName.isEmpty()) {
        display = QStringLiteral("Untitled") + QString::number(largestUntitledNumber(m_shell.documentCaptions()) + 1);
        m_optionsName = display;
    } else {
        QString folder, base, extension;
        modUtilities::SplitPath(m_fileName, folder, base, extension);
        display = base + QLatin1Char('.') + extension;
        m_optionsName = base;
    }
    if (m_project)
        m_project->setDisplayName(display);
}

// ---- new, open ------------------------------------------------------------------------------------------------

bool Script::InternalNew(const QVariant& NewName)
{
    ScriptProject* project = nullptr;
    try {
        project = m_shell.host().addProject(QStringLiteral("ZScript"));
        for (GlobalProject* global : {m_shell.standardGlobalProject(), m_shell.customGlobalProject()}) {
            if (!global)
                throw AutomationError(QStringLiteral("The global projects are not open."), ProgId);
            global->AddReferenceToGlobalProject(project);
        }
        for (const char* library : TypeLibraries)
            project->addReferenceFromTypeLibrary(QString::fromLatin1(library), 1, 0);
        m_project = project;
        name(NewName.toString());
        project->addModule(QStringLiteral("Main"));
        project->setChanged(false);
    } catch (const AutomationError& e) {
        if (project)
            project->close();
        m_project = nullptr;
        log(QStringLiteral("Script.InternalNew: %1(%2)").arg(e.description()).arg(e.number()));
        MessageService::show(QStringLiteral("Unable to create a new analysis script."), e.description(),
                             MessageService::Icon::Critical);
        return false;
    }
    bindProject();
    m_shell.scripts().Add(this);
    return true;
}

bool Script::showAlreadyOpen(const QString& path, bool isDisplayErrors)
{
    m_openError = QStringLiteral("\"%1\": %2").arg(path, AlreadyOpenText);
    if (isDisplayErrors) {
        MessageService::show(AlreadyOpenText, m_shell.title(), MessageService::Icon::Warning);
        m_shell.host().setEditorVisible(true);
    }
    return false;
}

bool Script::InternalOpen(const QString& FileToOpen, bool isDisplayErrors)
{
    log(QStringLiteral("Script.InternalOpen: FileToOpen = ") + FileToOpen);
    m_openError.clear();
    const QString absolute = QFileInfo(FileToOpen).absoluteFilePath();
    for (ScriptProject* p : m_shell.host().projects())
        if (p->storage() && !p->storage()->isInMemory() && p->storage()->fileName() == absolute) {
            log(QStringLiteral("Script.InternalOpen: File appears to be open already"));
            return showAlreadyOpen(FileToOpen, isDisplayErrors);
        }
    std::shared_ptr<CompoundFile> storage;
    // A QC run only reads its script: read-only, it needs no lock and runs beside the window or the other run
    // that holds the script.
    bool readOnly = m_shell.qcMode();
    try {
        try {
            storage = CompoundFile::open(FileToOpen, readOnly ? CompoundFile::Access::ReadOnly : CompoundFile::Access::Exclusive);
        } catch (const AutomationError& e) {
            if (readOnly || e.number() != StorageResult::WriteDenied)
                throw;
            log(QStringLiteral("Script.InternalOpen: No Permission to open file, trying as read only"));
            storage = CompoundFile::open(FileToOpen, CompoundFile::Access::ReadOnly);
            readOnly = true;
        }
        log(readOnly ? QStringLiteral("Script.InternalOpen: Open Project as Read Only")
                     : QStringLiteral("Script.InternalOpen: Open Project as Normal"));
        m_project = m_shell.host().openProject(storage, readOnly);
    } catch (const AutomationError& e) {
        if (e.number() == StorageResult::InUse || e.number() == StorageResult::ProjectOpen) {
            log(QStringLiteral("Script.InternalOpen: No Permission or Sharing Violation"));
            return showAlreadyOpen(FileToOpen, isDisplayErrors);
        }
        log(QStringLiteral("Script.InternalOpen: %1(%2)").arg(e.description()).arg(e.number()));
        m_openError = e.description().contains(QFileInfo(FileToOpen).fileName())
                          ? e.description()
                          : QStringLiteral("\"%1\": %2").arg(FileToOpen, e.description());
        if (isDisplayErrors)
            MessageService::show(QStringLiteral("Unable to open Zelvan Analysis script."), e.description(),
                                 MessageService::Icon::Warning);
        return false;
    }
    m_storage = storage;
    m_saved = false;
    bindProject();
    name(FileToOpen);
    m_shell.scripts().Add(this);
    log(QStringLiteral("Script.InternalOpen: Success!"));
    return true;
}

// ---- saving ---------------------------------------------------------------------------------------------------

bool Script::InternalSave(bool isForceDirty)
{
    if (m_fileName.isEmpty() || !m_project)
        return false;
    m_lastError.reset();
    try {
        if (!m_storage) {
            // a new file always receives the project: a file without it could never be opened again
            auto storage = std::shared_ptr<CompoundFile>(CompoundFile::create(m_fileName, CompoundFile::Access::Exclusive));
            m_project->saveInto(storage);
            m_storage = storage;
            m_saved = true;
        } else if (m_project->isChanged() || m_saved || isForceDirty) {
            m_project->save();
            m_saved = true;
        }
    } catch (const AutomationError& e) {
        m_lastError = e;
        return false;
    }
    const CommitOutcome outcome = commitAsking(*m_storage, m_fileName, m_shell);
    m_project->saveCompleted(outcome.committed());
    m_lastError = outcome.error;
    return outcome.committed();
}

bool Script::FileSave()
{
    if (m_fileName.isEmpty())
        return FileSaveAs();
    return InternalSave(false);
}

bool Script::FileSaveAs()
{
    CommonDialogService::Request request;
    request.kind = CommonDialogService::Kind::SaveFile;
    request.title = QStringLiteral("Save As");
    request.filter = QStringLiteral("Zelvan Analysis Scripts (*.ZScript)|*.ZScript");
    request.startFolder = m_fileName.isEmpty() ? m_shell.scriptFolder() : QFileInfo(m_fileName).absolutePath();
    const auto answer = CommonDialogService::ask(request);
    if (!answer.accepted || answer.paths.isEmpty() || answer.paths.front().isEmpty())
        return false;
    return InternalSaveAs(answer.paths.front());
}

bool Script::InternalSaveAs(const QString& NewName)
{
    auto oldStorage = std::exchange(m_storage, nullptr);
    const QString oldName = std::exchange(m_fileName, NewName);
    const bool oldSaved = m_saved;
    const bool saved = InternalSave(true);
    if (!saved) {
        m_storage = oldStorage;
        m_fileName = oldName;
        m_saved = oldSaved;
        if (m_project)
            m_project->setStorage(m_storage); // the project stays with its old file
    }
    name(m_fileName);
    return saved;
}

// ---- running --------------------------------------------------------------------------------------------------

void Script::Run(QObject* Owner)
{
    if (!m_project)
        return;
    ScriptHost::RunSwitchOff switchOff(&m_shell.host());
    QVariantList args;
    if (Owner) {
        args << QVariant::fromValue(Owner);
        if (m_shell.qcMode())
            args << m_shell.qcNumber();
    }
    try {
        m_project->run(QStringLiteral("Main"), QStringLiteral("Main"), args);
    } catch (const AutomationError& e) {
        if (e.number() == ScriptResult::NoSuchProcedure)
            MessageService::show(QStringLiteral("The Main subroutine does not exist. Please doublecheck the script."),
                                 QStringLiteral("Unable to Execute Main"), MessageService::Icon::Warning);
        else if (e.number() == ScriptResult::NotRunnable)
            MessageService::show(QStringLiteral("The specified analysis script cannot be manually run.  It must be "
                                                "utilized by opening a data file."),
                                 QStringLiteral("Unable to Run Script"), MessageService::Icon::Warning);
        else if (e.number() == ScriptResult::Interrupted) // a runaway script is never passed over in silence
            MessageService::show(e.description(), QStringLiteral("Script Interrupted"), MessageService::Icon::Warning);
        m_shell.scriptRunFailed(e.description());
    }
}

void Script::ExternalRun(const QString& ModuleName, const QString& Name, const QVariantList& Arguments)
{
    if (!m_project)
        throw AutomationError(QStringLiteral("The script has no project."), ProgId);
    ScriptHost::RunSwitchOff switchOff(&m_shell.host());
    m_project->run(ModuleName, Name, {QVariant(Arguments)});
}

bool Script::IsLocked() const
{
    return m_project && m_project->isReferenced();
}

bool Script::Unload()
{
    if (!m_project)
        return true;
    if (m_project->isReferenced())
        return false;
    if (m_project->isChanged()) {
        const int answer = MessageService::show(
            QStringLiteral("The script '%1' has changed.  Do you want to save the changes?").arg(m_fileName),
            QStringLiteral("Unloading unreferenced script..."), MessageService::Icon::None,
            MessageService::Yes | MessageService::No | MessageService::Cancel);
        if (answer == MessageService::Cancel)
            return false;
        if (answer == MessageService::Yes && !FileSave()) {
            if (m_lastError)
                MessageService::show(QStringLiteral("Unable to save changes.  Please save them manually."),
                                     QStringLiteral("Error saving changes"), MessageService::Icon::Critical);
            return false; // the changes stay with the open script
        }
    }
    m_project->close();
    m_project = nullptr;
    m_storage.reset();
    return true;
}

void Script::release()
{
    if (m_project && m_project->isChanged()) {
        const QString shown = m_fileName.isEmpty() ? m_project->displayName() : m_fileName;
        if (MessageService::show(QStringLiteral("The script '%1' has changed.  Do you want to save the changes?").arg(shown),
                                 QStringLiteral("Save Changes?"), MessageService::Icon::None,
                                 MessageService::Yes | MessageService::No) == MessageService::Yes)
            FileSave();
    }
    if (m_project)
        m_project->close();
    m_storage.reset();
    m_shell.scripts().Remove(this);
}

// ---- options ---------------------------------------------------------------------------------------------------

QString Script::optionsSection(bool current) const
{
    return QStringLiteral("Script Options\\") + m_optionsName + (current ? QStringLiteral("\\Current") : QStringLiteral("\\Default"));
}

QString Script::GetOption(const QString& KeyName, const QString& Default, bool Reloaded) const
{
    return GetAppSetting(AppSettings::MainProgram, optionsSection(Reloaded), KeyName, Default);
}

void Script::SetOption(const QString& KeyName, const QString& Value, bool SaveAsDefault)
{
    SaveAppSetting(AppSettings::MainProgram, optionsSection(!SaveAsDefault), KeyName, Value);
}

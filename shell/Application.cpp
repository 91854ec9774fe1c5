/*
 * Implements the automation root object that scripts call. The constructor makes the new instance
 * the program-wide one that current() returns, and loads its options. Most members reach the main
 * window through frame(), which throws an AutomationError until setMainFrame has supplied one.
 * Document results come back as each window's QuarroDoc object, so scripts receive Document
 * objects and never the windows themselves. FileNew and FileOverlay link the script host to
 * documents: FileNew hands the previously active project's scripts to the new window, and
 * FileOverlay runs the target document's own menu handler.
 */
#include "Application.h"

#include "ClassRegistry.h"

#include "AutomationError.h"
#include "BandHost.h"
#include "Document.h"
#include "DocumentWindow.h"
#include "Documents.h"
#include "MainFrame.h"
#include "MemberCall.h"
#include "MessageService.h"
#include "Script.h"
#include "ScriptHost.h"
#include "ScriptProject.h"
#include "Scripts.h"
#include "ShellContext.h"
#include "ZelvanOptions.h"
#include "ZelvanScript.h"
#include "modUtilities.h"

#include <QPointer>
#include <QCoreApplication>

namespace {
// Holds the instance that current() returns. The constructor sets it; the destructor clears it
// only while it still names the dying object, so destroying an older instance never clears a newer
// one.
Application* g_application = nullptr;
const QString ClassName = QStringLiteral("Application");
const QString ProgId = QStringLiteral("ZelvanOrvalis.Application");
} // namespace

Application::Application(DocumentCollection& documents, QString applicationDataPath, QObject* parent)
    : QObject(parent), m_documents(documents), m_applicationDataPath(std::move(applicationDataPath)),
      m_options(new ZelvanOptions(this))
{
    g_application = this;
    m_options->LoadAll();
}

Application::~Application()
{
    if (g_application == this)
        g_application = nullptr;
}

Application* Application::current()
{
    return g_application;
}

namespace {
// Creating the class by its ProgID gives the running program's root object; there is only ever one.
// It stays the program's: the shell keeps it as a child of its own, which no script's collection deletes.
const ClassRegistration ApplicationClass{{ProgId + QStringLiteral(".1"), ProgId,
                                          QUuid(QStringLiteral("{6f1d2c4a-3b8e-4f57-9a21-0d5c7e8b9f30}")),
                                          []() -> QObject* { return Application::current(); }}};
} // namespace

MainFrame& Application::frame() const
{
    // m_frame is a QPointer, so it also reads as null once the main window has been destroyed.
    if (!m_frame)
        throw AutomationError::member(ClassName, QStringLiteral("MainFrame"), QStringLiteral("The main window is not loaded."),
                                      ProgId);
    return *m_frame;
}

QObject* Application::Menu() const
{
    return frame().bands();
}

QObject* Application::ActiveDoc() const
{
    // Unlike ActiveDocument, this throws when no document window is active instead of returning
    // null.
    DocumentWindow* window = frame().activeDocumentWindow();
    if (!window)
        throw AutomationError::member(ClassName, QStringLiteral("ActiveDoc"), QStringLiteral("No document is active."), ProgId);
    return window->QuarroDoc();
}

QObject* Application::Documents() const
{
    return &m_documents;
}

QObject* Application::VBE() const
{
    ShellContext* shell = ShellContext::current();
    return shell ? &shell->host() : nullptr;
}

bool Application::QCMode() const
{
    const ShellContext* shell = ShellContext::current();
    return shell && shell->qcMode();
}

QString Application::Path() const
{
    return QCoreApplication::applicationDirPath();
}

QString Application::ExeName() const
{
    return modUtilities::ProgramFileName();
}

QObject* Application::ActiveDocument() const
{
    // This is the non-throwing counterpart of ActiveDoc: it returns null when there is no main
    // window or no active document window.
    if (!m_frame)
        return nullptr;
    DocumentWindow* window = m_frame->activeDocumentWindow();
    return window ? window->QuarroDoc() : nullptr;
}

void Application::AppActivate()
{
    frame().bringToFront();
}

void Application::Quit()
{
    frame().close();
}

void Application::Arrange(const QVariant& ArrangementType)
{
    // Example: Arrange() with no argument gives an invalid QVariant and tiles horizontally (1);
    // Arrange(5) lies outside 0..3 and is silently ignored.
    const int arrangement = ArrangementType.isValid() ? ArrangementType.toInt() : vpTileHorizontal;
    if (arrangement >= vpCascade && arrangement <= vpArrangeIcons)
        frame().arrangeWindows(arrangement);
}

QObject* Application::FileOpen(const QString& FileToOpen)
{
    DocumentWindow* window = frame().InternalOpen(FileToOpen, false);
    return window ? window->QuarroDoc() : nullptr;
}

void Application::FileClose(QObject* aDocument)
{
    if (!m_frame || !aDocument)
        return;
    // Only the first window whose Document matches is closed; a null or unlisted document is
    // ignored.
    for (DocumentWindow* window : m_frame->documentWindows())
        if (window->QuarroDoc() == aDocument) {
            m_frame->closeDocumentWindow(window);
            return;
        }
}

QObject* Application::FileNew()
{
    // The project active when the call was made (a new document's own project becomes the active one).
    ShellContext* shell = ShellContext::current();
    // A QPointer, so the check below sees null, not a dangling pointer, if the project is deleted
    // while the new window is made.
    QPointer<ScriptProject> active = shell ? shell->host().activeProject() : nullptr;
    DocumentWindow* window = frame().InternalNew();
    if (!window)
        return nullptr;
    if (active && active->storage()) {
        const QString file = active->fileName();
        // Each open script whose file name matches the active project's file is handed to the new
        // window twice: once through the window's ZelvanScript object and once through its own
        // SetTheScript member. Results are not checked, so a member the window lacks is simply
        // skipped.
        for (const QVariant& v : shell->scripts().NewEnum()) {
            auto* script = qobject_cast<Script*>(v.value<QObject*>());
            if (!script || script->TheFileName() != file)
                continue;
            const MemberCall::Result zs = MemberCall::call(window, QStringLiteral("ZelvanScript"));
            if (auto* zelvanScript = qobject_cast<ZelvanScript*>(zs.value.value<QObject*>()))
                zelvanScript->SetTheScript(script);
            MemberCall::call(window, QStringLiteral("SetTheScript"), {QVariant::fromValue<QObject*>(script)});
        }
    }
    m_frame->UpdateToolBar();
    return window->QuarroDoc();
}

QVariant Application::FileNameFromTag(const QString& Tag) const
{
    return modUtilities::FileFromDataSourceKey(Tag);
}

void Application::ShowHelp(const QString& HelpFile, qint32 ContextID, const QString& Path)
{
    // Example: ShowHelp("main.txt", 3) with an empty Path opens helpFolder() + "/main.txt"; with
    // Path "docs" it opens "docs/main.txt".
    const QString file = Path.isEmpty() ? MainFrame::helpFolder() + QLatin1Char('/') + HelpFile
                                        : Path + QLatin1Char('/') + HelpFile;
    frame().showHelp(file, ContextID);
}

QObject* Application::Options() const
{
    return m_options;
}

bool Application::FileOverlay(QObject* TargetDoc, const QStringList& Files)
{
    auto* target = qobject_cast<Document*>(TargetDoc);
    // Only a Document listed in this program's collection and still bound to a window is accepted;
    // anything else returns false without a message.
    if (!target || !m_documents.contains(target) || !target->GetTheDoc())
        return false;
    target->Show();
    // The target document's own script handles the overlay, whichever window is active now.
    try {
        ScriptProject* project = target->GetTheDoc()->scriptProject();
        if (!project)
            throw AutomationError(QStringLiteral("The document has no analysis script."), ClassName, 0);
        // This guard lives until the try block ends, so it is destroyed even when run throws.
        ScriptHost::RunSwitchOff switchOff(project->host());
        project->run(QStringLiteral("Main"), QStringLiteral("MenuHandler"), {QStringLiteral("miFileOverlay"), Files});
    } catch (const AutomationError&) {
        MessageService::show(QStringLiteral("This script does not handle overlaid files."),
                             QStringLiteral("Overlay routine unavailable..."), MessageService::Icon::Information);
        return false;
    }
    return true;
}

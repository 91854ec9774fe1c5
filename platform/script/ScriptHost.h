#pragma once
#include "AutomationError.h"
#include "ScriptResult.h"

#include <QHash>
#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class CompoundFile;
class ScriptBridge;
class ScriptEditor;
class ScriptProject;
class ScriptWatchdog;

// Where a run failed, for the editor and for messages.
struct ScriptErrorInfo
{
    QString project;
    QString module;
    int line = 0; // 1-based line in the module, 0 when unknown
    qint32 number = 0;
    QString description;
};

// The script engine host: one per program. Scripts are JavaScript; a project is a set of named modules, each
// evaluated into its own namespace object (Main.MenuHandler is the function MenuHandler of module Main).
// A project's code sees, by name: its own modules; its host items (objects bound under a name such as
// "ThisDocument"); the modules and the names of the projects it references; "Application", the root object, and
// every member of the root object unqualified; CreateObject(progId) for the registered classes.
//
// Calls from scripts on host objects go through late-bound member calls; a failing member reaches the script
// as a catchable error carrying number, source and description. A run that takes longer than the run time
// limit is interrupted and fails with ScriptResult::Interrupted.
//
// Objects handed to scripts: host items and the root object stay the program's. An object without a parent
// that a member returns, or that CreateObject makes, belongs to the script and is deleted when no script holds
// it any more, unless its owner marked it with QJSEngine::setObjectOwnership(object, CppOwnership).
class ScriptHost : public QObject
{
    Q_OBJECT
public:
    explicit ScriptHost(QObject* parent = nullptr);
    ~ScriptHost() override;

    QString hostName() const { return m_hostName; }
    void setHostName(const QString& name) { m_hostName = name; }
    // The object scripts know as Application; its members are reachable unqualified.
    QObject* rootObject() const { return m_root; }
    void setRootObject(QObject* root);

    // Projects ------------------------------------------------------------------------------------------
    const std::vector<ScriptProject*>& projects() const { return m_projects; }
    ScriptProject* addProject(const QString& name);
    // The project stored in the storage; read-only keeps the project from being saved. Host items are bound
    // again to the objects given under their names. Throws AutomationError (ScriptResult::NoProject when the
    // storage holds none, StorageResult::ProjectOpen when a project of that file is already open).
    ScriptProject* openProject(std::shared_ptr<CompoundFile> storage, bool readOnly,
                               const QHash<QString, QObject*>& hostObjects = {});
    ScriptProject* activeProject() const { return m_active; }
    void setActiveProject(ScriptProject* project) { m_active = project; }
    // A loaded project whose file is this path (the same file), or null.
    ScriptProject* projectOfFile(const QString& path) const;

    // Referenced projects that are not loaded: the host first asks where the file is (an empty answer keeps
    // the stored path), then asks the program to open it.
    void setFindFileHandler(std::function<QString(const QString& fileName)> handler) { m_findFile = std::move(handler); }
    void setOpenProjectHandler(std::function<ScriptProject*(const QString& path, ScriptProject* referencing)> handler)
    {
        m_openProject = std::move(handler);
    }

    // Running -----------------------------------------------------------------------------------------------
    // False while a script runs.
    bool isIdle() const { return m_runDepth == 0; }
    // Put false while the program itself runs scripts or changes what scripts see; the editor offers no run
    // and no editing meanwhile.
    bool isRunEnabled() const { return m_runEnabled; }
    void setRunEnabled(bool enabled);
    // The longest a run may take before it is interrupted (milliseconds, 0 = no limit).
    int runTimeLimit() const { return m_runTimeLimitMs; }
    void setRunTimeLimit(int ms) { m_runTimeLimitMs = ms; }
    const ScriptErrorInfo& lastError() const { return m_lastError; }

    // Editor ---------------------------------------------------------------------------------------------------
    // The editor window of a project (made on first use, one per project).
    ScriptEditor* editor(ScriptProject* project);
    bool isEditorVisible() const;
    // Shows or hides the editor of the active project (the first project when none is active).
    void setEditorVisible(bool visible);

    // For ScriptProject and the bridge ----------------------------------------------------------------------
    QJSEngine* engine() const { return m_engine.get(); }
    const QJSValue& support() const { return m_support; }
    QJSValue toScript(const QVariant& value);
    QVariant fromScript(const QJSValue& value);
    void throwScriptError(qint32 number, const QString& source, const QString& description);
    // One run of the host while it lives: the idle flag is false, the time limit runs, and the outermost one
    // ends with the after-run event.
    class RunScope
    {
    public:
        explicit RunScope(ScriptHost* host);
        ~RunScope();
        RunScope(const RunScope&) = delete;
        RunScope& operator=(const RunScope&) = delete;

    private:
        ScriptHost* m_host;
    };
    // Calls fn with these arguments (inside a RunScope): true with its value, or false with what it threw.
    bool runFunction(const QJSValue& fn, const QJSValueList& args, QJSValue& valueOrError);
    // Builds a failure from a script error value and keeps it as the last error.
    AutomationError failure(const QJSValue& error, const QString& project);
    ScriptProject* resolveReference(const QString& path, ScriptProject* referencing);
    void removeProject(ScriptProject* project);
    quint64 changeCount() const { return m_changeCount; }
    void noteChange() { ++m_changeCount; }

signals:
    void runEnabledChanged(bool enabled);
    // A run started by the program ended (the outermost one).
    void afterRun();
    void runFailed(ScriptProject* project, const ScriptErrorInfo& error);

private:
    ScriptProject* adopt(std::unique_ptr<ScriptProject> project);

    std::unique_ptr<QJSEngine> m_engine;
    std::unique_ptr<ScriptBridge> m_bridge;
    std::unique_ptr<ScriptWatchdog> m_watchdog;
    QJSValue m_support;
    QString m_hostName;
    QPointer<QObject> m_root;
    std::vector<ScriptProject*> m_projects;
    ScriptProject* m_active = nullptr;
    QHash<ScriptProject*, QPointer<ScriptEditor>> m_editors;
    std::function<QString(const QString&)> m_findFile;
    std::function<ScriptProject*(const QString&, ScriptProject*)> m_openProject;
    int m_runDepth = 0;
    bool m_runEnabled = true;
    int m_runTimeLimitMs = 60000;
    quint64 m_changeCount = 1;
    ScriptErrorInfo m_lastError;
};

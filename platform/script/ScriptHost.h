#pragma once
#include "AutomationError.h"
#include "ScriptResult.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <atomic>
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
// as a catchable error carrying number, source and description. The user stops a running script with
// Ctrl+Break or the editor's Stop; a run may also have a time limit (the QC mode sets one), which time spent
// waiting for the user never counts against. A stopped run fails with ScriptResult::Interrupted.
//
// Objects handed to scripts: what the program keeps is the program's: host items, the root object and every
// object its C++ owner parented or marked with QJSEngine::setObjectOwnership(object, CppOwnership). An object
// without a parent and without that mark that a member returns, or that CreateObject makes, belongs to the
// scripts and is deleted soon after no script refers to it any more, unless the program holds it (ObjectHold:
// a table cell, a document entry).
//
// Events: a host item's module (the module named as the item) handles the signals of the bound object: the
// function <Class>_<Signal> (Document_Load, Document_Resize(width, height)) runs when the object emits the
// signal. A signal with reference parameters passes one object holding all its arguments by name; what the
// handler puts into its fields goes back to the emitter.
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
    // The run switch is off while one of these lives (nested ones: until the outermost ends).
    class RunSwitchOff
    {
    public:
        explicit RunSwitchOff(ScriptHost* host);
        ~RunSwitchOff();
        RunSwitchOff(const RunSwitchOff&) = delete;
        RunSwitchOff& operator=(const RunSwitchOff&) = delete;

    private:
        ScriptHost* m_host;
    };
    // The user stops the running script (Ctrl+Break, the editor's Stop); from any thread.
    void requestStop();
    // The longest a run may take before it is interrupted, time waiting for the user left out (milliseconds,
    // 0 = no limit, the default).
    int runTimeLimit() const { return m_runTimeLimitMs; }
    void setRunTimeLimit(int ms) { m_runTimeLimitMs = ms; }
    // While one of these lives the running script waits for the user: its clock stands still. Modal windows
    // shown during a run count as such a wait by themselves.
    class UserWait
    {
    public:
        explicit UserWait(ScriptHost* host);
        ~UserWait();
        UserWait(const UserWait&) = delete;
        UserWait& operator=(const UserWait&) = delete;

    private:
        ScriptHost* m_host;
    };
    const ScriptErrorInfo& lastError() const { return m_lastError; }

    // Objects of scripts -----------------------------------------------------------------------------------------
    // The live objects that belong to scripts.
    int scriptObjectCount();
    // Deletes the script objects that no script refers to any more and that the collector has given up; with
    // many script objects alive the collector runs first. The bridge calls it as scripts call the program.
    void releaseDroppedObjects();

    // Editor ---------------------------------------------------------------------------------------------------
    // The editor window of a project (made on first use, one per project).
    ScriptEditor* editor(ScriptProject* project);
    bool isEditorVisible() const;
    // Shows or hides the editor of the active project (the first project when none is active).
    void setEditorVisible(bool visible);

    // For ScriptProject and the bridge ----------------------------------------------------------------------
    QJSEngine* engine() const { return m_engine.get(); }
    // The bridge calls it on its way into the program: a stop the user asked for meanwhile is seen.
    void enterProgram();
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void runEnabledChanged(bool enabled);
    // A run started by the program ended (the outermost one).
    void afterRun();
    void runFailed(ScriptProject* project, const ScriptErrorInfo& error);

private:
    class Keeper;
    ScriptProject* adopt(std::unique_ptr<ScriptProject> project);
    void noteScriptObject(QObject* object);
    void pollUserInput();
    void waitBegins();
    void waitEnds();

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
    std::unique_ptr<Keeper> m_keeper;
    QHash<QObject*, QPointer<QObject>> m_scriptObjects;
    int m_collectAt = 0;
    QHash<QObject*, QJSValue> m_kept; // script objects held by the program
    QHash<QObject*, QPointer<QObject>> m_modalWindows;
    QElapsedTimer m_sincePoll;
    QElapsedTimer m_sinceSweep;
    bool m_polling = false;
    int m_waits = 0;
    std::atomic<int> m_runDepth = 0; // read by requestStop() from any thread
    int m_switchOffDepth = 0;
    bool m_runEnabled = true;
    std::atomic<bool> m_stopRequested = false;
    int m_runTimeLimitMs = 0;
    quint64 m_changeCount = 1;
    ScriptErrorInfo m_lastError;
};

#pragma once
#include "AutomationError.h"
#include "ScriptEventRelay.h"

#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class CompoundFile;
class ScriptHost;

// One project of the script host: named JavaScript modules, host items and references.
class ScriptProject : public QObject
{
    Q_OBJECT
public:
    enum class ItemKind { Module = 1, HostItem = 3 };
    enum class ReferenceKind { File = 1, TypeLibrary = 2 };

    struct Reference
    {
        ReferenceKind kind = ReferenceKind::File;
        QString target; // a project file's path, or a type library's identifier
        int major = 1;
        int minor = 0;
    };

    ScriptProject(ScriptHost* host, const QString& name);
    ~ScriptProject() override;

    ScriptHost* host() const { return m_host; }
    QString name() const { return m_name; }
    QString displayName() const { return m_displayName.isEmpty() ? m_name : m_displayName; }
    void setDisplayName(const QString& name) { m_displayName = name; }
    bool isChanged() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }
    bool isReadOnly() const { return m_readOnly; }
    // True while another loaded project refers to this one.
    bool isReferenced() const;

    // Modules -------------------------------------------------------------------------------------------
    QStringList moduleNames() const;
    bool hasModule(const QString& name) const;
    // A module name is a script identifier; an existing name is refused. Throws AutomationError.
    void addModule(const QString& name, const QString& source = {});
    QString moduleSource(const QString& name) const;
    void setModuleSource(const QString& name, const QString& source);

    // Host items: the object comes back as the one scripts see (the same object). The item's module is the
    // module of the same name (it may be added before or after the item); it handles the object's events
    // (ScriptHost).
    QObject* addHostItem(const QString& name, QObject* object);
    QStringList hostItemNames() const;
    QObject* hostItem(const QString& name) const;
    ItemKind itemKind(const QString& name) const;

    // References ------------------------------------------------------------------------------------------
    // A reference to the project kept in that file; it must be loaded now (or be loadable through the host's
    // handlers). Throws AutomationError.
    void addReferenceFromFile(const QString& path);
    // A type library reference: recorded and saved; the classes themselves come through CreateObject.
    void addReferenceFromTypeLibrary(const QString& identifier, int major, int minor);
    const std::vector<Reference>& references() const { return m_references; }
    // The loaded projects this one refers to by file (missing ones left out).
    std::vector<ScriptProject*> referencedProjects() const;

    // Storage -----------------------------------------------------------------------------------------------
    std::shared_ptr<CompoundFile> storage() const { return m_storage; }
    // The file the project was opened from or last saved into (empty when none).
    QString fileName() const;
    // Writes the project into its storage (not committed). Throws AutomationError.
    void save();
    // Writes the project into this storage, which becomes its storage (a project opened read-only is writable
    // from then on).
    void saveInto(std::shared_ptr<CompoundFile> storage);
    // Makes this its storage again without writing (a save under a new name that failed).
    void setStorage(std::shared_ptr<CompoundFile> storage) { m_storage = std::move(storage); }
    // The caller reports whether the commit after a save went through; true clears the changed flag.
    void saveCompleted(bool completed);
    // Reads a project out of a storage (for ScriptHost). Throws AutomationError.
    static std::unique_ptr<ScriptProject> load(ScriptHost* host, std::shared_ptr<CompoundFile> storage);
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Running ------------------------------------------------------------------------------------------------
    // Runs module.procedure with these arguments and gives its value. Throws AutomationError:
    // ScriptResult::NoSuchProcedure, ScriptResult::NotRunnable, ScriptResult::Interrupted, or the script's error.
    QVariant run(const QString& module, const QString& procedure, const QVariantList& args = {});
    bool hasProcedure(const QString& module, const QString& procedure);

    // Leaves the host; the object is deleted later.
    void close();

    // The editor asks for a save, or for the view of a host item.
    void requestSave() { emit saveRequested(); }
    void requestView(const QString& item) { emit viewRequested(item); }

signals:
    void saveRequested();
    void viewRequested(const QString& item);
    void moduleChanged(const QString& module);

private:
    struct Module
    {
        QString name;
        QString source;
        bool compiled = false;
        QJSValue record; // {member: function(name)}, shared by every scope that shows the module
    };

    struct HostItem
    {
        QString name;
        QPointer<QObject> object;
        std::unique_ptr<ScriptEventRelay> events;
    };

    Module* findModule(const QString& name);
    // An event of a host item's object: runs <Class>_<Event> of the item's module, when there is one.
    void handleEvent(const QString& item, const QString& className, ScriptEventRelay::Event& event);
    const Module* findModule(const QString& name) const;
    void build(std::vector<ScriptProject*>& visiting);
    void compile(Module& module);
    QJSValue procedure(const QString& module, const QString& name);
    QJSValue projectNamespace();

    ScriptHost* m_host;
    QString m_name;
    QString m_displayName;
    bool m_changed = false;
    bool m_readOnly = false;
    std::vector<Module> m_modules;
    QHash<QString, size_t> m_moduleIndex; // case-folded name -> position in m_modules (names differ beyond case)
    std::vector<HostItem> m_hostItems;
    std::vector<Reference> m_references;
    std::shared_ptr<CompoundFile> m_storage;
    QString m_fileName;
    QJSValue m_scopeTable;
    QJSValue m_scopeInfo;
    QJSValue m_namespace;
    quint64 m_builtAt = 0;
};

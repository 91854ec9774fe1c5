/*
 * Keeps one script project of the host (its modules, the host objects named in it and its
 * references to other projects) and runs its code on the host's JavaScript engine. Editing calls
 * change these lists and mark the project changed, and save and load pass them through a
 * ScriptProjectImage. A run, a procedure check or an event of a host item's object first builds.
 * Building fills one scope table with the names the code sees, following file references
 * recursively, then compiles each module not yet compiled into a member function kept on the
 * module's record. Procedures are then fetched by name through that member function and called.
 */
#include "ScriptProject.h"

#include "CompoundFile.h"
#include "ScriptHost.h"
#include "ScriptProjectFile.h"

#include <QFileInfo>
#include <QJSValueIterator>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QString Source = QStringLiteral("ScriptHost");

[[noreturn]] void fail(qint32 number, const QString& description)
{
    throw AutomationError(description, Source, number);
}

bool isIdentifier(const QString& name)
{
    // Static, so the pattern is compiled once. "Sheet1" and "_x$" pass; "1Sheet" and "my sheet"
    // fail.
    static const QRegularExpression id(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
    return id.match(name).hasMatch();
}

// A module's code inside a function of its own (its top-level names stay its own), inside the project's scope;
// the code begins on the first line so that line numbers are the module's.
QString moduleProgram(const QString& source)
{
    // The newline before ";return" ends a trailing line comment in the source, so it cannot
    // swallow the closing code. The returned inner function evaluates a name inside the module's
    // own function, which is how top-level declarations are reached by name later.
    return QStringLiteral("(function(__scope){ with(__scope){ return (function(){ ") + source +
           QStringLiteral("\n;return function(__n){ return eval(__n); }; })(); } })");
}

} // namespace

ScriptProject::ScriptProject(ScriptHost* host, const QString& name) : m_host(host), m_name(name) {}

ScriptProject::~ScriptProject() = default;

void ScriptProject::close()
{
    // Relays are detached first, so no event of a host object reaches this project while it is
    // being taken apart.
    for (HostItem& item : m_hostItems)
        if (item.events)
            item.events->detach();
    m_host->removeProject(this);
    m_storage.reset(); // the file is free at once, not when the object goes
    // script values go now, while the engine surely lives
    for (Module& m : m_modules) {
        m.record = QJSValue();
        m.compiled = false;
    }
    m_scopeTable = m_scopeInfo = m_namespace = QJSValue();
    // Deletion waits for the event loop, so the object stays valid for the rest of the current
    // call chain.
    deleteLater();
}

bool ScriptProject::isReferenced() const
{
    // Every other project the host holds is asked for its loaded references; one listing this
    // project is enough.
    for (ScriptProject* p : m_host->projects())
        if (p != this) {
            const auto refs = p->referencedProjects();
            if (std::find(refs.begin(), refs.end(), this) != refs.end())
                return true;
        }
    return false;
}

// ---- modules and items ----------------------------------------------------------------------------------------

ScriptProject::Module* ScriptProject::findModule(const QString& name)
{
    // *this is not const here, so the cast only removes the const the const overload added.
    return const_cast<Module*>(std::as_const(*this).findModule(name));
}

// Module names differ beyond letter case (addModule refuses the rest), so one look-up of the folded name finds
// the module, in constant time however many the project holds.
const ScriptProject::Module* ScriptProject::findModule(const QString& name) const
{
    // "Sheet1" and "SHEET1" fold to the same key, so either finds the same module.
    const auto it = m_moduleIndex.constFind(name.toCaseFolded());
    return it == m_moduleIndex.constEnd() ? nullptr : &m_modules[*it];
}

QStringList ScriptProject::moduleNames() const
{
    QStringList names;
    for (const Module& m : m_modules)
        names << m.name;
    return names;
}

bool ScriptProject::hasModule(const QString& name) const
{
    return findModule(name) != nullptr;
}

void ScriptProject::addModule(const QString& name, const QString& source)
{
    if (!isIdentifier(name))
        fail(HResult::InvalidArg, QStringLiteral("\"%1\" is not a valid module name.").arg(name));
    // Because the look-up folds case, "sheet1" is refused while "Sheet1" exists.
    if (findModule(name)) // a host item's name is the name of its module
        fail(HResult::InvalidArg, QStringLiteral("The name \"%1\" is already in use.").arg(name));
    Module m;
    m.name = name;
    m.source = source;
    // The index is the size before push_back: with two modules held, the third is stored under 2,
    // its position once pushed.
    m_moduleIndex.insert(name.toCaseFolded(), m_modules.size());
    m_modules.push_back(m);
    m_changed = true;
    // build refills the scope table only when the host's change count differs from the one it last
    // built at.
    m_host->noteChange();
}

QString ScriptProject::moduleSource(const QString& name) const
{
    const Module* m = findModule(name);
    return m ? m->source : QString();
}

void ScriptProject::setModuleSource(const QString& name, const QString& source)
{
    Module* m = findModule(name);
    if (!m)
        fail(ScriptResult::NoSuchProcedure, QStringLiteral("There is no module \"%1\".").arg(name));
    // An unchanged source keeps the compiled module and the changed flag as they are and emits
    // nothing.
    if (m->source == source)
        return;
    m->source = source;
    // Only this module is compiled again at the next build; the scope table is left alone, since
    // no name changed.
    m->compiled = false;
    m_changed = true;
    emit moduleChanged(m->name);
}

QObject* ScriptProject::addHostItem(const QString& name, QObject* object)
{
    if (!isIdentifier(name))
        fail(HResult::InvalidArg, QStringLiteral("\"%1\" is not a valid item name.").arg(name));
    // With C++ ownership the engine does not delete the object when script values referring to it
    // are collected.
    if (object)
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    // The match is exact, so adding a name again replaces the object in the same entry and keeps
    // the item's position.
    auto it = std::find_if(m_hostItems.begin(), m_hostItems.end(), [&](const auto& i) { return i.name == name; });
    if (it == m_hostItems.end()) {
        m_hostItems.push_back({name, nullptr, nullptr});
        it = std::prev(m_hostItems.end());
    }
    it->object = object;
    // The old relay goes before a new one is made, so the previous object's events stop reaching
    // this project. A null object leaves the item with no relay at all.
    it->events.reset();
    if (object) {
        QString className = QString::fromLatin1(object->metaObject()->className());
        // Namespace qualifiers are dropped: "app::Workbook" gives "Workbook"; a name without a
        // colon is kept whole, since lastIndexOf gives -1.
        className = className.mid(className.lastIndexOf(QLatin1Char(':')) + 1);
        it->events = std::make_unique<ScriptEventRelay>(object, [this, name, className](ScriptEventRelay::Event& e) {
            handleEvent(name, className, e);
        });
    }
    m_host->noteChange();
    return object;
}

QStringList ScriptProject::hostItemNames() const
{
    QStringList names;
    for (const auto& item : m_hostItems)
        names << item.name;
    return names;
}

QObject* ScriptProject::hostItem(const QString& name) const
{
    for (const auto& item : m_hostItems)
        if (item.name.compare(name, Qt::CaseInsensitive) == 0)
            return item.object;
    return nullptr;
}

ScriptProject::ItemKind ScriptProject::itemKind(const QString& name) const
{
    for (const auto& item : m_hostItems)
        if (item.name.compare(name, Qt::CaseInsensitive) == 0)
            return ItemKind::HostItem;
    return ItemKind::Module;
}

// ---- references ---------------------------------------------------------------------------------------------

void ScriptProject::addReferenceFromFile(const QString& path)
{
    ScriptProject* target = m_host->resolveReference(path, this);
    if (!target)
        fail(StorageResult::FileNotFound, QStringLiteral("The project \"%1\" cannot be found.").arg(path));
    if (target == this)
        fail(HResult::InvalidArg, QStringLiteral("A project cannot refer to itself."));
    // Each existing file reference is resolved again, so two different paths leading to the same
    // loaded project count as a duplicate.
    for (const Reference& r : m_references)
        if (r.kind == ReferenceKind::File && m_host->resolveReference(r.target, this) == target)
            fail(HResult::InvalidArg, QStringLiteral("The project already refers to \"%1\".").arg(path));
    // The path is stored absolute; file references keep version 1.0.
    m_references.push_back({ReferenceKind::File, QFileInfo(path).absoluteFilePath(), 1, 0});
    m_changed = true;
    m_host->noteChange();
}

void ScriptProject::addReferenceFromTypeLibrary(const QString& identifier, int major, int minor)
{
    // Nothing is checked or resolved here; build skips every reference that is not a file.
    m_references.push_back({ReferenceKind::TypeLibrary, identifier, major, minor});
    m_changed = true;
}

std::vector<ScriptProject*> ScriptProject::referencedProjects() const
{
    std::vector<ScriptProject*> result;
    for (const Reference& r : m_references)
        if (r.kind == ReferenceKind::File)
            if (ScriptProject* p = m_host->projectOfFile(r.target); p && p != this)
                result.push_back(p);
    return result;
}

// ---- storage ---------------------------------------------------------------------------------------------------

QString ScriptProject::fileName() const
{
    // A storage kept in memory has no file name to give, so the result is empty.
    return m_storage && !m_storage->isInMemory() ? m_storage->fileName() : QString();
}

void ScriptProject::save()
{
    if (!m_storage)
        fail(StorageResult::FileNotFound, QStringLiteral("The project \"%1\" has no storage.").arg(m_name));
    if (m_storage->isReadOnly())
        fail(StorageResult::ReadOnly, QStringLiteral("The project \"%1\" is read-only.").arg(m_name));
    ScriptProjectImage image;
    image.name = m_name;
    for (const Module& m : m_modules)
        image.modules.emplace_back(m.name, m.source);
    for (const Reference& r : m_references)
        image.references.push_back({qint32(r.kind), r.target, r.major, r.minor});
    // Host items are saved by name only; their objects are not.
    image.hostItems = hostItemNames();
    image.write(m_storage->root());
}

void ScriptProject::saveInto(std::shared_ptr<CompoundFile> storage)
{
    // The new storage must be in place before save(), which writes into m_storage.
    auto previous = std::exchange(m_storage, std::move(storage));
    try {
        save();
    } catch (...) {
        // On failure the project keeps its previous storage, and the error goes on to the caller.
        m_storage = previous;
        throw;
    }
    // The read-only flag is cleared only after the write succeeded.
    m_readOnly = false;
    m_host->noteChange();
}

void ScriptProject::saveCompleted(bool completed)
{
    // A failed commit leaves the project marked changed.
    if (completed)
        m_changed = false;
}

std::unique_ptr<ScriptProject> ScriptProject::load(ScriptHost* host, std::shared_ptr<CompoundFile> storage)
{
    const ScriptProjectImage image = ScriptProjectImage::read(storage->root());
    auto project = std::make_unique<ScriptProject>(host, image.name);
    for (const auto& [name, source] : image.modules)
        project->addModule(name, source);
    for (const auto& r : image.references)
        project->m_references.push_back({ReferenceKind(r.kind), r.target, r.major, r.minor});
    for (const QString& item : image.hostItems)
        project->addHostItem(item, nullptr);
    project->m_storage = std::move(storage);
    // addModule and addHostItem mark the project changed, so the flag is reset once loading is
    // done.
    project->m_changed = false;
    return project;
}

// ---- running ------------------------------------------------------------------------------------------------

QJSValue ScriptProject::projectNamespace()
{
    // The namespace object is made once, so script values already holding it see later modules;
    // its properties are refreshed on every call.
    if (m_namespace.isUndefined())
        m_namespace = m_host->engine()->newObject();
    for (Module& m : m_modules)
        m_namespace.setProperty(m.name, m.record.property(QStringLiteral("ns")));
    return m_namespace;
}

// Makes the names the project's code sees, then compiles the modules that changed since they last ran.
void ScriptProject::build(std::vector<ScriptProject*>& visiting)
{
    // A project already on the visiting list is skipped; this ends reference cycles such as A to B
    // to A.
    if (std::find(visiting.begin(), visiting.end(), this) != visiting.end())
        return;
    visiting.push_back(this);
    QJSEngine* engine = m_host->engine();
    const QJSValue& support = m_host->support();
    // Records are made before references are followed, so a project still being built further up a
    // cycle already has the records its referrers read.
    for (Module& m : m_modules)
        if (m.record.isUndefined()) {
            m.record = engine->newObject();
            m.record.setProperty(QStringLiteral("ns"), support.property(QStringLiteral("namespace")).call({m.record}));
        }
    // The names are rebuilt only when the host's change count moved since the last build; a source
    // edit alone just recompiles.
    if (m_builtAt != m_host->changeCount()) {
        // The scope table and the scope info made from it are created once.
        if (m_scopeTable.isUndefined()) {
            m_scopeTable = engine->newObject();
            m_scopeInfo = support.property(QStringLiteral("makeScope"))
                              .call({m_scopeTable, support.property(QStringLiteral("rootHolder"))});
        }
        // Names are collected first and deleted afterwards, so the table does not change under its
        // own iterator. The table is emptied in place, because m_scopeInfo was made from this very
        // object.
        QStringList old;
        for (QJSValueIterator it(m_scopeTable); it.hasNext();) {
            it.next();
            old << it.name();
        }
        for (const QString& name : old)
            m_scopeTable.deleteProperty(name);
        // The first definition of a name wins, so the order below is the precedence. With a host
        // item "Sheet" and a module "Sheet", the name Sheet is the object.
        const auto define = [&](const QString& name, const QJSValue& value) {
            if (!m_scopeTable.hasOwnProperty(name))
                m_scopeTable.setProperty(name, value);
        };
        for (const HostItem& item : m_hostItems) // before the modules: an item's name is the object, not its module
            define(item.name, item.object ? m_host->toScript(QVariant::fromValue(item.object.data()))
                                          : QJSValue(QJSValue::NullValue));
        for (Module& m : m_modules)
            define(m.name, m.record.property(QStringLiteral("ns")));
        for (const Reference& r : m_references) {
            if (r.kind != ReferenceKind::File)
                continue;
            ScriptProject* p = m_host->resolveReference(r.target, this);
            if (!p || p == this)
                continue;
            // The referenced project is built first with the same visiting list, so its module
            // records and namespace exist before they are shown here.
            p->build(visiting);
            for (Module& m : p->m_modules)
                define(m.name, m.record.property(QStringLiteral("ns")));
            // A referenced project's name comes after its modules, so a module of the same name
            // keeps that name.
            define(p->name(), p->projectNamespace());
        }
        if (m_host->rootObject())
            define(QStringLiteral("Application"), m_host->toScript(QVariant::fromValue(m_host->rootObject())));
        define(QStringLiteral("CreateObject"), support.property(QStringLiteral("CreateObject")));
        m_builtAt = m_host->changeCount();
    }
    // Compiling comes after the names, so every module is compiled with the full scope.
    for (Module& m : m_modules)
        if (!m.compiled)
            compile(m);
}

void ScriptProject::compile(Module& m)
{
    QJSEngine* engine = m_host->engine();
    const QJSValue factory =
        engine->evaluate(moduleProgram(m.source), QStringLiteral("module:%1/%2").arg(m_name, m.name), 1);
    if (factory.isError()) {
        AutomationError e = m_host->failure(factory, m_name);
        // The failure's text and source are kept, but its number becomes
        // ScriptResult::SyntaxError.
        throw AutomationError(e.description(), e.source(), ScriptResult::SyntaxError);
    }
    QJSValue member;
    // When runFunction fails, member holds the script's error, which becomes the thrown failure.
    if (!m_host->runFunction(m_host->support().property(QStringLiteral("compile")), {factory, m_scopeInfo}, member))
        throw m_host->failure(member, m_name);
    m.record.setProperty(QStringLiteral("member"), member);
    m.compiled = true;
}

QJSValue ScriptProject::procedure(const QString& module, const QString& name)
{
    Module* m = findModule(module);
    if (!m)
        return {};
    QJSValue fn;
    // The module's member function is asked for the value of the name; a failing look-up or a
    // value that is not a function gives an empty value.
    if (!m_host->runFunction(m->record.property(QStringLiteral("member")), {QJSValue(name)}, fn))
        return {};
    return fn.isCallable() ? fn : QJSValue();
}

bool ScriptProject::hasProcedure(const QString& module, const QString& name)
{
    ScriptHost::RunScope scope(m_host);
    std::vector<ScriptProject*> visiting;
    // A module that fails to compile makes this call throw, not return false.
    build(visiting);
    return procedure(module, name).isCallable();
}

QVariant ScriptProject::run(const QString& module, const QString& name, const QVariantList& args)
{
    ScriptHost::RunScope scope(m_host);
    std::vector<ScriptProject*> visiting;
    build(visiting);
    const QJSValue fn = procedure(module, name);
    if (!fn.isCallable())
        fail(ScriptResult::NoSuchProcedure, QStringLiteral("The procedure %1.%2 does not exist.").arg(module, name));
    // Missing arguments stop the run, extra ones do not: function f(a, b) has length 2, so one
    // argument is refused and three are accepted.
    if (fn.property(QStringLiteral("length")).toInt() > args.size())
        fail(ScriptResult::NotRunnable,
             QStringLiteral("The procedure %1.%2 needs arguments and cannot be run by itself.").arg(module, name));
    QJSValueList values;
    for (const QVariant& a : args)
        values << m_host->toScript(a);
    QJSValue result;
    if (!m_host->runFunction(fn, values, result))
        throw m_host->failure(result, m_name);
    return m_host->fromScript(result);
}

// ---- events ------------------------------------------------------------------------------------------------------

void ScriptProject::handleEvent(const QString& item, const QString& className, ScriptEventRelay::Event& event)
{
    // The item's name is its module's name; an item without a module ignores its events.
    if (!findModule(item))
        return;
    ScriptHost::RunSwitchOff switchOff(m_host);
    ScriptHost::RunScope scope(m_host);
    try {
        std::vector<ScriptProject*> visiting;
        build(visiting);
    } catch (const AutomationError&) { // the editor shows the failure
        return;
    }
    // Object class "Workbook" raising "Open" runs Workbook_Open of the item's module.
    const QJSValue fn = procedure(item, className + QLatin1Char('_') + event.name);
    if (!fn.isCallable())
        return;
    // If any parameter is passed by reference, the handler gets the single holder object instead
    // of separate values.
    const bool byReference = std::find(event.byReference.begin(), event.byReference.end(), true) != event.byReference.end();
    QJSValueList args;
    QJSValue holder;
    if (byReference) { // one object holding every argument by name; the handler may change its fields
        holder = m_host->engine()->newObject();
        for (qsizetype i = 0; i < event.values.size(); ++i)
            holder.setProperty(event.parameterNames.value(i), m_host->toScript(event.values[i]));
        args << holder;
    } else {
        for (const QVariant& value : std::as_const(event.values))
            args << m_host->toScript(value);
    }
    QJSValue result;
    if (!m_host->runFunction(fn, args, result)) {
        m_host->failure(result, m_name); // reported to the editor; the object that raised the event goes on
        return;
    }
    // Only parameters flagged by reference are copied back from the holder; the others keep the
    // values the object sent.
    if (byReference)
        for (qsizetype i = 0; i < event.values.size(); ++i)
            if (event.byReference[size_t(i)])
                event.values[i] = m_host->fromScript(holder.property(event.parameterNames.value(i)));
}

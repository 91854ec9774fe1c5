#include "ScriptHost.h"

#include "CompoundFile.h"
#include "ObjectHold.h"
#include "ScriptBridge.h"
#include "ScriptEditor.h"
#include "ScriptProject.h"
#include "ScriptWatchdog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QSequentialIterable>
#include <QSet>
#include <QWidget>
#include <QWindow>

namespace {

QJSValue loadSupport(QJSEngine& engine, ScriptBridge* bridge)
{
    QFile file(QStringLiteral(":/orvalis/script/ScriptSupport.js"));
    file.open(QIODevice::ReadOnly);
    const QJSValue factory = engine.evaluate(QString::fromUtf8(file.readAll()), file.fileName());
    return factory.call({engine.newQObject(bridge)});
}

// Engines run every script in Qt's interpreter. With Qt 6.4, a compiled hot function stopped by setInterrupted
// returns a value that is none to the engine code that called it (a proxy trap of the module scope, a callback),
// and the engine crashes on it. Runs are stopped that way (the user's stop, the time limit), so no engine
// compiles; Qt reads the setting as it makes an engine.
std::unique_ptr<QJSEngine> makeEngine()
{
    qputenv("QV4_FORCE_INTERPRETER", "1");
    return std::make_unique<QJSEngine>();
}

// Ctrl+Break (the Break key is Pause with Ctrl on most keyboards), or a Cancel key.
bool isStopGesture(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Cancel ||
           ((key->key() == Qt::Key_Pause || key->key() == Qt::Key_Cancel) && (key->modifiers() & Qt::ControlModifier));
}

// What the user does, besides the stop, while a script runs and lets events through.
bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close: // a window the user closes while a script works in it
        return true;
    default: return false;
    }
}

// The top-level widget an event goes to, whether to the widget or first to its window.
const QWidget* topLevelOf(QObject* receiver)
{
    if (const auto* widget = qobject_cast<const QWidget*>(receiver))
        return widget->window();
    if (const auto* window = qobject_cast<const QWindow*>(receiver))
        for (const QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == window)
                return top;
    return nullptr;
}

// How often a running script lets the user's stop come through, at most.
constexpr qint64 PollIntervalMs = 100;
// The collector runs when this many more script objects live than after its last run.
constexpr int CollectStep = 64;
// How often, at most, the objects the collector gave up are looked for while scripts call the program.
constexpr qint64 SweepIntervalMs = 20;

QString samePathKey(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

// Keeps the script objects the program holds alive: their wrappers are held here until the last hold goes.
class ScriptHost::Keeper : public ObjectHold::Keeper
{
public:
    explicit Keeper(ScriptHost& host) : m_host(host) {}

    bool keep(QObject* object) override
    {
        if (!m_host.m_scriptObjects.value(object) || object->parent() ||
            QJSEngine::objectOwnership(object) != QJSEngine::JavaScriptOwnership)
            return false;
        m_host.m_kept.insert(object, m_host.m_engine->newQObject(object));
        return true;
    }
    void letGo(QObject* object) override { m_host.m_kept.remove(object); }

private:
    ScriptHost& m_host;
};

ScriptHost::ScriptHost(QObject* parent)
    : QObject(parent), m_engine(makeEngine()), m_bridge(std::make_unique<ScriptBridge>(this)),
      m_keeper(std::make_unique<Keeper>(*this))
{
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership); // scripts reach the host as Application.VBE
    QJSEngine::setObjectOwnership(m_bridge.get(), QJSEngine::CppOwnership);
    m_support = loadSupport(*m_engine, m_bridge.get());
    m_support.setProperty(QStringLiteral("rootHolder"), m_engine->newObject());
    m_support.property(QStringLiteral("rootHolder")).setProperty(QStringLiteral("root"), QJSValue::NullValue);
    m_watchdog = std::make_unique<ScriptWatchdog>(m_engine.get());
    ObjectHold::addKeeper(m_keeper.get());
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

ScriptHost::~ScriptHost()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    for (auto& editor : m_editors)
        delete editor.data();
    for (ScriptProject* p : m_projects)
        delete p;
    m_projects.clear();
    // Objects the program still holds outlive the engine: the last hold deletes them.
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
        QJSEngine::setObjectOwnership(it.key(), QJSEngine::CppOwnership);
    ObjectHold::removeKeeper(m_keeper.get());
    m_kept.clear();
    m_support = QJSValue();
    m_watchdog.reset();
}

void ScriptHost::setRootObject(QObject* root)
{
    m_root = root;
    QJSValue wrapper = QJSValue::NullValue;
    if (root) {
        QJSEngine::setObjectOwnership(root, QJSEngine::CppOwnership);
        wrapper = m_engine->newQObject(root);
    }
    m_support.property(QStringLiteral("rootHolder")).setProperty(QStringLiteral("root"), wrapper);
    noteChange();
}

ScriptProject* ScriptHost::adopt(std::unique_ptr<ScriptProject> project)
{
    ScriptProject* p = project.release();
    m_projects.push_back(p);
    m_active = p;
    noteChange();
    return p;
}

ScriptProject* ScriptHost::addProject(const QString& name)
{
    return adopt(std::make_unique<ScriptProject>(this, name));
}

ScriptProject* ScriptHost::openProject(std::shared_ptr<CompoundFile> storage, bool readOnly,
                                       const QHash<QString, QObject*>& hostObjects)
{
    if (!storage->isInMemory() && projectOfFile(storage->fileName()))
        throw AutomationError(QStringLiteral("A project of \"%1\" is already open.").arg(storage->fileName()),
                              QStringLiteral("ScriptHost"), StorageResult::ProjectOpen);
    auto loaded = ScriptProject::load(this, storage);
    loaded->setReadOnly(readOnly);
    for (const QString& item : loaded->hostItemNames())
        loaded->addHostItem(item, hostObjects.value(item));
    ScriptProject* project = adopt(std::move(loaded));
    for (const auto& ref : project->references())
        if (ref.kind == ScriptProject::ReferenceKind::File)
            resolveReference(ref.target, project);
    return project;
}

ScriptProject* ScriptHost::projectOfFile(const QString& path) const
{
    if (path.isEmpty())
        return nullptr;
    const QString key = samePathKey(path);
    for (ScriptProject* p : m_projects)
        if (!p->fileName().isEmpty() && samePathKey(p->fileName()) == key)
            return p;
    return nullptr;
}

ScriptProject* ScriptHost::resolveReference(const QString& path, ScriptProject* referencing)
{
    if (ScriptProject* p = projectOfFile(path))
        return p;
    static QSet<QString> resolving; // a project whose opening asks for itself again
    if (resolving.contains(path))
        return nullptr;
    resolving.insert(path);
    QString full = path;
    if (m_findFile) {
        const QString found = m_findFile(path);
        if (!found.isEmpty())
            full = found;
    }
    ScriptProject* p = projectOfFile(full);
    if (!p && m_openProject)
        p = m_openProject(full, referencing);
    resolving.remove(path);
    return p;
}

void ScriptHost::removeProject(ScriptProject* project)
{
    std::erase(m_projects, project);
    if (m_active == project)
        m_active = m_projects.empty() ? nullptr : m_projects.back();
    if (auto editor = m_editors.take(project))
        editor->deleteLater();
    noteChange();
}

void ScriptHost::setRunEnabled(bool enabled)
{
    if (m_runEnabled == enabled)
        return;
    m_runEnabled = enabled;
    emit runEnabledChanged(enabled);
}

ScriptHost::RunSwitchOff::RunSwitchOff(ScriptHost* host) : m_host(host)
{
    if (m_host && m_host->m_switchOffDepth++ == 0)
        m_host->setRunEnabled(false);
}

ScriptHost::RunSwitchOff::~RunSwitchOff()
{
    if (m_host && --m_host->m_switchOffDepth == 0)
        m_host->setRunEnabled(true);
}

// ---- interruption ----------------------------------------------------------------------------------------------

void ScriptHost::requestStop()
{
    if (m_runDepth == 0)
        return;
    m_stopRequested = true;
    m_engine->setInterrupted(true);
}

ScriptHost::UserWait::UserWait(ScriptHost* host) : m_host(host)
{
    if (m_host)
        m_host->waitBegins();
}

ScriptHost::UserWait::~UserWait()
{
    if (m_host)
        m_host->waitEnds();
}

void ScriptHost::waitBegins()
{
    if (m_waits++ == 0)
        m_watchdog->pause();
}

void ScriptHost::waitEnds()
{
    if (m_waits > 0 && --m_waits == 0)
        m_watchdog->resume();
}

void ScriptHost::enterProgram()
{
    if (m_runDepth == 0)
        return;
    pollUserInput();
    if (m_scriptObjects.size() >= m_collectAt + CollectStep || !m_sinceSweep.isValid() ||
        m_sinceSweep.elapsed() >= SweepIntervalMs)
        releaseDroppedObjects();
}

// A script that runs long lets pending events through now and then, so that the user's stop reaches it; what
// else the user does meanwhile (clicks, keys outside the editor) is dropped until the run ends.
void ScriptHost::pollUserInput()
{
    if (m_polling || !m_sincePoll.isValid() || m_sincePoll.elapsed() < PollIntervalMs)
        return;
    m_polling = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    m_polling = false;
    m_sincePoll.restart();
}

bool ScriptHost::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Hide && m_modalWindows.remove(watched)) { // the user has answered
        waitEnds();
        return false;
    }
    if (m_runDepth == 0)
        return false;
    if (type == QEvent::KeyPress && isStopGesture(static_cast<QKeyEvent*>(event))) {
        requestStop();
        return true;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (type == QEvent::Show && widget && widget->isWindow() && widget->isModal() && !m_modalWindows.contains(widget)) {
        // a modal window shown during a run waits for the user
        m_modalWindows.insert(widget, widget);
        waitBegins();
        return false;
    }
    if (m_polling && m_waits == 0 && isUserInput(type))
        return !qobject_cast<const ScriptEditor*>(topLevelOf(watched));
    return false;
}

// ---- objects of scripts ----------------------------------------------------------------------------------------

void ScriptHost::noteScriptObject(QObject* object)
{
    if (object->parent() || QJSEngine::objectOwnership(object) != QJSEngine::JavaScriptOwnership ||
        m_scriptObjects.value(object))
        return;
    m_scriptObjects.insert(object, object);
    ObjectHold::keepIfHeld(object);
}

int ScriptHost::scriptObjectCount()
{
    for (auto it = m_scriptObjects.begin(); it != m_scriptObjects.end();)
        it = it.value() ? std::next(it) : m_scriptObjects.erase(it);
    return int(m_scriptObjects.size());
}

void ScriptHost::releaseDroppedObjects()
{
    if (m_scriptObjects.size() >= m_collectAt + CollectStep) {
        m_engine->collectGarbage();
        m_collectAt = int(m_scriptObjects.size());
    }
    m_sinceSweep.start();
    // The collector hands a dropped object over for deletion later; it goes now, while nothing refers to it.
    const auto objects = m_scriptObjects.values();
    for (const QPointer<QObject>& object : objects)
        if (object)
            QCoreApplication::sendPostedEvents(object, QEvent::DeferredDelete);
    const int live = scriptObjectCount();
    m_collectAt = std::min(m_collectAt, live);
}

// ---- values between C++ and scripts ------------------------------------------------------------------------

QJSValue ScriptHost::toScript(const QVariant& value)
{
    if (value.metaType().flags() & QMetaType::PointerToQObject) {
        QObject* object = value.value<QObject*>();
        if (!object)
            return QJSValue::NullValue;
        const QJSValue wrapper = m_engine->newQObject(object);
        noteScriptObject(object);
        return m_support.property(QStringLiteral("wrap")).call({wrapper});
    }
    if (value.metaType().id() == QMetaType::QVariantList || value.metaType().id() == QMetaType::QStringList) {
        const QVariantList list = value.toList();
        QJSValue array = m_engine->newArray(quint32(list.size()));
        for (int i = 0; i < list.size(); ++i)
            array.setProperty(quint32(i), toScript(list[i]));
        return array;
    }
    if (value.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        QJSValue object = m_engine->newObject();
        for (auto it = map.begin(); it != map.end(); ++it)
            object.setProperty(it.key(), toScript(it.value()));
        return object;
    }
    if (!value.isValid())
        return QJSValue::UndefinedValue;
    // tables' two-dimensional arrays (a list of columns) and other lists of values become script arrays
    if (QMetaType::hasRegisteredConverterFunction(value.metaType(), QMetaType::fromType<QVariantList>()))
        return toScript(value.value<QVariantList>());
    if (value.canConvert<QSequentialIterable>() && value.metaType().id() != QMetaType::QString &&
        value.metaType().id() != QMetaType::QByteArray) {
        const QSequentialIterable list = value.value<QSequentialIterable>();
        QJSValue array = m_engine->newArray(quint32(list.size()));
        quint32 i = 0;
        for (const QVariant& element : list)
            array.setProperty(i++, toScript(element));
        return array;
    }
    return m_engine->toScriptValue(value);
}

QVariant ScriptHost::fromScript(const QJSValue& value)
{
    const QJSValue plain = m_support.property(QStringLiteral("unwrap")).call({value});
    if (plain.isUndefined())
        return {};
    return plain.toVariant();
}

void ScriptHost::throwScriptError(qint32 number, const QString& source, const QString& description)
{
    QJSValue error = m_engine->newErrorObject(QJSValue::GenericError, description);
    error.setProperty(QStringLiteral("number"), number);
    error.setProperty(QStringLiteral("source"), source);
    error.setProperty(QStringLiteral("description"), description);
    m_engine->throwError(error);
}

AutomationError ScriptHost::failure(const QJSValue& error, const QString& project)
{
    ScriptErrorInfo info;
    info.project = project;
    if (m_engine->isInterrupted() || m_stopRequested) {
        info.number = ScriptResult::Interrupted;
        info.description = m_watchdog->expired()
                               ? QStringLiteral("The script was interrupted: it ran longer than %1 s.").arg(m_runTimeLimitMs / 1000.0)
                               : QStringLiteral("The script was stopped by the user.");
    } else if (error.isObject()) {
        const QJSValue number = error.property(QStringLiteral("number"));
        info.number = number.isNumber() ? qint32(qint64(number.toNumber())) : ScriptResult::RunFailed;
        const QJSValue description = error.property(QStringLiteral("description"));
        info.description = description.isString() ? description.toString()
                                                  : error.property(QStringLiteral("message")).toString();
        if (info.description.isEmpty())
            info.description = error.toString();
    } else {
        info.number = ScriptResult::RunFailed;
        info.description = error.toString();
    }
    // where: "module:<project>/<module>" and a line, from the first frame of the stack that is a module's
    static const QRegularExpression frame(QStringLiteral("module:([^/\\n]+)/([A-Za-z_$][\\w$]*):(\\d+)"));
    const QString where = error.isObject() ? error.property(QStringLiteral("stack")).toString() + QLatin1Char('\n') +
                                                 error.property(QStringLiteral("fileName")).toString() + QLatin1Char(':') +
                                                 error.property(QStringLiteral("lineNumber")).toString()
                                           : QString();
    const auto m = frame.match(where);
    if (m.hasMatch()) {
        info.project = m.captured(1);
        info.module = m.captured(2);
        info.line = m.captured(3).toInt();
    }
    QString source = project;
    if (error.isObject() && error.property(QStringLiteral("source")).isString())
        source = error.property(QStringLiteral("source")).toString();
    m_lastError = info;
    ScriptProject* failed = nullptr;
    for (ScriptProject* p : m_projects)
        if (p->name() == info.project)
            failed = p;
    if (auto editor = m_editors.value(failed))
        editor->showError(info);
    emit runFailed(failed, info);
    return AutomationError(info.description, source, info.number);
}

// ---- runs ------------------------------------------------------------------------------------------------------

ScriptHost::RunScope::RunScope(ScriptHost* host) : m_host(host)
{
    if (m_host->m_runDepth++ == 0) {
        m_host->m_engine->setInterrupted(false);
        m_host->m_stopRequested = false;
        m_host->m_sincePoll.start();
        m_host->m_modalWindows.clear();
        m_host->m_waits = 0;
        m_host->m_watchdog->start(m_host->m_runTimeLimitMs);
    }
}

ScriptHost::RunScope::~RunScope()
{
    if (--m_host->m_runDepth == 0) {
        m_host->m_watchdog->stop();
        m_host->m_engine->setInterrupted(false); // the engine takes no code while the flag stays set
        m_host->releaseDroppedObjects();
        emit m_host->afterRun();
    }
}

bool ScriptHost::runFunction(const QJSValue& fn, const QJSValueList& args, QJSValue& valueOrError)
{
    QJSValue array = m_engine->newArray(quint32(args.size()));
    for (int i = 0; i < args.size(); ++i)
        array.setProperty(quint32(i), args[i]);
    const QJSValue result = m_support.property(QStringLiteral("call")).call({fn, array});
    const QJSValue ok = result.property(QStringLiteral("ok"));
    if (!ok.isBool()) { // thrown past the guard (an interrupted run)
        valueOrError = result;
        return false;
    }
    valueOrError = result.property(ok.toBool() ? QStringLiteral("value") : QStringLiteral("error"));
    return ok.toBool() && !m_engine->isInterrupted();
}

// ---- editor --------------------------------------------------------------------------------------------------

ScriptEditor* ScriptHost::editor(ScriptProject* project)
{
    auto& editor = m_editors[project];
    if (!editor)
        editor = new ScriptEditor(this, project);
    return editor;
}

bool ScriptHost::isEditorVisible() const
{
    for (const auto& editor : m_editors)
        if (editor && editor->isVisible())
            return true;
    return false;
}

void ScriptHost::setEditorVisible(bool visible)
{
    if (!visible) {
        for (const auto& editor : m_editors)
            if (editor)
                editor->hide();
        return;
    }
    ScriptProject* project = m_active ? m_active : (m_projects.empty() ? nullptr : m_projects.front());
    if (!project)
        return;
    ScriptEditor* e = editor(project);
    e->show();
    e->raise();
}

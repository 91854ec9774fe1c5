#include "ScriptHost.h"

#include "CompoundFile.h"
#include "ScriptBridge.h"
#include "ScriptEditor.h"
#include "ScriptProject.h"
#include "ScriptWatchdog.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

QJSValue loadSupport(QJSEngine& engine, ScriptBridge* bridge)
{
    QFile file(QStringLiteral(":/orvalis/script/ScriptSupport.js"));
    file.open(QIODevice::ReadOnly);
    const QJSValue factory = engine.evaluate(QString::fromUtf8(file.readAll()), file.fileName());
    return factory.call({engine.newQObject(bridge)});
}

QString samePathKey(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

ScriptHost::ScriptHost(QObject* parent)
    : QObject(parent), m_engine(std::make_unique<QJSEngine>()), m_bridge(std::make_unique<ScriptBridge>(this))
{
    QJSEngine::setObjectOwnership(m_bridge.get(), QJSEngine::CppOwnership);
    m_support = loadSupport(*m_engine, m_bridge.get());
    m_support.setProperty(QStringLiteral("rootHolder"), m_engine->newObject());
    m_support.property(QStringLiteral("rootHolder")).setProperty(QStringLiteral("root"), QJSValue::NullValue);
    m_watchdog = std::make_unique<ScriptWatchdog>(m_engine.get());
}

ScriptHost::~ScriptHost()
{
    for (auto& editor : m_editors)
        delete editor.data();
    for (ScriptProject* p : m_projects)
        delete p;
    m_projects.clear();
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

// ---- values between C++ and scripts ------------------------------------------------------------------------

QJSValue ScriptHost::toScript(const QVariant& value)
{
    if (value.metaType().flags() & QMetaType::PointerToQObject) {
        QObject* object = value.value<QObject*>();
        if (!object)
            return QJSValue::NullValue;
        return m_support.property(QStringLiteral("wrap")).call({m_engine->newQObject(object)});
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
    if (m_engine->isInterrupted()) {
        info.number = ScriptResult::Interrupted;
        info.description = QStringLiteral("The script was interrupted: it ran longer than %1 ms.").arg(m_runTimeLimitMs);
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
        m_host->m_watchdog->start(m_host->m_runTimeLimitMs);
    }
}

ScriptHost::RunScope::~RunScope()
{
    if (--m_host->m_runDepth == 0) {
        m_host->m_watchdog->stop();
        m_host->m_engine->setInterrupted(false); // the engine takes no code while the flag stays set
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

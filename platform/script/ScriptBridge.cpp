#include "ScriptBridge.h"

#include "ClassRegistry.h"
#include "MemberCall.h"
#include "ScriptHost.h"

#include <QMetaMethod>
#include <QMetaProperty>

namespace {
const QString Source = QStringLiteral("ScriptHost");
}

ScriptBridge::ScriptBridge(ScriptHost* host) : m_host(host) {}

ScriptBridge::Kind ScriptBridge::memberKind(const QObject* object, const QString& name)
{
    if (!object)
        return None;
    const QMetaObject* meta = object->metaObject();
    const QByteArray latin = name.toLatin1();
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
        if (QString::fromLatin1(meta->property(i).name()).compare(name, Qt::CaseInsensitive) == 0)
            return Property;
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.access() != QMetaMethod::Private && m.methodType() != QMetaMethod::Constructor &&
            QString::fromLatin1(m.name()).compare(name, Qt::CaseInsensitive) == 0)
            return Method;
    }
    return None;
}

int ScriptBridge::kind(const QJSValue& target, const QString& name) const
{
    return memberKind(target.toQObject(), name);
}

QObject* ScriptBridge::objectOf(const QJSValue& target, const QString& name)
{
    m_host->enterProgram();
    QObject* object = target.toQObject();
    if (!object)
        m_host->throwScriptError(HResult::Fail, Source,
                                 QStringLiteral("The object behind %1 no longer exists.").arg(name));
    return object;
}

// Runs one late-bound call; a failure, or anything thrown, becomes a script error, a value comes back converted.
template <typename F>
QJSValue ScriptBridge::answer(const QString& name, F&& call)
{
    MemberCall::Result r;
    try {
        r = call();
    } catch (...) {
        r.status = MemberCall::Status::Failed;
        r.error = AutomationError(QStringLiteral("%1 failed.").arg(name), Source);
    }
    if (!r.ok()) {
        m_host->throwScriptError(r.error.number(), r.error.source(), r.error.description());
        return {};
    }
    return m_host->toScript(r.value);
}

QJSValue ScriptBridge::get(const QJSValue& target, const QString& name)
{
    QObject* object = objectOf(target, name);
    if (!object)
        return {};
    return answer(name, [&] {
        return memberKind(object, name) == Method ? MemberCall::call(object, name) : MemberCall::get(object, name);
    });
}

void ScriptBridge::put(const QJSValue& target, const QString& name, const QJSValue& value)
{
    QObject* object = objectOf(target, name);
    if (!object)
        return;
    answer(name, [&] {
        if (memberKind(object, name) == Property)
            return MemberCall::put(object, name, m_host->fromScript(value));
        MemberCall::Result missing;
        missing.status = MemberCall::Status::Failed;
        missing.error = AutomationError(QStringLiteral("Object doesn't support this property or method: %1").arg(name),
                                        Source, HResult::UnknownName);
        return missing;
    });
}

QJSValue ScriptBridge::call(const QJSValue& target, const QString& name, const QJSValue& args)
{
    QObject* object = objectOf(target, name);
    if (!object)
        return {};
    QVariantList values;
    const int count = args.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < count; ++i)
        values << m_host->fromScript(args.property(quint32(i)));
    return answer(name, [&] { return MemberCall::call(object, name, values); });
}

QJSValue ScriptBridge::createObject(const QString& progId)
{
    m_host->enterProgram();
    try {
        QObject* object = ClassRegistry::instance().create(progId);
        QJSEngine::setObjectOwnership(object, QJSEngine::JavaScriptOwnership); // the script holds the new object
        return m_host->toScript(QVariant::fromValue(object));
    } catch (const AutomationError& e) {
        m_host->throwScriptError(e.number(), e.source(), e.description());
    } catch (...) {
        m_host->throwScriptError(HResult::Fail, Source, QStringLiteral("%1 could not be created.").arg(progId));
    }
    return {};
}

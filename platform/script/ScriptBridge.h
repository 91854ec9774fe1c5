#pragma once
#include <QJSValue>
#include <QObject>
#include <QString>

class ScriptHost;

// The one way from script code into host objects: every member access on a host object comes here and goes
// on as a late-bound member call. Nothing thrown by a member ever unwinds through the engine; a failure
// becomes a script error carrying number, source and description.
class ScriptBridge : public QObject
{
    Q_OBJECT
public:
    enum Kind { None = 0, Property = 1, Method = 2 };

    explicit ScriptBridge(ScriptHost* host);

    // What the name is on the object: a member of the object's own classes, never one of QObject's.
    static Kind memberKind(const QObject* object, const QString& name);

    Q_INVOKABLE int kind(const QJSValue& target, const QString& name) const;
    Q_INVOKABLE QJSValue get(const QJSValue& target, const QString& name);
    Q_INVOKABLE void put(const QJSValue& target, const QString& name, const QJSValue& value);
    Q_INVOKABLE QJSValue call(const QJSValue& target, const QString& name, const QJSValue& args);
    Q_INVOKABLE QJSValue createObject(const QString& progId);

private:
    QObject* objectOf(const QJSValue& target, const QString& name);
    template <typename F>
    QJSValue answer(const QString& name, F&& call);

    ScriptHost* m_host;
};

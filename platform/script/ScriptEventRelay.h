#pragma once
#include <QMetaMethod>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <functional>
#include <vector>

// Hands every signal of one object (those of its own classes, not QObject's) to a handler, with the signal's
// name, parameter names and values. The handler may change the values of reference parameters; they go back
// to the emitter. Made without moc: each signal is connected to a method number of its own, which qt_metacall
// turns back into the signal.
class ScriptEventRelay : public QObject
{
public:
    struct Event
    {
        QString name;
        QStringList parameterNames;
        QVariantList values;
        std::vector<bool> byReference;
    };
    using Handler = std::function<void(Event&)>;

    ScriptEventRelay(QObject* source, Handler handler);
    ~ScriptEventRelay() override;
    ScriptEventRelay(const ScriptEventRelay&) = delete;
    ScriptEventRelay& operator=(const ScriptEventRelay&) = delete;

    QObject* source() const { return m_source; }
    // No more signals come through.
    void detach();
    int qt_metacall(QMetaObject::Call call, int id, void** arguments) override;

private:
    void relay(const QMetaMethod& signal, void** arguments);

    QPointer<QObject> m_source;
    Handler m_handler;
    std::vector<QMetaMethod> m_signals;
    std::vector<QMetaObject::Connection> m_connections;
};

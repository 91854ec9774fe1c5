#include "ScriptEventRelay.h"

namespace {
// The method numbers this relay answers begin after QObject's own.
const int FirstMethod = QObject::staticMetaObject.methodCount();
} // namespace

ScriptEventRelay::ScriptEventRelay(QObject* source, Handler handler) : m_source(source), m_handler(std::move(handler))
{
    if (!source)
        return;
    const QMetaObject* meta = source->metaObject();
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        const int slot = FirstMethod + int(m_signals.size());
        m_signals.push_back(method);
        m_connections.push_back(QMetaObject::connect(source, i, this, slot, Qt::DirectConnection));
    }
}

ScriptEventRelay::~ScriptEventRelay()
{
    detach();
}

void ScriptEventRelay::detach()
{
    for (const auto& connection : m_connections)
        QObject::disconnect(connection);
    m_connections.clear();
}

int ScriptEventRelay::qt_metacall(QMetaObject::Call call, int id, void** arguments)
{
    id = QObject::qt_metacall(call, id, arguments);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod)
        return id;
    if (size_t(id) < m_signals.size())
        relay(m_signals[size_t(id)], arguments);
    return -1;
}

void ScriptEventRelay::relay(const QMetaMethod& signal, void** arguments)
{
    Event event;
    event.name = QString::fromLatin1(signal.name());
    const QList<QByteArray> types = signal.parameterTypes();
    const QList<QByteArray> names = signal.parameterNames();
    std::vector<QMetaType> metaTypes;
    for (int i = 0; i < signal.parameterCount(); ++i) {
        const QByteArray typeName = types.value(i);
        const bool byReference = typeName.endsWith('&') && !typeName.startsWith("const ");
        // the meta type of a reference parameter is that of the type referred to
        const QMetaType type = byReference ? QMetaType::fromName(typeName.chopped(1)) : signal.parameterMetaType(i);
        metaTypes.push_back(type);
        event.parameterNames << QString::fromLatin1(names.value(i));
        event.values << (type.isValid() ? QVariant(type, arguments[i + 1]) : QVariant());
        event.byReference.push_back(byReference && type.isValid());
    }
    m_handler(event);
    for (int i = 0; i < signal.parameterCount(); ++i) {
        if (!event.byReference[size_t(i)])
            continue;
        const QMetaType type = metaTypes[size_t(i)];
        QVariant value = event.values.value(i);
        if (value.metaType() != type && !value.convert(type))
            continue;
        type.destruct(arguments[i + 1]);
        type.construct(arguments[i + 1], value.constData());
    }
}

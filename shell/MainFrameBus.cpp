/*
 * Lets other programs run main-window commands over D-Bus. registerOn exports the scriptable slots
 * and claims the service name, and the destructor releases both only if that succeeded. Execute
 * runs the stored handler only for callers running as this process's user.
 */
#include "MainFrameBus.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>

#include <unistd.h>

MainFrameBus::MainFrameBus(std::function<bool(const QString&)> handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)), m_connection(QString())
{
}

MainFrameBus::~MainFrameBus()
{
    if (m_registered) {
        m_connection.unregisterObject(ObjectPath);
        m_connection.unregisterService(ServiceName);
    }
}

bool MainFrameBus::registerOn(QDBusConnection connection)
{
    if (!connection.isConnected())
        return false;
    if (!connection.registerObject(ObjectPath, this, QDBusConnection::ExportScriptableSlots))
        return false;
    if (!connection.registerService(ServiceName)) {
        // The object is unregistered again if the service name cannot be claimed, so a failure
        // leaves nothing registered.
        connection.unregisterObject(ObjectPath);
        return false;
    }
    // Kept only after both succeed, so the destructor unregisters from the connection that holds
    // them.
    m_connection = connection;
    m_registered = true;
    return true;
}

bool MainFrameBus::fromSameUser()
{
    if (!calledFromDBus())
        return true; // a call from inside the program
    QDBusConnectionInterface* bus = connection().interface();
    if (!bus)
        return false;
    const QDBusReply<uint> uid = bus->serviceUid(message().service());
    // A reply that is not valid counts as another user, so the command is refused.
    return uid.isValid() && uid.value() == uint(getuid());
}

bool MainFrameBus::Execute(const QString& command)
{
    if (!fromSameUser()) {
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Commands are accepted only from the same user."));
        return false;
    }
    return m_handler ? m_handler(command) : false;
}

#pragma once
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <functional>

// The main window's commands for other programs: the session-bus service "com.zelvan.Orvalis", object
// "/MainFrame", method Execute(command) answering accepted (true) or refused (false). Only messages from a
// sender running as the same user are carried out; others are refused with an access-denied error.
class MainFrameBus : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.zelvan.Orvalis.MainFrame")
public:
    static inline const QString ServiceName = QStringLiteral("com.zelvan.Orvalis");
    static inline const QString ObjectPath = QStringLiteral("/MainFrame");

    // The handler carries out one command text and tells whether it was accepted.
    explicit MainFrameBus(std::function<bool(const QString&)> handler, QObject* parent = nullptr);
    ~MainFrameBus() override;

    // Registers the object and the service on the connection; false (and nothing registered) when either fails.
    bool registerOn(QDBusConnection connection);
    bool isRegistered() const { return m_registered; }

public slots:
    Q_SCRIPTABLE bool Execute(const QString& command);

private:
    bool fromSameUser();

    std::function<bool(const QString&)> m_handler;
    QDBusConnection m_connection;
    bool m_registered = false;
};

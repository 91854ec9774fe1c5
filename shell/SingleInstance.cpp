/*
 * Implements the per-user single-instance check over a local socket. isFirstInstance probes the
 * path that socketPath builds. If nothing answers, it removes a stale socket file and starts a
 * QLocalServer. accept checks each peer's uid with peerUserId, then hands the socket to readFrom,
 * which parses the length-prefixed text. handOff is the client side of the same exchange, with the
 * same path and framing. Received texts are emitted only while setReceiving is on, but they are
 * acknowledged either way.
 */
#include "SingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

qint64 peerUserId(qintptr socketDescriptor)
{
    struct ucred cred {};
    socklen_t size = sizeof(cred);
    // A failed call or a short answer gives -1, which never equals a uid widened to qint64, so
    // callers turn the peer away.
    if (getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof(cred))
        return -1;
    return qint64(cred.uid);
}

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent), m_path(socketPath(name)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::isPrivateFolder(const QString& folder)
{
    struct stat info {};
    // lstat does not follow links, so a symbolic link to a private folder fails the S_ISDIR test
    // below; an empty name is refused outright.
    if (folder.isEmpty() || ::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    // The permission bits must be exactly 0700: 0750 or 0701 fail, while bits outside 0777
    // (sticky, setuid) are not looked at.
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 0777) == 0700;
}

QString SingleInstance::socketPath(const QString& name)
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty()) {
        // A folder of the user's own below the temp folder: made with user-only access, or, when it is there
        // already, taken only when it is the user's own (another user may have made it first).
        folder = QDir::tempPath() + QStringLiteral("/orvalis-") + QString::number(getuid());
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
    }
    // This check applies to $XDG_RUNTIME_DIR as well; an empty result tells callers that no
    // hand-off channel can be made.
    if (!isPrivateFolder(folder))
        return QString();
    return folder + QLatin1Char('/') + name;
}

bool SingleInstance::isFirstInstance()
{
    if (m_path.isEmpty()) {
        qWarning("Hand-offs from a second start cannot be received: no run-time folder of the user's own.");
        return true;
    }
    {
        // The probe sits in its own scope so it is closed before a server is set up; a connection
        // within one second means another instance is listening.
        QLocalSocket probe;
        probe.connectToServer(m_path);
        if (probe.waitForConnected(1000))
            return false;
    }
    // Nobody answers: a socket file left by an ended instance is removed.
    QLocalServer::removeServer(m_path);
    // The server is parented to this object, and m_server stays set even when listen fails, which
    // is why isListening also asks the server.
    m_server = new QLocalServer(this);
    // The access option must be set before listen so the socket file is made owner-only.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        qWarning("Hand-offs from a second start cannot be received: %s", qPrintable(m_server->errorString()));
        return true;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void SingleInstance::accept()
{
    // Drains every queued connection on one signal; each socket deletes itself once disconnected.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer under another uid, or one whose uid cannot be read, is dropped without reading
        // anything.
        if (peerUserId(socket->socketDescriptor()) != qint64(getuid())) {
            socket->abort();
            continue;
        }
        // The text may arrive in pieces, so readFrom runs on each readyRead, and once now for
        // bytes already buffered.
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket* socket)
{
    // peek leaves the header in the buffer, so a body that is still incomplete can be parsed again
    // on the next readyRead.
    if (socket->bytesAvailable() < 4)
        return;
    uchar head[4];
    socket->peek(reinterpret_cast<char*>(head), 4);
    const quint32 count = qFromLittleEndian<quint32>(head);
    // A length above MaxBytes drops the connection before any of the body is buffered.
    if (count > MaxBytes) {
        socket->abort();
        return;
    }
    // Example: a count of 10 needs 14 bytes available; with 12 it returns and waits for more.
    if (socket->bytesAvailable() < qint64(4 + count))
        return;
    socket->read(4);
    const QString text = QString::fromUtf8(socket->read(count));
    // The one-byte answer is sent whether or not m_receiving is on, so a second start does not
    // time out just because the window is not yet receiving.
    socket->write("\1", 1);
    socket->flush();
    socket->disconnectFromServer();
    if (m_receiving)
        emit handOffReceived(text);
}

bool SingleInstance::handOff(const QString& name, const QString& text, int timeoutMs)
{
    // Uses the same folder rules as the listener; with no private folder there is nowhere to send
    // to.
    const QString path = socketPath(name);
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // The command line goes only to a listener running as this user.
    if (peerUserId(socket.socketDescriptor()) != qint64(getuid())) {
        socket.abort();
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    uchar head[4];
    // The 4-byte little-endian length comes first, matching what readFrom peeks.
    qToLittleEndian<quint32>(quint32(bytes.size()), head);
    socket.write(reinterpret_cast<const char*>(head), 4);
    socket.write(bytes);
    // Each wait gets its own timeoutMs, so the whole hand-off can take longer than timeoutMs.
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The first instance answers one byte once it took the text.
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    // True only after the listener's acknowledging byte has arrived.
    return true;
}

#pragma once
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// Makes the program a single instance per user. The first instance listens on a local socket that only its
// user may open; a second start finds it listening, hands it its command line and ends. The receiving side
// accepts a hand-off only from a peer running as the same user.
//
// Hand-off form: a 32-bit little-endian byte count, then that many bytes of UTF-8 text; the first instance
// answers one byte once it took the text. An empty text asks the first instance only to come to the front.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // name: "ZelvanOrvalis_APPLICATION_MUTEX"; the socket lies in the user's run-time folder.
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket path for a name: in $XDG_RUNTIME_DIR, else in the folder "orvalis-<uid>" below the temp folder.
    // The folder must be the user's own (owner the user, mode 0700, not a symbolic link): empty when it is not.
    static QString socketPath(const QString& name);
    static bool isPrivateFolder(const QString& folder);

    // True when no other instance listens: this one then listens for hand-offs. A failure to listen, or no
    // folder of the user's own for the socket, still counts as the first instance (no hand-offs received).
    bool isFirstInstance();
    bool isListening() const;

    // The receiver: while off, hand-offs are answered and dropped. On from the main window's load to its
    // close request.
    void setReceiving(bool on) { m_receiving = on; }
    bool isReceiving() const { return m_receiving; }

    // The second start's side: sends the text to the instance listening under the name, waiting at most
    // timeoutMs for it to take it. True when it was taken; false, with nothing sent, when the listener does
    // not run as this user.
    static bool handOff(const QString& name, const QString& text, int timeoutMs = 5000);

    // The largest text accepted.
    static constexpr quint32 MaxBytes = 1024 * 1024;

signals:
    // A hand-off from a second start (an empty text: come to the front).
    void handOffReceived(const QString& text);

private:
    void accept();
    void readFrom(QLocalSocket* socket);

    QString m_path;
    QLocalServer* m_server = nullptr;
    bool m_receiving = false;
};

// The user id of the process at the other end of a connected local socket, or -1 when it cannot be told.
qint64 peerUserId(qintptr socketDescriptor);

#include "RunFolder.h"

#include "PrivateFolder.h"

#include <QDir>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <csignal>
#include <unistd.h>

RunFolder::RunFolder()
{
    const QString temp = QDir::tempPath();
    m_folder = PrivateFolder::in(temp, QStringLiteral("orvalis-%1-").arg(qint64(::getpid())), m_error);
    if (m_folder && !m_folder->reachedThroughHandle()) {
        m_error = QStringLiteral("the folder \"%1\" cannot be reached through its open handle (\"/proc/self/fd\" is not there), "
                                 "and its name may be taken by others in \"%2\"")
                      .arg(m_folder->path(), temp);
        m_folder.reset();
    }
}

RunFolder::~RunFolder() = default;

QString RunFolder::path() const
{
    return m_folder ? m_folder->path() : QString();
}

int RunFolder::createFile(const QString& name) const
{
    if (!m_folder) {
        errno = EBADF;
        return -1;
    }
    return m_folder->createFile(name, 0600);
}

QString RunFolder::pathOf(const QString& name) const
{
    return m_folder ? m_folder->pathOf(name) : QString();
}

void RunFolder::removeStale(const QString& tempFolder)
{
    static const QRegularExpression own(QStringLiteral("^orvalis-([1-9][0-9]{0,9})-[A-Za-z0-9_-]{6}$"));
    const QStringList names = QDir(tempFolder).entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = own.match(name);
        if (!match.hasMatch())
            continue;
        const qint64 pid = match.captured(1).toLongLong();
        if (pid > INT_MAX || ::kill(pid_t(pid), 0) == 0 || errno == EPERM)
            continue; // a process of that number lives: it may be the run
        // One that a live run of another process namespace holds stays.
        PrivateFolder::removeLeftover(tempFolder, name);
    }
}

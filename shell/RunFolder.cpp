#include "RunFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Is the folder at name (not following a link) the one open on fd, and still in its place?
bool isInPlace(const QByteArray& name, int fd)
{
    struct stat atName = {}, open = {};
    return ::lstat(name.constData(), &atName) == 0 && ::fstat(fd, &open) == 0 && atName.st_dev == open.st_dev &&
           atName.st_ino == open.st_ino && open.st_nlink > 0;
}

// Opens the folder at name, not following a link, and takes its lock; -1 when it is not a folder of this user's
// own or another process holds it.
int lockOwnFolder(const QByteArray& name)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || !isInPlace(name, fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Removes the files (not the folders) in the folder open on fd.
void removeFilesIn(int fd)
{
    const int listing = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat st = {};
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(dir);
}

} // namespace

RunFolder::RunFolder()
{
    const QString pattern = QDir::tempPath() + QStringLiteral("/orvalis-%1-XXXXXX").arg(qint64(::getpid()));
    // Only a run that cannot see this process (another process namespace over the same temporary folder) could
    // take the folder as stale between its making and its lock: it is then made again.
    for (int attempt = 0; attempt < 3 && m_fd < 0; ++attempt) {
        auto dir = std::make_unique<QTemporaryDir>(pattern);
        if (!dir->isValid()) {
            m_error = dir->errorString();
            return;
        }
        const int fd = lockOwnFolder(QFile::encodeName(dir->path()));
        if (fd < 0) {
            m_error = QStringLiteral("the folder \"%1\" was taken away while it was made").arg(dir->path());
            continue;
        }
        m_dir = std::move(dir);
        m_fd = fd;
        m_error.clear();
    }
}

RunFolder::~RunFolder()
{
    m_dir.reset(); // removed while it is still held
    if (m_fd >= 0)
        ::close(m_fd);
}

QString RunFolder::path() const
{
    return m_dir ? m_dir->path() : QString();
}

QString RunFolder::filePath(const QString& name) const
{
    return m_dir ? m_dir->filePath(name) : QString();
}

void RunFolder::removeStale(const QString& tempFolder)
{
    static const QRegularExpression own(QStringLiteral("^orvalis-([1-9][0-9]{0,9})-[A-Za-z0-9_-]{6}$"));
    const QDir folder(tempFolder);
    const QStringList names = folder.entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = own.match(name);
        if (!match.hasMatch())
            continue;
        const qint64 pid = match.captured(1).toLongLong();
        if (pid > INT_MAX || ::kill(pid_t(pid), 0) == 0 || errno == EPERM)
            continue; // a process of that number lives: it may be the run
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        // Held: a live run that this process cannot see (another process namespace).
        const int fd = lockOwnFolder(path);
        if (fd < 0)
            continue;
        removeFilesIn(fd);
        ::rmdir(path.constData()); // a folder that holds a folder is no run's and stays
        ::close(fd);
    }
}

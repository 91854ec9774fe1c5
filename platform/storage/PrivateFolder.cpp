#include "PrivateFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int UniqueLength = 6; // the random part of a folder's name
constexpr int MaxAttempts = 100;
constexpr int MaxNesting = 4; // a save's folder holds the compound file's folder, which holds its files

const char* const HandlePrefix = "/proc/self/fd/";

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Is `name` in the folder parentFd the folder open on fd?
bool isAt(int parentFd, const char* name, int fd)
{
    struct stat atName = {}, open = {};
    return ::fstatat(parentFd, name, &atName, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
           sameFile(atName, open);
}

// The names in the folder open on fd (its own handle is left where it was).
std::vector<std::string> namesIn(int fd)
{
    std::vector<std::string> names;
    const int listFd = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); // a position of its own
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return names;
    }
    while (const dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

// Removes what a folder of this user's own holds. Nothing is followed: a link is removed as a link.
void removeContents(int fd, int depth)
{
    for (const std::string& name : namesIn(fd)) {
        struct stat st = {};
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(st.st_mode)) {
            ::unlinkat(fd, name.c_str(), 0);
            continue;
        }
        if (depth < MaxNesting) {
            const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) {
                removeContents(sub, depth + 1);
                ::close(sub);
            }
        }
        ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    }
}

// Removes the folders "<prefix>XXXXXX" in parentFd that stopped runs of this user's left: a folder of this user's
// own that no run holds. Anything else is left alone.
void removeStale(int parentFd, const QByteArray& prefix)
{
    for (const std::string& name : namesIn(parentFd)) {
        if (name.size() != size_t(prefix.size() + UniqueLength) || name.compare(0, size_t(prefix.size()), prefix.constData()) != 0)
            continue;
        const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st = {};
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            removeContents(fd, 0);
            if (isAt(parentFd, name.c_str(), fd))
                ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
        }
        ::close(fd);
    }
}

QByteArray uniquePart()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray part(UniqueLength, Qt::Uninitialized);
    for (char& c : part)
        c = letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))];
    return part;
}

sqlite3_vfs* g_base = nullptr;

// A path through a folder's handle is handed to the system as it stands: the system follows the handle into the
// folder itself, whereas SQLite's own resolution would read the link's text, the folder's name at that moment.
int keepHandlePath(sqlite3_vfs*, const char* path, int size, char* out)
{
    if (std::strncmp(path, HandlePrefix, std::strlen(HandlePrefix)) != 0)
        return g_base->xFullPathname(g_base, path, size, out);
    const size_t length = std::strlen(path);
    if (length + 1 > size_t(size))
        return SQLITE_CANTOPEN;
    std::memcpy(out, path, length + 1);
    return SQLITE_OK;
}

} // namespace

const char* PrivateFolder::sqliteVfs()
{
    static sqlite3_vfs vfs;
    static std::once_flag registered;
    std::call_once(registered, [] {
        g_base = sqlite3_vfs_find(nullptr);
        vfs = *g_base; // the system's VFS in all but the resolution of paths
        vfs.pNext = nullptr;
        vfs.zName = "orvalis-folder-handle";
        vfs.xFullPathname = keepHandlePath;
        sqlite3_vfs_register(&vfs, 0);
    });
    return vfs.zName;
}

std::unique_ptr<PrivateFolder> PrivateFolder::beside(const QString& path, QString& why)
{
    const QFileInfo info(path);
    const QByteArray parent = QFile::encodeName(info.absolutePath());
    const QByteArray prefix = "." + QFile::encodeName(info.fileName()) + ".~";
    const int parentFd = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const auto failed = [&](int error) {
        why = QStringLiteral("no working folder can be made beside \"%1\": %2")
                  .arg(path, QString::fromLocal8Bit(std::strerror(error)));
        if (parentFd >= 0)
            ::close(parentFd);
        errno = error;
        return nullptr;
    };
    if (parentFd < 0)
        return failed(errno);
    removeStale(parentFd, prefix);
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
        const QByteArray name = prefix + uniquePart();
        if (::mkdirat(parentFd, name.constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            return failed(errno);
        }
        // Taken under its name again: what is there now must be the folder just made, this user's own, unreadable
        // to others; a run removing stopped runs' folders may have taken it meanwhile.
        const int fd = ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat st = {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
            (st.st_mode & 077) == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && isAt(parentFd, name.constData(), fd) &&
            ::fchmod(fd, 0700) == 0) {
            std::unique_ptr<PrivateFolder> folder(new PrivateFolder());
            folder->m_path = QFile::decodeName(parent + "/" + name);
            folder->m_name = name;
            folder->m_parentFd = parentFd;
            folder->m_fd = fd;
            const QString handle = QLatin1String(HandlePrefix) + QString::number(fd);
            struct stat through = {};
            if (::stat(QFile::encodeName(handle).constData(), &through) == 0 && sameFile(through, st))
                folder->m_handlePath = handle;
            return folder;
        }
        if (fd >= 0)
            ::close(fd);
    }
    return failed(EEXIST);
}

PrivateFolder::~PrivateFolder()
{
    removeContents(m_fd, 0);
    if (isAt(m_parentFd, m_name.constData(), m_fd))
        ::unlinkat(m_parentFd, m_name.constData(), AT_REMOVEDIR);
    ::close(m_fd);
    ::close(m_parentFd);
}

QString PrivateFolder::pathOf(const QString& name) const
{
    return (m_handlePath.isEmpty() ? m_path : m_handlePath) + QLatin1Char('/') + name;
}

int PrivateFolder::createFile(const QString& name, unsigned mode) const
{
    return ::openat(m_fd, QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    mode_t(mode));
}

bool PrivateFolder::moveOut(const QString& name, const QString& target, QString& why) const
{
    if (::renameat(m_fd, QFile::encodeName(name).constData(), AT_FDCWD, QFile::encodeName(target).constData()) == 0)
        return true;
    why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

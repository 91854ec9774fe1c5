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

// The mark of a folder made by this program: its header, then each name made in the folder, ended by a zero byte.
const char MarkName[] = ".orvalis-folder";
const char MarkHeader[] = "Orvalis working folder\n";
constexpr qint64 MaxMarkBytes = 64 * 1024;
// The files SQLite keeps beside a database it writes.
const char* const SqliteCompanions[] = {"-journal", "-wal", "-shm"};

bool isUniquePart(const std::string& text)
{
    if (text.size() != size_t(UniqueLength))
        return false;
    for (const char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// The names in the mark of the folder open on fd; false when there is no mark of this program's (a regular file of
// this user's own with one name, starting with the header, within its bound). A name cut short by a stopped run is
// no name.
bool readMark(int fd, std::vector<std::string>& names)
{
    const int markFd = ::openat(fd, MarkName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (markFd < 0)
        return false;
    const size_t headerSize = sizeof MarkHeader - 1;
    struct stat st = {};
    std::string bytes;
    bool ok = ::fstat(markFd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1 &&
              st.st_size >= qint64(headerSize) && st.st_size <= MaxMarkBytes;
    if (ok) {
        bytes.resize(size_t(st.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pread(markFd, bytes.data() + done, bytes.size() - done, off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += size_t(n);
        }
        ok = done == bytes.size() && bytes.compare(0, headerSize, MarkHeader) == 0;
    }
    ::close(markFd);
    if (!ok)
        return false;
    for (size_t at = headerSize; at < bytes.size();) {
        const size_t end = bytes.find('\0', at);
        if (end == std::string::npos)
            break;
        if (end > at)
            names.emplace_back(bytes, at, end - at);
        at = end + 1;
    }
    return true;
}

enum class Entry { Mark, File, Folder, Foreign };

// What `entry` of a marked folder is by its name: the mark, a file made under a marked name (or SQLite's journal of
// one), a folder made beside such a file, or anything else.
Entry entryKind(const std::string& entry, const std::vector<std::string>& marked)
{
    if (entry == MarkName)
        return Entry::Mark;
    for (const std::string& name : marked) {
        if (entry == name)
            return Entry::File;
        for (const char* companion : SqliteCompanions)
            if (entry == name + companion)
                return Entry::File;
        const std::string folderPrefix = "." + name + ".~";
        if (entry.size() > folderPrefix.size() && entry.compare(0, folderPrefix.size(), folderPrefix) == 0 &&
            isUniquePart(entry.substr(folderPrefix.size())))
            return Entry::Folder;
    }
    return Entry::Foreign;
}

// Is all of the folder open on fd what a stopped run of this program made: a folder of this user's own, closed to
// others, that nobody else holds (it is held through fd from here on), marked, and holding only what its mark names
// (regular files of this user's own, and folders alike, up to the nesting the program makes)? Nothing is changed.
bool isLeftover(int fd, int depth)
{
    struct stat st = {};
    std::vector<std::string> marked;
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0 ||
        ::flock(fd, LOCK_EX | LOCK_NB) != 0 || !readMark(fd, marked))
        return false;
    for (const std::string& name : namesIn(fd)) {
        struct stat entry = {};
        if (::fstatat(fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        switch (entryKind(name, marked)) {
        case Entry::Mark:
            break;
        case Entry::File:
            if (!S_ISREG(entry.st_mode) || entry.st_uid != ::geteuid())
                return false;
            break;
        case Entry::Folder: {
            if (!S_ISDIR(entry.st_mode) || depth + 1 >= MaxNesting)
                return false;
            const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            const bool left = sub >= 0 && isLeftover(sub, depth + 1);
            if (sub >= 0)
                ::close(sub);
            if (!left)
                return false;
            break;
        }
        case Entry::Foreign:
            return false;
        }
    }
    return true;
}

// Removes what a folder found to be a leftover (isLeftover, held through fd) holds: the names its mark names and
// the folders made beside them, which are looked at again first; its mark goes last.
void removeLeftoverContents(int fd, int depth)
{
    std::vector<std::string> marked;
    if (!readMark(fd, marked))
        return;
    for (const std::string& name : namesIn(fd)) {
        struct stat entry = {};
        if (::fstatat(fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const Entry kind = entryKind(name, marked);
        if (kind == Entry::File && S_ISREG(entry.st_mode)) {
            ::unlinkat(fd, name.c_str(), 0);
        } else if (kind == Entry::Folder && S_ISDIR(entry.st_mode)) {
            const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (sub >= 0 && isLeftover(sub, depth + 1)) {
                removeLeftoverContents(sub, depth + 1);
                if (isAt(fd, name.c_str(), sub))
                    ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
            }
            if (sub >= 0)
                ::close(sub);
        }
    }
    ::unlinkat(fd, MarkName, 0);
}

// Removes the folder `name` in parentFd when all of it is a stopped run's (isLeftover); true when it went.
bool removeLeftoverAt(int parentFd, const char* name)
{
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    if (isLeftover(fd, 0)) {
        removeLeftoverContents(fd, 0);
        removed = isAt(parentFd, name, fd) && ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0;
    }
    ::close(fd);
    return removed;
}

// Removes the folders "<prefix>XXXXXX" in parentFd that stopped runs of this user's left (removeLeftoverAt).
void removeStale(int parentFd, const QByteArray& prefix)
{
    for (const std::string& name : namesIn(parentFd))
        if (name.size() == size_t(prefix.size() + UniqueLength) && name.compare(0, size_t(prefix.size()), prefix.constData()) == 0)
            removeLeftoverAt(parentFd, name.c_str());
}

// Writes all of bytes to fd; false with errno set when it could not.
bool writeAll(int fd, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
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

// SQLite's companions of a database file: a rollback journal "<file>-journal" that SQLite finds beside the file
// is played back and removed, and a write-ahead log "<file>-wal" opened and removed, whatever the file holds. A
// file of the user's under such a name (in a folder that others may write, anyone can rename one there) would be
// lost by opening a document. Such a companion is therefore seen only when it begins as SQLite begins it: a
// journal with its magic number (SQLite plays back only a journal whose first byte is not 0, and a journal it
// synced for a commit begins with the magic; one that does not is played back as empty), a log with its own.
const unsigned char JournalMagic[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
const unsigned char WalMagic[] = {0x37, 0x7f, 0x06}; // then 0x82 or 0x83

bool endsWith(const char* path, const char* suffix)
{
    const size_t length = std::strlen(path), suffixLength = std::strlen(suffix);
    return length >= suffixLength && std::strcmp(path + length - suffixLength, suffix) == 0;
}

// Whether the regular file at path begins with these bytes (a link is not followed).
bool beginsWith(const char* path, const unsigned char* bytes, size_t count)
{
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st = {};
    unsigned char head[8] = {};
    const bool begins = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && count <= sizeof head &&
                        ::pread(fd, head, count, 0) == ssize_t(count) && std::memcmp(head, bytes, count) == 0;
    ::close(fd);
    return begins;
}

// Whether a file at path that SQLite takes for a companion of a database is one: anything but a journal or a log
// is what it is.
bool isSqliteCompanion(const char* path)
{
    if (endsWith(path, "-journal"))
        return beginsWith(path, JournalMagic, sizeof JournalMagic);
    if (endsWith(path, "-wal"))
        return beginsWith(path, WalMagic, sizeof WalMagic);
    return true;
}

int accessCompanion(sqlite3_vfs*, const char* path, int flags, int* result)
{
    const int rc = g_base->xAccess(g_base, path, flags, result);
    if (rc == SQLITE_OK && flags == SQLITE_ACCESS_EXISTS && *result && !isSqliteCompanion(path))
        *result = 0;
    return rc;
}

// A log is removed only when it is one (SQLite removes the log of an empty database without asking whether it is
// there); a journal is removed only after it was found (accessCompanion) or written.
int deleteCompanion(sqlite3_vfs*, const char* path, int syncFolder)
{
    if (endsWith(path, "-wal") && !isSqliteCompanion(path))
        return SQLITE_IOERR_DELETE_NOENT;
    return g_base->xDelete(g_base, path, syncFolder);
}

} // namespace

const char* PrivateFolder::sqliteVfs()
{
    static sqlite3_vfs vfs;
    static std::once_flag registered;
    std::call_once(registered, [] {
        g_base = sqlite3_vfs_find(nullptr);
        vfs = *g_base; // the system's VFS in all but the resolution of paths and the companions it finds
        vfs.pNext = nullptr;
        vfs.zName = "orvalis-folder-handle";
        vfs.xFullPathname = keepHandlePath;
        vfs.xAccess = accessCompanion;
        vfs.xDelete = deleteCompanion;
        sqlite3_vfs_register(&vfs, 0);
    });
    return vfs.zName;
}

namespace {

// The prefix of the names of the folders made beside path.
QByteArray prefixBeside(const QFileInfo& path)
{
    return "." + QFile::encodeName(path.fileName()) + ".~";
}

} // namespace

std::unique_ptr<PrivateFolder> PrivateFolder::beside(const QString& path, QString& why)
{
    const QFileInfo info(path);
    const QByteArray parent = QFile::encodeName(info.absolutePath());
    const QByteArray prefix = prefixBeside(info);
    int error = 0;
    const int parentFd = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) {
        error = errno;
    } else {
        removeStale(parentFd, prefix);
        if (auto folder = make(parentFd, parent, prefix, error))
            return folder;
    }
    why = QStringLiteral("no working folder can be made beside \"%1\": %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
    errno = error;
    return nullptr;
}

std::unique_ptr<PrivateFolder> PrivateFolder::in(const QString& folder, const QString& prefix, QString& why)
{
    const QByteArray parent = QFile::encodeName(folder);
    int error = 0;
    const int parentFd = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) {
        error = errno;
    } else if (auto made = make(parentFd, parent, QFile::encodeName(prefix), error)) {
        return made;
    }
    why = QStringLiteral("no folder can be made in \"%1\": %2").arg(folder, QString::fromLocal8Bit(std::strerror(error)));
    errno = error;
    return nullptr;
}

void PrivateFolder::removeLeftoversBeside(const QString& path)
{
    const QFileInfo info(path);
    const int parentFd = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return;
    removeStale(parentFd, prefixBeside(info));
    ::close(parentFd);
}

bool PrivateFolder::removeLeftover(const QString& folder, const QString& name)
{
    const int parentFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return false;
    const bool removed = removeLeftoverAt(parentFd, QFile::encodeName(name).constData());
    ::close(parentFd);
    return removed;
}

// Makes "<prefix>XXXXXX" in parentFd, which it takes over (closed on failure, with error set).
std::unique_ptr<PrivateFolder> PrivateFolder::make(int parentFd, const QByteArray& parent, const QByteArray& prefix, int& error)
{
    error = EEXIST;
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
        const QByteArray name = prefix + uniquePart();
        if (::mkdirat(parentFd, name.constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            error = errno;
            break;
        }
        // Taken under its name again: what is there now must be the folder just made, this user's own, unreadable
        // to others; a run removing stopped runs' folders may have taken it meanwhile (it had no mark yet, so only
        // one that could not see this run's lock).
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
            folder->m_markFd = ::openat(fd, MarkName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_APPEND | O_CLOEXEC, 0600);
            if (folder->m_markFd < 0 || !writeAll(folder->m_markFd, QByteArray(MarkHeader))) {
                error = errno;
                return nullptr; // the folder goes with what it holds
            }
            const QString handle = QLatin1String(HandlePrefix) + QString::number(fd);
            struct stat through = {};
            if (::stat(QFile::encodeName(handle).constData(), &through) == 0 && sameFile(through, st))
                folder->m_handlePath = handle;
            return folder;
        }
        if (fd >= 0)
            ::close(fd);
    }
    ::close(parentFd);
    return nullptr;
}

PrivateFolder::~PrivateFolder()
{
    if (m_markFd >= 0)
        ::close(m_markFd);
    removeContents(m_fd, 0);
    if (isAt(m_parentFd, m_name.constData(), m_fd))
        ::unlinkat(m_parentFd, m_name.constData(), AT_REMOVEDIR);
    ::close(m_fd);
    ::close(m_parentFd);
}

void PrivateFolder::mark(const QByteArray& name) const
{
    if (m_marked.contains(name) || m_markFd < 0)
        return;
    if (writeAll(m_markFd, name + '\0'))
        m_marked.append(name);
}

QString PrivateFolder::pathOf(const QString& name) const
{
    mark(QFile::encodeName(name));
    return (m_handlePath.isEmpty() ? m_path : m_handlePath) + QLatin1Char('/') + name;
}

int PrivateFolder::createFile(const QString& name, unsigned mode) const
{
    mark(QFile::encodeName(name));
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

#include "PrivateFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int UniqueLength = 6; // the random part of a folder's name
constexpr int MaxAttempts = 100;
constexpr int MaxNesting = 4; // a save's folder holds the compound file's folder, which holds its files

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

// Reads the names in the folder open on fd (its own handle is left where it was); false when they could not all be
// read.
bool readNames(int fd, std::vector<std::string>& names)
{
    const int listFd = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); // a position of its own
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return false;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    const bool complete = errno == 0;
    ::closedir(dir);
    return complete;
}

// The names in the folder open on fd that could be read.
std::vector<std::string> namesIn(int fd)
{
    std::vector<std::string> names;
    readNames(fd, names);
    return names;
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

// Removes from the folder held through fd the files made under the names in marked (with SQLite's companions of
// them) and the folders made beside them that are leftovers themselves (looked at again first); its mark goes last.
// Nothing else in it is touched.
void removeMarkedContents(int fd, const std::vector<std::string>& marked, int depth)
{
    for (const std::string& name : namesIn(fd)) {
        struct stat entry = {};
        if (::fstatat(fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const Entry kind = entryKind(name, marked);
        if (kind == Entry::File && S_ISREG(entry.st_mode)) {
            ::unlinkat(fd, name.c_str(), 0);
        } else if (kind == Entry::Folder && S_ISDIR(entry.st_mode)) {
            const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            std::vector<std::string> subMarked;
            if (sub >= 0 && isLeftover(sub, depth + 1) && readMark(sub, subMarked)) {
                removeMarkedContents(sub, subMarked, depth + 1);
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
    std::vector<std::string> marked;
    if (isLeftover(fd, 0) && readMark(fd, marked)) {
        removeMarkedContents(fd, marked, 0);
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

// Is the folder open on fd (st its status) one just made by this user: a folder of this user's own, closed to
// others, holding nothing? Its link count is 2 (its name and its own "."; a folder holding folders has more), or 1
// on the file systems that do not count a folder's links (btrfs).
bool isNewFolder(int fd, const struct stat& st)
{
    std::vector<std::string> names;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
           (st.st_nlink == 1 || st.st_nlink == 2) && readNames(fd, names) && names.empty();
}

// Tests of what another user may do between the making of a folder and its taking need the run to wait at that
// moment: with ORVALIS_TEST_STOP_AFTER_MAKING set (not empty), the first folder made whose name begins with its
// value stops the process (SIGSTOP) once it is made, before it is taken; SIGCONT lets it go on. Nothing else reads
// it.
void stopForTests(const QByteArray& name)
{
    static bool stopped = false;
    const QByteArray prefix = qgetenv("ORVALIS_TEST_STOP_AFTER_MAKING");
    if (!stopped && !prefix.isEmpty() && name.startsWith(prefix)) {
        stopped = true;
        ::raise(SIGSTOP);
    }
}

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
        stopForTests(name);
        // Taken under its name again: what is there now must be the folder just made. In a folder others may
        // write, another user may have put a folder of this user's in its place meanwhile (a rename, or an
        // exchange of the two): only an empty folder of this user's, closed to others, still under the name, is
        // taken; a run removing stopped runs' folders may have taken it meanwhile (it had no mark yet, so only
        // one that could not see this run's lock). Anything else stays where it is, and another name is tried.
        const int fd = ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat st = {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && isNewFolder(fd, st) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            isAt(parentFd, name.constData(), fd) && ::fchmod(fd, 0700) == 0) {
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
    std::vector<std::string> marked;
    for (const QByteArray& name : std::as_const(m_marked))
        marked.push_back(name.toStdString());
    removeMarkedContents(m_fd, marked, 0);
    // Only while it is still the folder made, under its name, and empty (the system removes no folder that holds
    // anything).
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

#include "SqliteVfs.h"

#include "PrivateFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

sqlite3_vfs* g_base = nullptr;

thread_local std::string t_refusal;

enum class Kind { Journal, Log, SharedMemory };

struct Companion
{
    Kind kind;
    const char* suffix;
    const char* what; // in messages
};

const Companion Companions[] = {
    {Kind::Journal, "-journal", "journal"},
    {Kind::Log, "-wal", "write-ahead log"},
    {Kind::SharedMemory, "-shm", "shared-memory file"},
};

// The companion that path names, and the database it belongs to; nullptr when path names none.
const Companion* companionOf(const char* path, std::string* database = nullptr)
{
    const size_t length = std::strlen(path);
    for (const Companion& c : Companions) {
        const size_t suffix = std::strlen(c.suffix);
        if (length > suffix && std::strcmp(path + length - suffix, c.suffix) == 0) {
            if (database)
                database->assign(path, length - suffix);
            return &c;
        }
    }
    return nullptr;
}

// The journals and logs this process opened, by path: the file each path led to then. One is removed only while
// its path still leads there.
std::mutex g_openedMutex;
std::map<std::string, std::pair<dev_t, ino_t>> g_opened;

void rememberOpened(const char* path, const struct stat& st)
{
    const std::lock_guard<std::mutex> lock(g_openedMutex);
    g_opened[path] = {st.st_dev, st.st_ino};
}

// Whether path still leads to the file opened under it (forgotten then: it is about to go).
bool takeOpened(const char* path, const struct stat& now)
{
    const std::lock_guard<std::mutex> lock(g_openedMutex);
    const auto it = g_opened.find(path);
    if (it == g_opened.end() || it->second != std::make_pair(now.st_dev, now.st_ino))
        return false;
    g_opened.erase(it);
    return true;
}

// What lies under a companion's name.
enum class Verdict {
    Absent,
    Live,     // SQLite's, holding what it plays back or reads (a journal's magic, a log's)
    Idle,     // SQLite's, holding nothing of that (empty; a journal whose header is not written yet)
    NotSqlites, // the user's own file, which SQLite did not write
    Foreign,  // not a regular file of the user's with one link
};

// Whether uid is this user's, or the owner's of the database (whose save a journal may be of).
bool isUsers(uid_t uid, const std::string& database)
{
    struct stat st = {};
    return uid == ::geteuid() || (::stat(database.c_str(), &st) == 0 && uid == st.st_uid);
}

bool readHead(int fd, unsigned char* head, size_t count)
{
    for (size_t done = 0; done < count;) {
        const ssize_t n = ::pread(fd, head + done, count - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// How a regular file of the user's of st.st_size bytes, open on fd, begins: as SQLite begins that companion?
Verdict contentOf(int fd, const struct stat& st, Kind kind)
{
    static const unsigned char JournalMagic[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    static const unsigned char WalMagic[] = {0x37, 0x7f, 0x06}; // then 0x82 or 0x83
    constexpr uint32_t WalIndexVersion = 3007000;                // the shared memory's first word, in the host's order
    unsigned char head[8] = {};
    switch (kind) {
    case Kind::Journal:
        if (st.st_size == 0)
            return Verdict::Idle;
        if (st.st_size < off_t(sizeof head) || !readHead(fd, head, sizeof head))
            return Verdict::NotSqlites;
        if (std::memcmp(head, JournalMagic, sizeof JournalMagic) == 0)
            return Verdict::Live;
        // SQLite writes a journal's header with the magic zeroed and puts the magic in once the journal is synced.
        return std::all_of(std::begin(head), std::end(head), [](unsigned char b) { return b == 0; }) ? Verdict::Idle
                                                                                                     : Verdict::NotSqlites;
    case Kind::Log:
        if (st.st_size == 0)
            return Verdict::Idle;
        return readHead(fd, head, 4) && std::memcmp(head, WalMagic, sizeof WalMagic) == 0 && (head[3] == 0x82 || head[3] == 0x83)
                   ? Verdict::Live
                   : Verdict::NotSqlites;
    case Kind::SharedMemory: {
        if (st.st_size < 4)
            return Verdict::Idle;
        uint32_t version = 0;
        if (!readHead(fd, head, 4))
            return Verdict::NotSqlites;
        std::memcpy(&version, head, 4);
        return version == WalIndexVersion ? Verdict::Live : version == 0 ? Verdict::Idle : Verdict::NotSqlites;
    }
    }
    return Verdict::NotSqlites;
}

// A companion under its name, looked at through a descriptor of its own (a link is not followed, nothing waited
// on); fd is left open for the caller unless the verdict is Absent or Foreign.
struct Found
{
    Verdict verdict = Verdict::Absent;
    int fd = -1;
    struct stat st = {};
};

Found examine(const char* path, const Companion& companion, const std::string& database)
{
    Found found;
    found.fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (found.fd < 0) {
        found.verdict = errno == ENOENT ? Verdict::Absent : Verdict::Foreign; // a link, a file the user may not read
        return found;
    }
    if (::fstat(found.fd, &found.st) != 0 || !S_ISREG(found.st.st_mode) || found.st.st_nlink != 1 ||
        !isUsers(found.st.st_uid, database)) {
        found.verdict = Verdict::Foreign;
        ::close(found.fd);
        found.fd = -1;
        return found;
    }
    found.verdict = contentOf(found.fd, found.st, companion.kind);
    return found;
}

// Records why the companion at path is refused.
void refuse(const char* path, const Companion& companion, const std::string& database, Verdict verdict)
{
    const std::string quotedDatabase = "\"" + database + "\"", quotedPath = std::string("\"") + path + "\"";
    t_refusal = verdict == Verdict::Foreign
                    ? std::string("a ") + companion.what + " that is not this user's lies beside " + quotedDatabase + " (" +
                          quotedPath + ")"
                    : std::string("a file that is not SQLite's ") + companion.what + " lies beside " + quotedDatabase + " (" +
                          quotedPath + ")";
}

int keepHandlePath(sqlite3_vfs*, const char* path, int size, char* out)
{
    if (std::strncmp(path, PrivateFolder::HandlePrefix, std::strlen(PrivateFolder::HandlePrefix)) != 0)
        return g_base->xFullPathname(g_base, path, size, out);
    const size_t length = std::strlen(path);
    if (length + 1 > size_t(size))
        return SQLITE_CANTOPEN;
    std::memcpy(out, path, length + 1);
    return SQLITE_OK;
}

// A journal or log found by SQLite is seen only when it is SQLite's and live (above); one that is not this user's
// refuses the read.
int accessCompanion(sqlite3_vfs*, const char* path, int flags, int* result)
{
    const int rc = g_base->xAccess(g_base, path, flags, result);
    std::string database;
    const Companion* companion = companionOf(path, &database);
    if (rc != SQLITE_OK || flags != SQLITE_ACCESS_EXISTS || !*result || !companion)
        return rc;
    const Found found = examine(path, *companion, database);
    if (found.fd >= 0)
        ::close(found.fd);
    if (found.verdict == Verdict::Foreign) {
        refuse(path, *companion, database, found.verdict);
        return SQLITE_IOERR_ACCESS;
    }
    *result = found.verdict == Verdict::Live ? 1 : 0;
    return SQLITE_OK;
}

// Whether the companions beside a database about to be opened let it be opened: none that is not this user's, and
// no shared memory that SQLite did not write (SQLite opens it by its name, not through this VFS).
bool companionsAllowOpen(const char* database)
{
    for (const Companion& companion : Companions) {
        const std::string path = database + std::string(companion.suffix);
        const Found found = examine(path.c_str(), companion, database);
        if (found.fd >= 0)
            ::close(found.fd);
        if (found.verdict == Verdict::Foreign || (companion.kind == Kind::SharedMemory && found.verdict == Verdict::NotSqlites)) {
            refuse(path.c_str(), companion, database, found.verdict);
            return false;
        }
    }
    return true;
}

// The system VFS's file object begins with these members (SQLite's unixFile): the descriptor it opened is read
// from it to tell which file it opened. Should that not hold, the descriptor read tells no file opened here, and
// every journal and log is refused: nothing is written through an unchecked name.
struct SystemFileHead
{
    const void* methods;
    const void* vfs;
    const void* inode;
    int fd;
};

// Whether the file SQLite's VFS opened as file is the one checked as st.
bool opened(sqlite3_file* file, const struct stat& st)
{
    if (size_t(g_base->szOsFile) < sizeof(SystemFileHead) || !file->pMethods)
        return false;
    SystemFileHead head = {};
    std::memcpy(&head, file, sizeof head);
    struct stat now = {};
    return head.fd >= 0 && ::fstat(head.fd, &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino;
}

// A journal or log: made afresh when SQLite may create it and none is there (with the database's permissions, as
// SQLite makes it), else the one there when it is SQLite's; then opened by SQLite under its name, and kept only when
// what SQLite opened is the file made or checked (a file swapped in under the name meanwhile is refused).
int openCompanion(const char* path, const Companion& companion, sqlite3_file* file, int flags, int* outFlags)
{
    file->pMethods = nullptr; // no file open, whatever the way out
    std::string database;
    companionOf(path, &database);
    int fd = -1;
    if (flags & SQLITE_OPEN_CREATE) {
        struct stat databaseStatus = {};
        const mode_t mode = ::stat(database.c_str(), &databaseStatus) == 0 ? (databaseStatus.st_mode & 0777) : 0644;
        fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            return SQLITE_CANTOPEN;
    }
    struct stat st = {};
    Verdict verdict = Verdict::Idle;
    if (fd >= 0) {
        ::fstat(fd, &st);
    } else {
        const Found found = examine(path, companion, database);
        verdict = found.verdict;
        fd = found.fd;
        st = found.st;
    }
    if (verdict == Verdict::Absent)
        return SQLITE_CANTOPEN;
    if (verdict == Verdict::Foreign || verdict == Verdict::NotSqlites) {
        if (fd >= 0)
            ::close(fd);
        refuse(path, companion, database, verdict);
        return SQLITE_CANTOPEN;
    }
    int rc = g_base->xOpen(g_base, path, file, flags, outFlags);
    if (rc == SQLITE_OK && !opened(file, st)) {
        file->pMethods->xClose(file);
        file->pMethods = nullptr;
        refuse(path, companion, database, Verdict::Foreign);
        rc = SQLITE_CANTOPEN;
    }
    if (rc == SQLITE_OK)
        rememberOpened(path, st);
    ::close(fd);
    return rc;
}

int openFile(sqlite3_vfs*, const char* path, sqlite3_file* file, int flags, int* outFlags)
{
    const bool companionType = (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) != 0;
    if (path && companionType)
        if (const Companion* companion = companionOf(path))
            return openCompanion(path, *companion, file, flags, outFlags);
    if (path && (flags & SQLITE_OPEN_MAIN_DB) && !companionsAllowOpen(path))
        return SQLITE_CANTOPEN;
    return g_base->xOpen(g_base, path, file, flags, outFlags);
}

// A journal or log is removed only while its name leads to the file opened under it; anything else there stays.
int deleteFile(sqlite3_vfs*, const char* path, int syncFolder)
{
    if (!companionOf(path))
        return g_base->xDelete(g_base, path, syncFolder);
    struct stat now = {};
    if (::lstat(path, &now) != 0)
        return errno == ENOENT ? SQLITE_IOERR_DELETE_NOENT : SQLITE_IOERR_DELETE;
    if (!takeOpened(path, now))
        return SQLITE_OK; // not the file opened: left as it is
    return g_base->xDelete(g_base, path, syncFolder);
}

} // namespace

const char* SqliteVfs::name()
{
    static sqlite3_vfs vfs;
    static std::once_flag registered;
    std::call_once(registered, [] {
        g_base = sqlite3_vfs_find(nullptr);
        vfs = *g_base;
        vfs.pNext = nullptr;
        vfs.zName = "orvalis-folder-handle";
        vfs.xOpen = openFile;
        vfs.xFullPathname = keepHandlePath;
        vfs.xAccess = accessCompanion;
        vfs.xDelete = deleteFile;
        sqlite3_vfs_register(&vfs, 0);
    });
    return vfs.zName;
}

QString SqliteVfs::takeRefusal()
{
    const QString refusal = QString::fromLocal8Bit(t_refusal.c_str());
    t_refusal.clear();
    return refusal;
}

#include "CompoundFile.h"

#include "AutomationError.h"
#include "PrivateFolder.h"
#include "SqliteVfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Source = QStringLiteral("CompoundFile");
constexpr int SchemaVersion = 1;
constexpr int KindStorage = 1;
constexpr int KindStream = 2;
constexpr int BusyTimeoutMs = 5000;

// Bounds of what a file may hold; a file beyond them is refused as damaged before its rows are read.
constexpr int MaxDepth = 64;                      // storages within storages
constexpr qint64 MaxElements = 1'000'000;         // streams and storages in all
constexpr int MaxStreamBytes = int(CompoundStream::MaxBytes); // one stream (also SQLite's limit on any value)
constexpr qint64 MaxTotalBytes = qint64(1) << 31; // all streams together
constexpr int MaxNameBytes = 1024;

// Page sizes of a new file: SQLite's default for small trees, its largest for trees holding large streams, so
// that a stream of megabytes is written and read in 16 times fewer pieces. Files keep the size they were made
// with; any size SQLite allows opens.
constexpr int SmallPageSize = 4096;
constexpr int LargePageSize = 65536;
constexpr qint64 LargeTreeBytes = qint64(1) << 20;

[[noreturn]] void fail(qint32 number, const QString& description)
{
    throw AutomationError(description, Source, number);
}

// One prepared statement, finalised on every path.
class Statement
{
public:
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return m_stmt != nullptr; }
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString sqliteMessage(sqlite3* db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

// Write permission as the file's mode bits give it (a file marked read-only stays so even for root).
bool isWritableFile(const QString& path)
{
    const QFile::Permissions p = QFile::permissions(path);
    const bool anyWriteBit = p & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther);
    return anyWriteBit && ::access(QFile::encodeName(path).constData(), W_OK) == 0 &&
           ::access(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK) == 0;
}

qint64 readGeneration(sqlite3* db)
{
    Statement st(db, "SELECT value FROM info WHERE key = 'generation'");
    if (!st || sqlite3_step(st.get()) != SQLITE_ROW)
        return -1;
    return sqlite3_column_int64(st.get(), 0);
}

bool createSchema(sqlite3* db)
{
    const QByteArray pragma = "PRAGMA application_id = " + QByteArray::number(CompoundFile::ApplicationId) +
                              "; PRAGMA user_version = " + QByteArray::number(SchemaVersion) + ";";
    return exec(db, pragma.constData()) &&
           exec(db, "CREATE TABLE IF NOT EXISTS entry(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, "
                    "name TEXT NOT NULL, kind INTEGER NOT NULL, data BLOB);"
                    "CREATE TABLE IF NOT EXISTS info(key TEXT PRIMARY KEY, value INTEGER);"
                    "INSERT OR IGNORE INTO info VALUES('generation', 0);");
}

// The schema as the file's sqlite_schema table lists it: type, name, table and SQL text of every entry.
using SchemaRows = QList<QStringList>;

SchemaRows schemaOf(sqlite3* db)
{
    SchemaRows rows;
    Statement st(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY type, name");
    while (st && sqlite3_step(st.get()) == SQLITE_ROW && rows.size() <= 16) {
        QStringList row;
        for (int c = 0; c < 4; ++c)
            row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), c)));
        rows << row;
    }
    return rows;
}

// What createSchema makes, read back from a scratch database once.
const SchemaRows& expectedSchema()
{
    static const SchemaRows rows = [] {
        sqlite3* db = nullptr;
        SchemaRows r;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK && createSchema(db))
            r = schemaOf(db);
        sqlite3_close(db);
        return r;
    }();
    return rows;
}

// A file from outside is treated as untrusted: SQL stored in it (views, triggers, functions in its schema)
// never runs, and no value beyond the stream limit is read.
void configureUntrusted(sqlite3* db)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, MaxStreamBytes);
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, 1 << 16);
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    exec(db, "PRAGMA cell_size_check = ON");
}

// Writes a stream's bytes into the room its row holds for them, straight into the file's pages (SQLite builds
// no record holding a copy of them first), through one handle moved from row to row.
class StreamWriter
{
public:
    explicit StreamWriter(sqlite3* db) : m_db(db) {}
    ~StreamWriter() { sqlite3_blob_close(m_blob); }
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;

    bool write(qint64 id, const QByteArray& data)
    {
        if (data.isEmpty())
            return true;
        const int rc = m_blob ? sqlite3_blob_reopen(m_blob, id)
                              : sqlite3_blob_open(m_db, "main", "entry", "data", id, 1, &m_blob);
        return rc == SQLITE_OK && sqlite3_blob_bytes(m_blob) == data.size() &&
               sqlite3_blob_write(m_blob, data.constData(), int(data.size()), 0) == SQLITE_OK;
    }

private:
    sqlite3* m_db;
    sqlite3_blob* m_blob = nullptr;
};

// Why the tree may not be written, or empty: every bound an open checks (depth, elements, name lengths, one
// stream's and all streams' bytes) is checked before a commit writes anything, so that no commit writes a file
// that could not be opened again. Walked without recursion.
QString treeRefusal(const CompoundNode& root)
{
    qint64 elements = 0;
    qint64 total = 0;
    std::vector<std::pair<const CompoundNode*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        for (const auto& child : node->children()) {
            if (++elements > MaxElements)
                return QStringLiteral("it would hold more than %1 elements").arg(MaxElements);
            if (child->name.size() > MaxNameBytes)
                return QStringLiteral("the name of the element \"%1...\" is longer than %2 characters")
                    .arg(child->name.left(40))
                    .arg(MaxNameBytes);
            if (child->data.size() > MaxStreamBytes)
                return QStringLiteral("the stream \"%1\" holds %2 bytes, more than the %3 a stream may hold")
                    .arg(child->name)
                    .arg(child->data.size())
                    .arg(MaxStreamBytes);
            total += child->data.size();
            if (total > MaxTotalBytes)
                return QStringLiteral("its streams would hold more than %1 bytes").arg(MaxTotalBytes);
            if (child->isStorage) {
                if (depth + 1 > MaxDepth)
                    return QStringLiteral("its storages would be nested more than %1 deep").arg(MaxDepth);
                pending.push_back({child.get(), depth + 1});
            }
        }
    }
    return {};
}

// One row per element, parents before their children (pre-order), written without recursion; the tree is
// within the bounds (treeRefusal).
bool insertTree(sqlite3* db, const CompoundNode& root)
{
    Statement st(db, "INSERT INTO entry(id, parent, name, kind, data) VALUES(?, ?, ?, ?, ?)");
    if (!st)
        return false;
    StreamWriter streams(db);
    struct Level
    {
        const CompoundNode* node;
        qint64 id;
        size_t next;
    };
    std::vector<Level> stack{{&root, 0, 0}};
    qint64 nextId = 1;
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.node->children().size()) {
            stack.pop_back();
            continue;
        }
        const CompoundNode& child = *level.node->children()[level.next++];
        const qint64 id = nextId++;
        const QByteArray name = child.name.toUtf8();
        sqlite3_reset(st.get());
        sqlite3_bind_int64(st.get(), 1, id);
        sqlite3_bind_int64(st.get(), 2, level.id);
        sqlite3_bind_text(st.get(), 3, name.constData(), int(name.size()), SQLITE_STATIC); // outlives the step
        sqlite3_bind_int(st.get(), 4, child.isStorage ? KindStorage : KindStream);
        if (child.isStorage)
            sqlite3_bind_null(st.get(), 5);
        else
            sqlite3_bind_zeroblob(st.get(), 5, int(child.data.size()));
        if (sqlite3_step(st.get()) != SQLITE_DONE || (!child.isStorage && !streams.write(id, child.data)))
            return false;
        if (child.isStorage)
            stack.push_back({&child, id, 0});
    }
    return true;
}

bool writeContent(sqlite3* db, const CompoundNode& root, qint64 generation)
{
    Statement gen(db, "UPDATE info SET value = ? WHERE key = 'generation'");
    if (!gen || !exec(db, "DELETE FROM entry") || !insertTree(db, root))
        return false;
    sqlite3_bind_int64(gen.get(), 1, generation);
    return sqlite3_step(gen.get()) == SQLITE_DONE;
}

qint64 streamBytesOf(const CompoundNode& root)
{
    qint64 total = 0;
    std::vector<const CompoundNode*> pending{&root};
    while (!pending.empty()) {
        const CompoundNode* node = pending.back();
        pending.pop_back();
        total += node->data.size();
        for (const auto& child : node->children())
            pending.push_back(child.get());
    }
    return total;
}

// Reads the streams' bytes as the file holds them. A blob is read straight into the stream's buffer (SQLite
// assembles no copy of it first) through one handle moved from row to row; any other value (NULL, or a text a
// damaged file may hold) through one query.
class StreamReader
{
public:
    explicit StreamReader(sqlite3* db) : m_db(db), m_query(db, "SELECT data FROM entry WHERE id = ?") {}
    ~StreamReader() { sqlite3_blob_close(m_blob); }
    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;

    bool read(qint64 id, bool isBlob, QByteArray& data) { return isBlob ? readBlob(id, data) : readValue(id, data); }

private:
    bool readBlob(qint64 id, QByteArray& data)
    {
        const int rc = m_blob ? sqlite3_blob_reopen(m_blob, id)
                              : sqlite3_blob_open(m_db, "main", "entry", "data", id, 0, &m_blob);
        if (rc != SQLITE_OK)
            return false;
        const int size = sqlite3_blob_bytes(m_blob);
        if (size < 0 || size > MaxStreamBytes)
            return false;
        data = QByteArray(size, Qt::Uninitialized);
        return size == 0 || sqlite3_blob_read(m_blob, data.data(), size, 0) == SQLITE_OK;
    }

    bool readValue(qint64 id, QByteArray& data)
    {
        if (!m_query)
            return false;
        sqlite3_reset(m_query.get());
        sqlite3_bind_int64(m_query.get(), 1, id);
        if (sqlite3_step(m_query.get()) != SQLITE_ROW)
            return false;
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_query.get(), 0));
        data = QByteArray(bytes, sqlite3_column_bytes(m_query.get(), 0));
        return true;
    }

    sqlite3* m_db;
    Statement m_query;
    sqlite3_blob* m_blob = nullptr;
};

// Every connection goes through the VFS that keeps a path through a private folder's handle as it stands and
// takes only SQLite's own companions of a file (SqliteVfs).
int openDatabase(const QString& path, int flags, sqlite3** db)
{
    return sqlite3_open_v2(QFile::encodeName(path).constData(), db, flags, SqliteVfs::name());
}

} // namespace

std::unique_ptr<CompoundFile> CompoundFile::createInMemory()
{
    return std::unique_ptr<CompoundFile>(new CompoundFile());
}

std::unique_ptr<CompoundFile> CompoundFile::create(const QString& path, Access access)
{
    if (access == Access::ReadOnly)
        fail(StorageResult::ReadOnly, QStringLiteral("A new file cannot be read-only."));
    const QFileInfo info(path);
    if (path.isEmpty() || !info.absoluteDir().exists())
        fail(StorageResult::PathNotFound, QStringLiteral("The folder of \"%1\" does not exist.").arg(path));
    std::unique_ptr<CompoundFile> file(new CompoundFile());
    file->m_path = info.absoluteFilePath();
    file->m_access = access;
    if (!info.exists()) {
        if (::access(QFile::encodeName(info.absolutePath()).constData(), W_OK) != 0)
            fail(StorageResult::WriteDenied, QStringLiteral("The folder of \"%1\" cannot be written.").arg(path));
        file->m_replaceOnCommit = true;
        return file;
    }
    if (!isWritableFile(file->m_path))
        fail(StorageResult::WriteDenied, QStringLiteral("\"%1\" cannot be written.").arg(path));
    file->lock(access == Access::Exclusive);
    try {
        file->connect(false); // an existing file of ours is rewritten in place, so other copies see the commit
        file->m_generation = readGeneration(file->m_db);
    } catch (const AutomationError&) {
        if (file->m_companionRefused)
            throw; // a file beside it would be played back into the file: it is not touched at all
        sqlite3_close(file->m_db);
        file->m_db = nullptr;
        file->m_replaceOnCommit = true; // some other file: replaced as a whole at the first commit
    }
    return file;
}

std::unique_ptr<CompoundFile> CompoundFile::open(const QString& path, Access access)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        fail(StorageResult::FileNotFound, QStringLiteral("The file \"%1\" does not exist.").arg(path));
    std::unique_ptr<CompoundFile> file(new CompoundFile());
    file->m_path = info.absoluteFilePath();
    file->m_access = access;
    const bool readOnly = access == Access::ReadOnly;
    if (!readOnly) {
        if (!isWritableFile(file->m_path))
            fail(StorageResult::WriteDenied, QStringLiteral("\"%1\" may not be written.").arg(path));
        file->lock(access == Access::Exclusive);
    }
    file->connect(readOnly);
    file->load();
    if (readOnly) {
        sqlite3_close(file->m_db); // nothing more to read: the tree is in memory
        file->m_db = nullptr;
    }
    return file;
}

CompoundFile::~CompoundFile()
{
    sqlite3_close(m_db);
    if (m_lockFd >= 0)
        ::close(m_lockFd); // after the connection, so that no lock of SQLite's is held by this process then
}

void CompoundFile::lock(bool exclusive)
{
    // Without waiting: a named pipe put at the path is refused, not waited on.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        fail(StorageResult::FileNotFound, QStringLiteral("The file \"%1\" cannot be opened.").arg(m_path));
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fail(StorageResult::NotCompoundFile, QStringLiteral("\"%1\" is not a regular file.").arg(m_path));
    }
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        ::close(fd);
        fail(StorageResult::InUse, QStringLiteral("The file \"%1\" is in use.").arg(m_path));
    }
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = fd;
}

void CompoundFile::connect(bool readOnly)
{
    openConnection(readOnly);
    const bool readable = exec(m_db, "SELECT count(*) FROM sqlite_schema");
    if (!readable)
        failIfCompanionRefused(false);
    const int extended = sqlite3_extended_errcode(m_db);
    if (!readable && readOnly &&
        (extended == SQLITE_READONLY_ROLLBACK || extended == SQLITE_READONLY_RECOVERY)) {
        // A save was cut off: its journal must be rolled back before the file can be read, and a read-only
        // connection cannot do that.
        sqlite3_close(m_db);
        m_db = nullptr;
        rollBackUnfinishedSave();
        openConnection(true);
    }
    checkSchema();
}

void CompoundFile::openConnection(bool readOnly)
{
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    SqliteVfs::takeRefusal(); // none of an earlier file's
    if (openDatabase(m_path, flags, &m_db) != SQLITE_OK) {
        failIfCompanionRefused(false);
        fail(StorageResult::NotCompoundFile, QStringLiteral("\"%1\": %2").arg(m_path, sqliteMessage(m_db)));
    }
    configureUntrusted(m_db);
    if (!readOnly)
        exec(m_db, "PRAGMA synchronous = FULL");
}

void CompoundFile::rollBackUnfinishedSave()
{
    if (!isWritableFile(m_path))
        fail(StorageResult::NotCompoundFile,
             QStringLiteral("\"%1\" holds a save that was cut off; it can be read again once someone allowed to "
                            "change the file has opened it.").arg(m_path));
    sqlite3* db = nullptr;
    bool ok = openDatabase(m_path, SQLITE_OPEN_READWRITE, &db) == SQLITE_OK;
    if (ok) {
        configureUntrusted(db);
        ok = exec(db, "SELECT count(*) FROM sqlite_schema"); // reading rolls the journal back
    }
    const QString why = sqliteMessage(db);
    sqlite3_close(db);
    if (!ok) {
        failIfCompanionRefused(false);
        fail(StorageResult::NotCompoundFile,
             QStringLiteral("\"%1\" holds a save that was cut off and cannot be rolled back: %2").arg(m_path, why));
    }
}

// A file beside this one that SQLite would take for its own companion is not SQLite's (SqliteVfs): the file is
// not opened (or written), and says which file lies beside it.
void CompoundFile::failIfCompanionRefused(bool writing)
{
    const QString refusal = SqliteVfs::takeRefusal();
    if (refusal.isEmpty())
        return;
    m_companionRefused = true;
    if (writing)
        fail(StorageResult::CommitFailed, refusal + QStringLiteral(": the document was not written"));
    fail(StorageResult::NotCompoundFile, refusal + QStringLiteral(": the document was not opened"));
}

// The file must be ours and hold exactly our two tables: any other table, view, trigger or index is refused
// before a single row is read.
void CompoundFile::checkSchema()
{
    Statement st(m_db, "PRAGMA application_id");
    if (!st || sqlite3_step(st.get()) != SQLITE_ROW || sqlite3_column_int(st.get(), 0) != ApplicationId)
        fail(StorageResult::NotCompoundFile, QStringLiteral("\"%1\" is not a compound file.").arg(m_path));
    if (schemaOf(m_db) != expectedSchema())
        fail(StorageResult::NotCompoundFile,
             QStringLiteral("\"%1\" is damaged: its tables are not those of a compound file.").arg(m_path));
}

// Reads the whole tree. The counts and sizes are checked first; then every row: known kind, a parent read
// before it, a name not yet used in that parent, a depth within bounds. Anything else makes the file unreadable
// as a whole.
void CompoundFile::load()
{
    const auto corrupt = [this](const QString& why) {
        exec(m_db, "ROLLBACK");
        failIfCompanionRefused(false);
        fail(StorageResult::NotCompoundFile, QStringLiteral("\"%1\" is damaged: %2.").arg(m_path, why));
    };
    if (!exec(m_db, "BEGIN"))
        corrupt(sqliteMessage(m_db));
    m_generation = readGeneration(m_db);
    if (m_generation < 0)
        corrupt(QStringLiteral("its tables cannot be read"));
    {
        Statement sizes(m_db, "SELECT count(*), coalesce(sum(length(data)), 0), coalesce(max(length(name)), 0) "
                              "FROM entry");
        if (!sizes || sqlite3_step(sizes.get()) != SQLITE_ROW)
            corrupt(QStringLiteral("its tables cannot be read"));
        if (sqlite3_column_int64(sizes.get(), 0) > MaxElements)
            corrupt(QStringLiteral("it holds more than %1 elements").arg(MaxElements));
        if (sqlite3_column_int64(sizes.get(), 1) > MaxTotalBytes)
            corrupt(QStringLiteral("its streams hold more than %1 bytes").arg(MaxTotalBytes));
        if (sqlite3_column_int64(sizes.get(), 2) > MaxNameBytes)
            corrupt(QStringLiteral("an element name is longer than %1 characters").arg(MaxNameBytes));
    }
    // The streams' bytes are not part of the rows: each is read on its own, straight into its buffer.
    Statement st(m_db, "SELECT id, parent, name, kind, typeof(data) = 'blob' FROM entry ORDER BY id");
    if (!st)
        corrupt(QStringLiteral("its tables cannot be read"));
    struct Placed
    {
        std::shared_ptr<CompoundNode> node;
        int depth;
    };
    QHash<qint64, Placed> nodes{{0, {m_root, 0}}};
    int rc;
    {
        StreamReader streams(m_db); // closed before the transaction ends
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            const qint64 id = sqlite3_column_int64(st.get(), 0);
            const Placed parent = nodes.value(sqlite3_column_int64(st.get(), 1));
            const int kind = sqlite3_column_int(st.get(), 3);
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 2));
            const QString name = QString::fromUtf8(text, sqlite3_column_bytes(st.get(), 2));
            if (id <= 0 || nodes.contains(id) || !parent.node || !parent.node->isStorage ||
                (kind != KindStorage && kind != KindStream) || name.isEmpty() || parent.node->child(name))
                corrupt(QStringLiteral("element %1 is malformed").arg(id));
            if (kind == KindStorage && parent.depth >= MaxDepth)
                corrupt(QStringLiteral("its storages are nested more than %1 deep").arg(MaxDepth));
            auto node = std::make_shared<CompoundNode>();
            node->name = name;
            node->isStorage = kind == KindStorage;
            if (!node->isStorage && !streams.read(id, sqlite3_column_int(st.get(), 4) != 0, node->data))
                corrupt(QStringLiteral("element %1 cannot be read").arg(id));
            parent.node->addChild(node);
            if (node->isStorage)
                nodes.insert(id, {node, parent.depth + 1});
            else
                nodes.insert(id, {nullptr, 0}); // known, but no parent of anything
        }
    }
    if (rc != SQLITE_DONE)
        corrupt(sqliteMessage(m_db));
    exec(m_db, "COMMIT");
}

void CompoundFile::commit(bool force)
{
    if (isInMemory())
        return;
    if (isReadOnly())
        fail(StorageResult::ReadOnly, QStringLiteral("\"%1\" is open read-only.").arg(m_path));
    if (const QString refused = treeRefusal(*m_root); !refused.isEmpty())
        fail(StorageResult::CommitFailed, QStringLiteral("\"%1\" could not be written: %2").arg(m_path, refused));
    if (m_replaceOnCommit)
        replaceFile(force);
    else
        writeTree(true, force);
}

void CompoundFile::writeTree(bool checkGeneration, bool force)
{
    if (!exec(m_db, "BEGIN IMMEDIATE")) {
        failIfCompanionRefused(true);
        fail(StorageResult::CommitFailed, QStringLiteral("\"%1\" cannot be written: %2").arg(m_path, sqliteMessage(m_db)));
    }
    const qint64 current = readGeneration(m_db);
    if (checkGeneration && !force && current != m_generation) {
        exec(m_db, "ROLLBACK");
        fail(StorageResult::ChangedByOther,
             QStringLiteral("\"%1\" has been changed by another copy since it was read.").arg(m_path));
    }
    const qint64 next = std::max(current, m_generation) + 1;
    if (current < 0 || !writeContent(m_db, *m_root, next) || !exec(m_db, "COMMIT")) {
        const QString why = sqliteMessage(m_db);
        exec(m_db, "ROLLBACK");
        failIfCompanionRefused(true);
        fail(StorageResult::CommitFailed, QStringLiteral("\"%1\" could not be written: %2").arg(m_path, why));
    }
    m_generation = next;
}

// The first commit of a file created where none of ours was: the new content is written completely into a file
// in a folder of this handle's own beside it, which then takes the place of the old one in one rename. The new
// file is locked before it is renamed, so it is never in place unlocked; a file that appeared at the path since
// this handle was made (another copy created it) counts as changed by another copy, and one that another handle
// holds is not replaced at all.
void CompoundFile::replaceFile(bool force)
{
    const QString NewFile = QStringLiteral("new");
    QString why;
    const std::unique_ptr<PrivateFolder> folder = PrivateFolder::beside(m_path, why);
    if (!folder) {
        const bool denied = errno == EACCES || errno == EPERM || errno == EROFS;
        fail(denied ? StorageResult::WriteDenied : StorageResult::CommitFailed,
             QStringLiteral("\"%1\" could not be written: %2").arg(m_path, why));
    }
    const int tempFd = folder->createFile(NewFile, 0666);
    if (tempFd < 0) {
        const int error = errno;
        fail(StorageResult::CommitFailed,
             QStringLiteral("\"%1\" could not be written: %2").arg(m_path, QString::fromLocal8Bit(strerror(error))));
    }
    ::flock(tempFd, LOCK_EX); // a new file nobody else can reach: taken at once
    const auto abandon = [&](qint32 number, const QString& reason) {
        ::close(tempFd); // the folder goes with what it holds
        fail(number, reason);
    };

    // The new file needs no journal: until the rename below it is nobody's file, and a commit cut off leaves
    // only a folder that the next commit beside the same file removes. So SQLite writes it without a journal or
    // syncs of its own, and the finished file is flushed to disk once before it takes the old one's place.
    const int pageSize = streamBytesOf(*m_root) >= LargeTreeBytes ? LargePageSize : SmallPageSize;
    const QByteArray pagePragma = "PRAGMA page_size = " + QByteArray::number(pageSize);
    sqlite3* db = nullptr;
    bool ok = openDatabase(folder->pathOf(NewFile), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, &db) == SQLITE_OK;
    ok = ok && exec(db, pagePragma.constData()) && exec(db, "PRAGMA journal_mode = OFF") &&
         exec(db, "PRAGMA synchronous = OFF") && exec(db, "BEGIN IMMEDIATE") && createSchema(db) &&
         writeContent(db, *m_root, m_generation + 1) && exec(db, "COMMIT");
    why = sqliteMessage(db);
    sqlite3_close(db);
    if (ok && ::fsync(tempFd) != 0) {
        ok = false;
        why = QString::fromLocal8Bit(strerror(errno));
    }
    if (!ok)
        abandon(StorageResult::CommitFailed, QStringLiteral("\"%1\" could not be written: %2").arg(m_path, why));

    // The file now at the path, if any, must be free to replace.
    const QByteArray target = QFile::encodeName(m_path);
    int targetFd = m_lockFd;
    if (targetFd < 0) {
        targetFd = ::open(target.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (targetFd >= 0 && !force) {
            ::close(targetFd);
            abandon(StorageResult::ChangedByOther,
                    QStringLiteral("\"%1\" has been created by another copy meanwhile.").arg(m_path));
        }
    }
    if (targetFd >= 0 && ::flock(targetFd, LOCK_EX | LOCK_NB) != 0) {
        if (targetFd != m_lockFd)
            ::close(targetFd);
        else
            ::flock(targetFd, m_access == Access::Exclusive ? LOCK_EX : LOCK_SH);
        abandon(StorageResult::InUse, QStringLiteral("The file \"%1\" is in use.").arg(m_path));
    }
    QString reason;
    if (!folder->moveOut(NewFile, m_path, reason)) {
        if (targetFd >= 0 && targetFd != m_lockFd)
            ::close(targetFd);
        abandon(StorageResult::CommitFailed, QStringLiteral("\"%1\" could not be written: %2").arg(m_path, reason));
    }
    if (targetFd >= 0)
        ::close(targetFd); // the file it locked is gone from the path
    m_lockFd = tempFd;
    if (m_access != Access::Exclusive)
        ::flock(m_lockFd, LOCK_SH);
    const int dirFd = ::open(QFile::encodeName(QFileInfo(m_path).absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd); // the rename itself survives a crash
        ::close(dirFd);
    }
    m_replaceOnCommit = false;
    ++m_generation;
    sqlite3_close(m_db);
    m_db = nullptr;
    connect(false);
}

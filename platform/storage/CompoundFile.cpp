#include "CompoundFile.h"

#include "AutomationError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString Source = QStringLiteral("CompoundFile");
constexpr int SchemaVersion = 1;
constexpr int KindStorage = 1;
constexpr int KindStream = 2;
constexpr int BusyTimeoutMs = 5000;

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

bool insertTree(sqlite3* db, const CompoundNode& node, qint64 parentId, qint64& nextId)
{
    Statement st(db, "INSERT INTO entry(id, parent, name, kind, data) VALUES(?, ?, ?, ?, ?)");
    if (!st)
        return false;
    for (const auto& child : node.children) {
        const qint64 id = nextId++;
        const QByteArray name = child->name.toUtf8();
        sqlite3_reset(st.get());
        sqlite3_bind_int64(st.get(), 1, id);
        sqlite3_bind_int64(st.get(), 2, parentId);
        sqlite3_bind_text(st.get(), 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st.get(), 4, child->isStorage ? KindStorage : KindStream);
        if (child->isStorage)
            sqlite3_bind_null(st.get(), 5);
        else
            sqlite3_bind_blob64(st.get(), 5, child->data.constData(), sqlite3_uint64(child->data.size()),
                                SQLITE_TRANSIENT);
        if (sqlite3_step(st.get()) != SQLITE_DONE)
            return false;
        if (child->isStorage && !insertTree(db, *child, id, nextId))
            return false;
    }
    return true;
}

bool writeContent(sqlite3* db, const CompoundNode& root, qint64 generation)
{
    qint64 nextId = 1;
    Statement gen(db, "UPDATE info SET value = ? WHERE key = 'generation'");
    if (!gen || !exec(db, "DELETE FROM entry") || !insertTree(db, root, 0, nextId))
        return false;
    sqlite3_bind_int64(gen.get(), 1, generation);
    return sqlite3_step(gen.get()) == SQLITE_DONE;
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
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail(StorageResult::FileNotFound, QStringLiteral("The file \"%1\" cannot be opened.").arg(m_path));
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
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db, flags, nullptr) != SQLITE_OK)
        fail(StorageResult::NotCompoundFile, QStringLiteral("\"%1\": %2").arg(m_path, sqliteMessage(m_db)));
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    exec(m_db, "PRAGMA synchronous = FULL");
    Statement st(m_db, "PRAGMA application_id");
    if (!st || sqlite3_step(st.get()) != SQLITE_ROW || sqlite3_column_int(st.get(), 0) != ApplicationId)
        fail(StorageResult::NotCompoundFile, QStringLiteral("\"%1\" is not a compound file.").arg(m_path));
}

// Reads the whole tree. Every row is checked: known kind, a parent read before it, a name not yet used in
// that parent; anything else makes the file unreadable as a whole.
void CompoundFile::load()
{
    const auto corrupt = [this](const QString& why) {
        fail(StorageResult::NotCompoundFile, QStringLiteral("\"%1\" is damaged: %2.").arg(m_path, why));
    };
    if (!exec(m_db, "BEGIN"))
        corrupt(sqliteMessage(m_db));
    m_generation = readGeneration(m_db);
    Statement st(m_db, "SELECT id, parent, name, kind, data FROM entry ORDER BY id");
    if (m_generation < 0 || !st) {
        exec(m_db, "ROLLBACK");
        corrupt(QStringLiteral("its tables cannot be read"));
    }
    QHash<qint64, std::shared_ptr<CompoundNode>> nodes{{0, m_root}};
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        const qint64 id = sqlite3_column_int64(st.get(), 0);
        const auto parent = nodes.value(sqlite3_column_int64(st.get(), 1));
        const int kind = sqlite3_column_int(st.get(), 3);
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 2));
        const QString name = QString::fromUtf8(text, sqlite3_column_bytes(st.get(), 2));
        if (id <= 0 || nodes.contains(id) || !parent || !parent->isStorage ||
            (kind != KindStorage && kind != KindStream) || name.isEmpty() || parent->child(name)) {
            exec(m_db, "ROLLBACK");
            corrupt(QStringLiteral("element %1 is malformed").arg(id));
        }
        auto node = std::make_shared<CompoundNode>();
        node->name = name;
        node->isStorage = kind == KindStorage;
        if (!node->isStorage) {
            const auto* blob = static_cast<const char*>(sqlite3_column_blob(st.get(), 4));
            node->data = QByteArray(blob, sqlite3_column_bytes(st.get(), 4));
        }
        parent->children.push_back(node);
        nodes.insert(id, node);
    }
    exec(m_db, "COMMIT");
    if (rc != SQLITE_DONE)
        corrupt(sqliteMessage(m_db));
}

void CompoundFile::commit(bool force)
{
    if (isInMemory())
        return;
    if (isReadOnly())
        fail(StorageResult::ReadOnly, QStringLiteral("\"%1\" is open read-only.").arg(m_path));
    if (m_replaceOnCommit)
        replaceFile();
    else
        writeTree(true, force);
}

void CompoundFile::writeTree(bool checkGeneration, bool force)
{
    if (!exec(m_db, "BEGIN IMMEDIATE"))
        fail(StorageResult::CommitFailed, QStringLiteral("\"%1\" cannot be written: %2").arg(m_path, sqliteMessage(m_db)));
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
        fail(StorageResult::CommitFailed, QStringLiteral("\"%1\" could not be written: %2").arg(m_path, why));
    }
    m_generation = next;
}

// The first commit of a file created where none of ours was: the new content is written completely into a
// file beside it, which then takes the place of the old one in one rename.
void CompoundFile::replaceFile()
{
    const QString temp = m_path + QStringLiteral(".~new");
    QFile::remove(temp);
    sqlite3* db = nullptr;
    const QByteArray tempName = QFile::encodeName(temp);
    bool ok = sqlite3_open_v2(tempName.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
              SQLITE_OK;
    ok = ok && exec(db, "PRAGMA synchronous = FULL") && createSchema(db) && exec(db, "BEGIN IMMEDIATE") &&
         writeContent(db, *m_root, m_generation + 1) && exec(db, "COMMIT");
    const QString why = sqliteMessage(db);
    sqlite3_close(db);
    if (!ok || ::rename(tempName.constData(), QFile::encodeName(m_path).constData()) != 0) {
        QFile::remove(temp);
        fail(StorageResult::CommitFailed, QStringLiteral("\"%1\" could not be written: %2").arg(m_path, why));
    }
    const int dirFd = ::open(QFile::encodeName(QFileInfo(m_path).absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd); // the rename itself survives a crash
        ::close(dirFd);
    }
    m_replaceOnCommit = false;
    ++m_generation;
    sqlite3_close(m_db);
    m_db = nullptr;
    lock(m_access == Access::Exclusive);
    connect(false);
}

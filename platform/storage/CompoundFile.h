#pragma once
#include "CompoundStorage.h"
#include "CompoundStream.h"
#include "StorageResult.h"

#include <QString>
#include <memory>

struct sqlite3;

// A compound file: named storages and streams in one file, kept as a SQLite database
// (PRAGMA application_id = CompoundFile::ApplicationId). Documents, analysis scripts and global projects are
// such files; an in-memory one serves as a scratch store.
//
// Every change is staged in memory; commit() writes the whole tree in one transaction, so the file holds
// either what the last commit wrote or what it held before, whatever happens in between (a failed write, a
// failed commit or a killed process). Each commit raises the file's generation number: a handle whose file was
// committed by another handle since it read it gets StorageResult::ChangedByOther from commit() unless it
// forces the commit.
//
// Handles open for writing hold an advisory lock on the file: Shared lets other shared writers in (they meet at
// commit through the generation number), Exclusive keeps every other writer out; a writer that finds the
// lock held the other way gets StorageResult::InUse. Read-only handles take no lock. A file without write
// permission opened for writing gives StorageResult::WriteDenied, so that the caller can open it read-only.
//
// Files come from outside: only a file with exactly this class's tables opens (no views, triggers or other
// SQL of the file ever runs), within bounds on depth, element count and sizes; anything else is refused as
// StorageResult::NotCompoundFile with a description of what is wrong. A read-only open rolls back a save that
// was cut off (when the file may be written) instead of calling the file damaged.
//
// Failures throw AutomationError with a StorageResult number.
class CompoundFile
{
public:
    static constexpr qint32 ApplicationId = 0x5A4C564E; // "ZLVN"

    enum class Access { Shared, Exclusive, ReadOnly };

    // A new file at path; an existing file there is replaced at the first commit (and only then).
    static std::unique_ptr<CompoundFile> create(const QString& path, Access access = Access::Shared);
    static std::unique_ptr<CompoundFile> open(const QString& path, Access access);
    static std::unique_ptr<CompoundFile> createInMemory();

    ~CompoundFile();
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;

    QString fileName() const { return m_path; }
    bool isReadOnly() const { return m_access == Access::ReadOnly; }
    bool isInMemory() const { return m_path.isEmpty(); }
    qint64 generation() const { return m_generation; }

    CompoundStorage root() const { return CompoundStorage(m_root, isReadOnly()); }

    // Makes the staged tree the file's content. Nothing to do for an in-memory file.
    void commit(bool force = false);

private:
    CompoundFile() { m_root->isStorage = true; }
    void lock(bool exclusive);
    void load();
    void connect(bool readOnly);
    void openConnection(bool readOnly);
    void rollBackUnfinishedSave();
    void failIfCompanionRefused(bool writing);
    void checkSchema();
    void writeTree(bool checkGeneration, bool force);
    void replaceFile(bool force);

    QString m_path;
    Access m_access = Access::Shared;
    std::shared_ptr<CompoundNode> m_root = std::make_shared<CompoundNode>();
    sqlite3* m_db = nullptr;
    int m_lockFd = -1;
    qint64 m_generation = 0;
    bool m_companionRefused = false; // an open refused for a file beside it
    bool m_replaceOnCommit = false; // created over a missing file or a file that is none of ours
};

#include "CompoundFile.h"

#include "AutomationError.h"
#include "AutomationTypes.h"
#include "ResultOf.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Access = CompoundFile::Access;

// Runs f and returns the StorageResult number it threw (0 when it threw nothing).

QVariant readStreamValue(const CompoundFile& file, const QString& stream)
{
    QVariant v;
    if (!file.root().openStream(stream)->readValue(v))
        return QStringLiteral("<unreadable>");
    return v;
}

void writeStreamValue(CompoundFile& file, const QString& stream, const QVariant& value)
{
    ASSERT_TRUE(file.root().createStream(stream)->writeValue(value));
}

class CompoundFileTest : public ::testing::Test
{
protected:
    QString path(const QString& name = QStringLiteral("doc.ZData")) const { return dir.filePath(name); }

    // A committed file holding stream "Info" = "first".
    QString committedFile(const QString& name = QStringLiteral("doc.ZData"))
    {
        auto file = CompoundFile::create(path(name));
        writeStreamValue(*file, QStringLiteral("Info"), QStringLiteral("first"));
        file->commit();
        return path(name);
    }

    // Everything in the test's folder, hidden names too.
    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir dir;
};

TEST_F(CompoundFileTest, NestedStoragesAndTypedValuesReadBackAfterCommit)
{
    {
        auto file = CompoundFile::create(path());
        auto project = file->root().createStorage(QStringLiteral("Project"));
        auto modules = project.createStorage(QStringLiteral("Modules"));
        auto main = modules.createStream(QStringLiteral("Main"));
        ASSERT_TRUE(main->writeValue(QStringLiteral("function Main() {}")));
        ASSERT_TRUE(main->writeValue(qint32(-7)));
        ASSERT_TRUE(main->writeValue(2.5));
        ASSERT_EQ(main->write("raw"), 3);
        file->commit();
    }
    auto file = CompoundFile::open(path(), Access::ReadOnly);
    EXPECT_TRUE(file->isReadOnly());
    // names compare without regard to case and keep their spelling
    auto modules = file->root().openStorage(QStringLiteral("PROJECT")).openStorage(QStringLiteral("modules"));
    EXPECT_EQ(modules.streamNames(), QStringList{QStringLiteral("Main")});
    auto main = modules.openStream(QStringLiteral("Main"));
    QVariant text, number, real;
    ASSERT_TRUE(main->readValue(text, VarType::BStr));
    ASSERT_TRUE(main->readValue(number, VarType::I4));
    ASSERT_TRUE(main->readValue(real, VarType::R8));
    EXPECT_EQ(text.toString(), QStringLiteral("function Main() {}"));
    EXPECT_EQ(number.toInt(), -7);
    EXPECT_EQ(real.toDouble(), 2.5);
    EXPECT_EQ(main->read(10), QByteArray("raw"));
    QVariant past;
    EXPECT_FALSE(main->readValue(past)); // nothing past the end
}

TEST_F(CompoundFileTest, PositionMovesBackAndAGapReadsAsZeros)
{
    auto mem = CompoundFile::createInMemory();
    auto s = mem->root().createStream(QStringLiteral("Undo0"));
    ASSERT_TRUE(s->writeValue(QStringLiteral("snapshot")));
    const qint64 end = s->position();
    ASSERT_TRUE(s->setPosition(0));
    QVariant v;
    ASSERT_TRUE(s->readValue(v));
    EXPECT_EQ(v.toString(), QStringLiteral("snapshot"));
    EXPECT_EQ(s->position(), end);
    ASSERT_TRUE(s->setPosition(end + 4));
    ASSERT_EQ(s->write("x", 1), 1);
    EXPECT_EQ(s->size(), end + 5);
    ASSERT_TRUE(s->setPosition(end));
    EXPECT_EQ(s->read(5), QByteArray("\0\0\0\0x", 5));
    EXPECT_NO_THROW(mem->commit());
}

TEST_F(CompoundFileTest, ReadOnlyHandlesRefuseEveryChange)
{
    auto file = CompoundFile::open(committedFile(), Access::ReadOnly);
    auto info = file->root().openStream(QStringLiteral("Info"));
    EXPECT_FALSE(info->writeValue(1));
    EXPECT_EQ(resultOf([&] { file->root().createStream(QStringLiteral("X")); }), StorageResult::ReadOnly);
    EXPECT_EQ(resultOf([&] { file->root().destroyElement(QStringLiteral("Info")); }), StorageResult::ReadOnly);
    EXPECT_EQ(resultOf([&] { file->commit(); }), StorageResult::ReadOnly);
}

TEST_F(CompoundFileTest, ChangesReachTheFileOnlyAtCommit)
{
    const QString p = committedFile();
    auto file = CompoundFile::open(p, Access::Shared);
    writeStreamValue(*file, QStringLiteral("Info"), QStringLiteral("second"));
    file->root().createStream(QStringLiteral("Extra"));
    EXPECT_EQ(readStreamValue(*CompoundFile::open(p, Access::ReadOnly), QStringLiteral("Info")).toString(),
              QStringLiteral("first"));
    file->root().destroyElement(QStringLiteral("Extra"));
    file->commit();
    auto back = CompoundFile::open(p, Access::ReadOnly);
    EXPECT_EQ(readStreamValue(*back, QStringLiteral("Info")).toString(), QStringLiteral("second"));
    EXPECT_FALSE(back->root().hasStream(QStringLiteral("Extra")));
}

TEST_F(CompoundFileTest, SecondHandleGetsTheConflictResultAndAForcedCommitOverwrites)
{
    const QString p = committedFile();
    auto a = CompoundFile::open(p, Access::Shared);
    auto b = CompoundFile::open(p, Access::Shared);
    writeStreamValue(*a, QStringLiteral("Info"), QStringLiteral("from a"));
    a->commit();
    writeStreamValue(*b, QStringLiteral("Info"), QStringLiteral("from b"));
    EXPECT_EQ(resultOf([&] { b->commit(); }), StorageResult::ChangedByOther);
    EXPECT_EQ(readStreamValue(*CompoundFile::open(p, Access::ReadOnly), QStringLiteral("Info")).toString(),
              QStringLiteral("from a"));
    b->commit(true);
    EXPECT_EQ(readStreamValue(*CompoundFile::open(p, Access::ReadOnly), QStringLiteral("Info")).toString(),
              QStringLiteral("from b"));
    // now a is the one behind
    EXPECT_EQ(resultOf([&] { a->commit(); }), StorageResult::ChangedByOther);
    EXPECT_NO_THROW(b->commit());
}

TEST_F(CompoundFileTest, AnExclusiveWriterKeepsOtherWritersOut)
{
    const QString p = committedFile();
    {
        auto owner = CompoundFile::open(p, Access::Exclusive);
        EXPECT_EQ(resultOf([&] { CompoundFile::open(p, Access::Shared); }), StorageResult::InUse);
        EXPECT_EQ(resultOf([&] { CompoundFile::create(p); }), StorageResult::InUse);
        EXPECT_NO_THROW(CompoundFile::open(p, Access::ReadOnly));
    }
    auto shared = CompoundFile::open(p, Access::Shared);
    EXPECT_EQ(resultOf([&] { CompoundFile::open(p, Access::Exclusive); }), StorageResult::InUse);
}

TEST_F(CompoundFileTest, OpenFailuresCarryTheirResults)
{
    const QString p = committedFile();
    QFile::setPermissions(p, QFile::ReadOwner | QFile::ReadGroup);
    EXPECT_EQ(resultOf([&] { CompoundFile::open(p, Access::Shared); }), StorageResult::WriteDenied);
    EXPECT_NO_THROW(CompoundFile::open(p, Access::ReadOnly));

    EXPECT_EQ(resultOf([&] { CompoundFile::open(path("missing.ZData"), Access::Shared); }),
              StorageResult::FileNotFound);
    const QString text = TestSupport::writeFile(path("data.dta"), "EXPLAIN\nTAG\tCV\n");
    EXPECT_EQ(resultOf([&] { CompoundFile::open(text, Access::ReadOnly); }), StorageResult::NotCompoundFile);
    EXPECT_EQ(resultOf([&] { CompoundFile::create(dir.filePath("no/such/folder/x.ZData")); }),
              StorageResult::PathNotFound);
    // a read-only file is not replaced by a new one either
    EXPECT_EQ(resultOf([&] { CompoundFile::create(p); }), StorageResult::WriteDenied);
    auto file = CompoundFile::open(committedFile(QStringLiteral("other.ZData")), Access::Shared);
    EXPECT_EQ(resultOf([&] { file->root().openStream(QStringLiteral("Nope")); }), StorageResult::NoSuchElement);
    EXPECT_EQ(resultOf([&] { file->root().openStorage(QStringLiteral("Info")); }), StorageResult::NoSuchElement);
    EXPECT_EQ(resultOf([&] { file->root().createStorage(QStringLiteral("Info")); }), StorageResult::WrongKind);
}

// A SQLite file of ours whose rows do not form a tree is refused as a whole.
TEST_F(CompoundFileTest, MalformedRowsAreRefused)
{
    const char* const cases[] = {
        "INSERT INTO entry VALUES(1, 7, 'orphan', 2, x'00')",                            // unknown parent
        "INSERT INTO entry VALUES(1, 0, 'a', 2, x'00'); INSERT INTO entry VALUES(2, 1, 'b', 2, NULL)", // stream parent
        "INSERT INTO entry VALUES(1, 0, 'a', 9, NULL)",                                  // unknown kind
        "INSERT INTO entry VALUES(1, 0, 'A', 2, NULL); INSERT INTO entry VALUES(2, 0, 'a', 2, NULL)", // twice
        "INSERT INTO entry VALUES(1, 0, '', 2, NULL)",                                   // no name
        "DROP TABLE info",                                                               // no generation
    };
    for (const char* sql : cases) {
        const QString p = path(QStringLiteral("bad.ZData"));
        QFile::remove(p);
        auto file = CompoundFile::create(p);
        file->commit();
        file.reset();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(p).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
        EXPECT_EQ(resultOf([&] { CompoundFile::open(p, Access::ReadOnly); }), StorageResult::NotCompoundFile) << sql;
    }
}

TEST_F(CompoundFileTest, CreatingOverAnotherFileReplacesItOnlyAtCommit)
{
    const QString p = TestSupport::writeFile(path(), "plain text");
    auto file = CompoundFile::create(p);
    writeStreamValue(*file, QStringLiteral("Info"), QStringLiteral("new"));
    QFile before(p);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    EXPECT_EQ(before.readAll(), QByteArray("plain text"));
    file->commit();
    EXPECT_EQ(readStreamValue(*CompoundFile::open(p, Access::ReadOnly), QStringLiteral("Info")).toString(),
              QStringLiteral("new"));
    // later commits go into the same file
    writeStreamValue(*file, QStringLiteral("Info"), QStringLiteral("newer"));
    file->commit();
    EXPECT_EQ(readStreamValue(*CompoundFile::open(p, Access::ReadOnly), QStringLiteral("Info")).toString(),
              QStringLiteral("newer"));
    EXPECT_EQ(entries(), QStringList{QFileInfo(p).fileName()}); // no working folder or file is left
}

// A file of ours (application id set) whose SQL is given: the crafted containers below.
QString craftedFile(const QString& path, const char* sql)
{
    QFile::remove(path);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    const QByteArray script = "PRAGMA application_id = " + QByteArray::number(CompoundFile::ApplicationId) + "; " + sql;
    EXPECT_EQ(sqlite3_exec(db, script.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    return path;
}

const char* const InfoTable = "CREATE TABLE info(key TEXT PRIMARY KEY, value INTEGER); "
                              "INSERT INTO info VALUES('generation', 1); ";
const char* const EntryTable = "CREATE TABLE entry(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, "
                               "name TEXT NOT NULL, kind INTEGER NOT NULL, data BLOB); ";

struct CraftedCase
{
    const char* label;
    std::string sql;
    const char* message; // what the refusal says
};

// Containers made to hang, exhaust or subvert whatever opens them are refused before any of their SQL runs or
// any row is read, with a message that says what is wrong.
TEST_F(CompoundFileTest, CraftedContainersAreRefusedWithAClearMessage)
{
    std::string deep = std::string(InfoTable) + EntryTable + "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                       "FROM n WHERE i < 200000) INSERT INTO entry SELECT i, i - 1, 's', 1, NULL FROM n;";
    const std::vector<CraftedCase> cases = {
        {"looping view",
         std::string(InfoTable) + "CREATE VIEW entry AS WITH RECURSIVE r(id, parent, name, kind, data) AS "
                                  "(SELECT 1, 0, 'a', 2, NULL UNION ALL SELECT id + 1, 0, 'a' || id, 2, NULL FROM r) "
                                  "SELECT * FROM r;",
         "its tables are not those of a compound file"},
        {"huge view",
         std::string(InfoTable) + "CREATE VIEW entry AS WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r "
                                  "LIMIT 50000000) SELECT i AS id, 0 AS parent, 'n' || i AS name, 2 AS kind, "
                                  "randomblob(100) AS data FROM r;",
         "its tables are not those of a compound file"},
        {"trigger",
         std::string(InfoTable) + EntryTable + "CREATE TRIGGER t AFTER INSERT ON entry BEGIN "
                                               "UPDATE entry SET data = x'00'; END;",
         "its tables are not those of a compound file"},
        {"extra index", std::string(InfoTable) + EntryTable + "CREATE INDEX i ON entry(lower(name));",
         "its tables are not those of a compound file"},
        {"deep nesting", deep, "nested more than 64 deep"},
        {"long name",
         std::string(InfoTable) + EntryTable + "INSERT INTO entry VALUES(1, 0, printf('%.2000c', 'n'), 2, NULL);",
         "an element name is longer than"},
    };
    for (const CraftedCase& c : cases) {
        const QString p = craftedFile(path(QStringLiteral("crafted.ZData")), c.sql.c_str());
        for (Access access : {Access::ReadOnly, Access::Shared}) {
            try {
                CompoundFile::open(p, access);
                ADD_FAILURE() << c.label << " opened";
            } catch (const AutomationError& e) {
                EXPECT_EQ(e.number(), StorageResult::NotCompoundFile) << c.label;
                EXPECT_TRUE(e.description().contains(QString::fromLatin1(c.message))) << c.label << ": "
                                                                                      << e.description().toStdString();
            }
        }
    }
}

// Storages nested far beyond what a file may hold are taken apart without recursion, and a commit of such a
// tree is refused without touching the file, so that no file is written that could not be opened again.
TEST_F(CompoundFileTest, DeepTreesAreTornDownWithoutRecursionAndNotCommitted)
{
    const QString p = committedFile();
    {
        auto file = CompoundFile::open(p, Access::Shared);
        CompoundStorage s = file->root();
        for (int i = 0; i < 200000; ++i)
            s = s.createStorage(QStringLiteral("s"));
        EXPECT_EQ(resultOf([&] { file->commit(); }), StorageResult::CommitFailed);
    }
    auto back = CompoundFile::open(p, Access::ReadOnly);
    EXPECT_EQ(back->root().streamNames(), QStringList{QStringLiteral("Info")});
    EXPECT_TRUE(back->root().storageNames().isEmpty());
}

// What a file may not hold is refused with its own reason, and the file keeps what it held: a write that would
// take a stream past what one stream holds is refused at the write (nothing is reserved for it), storages nested
// too deep and an element name longer than a file's names at the commit, before anything is written.
TEST_F(CompoundFileTest, WhatAFileCannotHoldIsRefusedWithItsReason)
{
    const QString p = committedFile();
    {
        auto file = CompoundFile::open(p, Access::Shared);
        auto stream = file->root().createStream(QStringLiteral("Big"));
        ASSERT_TRUE(stream->seek(CompoundStream::MaxBytes));
        EXPECT_FALSE(stream->values().writeU8(1));
        EXPECT_EQ(stream->size(), 0);
        EXPECT_EQ(stream->values().writeFailure(),
                  QStringLiteral("the stream \"Big\" would hold 536870913 bytes, more than the 536870912 a stream of a "
                                 "document can hold"));
    }
    const struct
    {
        const char* name;
        std::function<void(CompoundStorage)> fill;
        const char* reason;
    } cases[] = {
        {"storages 65 deep",
         [](CompoundStorage s) {
             for (int i = 0; i < 65; ++i)
                 s = s.createStorage(QStringLiteral("s"));
         },
         "its storages would be nested more than 64 deep"},
        {"a name of 1,025 characters", [](CompoundStorage s) { s.createStream(QString(1025, u'n')); },
         "is longer than 1024 characters"},
    };
    for (const auto& c : cases) {
        auto file = CompoundFile::open(p, Access::Shared);
        c.fill(file->root());
        try {
            file->commit();
            ADD_FAILURE() << c.name << ": committed";
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number(), StorageResult::CommitFailed) << c.name;
            EXPECT_TRUE(e.description().contains(QLatin1String(c.reason))) << c.name << ": " << e.description().toStdString();
        }
    }
    auto back = CompoundFile::open(p, Access::ReadOnly);
    EXPECT_EQ(back->root().streamNames(), QStringList{QStringLiteral("Info")});
    EXPECT_TRUE(back->root().storageNames().isEmpty());
}

// One storage of 100,000 streams commits and opens in linear time.
TEST_F(CompoundFileTest, ManyElementsCommitAndOpenInLinearTime)
{
    {
        auto file = CompoundFile::create(path());
        CompoundStorage s = file->root().createStorage(QStringLiteral("Objects"));
        for (int i = 0; i < 100000; ++i)
            s.createStream(QStringLiteral("Object%1").arg(i))->write("x", 1);
        file->commit();
    }
    auto back = CompoundFile::open(path(), Access::ReadOnly);
    const CompoundStorage s = back->root().openStorage(QStringLiteral("objects"));
    EXPECT_EQ(s.streamNames().size(), 100000);
    EXPECT_TRUE(s.hasStream(QStringLiteral("OBJECT99999")));
}

int pageSizeOf(const QString& path)
{
    sqlite3* db = nullptr;
    int size = -1;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        size = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return size;
}

// A tree holding megabytes is written with large pages, a small one with small pages; both read back byte
// for byte.
TEST_F(CompoundFileTest, LargeStreamsGetLargePagesAndReadBackExactly)
{
    QByteArray large(3 * 1024 * 1024 + 7, Qt::Uninitialized);
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char((i * 7919) >> 3);
    const struct
    {
        const char* name;
        QByteArray bytes;
        int pageSize;
    } cases[] = {{"small.ZData", QByteArray("abc"), 4096}, {"large.ZData", large, 65536}};
    for (const auto& c : cases) {
        const QString p = path(QString::fromLatin1(c.name));
        {
            auto file = CompoundFile::create(p);
            auto stream = file->root().createStorage(QStringLiteral("Objects")).createStream(QStringLiteral("Data"));
            ASSERT_EQ(stream->write(c.bytes), c.bytes.size());
            file->root().createStream(QStringLiteral("Empty"));
            file->commit();
        }
        EXPECT_EQ(pageSizeOf(p), c.pageSize) << c.name;
        auto back = CompoundFile::open(p, Access::ReadOnly);
        EXPECT_EQ(back->root().openStorage(QStringLiteral("Objects")).openStream(QStringLiteral("Data"))->readAll(),
                  c.bytes) << c.name;
        EXPECT_EQ(back->root().openStream(QStringLiteral("Empty"))->size(), 0) << c.name;
    }
}

// Files made before large pages (SQLite's default page size) and values of every type a stream's row may
// hold read back as they were stored.
TEST_F(CompoundFileTest, StreamsOfEveryPageSizeAndValueTypeReadBack)
{
    const struct
    {
        const char* label;
        int pageSize;
        const char* value;
        QByteArray expected;
    } cases[] = {
        {"small blob", 4096, "x'00ff10'", QByteArray("\x00\xff\x10", 3)},
        {"overflowing blob, small pages", 4096, "zeroblob(300000)", QByteArray(300000, '\0')},
        {"overflowing blob, large pages", 65536, "zeroblob(300000)", QByteArray(300000, '\0')},
        {"text", 4096, "'abc'", QByteArray("abc")},
        {"null", 4096, "NULL", QByteArray()},
    };
    for (const auto& c : cases) {
        const std::string sql = std::string(InfoTable) + EntryTable + "INSERT INTO entry VALUES(1, 0, 's', 2, " +
                                c.value + "); PRAGMA page_size = " + std::to_string(c.pageSize) + "; VACUUM;";
        const QString p = craftedFile(path(), sql.c_str());
        ASSERT_EQ(pageSizeOf(p), c.pageSize) << c.label;
        for (const Access access : {Access::ReadOnly, Access::Shared}) {
            auto file = CompoundFile::open(p, access);
            EXPECT_EQ(file->root().openStream(QStringLiteral("s"))->readAll(), c.expected) << c.label;
            if (access == Access::Shared) {
                EXPECT_NO_THROW(file->commit()) << c.label; // the read left no transaction open
            }
        }
    }
}

// Two handles that create the same new file: the second neither replaces the file the first has committed
// (and holds exclusively) nor wins silently.
TEST_F(CompoundFileTest, ASecondCreatorDoesNotReplaceTheFirstCreatorsFile)
{
    const QString p = path();
    auto first = CompoundFile::create(p, Access::Exclusive);
    auto second = CompoundFile::create(p, Access::Shared);
    writeStreamValue(*first, QStringLiteral("Info"), QStringLiteral("first"));
    writeStreamValue(*second, QStringLiteral("Info"), QStringLiteral("second"));
    first->commit();
    EXPECT_EQ(resultOf([&] { second->commit(); }), StorageResult::ChangedByOther);
    EXPECT_EQ(resultOf([&] { second->commit(true); }), StorageResult::InUse);
    EXPECT_EQ(readStreamValue(*CompoundFile::open(p, Access::ReadOnly), QStringLiteral("Info")).toString(),
              QStringLiteral("first"));
    EXPECT_EQ(resultOf([&] { CompoundFile::open(p, Access::Shared); }), StorageResult::InUse); // still held
    first.reset();
    second->commit(true); // forced, once nobody holds it
    EXPECT_EQ(readStreamValue(*CompoundFile::open(p, Access::ReadOnly), QStringLiteral("Info")).toString(),
              QStringLiteral("second"));
    EXPECT_EQ(entries(), QStringList{QFileInfo(p).fileName()});
}

// Folders beside a file under the working folders' names that no commit made (without the mark a working folder
// gets when it is made) are left as they are, as are one a commit in progress holds, another user's folder and a
// link; none stands in the next first commit's way. (A killed commit's own folder goes: PrivateFolderTest.)
TEST_F(CompoundFileTest, FoldersUnderWorkingFolderNamesThatNoCommitMadeAreLeftAlone)
{
    const QString p = path();
    const QString stray = path(QStringLiteral(".doc.ZData.~Killed")), held = path(QStringLiteral(".doc.ZData.~InUse1"));
    const QString others = path(QStringLiteral(".doc.ZData.~Others")), link = path(QStringLiteral(".doc.ZData.~Linked"));
    for (const QString& folder : {stray, held, others})
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/.new.~nested")));
    TestSupport::writeFile(stray + QStringLiteral("/new"), "half a database");
    TestSupport::writeFile(stray + QStringLiteral("/.new.~nested/new-journal"), "journal");
    TestSupport::writeFile(others + QStringLiteral("/new"), "another user's");
    ASSERT_EQ(::symlink(QFile::encodeName(held).constData(), QFile::encodeName(link).constData()), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(others).constData(), 65534, 65534), 0);
    }
    const int busy = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(::flock(busy, LOCK_EX | LOCK_NB), 0);

    auto file = CompoundFile::create(p);
    writeStreamValue(*file, QStringLiteral("Info"), QStringLiteral("first"));
    file->commit();
    QStringList expected{QStringLiteral("doc.ZData"), QFileInfo(stray).fileName(), QFileInfo(held).fileName(),
                         QFileInfo(link).fileName()};
    if (::geteuid() == 0)
        expected << QFileInfo(others).fileName();
    expected.sort();
    EXPECT_EQ(entries(), expected);
    EXPECT_TRUE(QFile::exists(held + QStringLiteral("/.new.~nested"))); // being written: kept
    EXPECT_TRUE(QFile::exists(stray + QStringLiteral("/.new.~nested/new-journal"))); // made by no commit: kept
    ::close(busy);
    EXPECT_EQ(readStreamValue(*CompoundFile::open(p, Access::ReadOnly), QStringLiteral("Info")).toString(),
              QStringLiteral("first"));
}

// ---- a child process that is killed -------------------------------------------------------------------
// The test program runs itself with --gtest_filter=StorageChild.* and ORVALIS_STORAGE_CHILD=<mode>:<path>.

TEST(StorageChild, Work)
{
    const QString spec = qEnvironmentVariable("ORVALIS_STORAGE_CHILD");
    if (spec.isEmpty())
        GTEST_SKIP() << "runs only as the child of the kill tests";
    const QString mode = spec.section(QLatin1Char(':'), 0, 0);
    const QString file = spec.section(QLatin1Char(':'), 1);
    QFile out;
    ASSERT_TRUE(out.open(stdout, QIODevice::WriteOnly));
    if (mode == QLatin1String("spill")) {
        // A save that has begun to overwrite the file (its cache is too small to hold the change) when it is
        // killed: the file is left half written beside its journal.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA cache_size = 2; BEGIN IMMEDIATE; "
                                   "UPDATE entry SET data = zeroblob(300000);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        out.write("ready\n");
        out.flush();
        for (;;)
            QThread::msleep(100);
    }
    auto cf = CompoundFile::open(file, Access::Shared);
    for (qint32 round = 1;; ++round) {
        // two streams that a complete commit keeps equal
        writeStreamValue(*cf, QStringLiteral("A"), round);
        writeStreamValue(*cf, QStringLiteral("B"), QByteArray(4096 + round % 512, char('a' + round % 26)));
        writeStreamValue(*cf, QStringLiteral("C"), round);
        if (mode == QLatin1String("stage")) {
            out.write("ready\n");
            out.flush();
            for (;;)
                QThread::msleep(100); // killed here, between the write and the commit
        }
        cf->commit();
        if (round == 1) {
            out.write("ready\n");
            out.flush();
        }
    }
}

class KillTest : public CompoundFileTest
{
protected:
    void runAndKill(const QString& mode, int afterReadyMs)
    {
        QProcess child;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVALIS_STORAGE_CHILD"), mode + QLatin1Char(':') + path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=StorageChild.*")});
        ASSERT_TRUE(child.waitForStarted(60000));
        QByteArray seen;
        while (!seen.contains("ready") && child.waitForReadyRead(60000))
            seen += child.readAllStandardOutput();
        ASSERT_TRUE(seen.contains("ready")) << seen.constData();
        QThread::msleep(afterReadyMs);
        child.kill();
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    }
};

TEST_F(KillTest, KillingBetweenAStreamWriteAndCommitLeavesTheFileAsItWas)
{
    const QString p = committedFile();
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    runAndKill(QStringLiteral("stage"), 0);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    auto back = CompoundFile::open(p, Access::ReadOnly);
    EXPECT_EQ(back->root().streamNames(), QStringList{QStringLiteral("Info")});
}

TEST_F(KillTest, KillingDuringCommitsLeavesOneWholeCommit)
{
    const QString p = committedFile();
    for (int delay : {0, 7, 40}) {
        runAndKill(QStringLiteral("loop"), delay);
        auto back = CompoundFile::open(p, Access::Shared); // a left-over journal is rolled back here
        const QVariant a = readStreamValue(*back, QStringLiteral("A"));
        const QVariant b = readStreamValue(*back, QStringLiteral("B"));
        const int round = a.toInt();
        ASSERT_GE(round, 1);
        EXPECT_EQ(readStreamValue(*back, QStringLiteral("C")).toInt(), round);
        EXPECT_EQ(b.toByteArray(), QByteArray(4096 + round % 512, char('a' + round % 26)));
        EXPECT_EQ(readStreamValue(*back, QStringLiteral("Info")).toString(), QStringLiteral("first"));
    }
}

// After a save killed midway, a read-only open rolls the file back to its last commit when it may write it, and
// otherwise says what is wrong (not "not a compound file").
TEST_F(KillTest, AReadOnlyOpenAfterAKilledSaveReadsTheLastCommit)
{
    const QString p = committedFile();
    runAndKill(QStringLiteral("spill"), 0);
    ASSERT_TRUE(QFile::exists(p + QStringLiteral("-journal")));
    QFile::setPermissions(p, QFile::ReadOwner | QFile::ReadGroup);
    try {
        CompoundFile::open(p, Access::ReadOnly);
        ADD_FAILURE() << "opened without rolling back";
    } catch (const AutomationError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("a save that was cut off"))) << e.description().toStdString();
    }
    QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    auto back = CompoundFile::open(p, Access::ReadOnly);
    EXPECT_EQ(readStreamValue(*back, QStringLiteral("Info")).toString(), QStringLiteral("first"));
    EXPECT_FALSE(QFile::exists(p + QStringLiteral("-journal")));
}

// SQLite plays back and removes a journal it finds beside the file, and opens and removes a log: a file of the
// user's that someone renamed to such a name is no journal or log of SQLite's and stays as it was.
TEST_F(CompoundFileTest, AFileUnderAJournalsOrALogsNameThatSQLiteDidNotWriteIsLeftAsItWas)
{
    const QString p = committedFile();
    const QByteArray notes = "my notes, not a journal\n";
    for (const char* companion : {"-journal", "-wal"}) {
        for (const Access access : {Access::ReadOnly, Access::Shared}) {
            SCOPED_TRACE(std::string(companion) + (access == Access::ReadOnly ? " read-only" : " shared"));
            const QString other = p + QLatin1String(companion);
            TestSupport::writeFile(other, notes);
            {
                auto back = CompoundFile::open(p, access);
                EXPECT_EQ(readStreamValue(*back, QStringLiteral("Info")).toString(), QStringLiteral("first"));
            }
            QFile kept(other);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), notes);
            kept.close();
            QFile::remove(other);
        }
    }
}

} // namespace

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The description of the error f threw; empty when it threw none.
QString refusalOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const AutomationError& e) {
        return e.description();
    }
    return {};
}

// A file under a companion's name that is no regular file of the user's with one link (a hard link to a file of
// the user's, a symbolic link, a named pipe, a folder) refuses the open, read-only or for writing, names the file,
// and stays as it was, the file too. A file of the user's under the journal's name that SQLite did not write stands
// in the way of a write (which would overwrite it), not of a read.
TEST_F(CompoundFileTest, AFileUnderACompanionsNameThatIsNoFileOfTheUsersRefusesTheOpen)
{
    const QString p = committedFile();
    const QString notes = TestSupport::writeFile(path(QStringLiteral("notes.txt")), "my notes\n");
    const QByteArray before = bytesOf(p);
    const struct
    {
        const char* name;
        const char* suffix;
        std::function<bool(const QByteArray&)> make;
        const char* what;
    } cases[] = {
        {"a hard link", "-journal", [&](const QByteArray& at) { return ::link(QFile::encodeName(notes).constData(), at.constData()) == 0; }, "a journal"},
        {"a symbolic link", "-wal", [&](const QByteArray& at) { return ::symlink(QFile::encodeName(notes).constData(), at.constData()) == 0; }, "a write-ahead log"},
        {"a named pipe", "-shm", [](const QByteArray& at) { return ::mkfifo(at.constData(), 0600) == 0; }, "a shared-memory file"},
        {"a folder", "-journal", [](const QByteArray& at) { return ::mkdir(at.constData(), 0700) == 0; }, "a journal"},
    };
    for (const auto& c : cases) {
        for (const Access access : {Access::ReadOnly, Access::Exclusive}) {
            SCOPED_TRACE(std::string(c.name) + (access == Access::ReadOnly ? " read-only" : " for writing"));
            const QString companion = p + QLatin1String(c.suffix);
            ASSERT_TRUE(c.make(QFile::encodeName(companion)));
            const QString refusal = refusalOf([&] { CompoundFile::open(p, access); });
            EXPECT_EQ(refusal.toStdString(), (QLatin1String(c.what) + QStringLiteral(" that is not this user's lies beside \"") + p +
                                              QStringLiteral("\" (\"") + companion + QStringLiteral("\"): the document was not opened"))
                                                 .toStdString());
            EXPECT_TRUE(QFileInfo(companion).isSymLink() || QFileInfo::exists(companion));
            ASSERT_TRUE(QFileInfo(companion).isDir() ? QDir().rmdir(companion) : QFile::remove(companion));
            EXPECT_TRUE(bytesOf(p) == before);
        }
    }
    EXPECT_EQ(bytesOf(notes), QByteArray("my notes\n"));

    // The user's own file under the journal's name: read, but not overwritten by a write.
    const QString journal = TestSupport::writeFile(p + QStringLiteral("-journal"), "not a journal\n");
    auto file = CompoundFile::open(p, Access::Exclusive);
    EXPECT_EQ(readStreamValue(*file, QStringLiteral("Info")).toString(), QStringLiteral("first"));
    writeStreamValue(*file, QStringLiteral("Info"), QStringLiteral("second"));
    EXPECT_EQ(refusalOf([&] { file->commit(); }).toStdString(),
              (QStringLiteral("a file that is not SQLite's journal lies beside \"") + p + QStringLiteral("\" (\"") + journal +
               QStringLiteral("\"): the document was not written")).toStdString());
    EXPECT_EQ(bytesOf(journal), QByteArray("not a journal\n"));
    file.reset();
    EXPECT_EQ(readStreamValue(*CompoundFile::open(p, Access::ReadOnly), QStringLiteral("Info")).toString(), QStringLiteral("first"));
}

} // namespace

#include "CompoundFile.h"

#include "AutomationError.h"
#include "AutomationTypes.h"
#include "ResultOf.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>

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
    EXPECT_FALSE(QFile::exists(p + QStringLiteral(".~new")));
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
    auto cf = CompoundFile::open(file, Access::Shared);
    QFile out;
    ASSERT_TRUE(out.open(stdout, QIODevice::WriteOnly));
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
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray seen;
        while (!seen.contains("ready") && child.waitForReadyRead(20000))
            seen += child.readAllStandardOutput();
        ASSERT_TRUE(seen.contains("ready")) << seen.constData();
        QThread::msleep(afterReadyMs);
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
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

} // namespace

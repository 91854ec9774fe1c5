#include "PrivateFolder.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The folder is the user's own, closed to others, under a name of its own, and goes with all it holds.
TEST(PrivateFolderTest, IsClosedToOthersAndGoesWithWhatItHolds)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("doc.ZData"));
    QString why;
    auto first = PrivateFolder::beside(file, why);
    ASSERT_NE(first, nullptr) << why.toStdString();
    auto second = PrivateFolder::beside(file, why);
    ASSERT_NE(second, nullptr) << why.toStdString();
    EXPECT_NE(first->path(), second->path());
    struct stat st = {};
    ASSERT_EQ(::lstat(QFile::encodeName(first->path()).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_TRUE(first->path().startsWith(dir.filePath(QStringLiteral(".doc.ZData.~")))) << first->path().toStdString();

    const int fd = first->createFile(QStringLiteral("new"), 0666);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_LT(first->createFile(QStringLiteral("new"), 0666), 0); // made only once
    ASSERT_TRUE(QDir().mkpath(first->pathOf(QStringLiteral(".new.~nested/deeper"))));
    TestSupport::writeFile(first->pathOf(QStringLiteral(".new.~nested/deeper/new-journal")), "journal");
    ASSERT_TRUE(first->moveOut(QStringLiteral("new"), file, why)) << why.toStdString();
    first.reset();
    second.reset();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("doc.ZData")});
}

// Another user of the folder beside the document renames the private folder away and puts a folder of their own
// under its name, holding a hard link to some other file of the user's under the name SQLite is to open: SQLite
// still opens and writes the file in the private folder, and the other file keeps what it held.
TEST(PrivateFolderTest, AFolderSwappedInUnderItsNameIsNeverWrittenInto)
{
    QTemporaryDir dir;
    const QString victim = TestSupport::writeFile(dir.filePath(QStringLiteral("Other.txt")), "the user's own text");
    QString why;
    auto folder = PrivateFolder::beside(dir.filePath(QStringLiteral("doc.ZData")), why);
    ASSERT_NE(folder, nullptr) << why.toStdString();
    const QString moved = dir.filePath(QStringLiteral("moved"));
    ASSERT_EQ(::rename(QFile::encodeName(folder->path()).constData(), QFile::encodeName(moved).constData()), 0);
    ASSERT_TRUE(QDir().mkdir(folder->path()));
    const QString impostor = folder->path() + QStringLiteral("/new");
    ASSERT_EQ(::link(QFile::encodeName(victim).constData(), QFile::encodeName(impostor).constData()), 0);

    const int fd = folder->createFile(QStringLiteral("new"), 0666);
    ASSERT_GE(fd, 0);
    ::close(fd);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(folder->pathOf(QStringLiteral("new"))).constData(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, PrivateFolder::sqliteVfs()),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE t(a); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    EXPECT_EQ(contentOf(victim), QByteArray("the user's own text"));
    EXPECT_TRUE(contentOf(moved + QStringLiteral("/new")).startsWith(QByteArray("SQLite format 3", 15)));
    EXPECT_FALSE(QFile::exists(folder->path() + QStringLiteral("/new-journal")));

    const QString target = dir.filePath(QStringLiteral("doc.ZData"));
    ASSERT_TRUE(folder->moveOut(QStringLiteral("new"), target, why)) << why.toStdString();
    EXPECT_TRUE(contentOf(target).startsWith(QByteArray("SQLite format 3", 15)));
    EXPECT_EQ(contentOf(victim), QByteArray("the user's own text"));
    folder.reset();
    // What the folder held went, wherever it is now; the folder under its old name is left alone.
    EXPECT_EQ(QDir(moved).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList());
    EXPECT_TRUE(QFile::exists(impostor));
}

} // namespace

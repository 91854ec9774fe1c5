#include "PrivateFolder.h"
#include "SqliteVfs.h"

#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The folder is the user's own, closed to others, under a name of its own, and goes with what was made in it: the
// files made under the names of its mark, SQLite's companions of them, and the folders made beside them; anything
// else put in it stays, and the folder with it.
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
    TestSupport::writeFile(first->pathOf(QStringLiteral("new")) + QStringLiteral("-journal"), "journal");
    auto nested = PrivateFolder::beside(first->pathOf(QStringLiteral("new")), why);
    ASSERT_NE(nested, nullptr) << why.toStdString();
    ::close(nested->createFile(QStringLiteral("new"), 0666));
    ASSERT_TRUE(first->moveOut(QStringLiteral("new"), file, why)) << why.toStdString();
    const QString notes = TestSupport::writeFile(second->path() + QStringLiteral("/notes.txt"), "not made by the folder");
    const QString secondName = QFileInfo(second->path()).fileName();
    nested.reset();
    first.reset();
    second.reset();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({secondName, QStringLiteral("doc.ZData")}));
    EXPECT_EQ(contentOf(notes), QByteArray("not made by the folder"));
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
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, SqliteVfs::name()),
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

// Every file and folder under folder, each with what it holds ("<folder>" for a folder), one a line in order.
QString contentsOf(const QString& folder)
{
    QStringList lines;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        const QString name = entry.filePath().mid(folder.size() + 1);
        lines << (entry.isDir() && !entry.isSymLink() ? name + QStringLiteral(" <folder>")
                                                      : name + QStringLiteral(": ") + QString::fromLatin1(contentOf(entry.filePath()).toHex()));
    }
    lines.sort();
    return lines.join(QLatin1Char('\n'));
}

// A save that was stopped (a process that ends without cleaning up) leaves its folder beside the file: the working
// document with SQLite's journal of a write under way, and the compound file's folder in it holding "new". As it
// was left it goes with the next folder made beside the same file, or when the leftovers beside the file are
// removed alone; with anything in it that no save made there, without its mark, open to others or held, it is left
// as it is.
TEST(PrivateFolderTest, AStoppedSavesFolderGoesOnlyWhenAllOfItIsTheSaves)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("doc.ZData"));
    const auto leftFolders = [&] {
        return QDir(dir.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).filter(QRegularExpression(QStringLiteral("^\\.doc\\.ZData\\.~")));
    };
    const auto stoppedSave = [&]() -> QString {
        const pid_t child = ::fork();
        if (child == 0) {
            QString why;
            const auto folder = PrivateFolder::beside(file, why);
            sqlite3* db = nullptr;
            bool ok = folder &&
                      sqlite3_open_v2(QFile::encodeName(folder->pathOf(QStringLiteral("doc.ZData"))).constData(), &db,
                                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, SqliteVfs::name()) == SQLITE_OK &&
                      sqlite3_exec(db, "CREATE TABLE t(a); BEGIN; INSERT INTO t VALUES(1); UPDATE t SET a = 2;", nullptr, nullptr, nullptr) == SQLITE_OK;
            const auto nested = ok ? PrivateFolder::beside(folder->pathOf(QStringLiteral("doc.ZData")), why) : nullptr;
            ok = ok && nested && nested->createFile(QStringLiteral("new"), 0666) >= 0;
            ::_exit(ok ? 0 : 1); // stopped: nothing is cleaned up
        }
        int status = -1;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const QStringList left = leftFolders();
        EXPECT_EQ(left.size(), 1);
        return left.isEmpty() ? QString() : dir.filePath(left.first());
    };
    const auto nestedIn = [](const QString& folder) {
        const QStringList nested = QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        return nested.size() == 1 ? folder + QLatin1Char('/') + nested.first() : QString();
    };
    int held = -1;
    const struct
    {
        const char* name;
        std::function<void(const QString&)> change;
        bool goes;
    } cases[] = {
        {"as the save left it", [](const QString&) {}, true},
        {"a file of the user's put in it",
         [](const QString& folder) { TestSupport::writeFile(folder + QStringLiteral("/notes.txt"), "the user's own"); }, false},
        {"a folder put in its compound file's folder",
         [&](const QString& folder) { ASSERT_TRUE(QDir().mkdir(nestedIn(folder) + QStringLiteral("/plans"))); }, false},
        {"a link in it under the document's name",
         [](const QString& folder) {
             const QByteArray document = QFile::encodeName(folder + QStringLiteral("/doc.ZData"));
             ASSERT_EQ(::unlink(document.constData()), 0);
             ASSERT_EQ(::symlink("/nowhere", document.constData()), 0);
         },
         false},
        {"without its mark", [](const QString& folder) { ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/.orvalis-folder"))); }, false},
        {"open to others", [](const QString& folder) { ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0); }, false},
        {"held by a live save",
         [&](const QString& folder) {
             held = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
             ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
         },
         false},
    };
    for (const bool alone : {false, true}) {
        for (const auto& c : cases) {
            const QString left = stoppedSave();
            ASSERT_FALSE(left.isEmpty()) << c.name;
            ASSERT_FALSE(nestedIn(left).isEmpty()) << c.name;
            for (const char* name : {"/.orvalis-folder", "/doc.ZData", "/doc.ZData-journal"})
                EXPECT_TRUE(QFileInfo::exists(left + QLatin1String(name))) << c.name << name;
            c.change(left);
            const QString before = contentsOf(left);
            if (alone) {
                PrivateFolder::removeLeftoversBeside(file);
            } else {
                QString why;
                auto next = PrivateFolder::beside(file, why);
                ASSERT_NE(next, nullptr) << why.toStdString();
            }
            if (c.goes) {
                EXPECT_EQ(leftFolders(), QStringList()) << c.name << (alone ? ", removed alone" : "");
            } else {
                EXPECT_EQ(leftFolders(), QStringList{QFileInfo(left).fileName()}) << c.name << (alone ? ", removed alone" : "");
                EXPECT_EQ(contentsOf(left).toStdString(), before.toStdString()) << c.name << (alone ? ", removed alone" : "");
                ASSERT_TRUE(QDir(left).removeRecursively()) << c.name;
            }
            if (held >= 0)
                ::close(held);
            held = -1;
        }
    }
}

} // namespace

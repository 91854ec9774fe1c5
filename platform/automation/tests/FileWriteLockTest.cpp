/*
 * Checks FileWriteLock with files in a temporary directory. While one lock is held, a second one
 * either runs out of time or waits. Once the file has been replaced by an atomic save and the
 * first lock released, the waiting lock locks the new file and reads its contents. A path with no
 * file yet still reports locked.
 */
#include "FileWriteLock.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

namespace {

// QSaveFile writes a temporary file and renames it over the path on commit, so the file is
// replaced rather than rewritten. A failed ASSERT here returns only from this helper.
void replaceFile(const QString& path, const QByteArray& text)
{
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    ASSERT_TRUE(file.commit());
}

TEST(FileWriteLock, ASecondWriterWaitsAndThenLocksTheFileThatReplacedTheFirst)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("model.MDL"));
    replaceFile(path, "first");
    auto first = std::make_unique<FileWriteLock>(path);
    ASSERT_TRUE(first->isLocked());
    EXPECT_FALSE(FileWriteLock(path, 50).isLocked()); // held: the wait runs out

    std::atomic<bool> locked{false};
    QByteArray seen;
    // locked and seen are written by the thread and read only after wait returns.
    std::unique_ptr<QThread> second(QThread::create([&] {
        const FileWriteLock lock(path);
        locked = lock.isLocked();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            seen = f.readAll();
    }));
    second->start();
    // The pause gives the second thread time to start waiting before the file is replaced.
    QThread::msleep(50);
    replaceFile(path, "second"); // the first writer's save, renamed over the file the second one waits on
    first.reset();
    // The 60-second bound makes a lock that never comes fail the test instead of hanging it.
    ASSERT_TRUE(second->wait(60000));
    EXPECT_TRUE(locked);
    EXPECT_EQ(seen, QByteArray("second")); // it read what the first writer saved
}

TEST(FileWriteLock, NoFileYetGivesALockWithNothingToGuard)
{
    QTemporaryDir dir;
    EXPECT_TRUE(FileWriteLock(dir.filePath(QStringLiteral("new.MDL"))).isLocked());
}

} // namespace

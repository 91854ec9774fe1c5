#pragma once
#include <QString>

// Keeps other writers of one file out while this one reads, changes and replaces it, across processes.
// Writers that replace the file by renaming a new one over it (QSaveFile) all take this lock first, so that
// no change between one writer's read and its rename is lost: the lock is taken on the file at the path, and
// a writer that waited while that file was replaced locks the new one. Released by the destructor.
class FileWriteLock
{
public:
    // Waits up to timeoutMs for the lock. A path where no file is yet gives a lock with nothing to guard.
    explicit FileWriteLock(const QString& path, int timeoutMs = 10000);
    ~FileWriteLock();
    FileWriteLock(const FileWriteLock&) = delete;
    FileWriteLock& operator=(const FileWriteLock&) = delete;

    // False when another writer held the file for the whole wait.
    bool isLocked() const { return m_locked; }

private:
    int m_fd = -1;
    bool m_locked = false;
};

#include "ZDataFile.h"

#include "AutomationError.h"
#include "CompoundFile.h"
#include "OwnFile.h"
#include "StorageResult.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ZDataFile {
namespace {

const QString Source = QStringLiteral("ZDataFile");

[[noreturn]] void fail(qint32 number, const QString& description)
{
    throw AutomationError(description, Source, number);
}

// The temporary name beside the document under which its next content is written.
QString temporaryName(const QString& path)
{
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".~saving");
}

void syncFolder(const QString& path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool looksLikeContainer(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3\0", 16);
}

std::shared_ptr<CompoundFile> open(const QString& path)
{
    try {
        return CompoundFile::open(path, CompoundFile::Access::Exclusive);
    } catch (const AutomationError& e) {
        if (e.number() != StorageResult::WriteDenied)
            throw;
    }
    return CompoundFile::open(path, CompoundFile::Access::ReadOnly);
}

bool samePath(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return a == b;
    const QFileInfo first(a), second(b);
    const QString canonicalA = first.canonicalFilePath(), canonicalB = second.canonicalFilePath();
    if (!canonicalA.isEmpty() && !canonicalB.isEmpty())
        return canonicalA == canonicalB;
    return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath());
}

bool isHeldByOther(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

void writeAtomically(const QString& path, const std::function<void(const std::shared_ptr<CompoundFile>&)>& fill)
{
    const QFileInfo target(path);
    if (path.isEmpty() || !target.absoluteDir().exists())
        fail(StorageResult::PathNotFound, QStringLiteral("The folder of \"%1\" does not exist.").arg(path));
    if (target.exists() && (!target.isFile() || !target.isWritable()))
        fail(StorageResult::WriteDenied, QStringLiteral("\"%1\" may not be written.").arg(path));
    const QString temp = temporaryName(target.absoluteFilePath());
    QString inTheWay;
    switch (OwnFile::removeLeftover(temp, inTheWay)) { // what an earlier, interrupted save left
    case OwnFile::Leftover::None: break;
    case OwnFile::Leftover::Held: fail(StorageResult::InUse, QStringLiteral("\"%1\" is being saved by another copy.").arg(path));
    case OwnFile::Leftover::Refused: fail(StorageResult::CommitFailed, inTheWay);
    }
    try {
        std::shared_ptr<CompoundFile> container = CompoundFile::create(temp, CompoundFile::Access::Exclusive);
        fill(container);
        container->commit(true);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        const int error = errno;
        QFile::remove(temp);
        fail(StorageResult::CommitFailed,
             QStringLiteral("\"%1\" could not be replaced: %2").arg(path, QString::fromLocal8Bit(strerror(error))));
    }
    syncFolder(target.absoluteFilePath());
}

} // namespace ZDataFile

#include "ZDataFile.h"

#include "AutomationError.h"
#include "CompoundFile.h"
#include "PrivateFolder.h"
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
    // The new container is made in a folder of this save's own beside the file, where nobody else can put
    // anything under the names SQLite opens, and leaves it only by the rename into the file's place.
    QString why;
    const std::unique_ptr<PrivateFolder> folder = PrivateFolder::beside(target.absoluteFilePath(), why);
    if (!folder) {
        const bool denied = errno == EACCES || errno == EPERM || errno == EROFS;
        fail(denied ? StorageResult::WriteDenied : StorageResult::CommitFailed, why);
    }
    const QString name = target.fileName();
    const QString working = folder->pathOf(name);
    try {
        std::shared_ptr<CompoundFile> container = CompoundFile::create(working, CompoundFile::Access::Exclusive);
        fill(container);
        container->commit(true);
    } catch (const AutomationError& e) {
        // Its messages name the file being saved, not the working path.
        QString description = e.description();
        throw AutomationError(description.replace(working, target.absoluteFilePath()), e.source(), e.number());
    }
    if (!folder->moveOut(name, target.absoluteFilePath(), why))
        fail(StorageResult::CommitFailed, QStringLiteral("\"%1\" could not be replaced: %2").arg(path, why));
    syncFolder(target.absoluteFilePath());
}

} // namespace ZDataFile

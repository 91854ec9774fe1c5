#include "OwnFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OwnFile {
namespace {

QString refusal(const QString& path, const char* what)
{
    return QStringLiteral("\"%1\" is in the way and was left alone: %2").arg(path, QLatin1String(what));
}

// Why the file open on fd may not be used, or an empty text.
QString refusalOf(const QString& path, int fd)
{
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        return refusal(path, "it cannot be examined");
    if (S_ISFIFO(st.st_mode))
        return refusal(path, "it is a named pipe");
    if (S_ISDIR(st.st_mode))
        return refusal(path, "it is a folder");
    if (!S_ISREG(st.st_mode))
        return refusal(path, "it is a device or socket");
    if (st.st_uid != ::geteuid())
        return refusal(path, "it belongs to another user");
    if (st.st_nlink != 1)
        return refusal(path, "it is also known under another name (a hard link)");
    return QString();
}

} // namespace

int open(const QString& path, int flags, unsigned mode, QString& why)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode_t(mode));
    if (fd < 0) {
        const int error = errno;
        why = error == ELOOP ? refusal(path, "it is a symbolic link")
                             : QStringLiteral("\"%1\" cannot be opened: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
        errno = error;
        return -1;
    }
    why = refusalOf(path, fd);
    if (!why.isEmpty()) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool refersTo(const QString& path, int fd)
{
    struct stat atName = {}, open = {};
    return ::lstat(QFile::encodeName(path).constData(), &atName) == 0 && ::fstat(fd, &open) == 0 &&
           atName.st_dev == open.st_dev && atName.st_ino == open.st_ino;
}

Leftover removeLeftover(const QString& path, QString& why)
{
    const int fd = open(path, O_RDONLY, 0, why);
    if (fd < 0) {
        if (errno == ENOENT) {
            why.clear();
            return Leftover::None;
        }
        return Leftover::Refused;
    }
    Leftover result = Leftover::None;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(QFile::encodeName(path).constData());
    else
        result = Leftover::Held;
    ::close(fd);
    return result;
}

} // namespace OwnFile

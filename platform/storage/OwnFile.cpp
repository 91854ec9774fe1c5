/*
 * Matches a name to an open descriptor by device and inode; lstat compares a link itself, and any
 * failed call yields false.
 */
#include "OwnFile.h"

#include <QFile>

#include <sys/stat.h>

namespace OwnFile {

bool refersTo(const QString& path, int fd)
{
    struct stat atName = {}, open = {};
    return ::lstat(QFile::encodeName(path).constData(), &atName) == 0 && ::fstat(fd, &open) == 0 &&
           atName.st_dev == open.st_dev && atName.st_ino == open.st_ino;
}

} // namespace OwnFile

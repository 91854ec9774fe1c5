#pragma once
#include <QString>

// Files the program keeps beside a user's files may lie in a folder that others can write, where any name may be
// given to another file at any moment.
namespace OwnFile {

// Is the file at path (not following a link) the one open on fd? A name that another process could replace is
// trusted only while it is.
bool refersTo(const QString& path, int fd);

} // namespace OwnFile

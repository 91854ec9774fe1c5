#pragma once
#include <QString>

// The hidden working files the program keeps beside a user's files (a save's new container, a report being
// printed) may lie in a folder that others can write. Such a name is only ever opened without waiting (a named
// pipe there cannot stall the program) and without following a link, and only a regular file that belongs to
// this user and has no other name is used; anything else is left alone and refused with the reason.
namespace OwnFile {

// Opens path with the given access flags (O_CREAT makes it when missing, with mode). The descriptor is
// returned blocking as usual and closed on exec; -1 with why set when the open failed or the file is refused.
int open(const QString& path, int flags, unsigned mode, QString& why);

// Is the file at path (not following a link) the one open on fd? A name that another process could replace
// is renamed into place only while it is.
bool refersTo(const QString& path, int fd);

// What is at a hidden name that a stopped save or print may have left.
enum class Leftover {
    None,    // nothing there, or it was removed
    Held,    // a file of this user's own that another run holds (flock) while it writes it
    Refused, // something else: why says what
};

// Removes what a stopped run left at path: a file of this user's own that nobody holds.
Leftover removeLeftover(const QString& path, QString& why);

} // namespace OwnFile

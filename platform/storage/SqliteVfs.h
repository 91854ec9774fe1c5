#pragma once
#include <QString>

// The SQLite VFS every compound file is opened with: the system's own, but for two things.
//
// A path through a private folder's handle ("/proc/self/fd/<n>/<name>", PrivateFolder::pathOf) is handed to the
// system as it stands: the system follows the handle into the folder itself, whereas SQLite's own resolution would
// read the link's text, the folder's name at that moment.
//
// SQLite keeps companions beside a database, by name: "<file>-journal" (a rollback journal it plays back into the
// file and removes), "<file>-wal" (a log it reads pages from and removes) and "<file>-shm" (the log's shared
// memory). In a folder others may write, anyone can put a file under such a name, and a journal of another user's
// choosing would rewrite the user's file. So a companion counts as SQLite's only when it is a regular file of this
// user's (or of the database's owner) with one link, and beginning as SQLite begins it; a journal of the user's
// that does not begin as a live one is no journal to play back (SQLite plays back only a journal whose first byte
// is not 0, and one it synced for a commit begins with the magic number), nor is such a log. Any other file under
// such a name refuses the open (or the write) with the file named, nothing played back and the file left as it
// is. A new journal or log is made afresh (never one found under the name); SQLite keeps a journal or log open only
// when what it opened under the name is the file made or checked (one swapped in meanwhile is refused), and one is
// removed only while its name still refers to the file opened.
class SqliteVfs
{
public:
    // The VFS's name for sqlite3_open_v2 (registered at the first call).
    static const char* name();
    // Why the last open, read or write on this thread was refused for a companion ("a journal that is not this
    // user's lies beside \"<file>\" (\"<file>-journal\")"), empty when none; cleared by the call.
    static QString takeRefusal();
};

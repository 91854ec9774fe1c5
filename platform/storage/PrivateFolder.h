#pragma once
#include <QByteArrayList>
#include <QString>
#include <memory>

// A folder of this user's own, made afresh beside a file, in which the working files of a save (or a report being
// printed) are written before the finished one is renamed into the file's place. The folders beside a user's files
// may be written by others, and SQLite opens its files (the database, its journal) by name: a name in such a
// folder could be taken by another user between any check and SQLite's open, and a hard link put there would have
// SQLite write into some other file of the user's. Nobody else can put anything into this folder (mode 0700, a name
// of its own), and its files are reached through the folder's open handle (pathOf), so that even a folder put in
// its place under its name is never written into.
//
// The folder is named ".<file name>.~XXXXXX". It is taken only when what lies under its name once it is made is an
// empty folder of the user's, closed to others: a folder of the user's that another user puts in its place
// meanwhile is left as it is. It is held (flock) while it is in use. It is marked when it is made: a file
// ".orvalis-folder" in it that lists the names of the files made in it (nobody else can write into it, so only this
// program can have marked it). When the object goes, on every way out, the files made under those names (with
// SQLite's companions of them) and the folders made beside them go, then the folder itself while it is still the
// one made, under its name, and empty; nothing else in it is touched. One that a stopped run left is removed by the
// next folder made beside the same file, and only when all of it is what a run of this user made: a folder of the
// user's own, closed to others, that nobody holds, marked, holding nothing but the names in its mark (with SQLite's
// companions of them) and the folders made beside them, themselves alike. Everything is looked at before anything
// is removed. Anything else under such a name (another user's folder, a link, a file, a folder of the user's
// renamed there by someone else, one holding anything more) is left as it is and stands in nobody's way.
class PrivateFolder
{
public:
    // How the system names a descriptor of this process as a path.
    static constexpr char HandlePrefix[] = "/proc/self/fd/";

    // A new folder beside path; nullptr with why (and errno) set when it cannot be made.
    static std::unique_ptr<PrivateFolder> beside(const QString& path, QString& why);
    // A new folder "<folder>/<prefix>XXXXXX" (no stopped run's folder is looked for); nullptr with why (and errno)
    // set when it cannot be made.
    static std::unique_ptr<PrivateFolder> in(const QString& folder, const QString& prefix, QString& why);
    // Removes the folder `name` in folder when all of it is what a stopped run of this user made (above); true
    // when it went.
    static bool removeLeftover(const QString& folder, const QString& name);
    // Removes the folders beside path that stopped runs of this user left (as beside() does before it makes one).
    static void removeLeftoversBeside(const QString& path);

    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // The folder's path as it was made (for messages).
    QString path() const { return m_path; }

    // A path to `name` in this very folder, whatever happens to the folder's name meanwhile: it leads through the
    // folder's open handle (when the system offers one, else the folder's path). SQLite opens it as it stands
    // with the VFS of SqliteVfs. The name goes into the folder's mark.
    QString pathOf(const QString& name) const;
    // Whether pathOf leads through the folder's open handle.
    bool reachedThroughHandle() const { return !m_handlePath.isEmpty(); }

    // Creates the file `name` in the folder (it must not be there yet), open for reading and writing, closed on
    // exec; -1 with errno set on failure. The name goes into the folder's mark first.
    int createFile(const QString& name, unsigned mode) const;

    // Renames the file `name` of the folder to target (in one step, on the same file system); false with why
    // set on failure.
    bool moveOut(const QString& name, const QString& target, QString& why) const;


private:
    PrivateFolder() = default;
    static std::unique_ptr<PrivateFolder> make(int parentFd, const QByteArray& parent, const QByteArray& prefix, int& error);
    // Adds name to the folder's mark (once); a name that could not be added leaves a stopped run's folder in place.
    void mark(const QByteArray& name) const;

    QString m_path;
    QByteArray m_name;  // in the parent folder
    int m_parentFd = -1;
    int m_fd = -1;      // held (flock) for the folder's life
    int m_markFd = -1;  // the mark, open for appending
    mutable QByteArrayList m_marked;
    QString m_handlePath; // "/proc/self/fd/<m_fd>" when it leads into the folder, else empty
};

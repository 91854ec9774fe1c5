#pragma once
#include <QString>
#include <memory>

class PrivateFolder;

// A folder of the run's own in the temporary folder (mode 0700) for what it prints before the result is
// written where it belongs: "<temp>/orvalis-<pid>-XXXXXX", a PrivateFolder (held with an flock while it lives,
// marked as this program's). Its files are reached only through the folder's open handle, never by the folder's
// name: others may rename it away and put something else under its name in a temporary folder that everyone may
// write. It goes with what it holds when the object goes (the folder itself only while it is still the one made,
// under its name). A run that was killed cannot remove its folder; the next run does (removeStale).
class RunFolder
{
public:
    RunFolder();
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    bool isValid() const { return m_folder != nullptr; }
    // Why the folder could not be made, when it is not valid.
    QString errorString() const { return m_error; }
    // The folder's path as it was made (for messages).
    QString path() const;
    // Creates the file `name` in the folder (it must not be there yet), open for reading and writing; -1 with errno
    // set on failure.
    int createFile(const QString& name) const;
    // A path to `name` in this very folder that leads through the folder's open handle ("/proc/self/fd/<n>/<name>"),
    // whatever is under the folder's name meanwhile.
    QString pathOf(const QString& name) const;

    // Removes from tempFolder the folders of runs of this user that are gone: a folder under the name above whose
    // process no longer lives and all of which is what that run made there (PrivateFolder::removeLeftover: marked,
    // nobody holds it, nothing in it but the run's own files). Anything else there is left as it is: other users'
    // folders, links, other names (the hand-off folder "orvalis-<uid>"), a folder the program did not make, a
    // folder that holds a folder or any other file.
    static void removeStale(const QString& tempFolder);

private:
    std::unique_ptr<PrivateFolder> m_folder;
    QString m_error;
};

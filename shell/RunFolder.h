#pragma once
#include <QString>
#include <memory>

class QTemporaryDir;

// A folder of the run's own in the temporary folder (mode 0700) for what it prints before the result is
// written where it belongs: "<temp>/orvalis-<pid>-XXXXXX", held (an flock on the folder) while it lives and
// removed with what it holds when it goes. A run that was killed cannot remove its folder; the next run does
// (removeStale).
class RunFolder
{
public:
    RunFolder();
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    bool isValid() const { return m_fd >= 0; }
    // Why the folder could not be made, when it is not valid.
    QString errorString() const { return m_error; }
    QString path() const;
    QString filePath(const QString& name) const;

    // Removes from tempFolder the folders of runs of this user that are gone: a folder under the name above whose
    // process no longer lives and that nobody holds, with the files in it. Anything else there is left alone:
    // other users' folders, links, other names (the hand-off folder "orvalis-<uid>"), a folder that holds a
    // folder.
    static void removeStale(const QString& tempFolder);

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    int m_fd = -1;
    QString m_error;
};

#pragma once
#include <QString>
#include <functional>
#include <memory>

class CompoundFile;

// The container of a compound document (".ZData") on disk.
namespace ZDataFile {

// Do the file's first bytes say it is a container (a compound file) rather than a text data file?
bool looksLikeContainer(const QString& path);

// Opens a document's container for reading and writing (held against other writers), or read-only when the
// file may not be written. Throws AutomationError with the compound file's StorageResult number.
std::shared_ptr<CompoundFile> open(const QString& path);

// Do the two paths name one file? Compared by their canonical paths when the file is there (a path through ".."
// or a link names the same file), else by their cleaned absolute paths; letter case counts.
bool samePath(const QString& a, const QString& b);

// Is the file held for writing by another handle (another window or program)?
bool isHeldByOther(const QString& path);

// Saves a document as a whole: a new container is made in a folder of the save's own beside `path` (see
// PrivateFolder), fill() puts the document into it, it is committed in one transaction and then takes the place
// of `path` in one rename; the folder goes on every way out.
// Whatever fails, and wherever the process stops, `path` holds either its previous content or the complete new
// one. Throws AutomationError (StorageResult::InUse when another handle holds the file, ::WriteDenied for a
// file or folder that may not be written, ::PathNotFound, ::CommitFailed, or what fill() threw).
void writeAtomically(const QString& path, const std::function<void(const std::shared_ptr<CompoundFile>&)>& fill);

} // namespace ZDataFile

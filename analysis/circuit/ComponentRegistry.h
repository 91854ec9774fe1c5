#pragma once
// The process-wide element tables: the built-in table and the plug-in table filled by scanning the
// "Extended Components" folder. Used from one thread at a time.
#include "ZelvanComponentContract.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <string_view>

namespace ComponentRegistry {

constexpr int MaxPluginRecords = 41;
constexpr int MaxPathLength = 259;

// "<application-data folder>/Extended Components": $ORVALIS_APPDATA or the XDG data folder +
// "/Zelvan Instruments/Orvalis". setPluginFolder overrides it (tests); an empty text restores it.
QString pluginFolder();
void setPluginFolder(const QString& folder);

// Rebuilds the plug-in table from the folder. The folder and each library must be owned by root or the
// current user and writable by nobody else; libraries must be regular files (no symbolic links, FIFOs or
// devices, which are refused without waiting on them), and the file that is checked is the one loaded
// (through its open descriptor). A file found under two names (hard links) gives its elements once. Each library's table is checked (contract
// version, size, terminator, names, counts, pointers into the library) before any record is copied; a
// library whose records do not all fit behind the others is left out. Every library refused is logged and
// listed in refusedLibraries().
void ScanPlugins();

// "<path>: <reason>" for each library (or the folder) the last scan refused.
QStringList refusedLibraries();

// The library the scans loaded from path (null when none): what the editor takes pictures from.
void* libraryHandle(const QString& path);

// Scans when the last library the previous scan examined had no usable table (or before any scan).
void scanIfStale();

// Plug-in records copied so far and the library each came from; index == userComponentCount() gives
// the terminating record.
int userComponentCount();
const ComponentRecord& userComponent(int index);
QString userComponentPath(int index);

// The first table name that begins the given text, built-in elements first.
const ComponentRecord* FindComponent(std::string_view name);

// The byte size of the exported data object that begins at address and the base of its library;
// 0 when the address is not the start of an exported object.
size_t exportedObjectSize(const void* address, const void** libraryBase);

// Does the address lie in the library loaded at libraryBase?
bool belongsTo(const void* address, const void* libraryBase);

// Does text begin with name (case-sensitive)?
bool NamePrefixMatch(std::string_view text, std::string_view name);

} // namespace ComponentRegistry

#pragma once
#include <QtGlobal>

// The result numbers with which compound files and the script host report failures; callers test these.
namespace StorageResult {
constexpr qint32 FileNotFound = qint32(0x80040504);     // the file does not exist or cannot be reached
constexpr qint32 InUse = qint32(0x80040516);            // another handle holds the file for writing
constexpr qint32 ProjectOpen = qint32(0x8004053B);      // the project of that file is already open
constexpr qint32 ChangedByOther = qint32(0x8004053C);   // another copy committed the file since it was read
constexpr qint32 WriteDenied = qint32(0x80040563);      // the file may be read but not written
constexpr qint32 ReadOnly = qint32(0x80040576);         // a change asked of a storage opened read-only
constexpr qint32 NotCompoundFile = qint32(0x800300FB);  // the file exists but is no compound file of ours
constexpr qint32 NoSuchElement = qint32(0x80030002);    // no stream or storage of that name
constexpr qint32 WrongKind = qint32(0x80030050);        // a storage where a stream was asked, or the reverse
constexpr qint32 PathNotFound = qint32(0x80030003);     // the folder of a new file does not exist
constexpr qint32 CommitFailed = qint32(0x80030103);     // the file could not be written; it keeps what it held
} // namespace StorageResult

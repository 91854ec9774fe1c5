#pragma once
#include <QChar>
#include <QString>
#include <QStringList>

// Small text helpers and the two program-wide identifier counters.
namespace modUtilities {

// The running program's file name without folder and extension ("orvalis"), the first part of the
// sources of the errors the program raises itself.
QString ProgramFileName();

// Splits at the last separator: before = the text up to it (without it), after = the rest. Without the
// separator, before = the whole text and after = "".
void SplitAtLast(const QString& text, QChar separator, QString& before, QString& after);

// Splits a path into folder, base name and extension (after the last ".", without it). The folder ends
// at the last "/" or "\" (paths from data files may use "\"); a path without either gives folder = the
// whole path and empty base and extension. An empty path leaves the three as they were.
void SplitPath(const QString& path, QString& folder, QString& base, QString& extension);

// The folder with a separator at its end: "/" appended unless it ends in "/" or "\" already.
QString WithTrailingSeparator(QString folder);

// The file name with its extension: "/data/Run 1.dta" -> "Run 1.dta", "/data/Run1" -> "Run1". A path
// without a separator comes back whole; one that ends in a separator gives its folder part.
QString FileNameOfPath(const QString& path);

// A data-source key "<file>!<name>" shown as "<name> (<file name>)"; a key without "!" as its own
// file name. Keys with two "!" split at the last one.
QString DataSourceDisplayName(const QString& key);
// The file part of a data-source key; the whole key when it has no "!".
QString FileFromDataSourceKey(const QString& key);
// The key a document files an object under: "<Parent>!<Tag>", the Tag alone without a parent, and the Tag
// alone when it is that key already (a version-3 table's tag is its whole key: "<file>!CURVE1").
QString DocumentKey(const QString& parent, const QString& tag);

// The counters start at 100 (start-up may set them again) and count up by one for each call. Both are
// 32-bit; passing the largest 32-bit number raises the overflow error (6).
void SetCounters(qint32 start);
qint32 NextToolID();
QString NextMenuName(); // "Menu" followed by the next number

// A multi-select dialog text: a folder, NUL, then names separated by NULs -> the full paths ("/"
// between folder and name); a text without NUL -> itself as the one element.
QStringList SplitMultiSelect(const QString& text);

// The value as the user's locale writes it, with the first decimal symbol replaced by ".".
QString NumberToPointText(double value, const QString& decimalSymbol);

} // namespace modUtilities

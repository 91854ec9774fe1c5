#pragma once
#include <QString>

// Registers a file type with the user's desktop the freedesktop way, in the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share), and touches nothing else:
//   mime/packages/<name>.xml     a shared-mime-info package giving "*.<extension>" the MIME type
//                                "application/x-<name>" with its description and icon;
//   applications/<name>.desktop  a desktop entry that opens that type with the program (hidden from menus).
// The folder's MIME database and its list of the programs for each type are rebuilt with update-mime-database
// and update-desktop-database when they are installed (GLib finds a program for a type only through that list).
namespace DesktopRegistration {

struct FileType
{
    QString name;        // from typeName: the MIME subtype and the two files' names
    QString program;     // path (or name) of the program that opens the files
    QString description; // what the desktop calls such files
    QString extension;   // without the dot
    QString icon;        // icon name; empty for none
};

// The name a class name gives: lower case, each character other than a letter, digit, "-", "_" or "." replaced
// by "-", leading dots and dashes dropped; empty when nothing is left.
QString typeName(const QString& className);

// The Exec value that runs the program on one file: the program as one quoted argument (the characters the
// key reserves escaped, then the key's own escapes applied) and the file's field code. Empty when the path
// holds what a desktop entry cannot carry: "=" or a control character other than tab, line feed and return.
QString execLine(const QString& program);

// The folder the files go into.
QString dataFolder();

// Why the type cannot be registered (a name that typeName would change, an empty extension or one holding "/", a
// wildcard ("*", "?", "[") or a control character, a program execLine cannot run), or empty.
QString refusal(const FileType& type);

// Writes both files, each replaced whole, then rebuilds the folder's caches. Empty on success, else
// what failed.
QString registerFileType(const FileType& type);

} // namespace DesktopRegistration

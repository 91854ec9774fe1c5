#pragma once
#include <QString>

// Registers a file type with the user's desktop the freedesktop way, in the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share), and touches nothing else:
//   mime/packages/<name>.xml     a shared-mime-info package giving "*.<extension>" the MIME type
//                                "application/x-<name>" with its description and icon;
//   applications/<name>.desktop  a desktop entry that opens that type with the program (hidden from menus).
// The folder's MIME database and its list of the programs for each type are rebuilt with update-mime-database
// and update-desktop-database when they are installed (GLib finds a program for a type only through that list);
// a rebuild that fails fails the registration.
// Both files carry a mark (OwnerMark: a key of the desktop entry, a comment of the package): a file of either
// name that lacks it is the user's or another program's and is never replaced, and neither is a link.
namespace DesktopRegistration {

// The mark of the files written here: the desktop entry's key (its value is the type's name) and the MIME
// package's comment.
inline constexpr char OwnerMark[] = "X-Orvalis-FileType";

struct FileType
{
    QString name;        // from typeName: the MIME subtype and the two files' names
    QString program;     // path (or name) of the program that opens the files
    QString description; // what the desktop calls such files
    QString extension;   // without the dot
    QString icon;        // icon name; empty for none
};

// Why a class name cannot name a file type, or empty: a plain name is ASCII letters, digits, "-", "_" and ".",
// and starts with a letter or a digit, so that it names one file in its folder and no other name does.
QString nameRefusal(const QString& className);

// The name a plain class name gives: the class name in lower case (MIME types, like the registry's class names,
// ignore letter case). Empty for a name nameRefusal refuses.
QString typeName(const QString& className);

// The Exec value that runs the program on one file: the program as one quoted argument (the characters the
// key reserves escaped, then the key's own escapes applied, "%" written "%%") and the file's field code. A path
// holding "%" is started through "env": GLib looks the command's first word up before it expands "%%", so it
// would look for a program named with "%%" and find none. Empty when the path holds what a desktop entry cannot
// carry: "=" or a control character other than tab, line feed and return.
QString execLine(const QString& program);

// The folder the files go into.
QString dataFolder();

// Why the type cannot be registered (a name that is not a plain lower-case name, an empty extension or one holding
// "/", a wildcard ("*", "?", "[") or a control character, a program execLine cannot run, a file of either name
// that is a link or lacks the mark), or empty.
QString refusal(const FileType& type);

// Writes both files, each replaced whole through a new file renamed over it, then rebuilds the folder's caches.
// Empty on success, else what failed (a cache tool that could not start or ended with another status than 0,
// with what it said); a failure leaves both files and their folders as they were, and the caches rebuilt from them.
QString registerFileType(const FileType& type);

} // namespace DesktopRegistration

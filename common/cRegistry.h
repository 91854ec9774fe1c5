#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

// Access to the program's settings store, shaped like a registry accessor: set the root key, the key path
// and the value name, then read or write Value, or call one of the key operations. Every operation opens
// the store afresh; nothing is cached between calls. Failures are thrown as AutomationError with the
// numbers below and the source "<program file name>.cRegistry"; reads never throw for a missing key or
// value, they answer Default.
//
// The store is a set of INI files (QSettings, IniFormat) under <storage root>/"Zelvan Instruments"/:
//   HKEY_CURRENT_USER "Software\Zelvan Instruments\<application>\<a>\<b>"  ->  file "<application>.ini",
//                                                                           group "<a>/<b>"
//   any other root or key path                                            ->  file "Registry.ini",
//                                                                           group "<root name>/<path>"
// An application's section "General" is read from both forms an INI file gives it: a section "[General]", as
// the documentation and hand-edited files write it (QSettings reads it as the file's top level), first, then
// "[%General]", QSettings' own form of the group "General". A value is written where it is read from; a new
// one goes to "[%General]". Deleting a value removes it from both.
// The storage root is the XDG config folder (~/.config), so the main program's settings live in
// ~/.config/Zelvan Instruments/Zelvan Orvalis.ini. Tests point the store at a temporary folder with
// cRegistry::setStorageRoot(path) (an empty path restores the default).
//
// Key paths are split at "\" (and "/"); key and value names compare without regard to letter case, as
// registry names do. Texts are stored as written (UTF-8); a text holding "%NAME%" is stored and read back
// as plain text, never expanded. 32-bit integers (REG_DWORD) and byte arrays (REG_BINARY) keep their type.
class cRegistry
{
public:
    // Root keys.
    static constexpr qint32 HKEY_CLASSES_ROOT = qint32(0x80000000);
    static constexpr qint32 HKEY_CURRENT_USER = qint32(0x80000001);
    static constexpr qint32 HKEY_LOCAL_MACHINE = qint32(0x80000002);

    // Value types.
    static constexpr qint32 REG_SZ = 1;
    static constexpr qint32 REG_EXPAND_SZ = 2;
    static constexpr qint32 REG_BINARY = 3;
    static constexpr qint32 REG_DWORD = 4;
    static constexpr qint32 REG_DWORD_BIG_ENDIAN = 5;
    static constexpr qint32 REG_MULTI_SZ = 7;

    // Error numbers.
    static constexpr qint32 ErrRegistry = 26001;
    static constexpr qint32 ErrSetValue = qint32(0x800469A9);
    static constexpr qint32 ErrEnumerate = qint32(0x800469AA);

    static void setStorageRoot(const QString& path);
    static QString storageRoot();

    bool KeyExists() const;
    bool CreateKey();
    bool DeleteKey();
    bool DeleteValue();

    // Reading sets ValueType to the stored type: REG_SZ gives a QString, REG_DWORD a qint32,
    // REG_BINARY a QByteArray. A missing key or value gives Default and leaves ValueType alone.
    QVariant Value();
    // Writing by ValueType: 1 or 2 store the value's text (always as plain text); 3 needs a QByteArray;
    // 4 or 5 need an integer that fits 32 bits and store a REG_DWORD. Any other value or type throws.
    void setValue(const QVariant& value);

    // The names in the store's order; count is names.size() (the first name is element 1 of the
    // registry's 1-based list). A missing key answers true with nothing listed.
    bool EnumerateValues(QStringList& names, qint32& count) const;
    bool EnumerateSections(QStringList& names, qint32& count) const;

    // Registers files "." + extension as the type className, opened by the program at exePath: the registry's
    // classes root gets the type's keys (the open command is the path, a blank and "%1" in quotation marks;
    // the icon, when iconIndex is 0 or more, is the path, "," and the index), and the user's desktop gets the
    // same as a MIME type and a desktop entry (DesktopRegistration), whose icon is the program's file name
    // (with "-" and the index when above 0). The object keeps the root, key path and value name of the last
    // write. A failure throws: the store's own errors, or 26001 naming what the desktop could not take (a class
    // name that is not a plain name, a file of the type's name the program did not write, a link); a failure
    // after the first write puts every value and file back as it was.
    void CreateEXEAssociation(const QString& exePath, const QString& className, const QString& classDescription,
                              const QString& extension, qint32 iconIndex);

    qint32 ValueType() const { return m_valueType; }
    void setValueType(qint32 type) { m_valueType = type; }
    qint32 ClassKey() const { return m_classKey; }
    void setClassKey(qint32 key) { m_classKey = key; }
    const QString& SectionKey() const { return m_sectionKey; }
    void setSectionKey(const QString& path) { m_sectionKey = path; }
    const QString& ValueKey() const { return m_valueKey; }
    void setValueKey(const QString& name) { m_valueKey = name; }
    const QVariant& Default() const { return m_default; }
    void setDefault(const QVariant& value) { m_default = value; }

private:
    struct Location;
    Location locate() const;
    [[noreturn]] void raise(qint32 number, const QString& description) const;
    QString rootText() const;
    QString setValueDescription(const QVariant& value) const;

    qint32 m_classKey = 0;
    QString m_sectionKey;
    QString m_valueKey;
    qint32 m_valueType = 0;
    QVariant m_default;
};

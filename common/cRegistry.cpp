#include "cRegistry.h"

#include "AutomationError.h"
#include "AutomationTypes.h"
#include "DesktopRegistration.h"
#include "modUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <optional>

namespace {

const QString Organisation = QStringLiteral("Zelvan Instruments");
// A key created without values keeps this entry so that it exists; value names never take this form,
// since every "%" of a stored name is followed by two hex digits.
const QString KeyMarker = QStringLiteral("%key");
const QString DefaultValueName = QStringLiteral("%default");
const QString DwordPrefix = QStringLiteral("dword:");
const QString TextPrefix = QStringLiteral("sz:");

QString& rootOverride()
{
    static QString root;
    return root;
}

QString storedName(const QString& valueName)
{
    if (valueName.isEmpty())
        return DefaultValueName;
    QString out;
    out.reserve(valueName.size());
    for (const QChar c : valueName) {
        if (c == u'%')
            out += QStringLiteral("%25");
        else if (c == u'/')
            out += QStringLiteral("%2F");
        else if (c == u'\\')
            out += QStringLiteral("%5C");
        else
            out += c;
    }
    return out;
}

QString valueNameOf(const QString& stored)
{
    if (stored == DefaultValueName)
        return {};
    QString out = stored;
    out.replace(QStringLiteral("%2F"), QStringLiteral("/"));
    out.replace(QStringLiteral("%5C"), QStringLiteral("\\"));
    out.replace(QStringLiteral("%25"), QStringLiteral("%"));
    return out;
}

QString rootName(qint32 key)
{
    switch (key) {
    case cRegistry::HKEY_CLASSES_ROOT: return QStringLiteral("HKEY_CLASSES_ROOT");
    case cRegistry::HKEY_CURRENT_USER: return QStringLiteral("HKEY_CURRENT_USER");
    case cRegistry::HKEY_LOCAL_MACHINE: return QStringLiteral("HKEY_LOCAL_MACHINE");
    default: return QString::number(key);
    }
}

QStringList pathParts(const QString& path)
{
    QString p = path;
    p.replace(u'/', u'\\');
    return p.split(u'\\', Qt::SkipEmptyParts);
}

QString findCaseless(const QStringList& names, const QString& wanted)
{
    if (names.contains(wanted))
        return wanted;
    for (const QString& n : names)
        if (n.compare(wanted, Qt::CaseInsensitive) == 0)
            return n;
    return {};
}

QStringList childGroupsOf(QSettings& s, const QString& group)
{
    s.beginGroup(group);
    QStringList groups = s.childGroups();
    s.endGroup();
    return groups;
}

QStringList childKeysOf(QSettings& s, const QString& group)
{
    s.beginGroup(group);
    QStringList keys = s.childKeys();
    s.endGroup();
    keys.removeAll(KeyMarker);
    return keys;
}

QString joinGroup(const QString& group, const QString& name)
{
    return group.isEmpty() ? name : group + u'/' + name;
}

// The group as stored when the file and every part exist (letter case as stored), else nothing.
std::optional<QString> existingGroup(QSettings& s, const QStringList& parts)
{
    if (!QFileInfo::exists(s.fileName()))
        return std::nullopt;
    QString group;
    for (const QString& part : parts) {
        const QString found = findCaseless(childGroupsOf(s, group), part);
        if (found.isEmpty())
            return std::nullopt;
        group = joinGroup(group, found);
    }
    return group;
}

// The group to write into: existing parts in their stored letter case, new parts as given.
QString groupForWriting(QSettings& s, const QStringList& parts)
{
    QString group;
    bool existing = true;
    for (const QString& part : parts) {
        QString name = part;
        if (existing) {
            const QString found = findCaseless(childGroupsOf(s, group), part);
            if (found.isEmpty())
                existing = false;
            else
                name = found;
        }
        group = joinGroup(group, name);
    }
    return group;
}

QString storedKey(QSettings& s, const QString& group, const QString& valueName)
{
    return findCaseless(childKeysOf(s, group), storedName(valueName));
}

// The groups that hold a key's values, in the order they are read; empty when the key does not exist. The section
// "General" of an application's file lies in two places: QSettings keeps its group "General" as "[%General]" and
// reads a section "[General]", where the documentation and a hand-edited file put the settings, as the file's
// top level. Both are read, the top level first.
QStringList valueGroups(QSettings& s, const QStringList& parts, bool general)
{
    QStringList groups;
    if (general && QFileInfo::exists(s.fileName()) && !childKeysOf(s, QString()).isEmpty())
        groups.append(QString());
    if (const std::optional<QString> group = existingGroup(s, parts))
        groups.append(*group);
    return groups;
}

// Where a value is stored ("group/key"): in the first of the groups that holds it; empty when none does.
QString storedPath(QSettings& s, const QStringList& groups, const QString& valueName)
{
    for (const QString& group : groups) {
        const QString key = storedKey(s, group, valueName);
        if (!key.isEmpty())
            return joinGroup(group, key);
    }
    return {};
}

std::optional<qint32> dwordOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Char:
    case QMetaType::Long:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qlonglong v = value.toLongLong(&ok);
        if (ok && v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max()
            && !(value.typeId() == QMetaType::ULongLong && value.toULongLong() > quint64(std::numeric_limits<qint32>::max())))
            return qint32(v);
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

// A value under the classes root as it stood: the key and the value, if any.
struct ClassesValue
{
    QString key;
    bool keyExisted = false;
    QVariant value; // invalid when there was none
    qint32 type = cRegistry::REG_SZ;

    static ClassesValue of(const QString& key)
    {
        cRegistry reg;
        reg.setClassKey(cRegistry::HKEY_CLASSES_ROOT);
        reg.setSectionKey(key);
        ClassesValue was{key, reg.KeyExists(), {}, cRegistry::REG_SZ};
        was.value = reg.Value();
        was.type = reg.ValueType();
        return was;
    }

    // Writes the old value back, or takes the value (or the key made for it) away; a failure here leaves the
    // caller's own error to tell.
    void putBack() const
    {
        cRegistry reg;
        reg.setClassKey(cRegistry::HKEY_CLASSES_ROOT);
        reg.setSectionKey(key);
        try {
            if (value.isValid()) {
                reg.setValueType(type);
                reg.setValue(value);
            } else if (keyExisted) {
                reg.DeleteValue();
            } else {
                reg.DeleteKey();
            }
        } catch (const AutomationError&) {
        }
    }
};

} // namespace

struct cRegistry::Location
{
    QString file;
    QStringList groups;
    bool general = false; // the section "General" of an application's file (see valueGroups)
};

void cRegistry::setStorageRoot(const QString& path)
{
    rootOverride() = path;
}

QString cRegistry::storageRoot()
{
    if (!rootOverride().isEmpty())
        return rootOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

cRegistry::Location cRegistry::locate() const
{
    const QString folder = storageRoot() + u'/' + Organisation + u'/';
    QStringList parts = pathParts(m_sectionKey);
    if (m_classKey == HKEY_CURRENT_USER && parts.size() >= 3
        && parts[0].compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0
        && parts[1].compare(Organisation, Qt::CaseInsensitive) == 0) {
        const QString application = parts[2];
        parts.erase(parts.begin(), parts.begin() + 3);
        const bool general = parts.size() == 1 && parts[0].compare(QLatin1String("General"), Qt::CaseInsensitive) == 0;
        return {folder + application + QStringLiteral(".ini"), parts, general};
    }
    parts.prepend(rootName(m_classKey));
    return {folder + QStringLiteral("Registry.ini"), parts, false};
}

QString cRegistry::rootText() const
{
    return QString::number(m_classKey);
}

QString cRegistry::setValueDescription(const QVariant& value) const
{
    return QStringLiteral("Failed to set registry value Key: '") + rootText() + QStringLiteral("',Section: '")
           + m_sectionKey + QStringLiteral("',Key: '") + m_valueKey + QStringLiteral("' to value: '")
           + AutomationTypes::toText(value) + QStringLiteral("'");
}

void cRegistry::raise(qint32 number, const QString& description) const
{
    throw AutomationError(description, modUtilities::ProgramFileName() + QStringLiteral(".cRegistry"), number);
}

bool cRegistry::KeyExists() const
{
    const Location loc = locate();
    QSettings s(loc.file, QSettings::IniFormat);
    return !valueGroups(s, loc.groups, loc.general).isEmpty();
}

bool cRegistry::CreateKey()
{
    const Location loc = locate();
    const QFileInfo info(loc.file);
    const bool made = QDir().mkpath(info.absolutePath())
                      && (info.exists() ? info.isWritable() : QFile(loc.file).open(QIODevice::WriteOnly));
    if (!made)
        raise(ErrRegistry, QStringLiteral("Failed to create registry Key: '") + m_sectionKey);
    QSettings s(loc.file, QSettings::IniFormat);
    if (!valueGroups(s, loc.groups, loc.general).isEmpty())
        return true;
    s.setValue(joinGroup(groupForWriting(s, loc.groups), KeyMarker), QString());
    s.sync();
    if (s.status() != QSettings::NoError)
        raise(ErrRegistry, QStringLiteral("Failed to create registry Key: '") + m_sectionKey);
    return true;
}

bool cRegistry::DeleteKey()
{
    const Location loc = locate();
    const QString failure = QStringLiteral("Failed to delete registry Key: '") + rootText()
                            + QStringLiteral("',Section: '") + m_sectionKey;
    QSettings s(loc.file, QSettings::IniFormat);
    const std::optional<QString> group = existingGroup(s, loc.groups);
    // Like the registry, a key with sub-keys is not deleted.
    if (valueGroups(s, loc.groups, loc.general).isEmpty() || (group && !childGroupsOf(s, *group).isEmpty()))
        raise(ErrRegistry, failure);
    if (group && group->isEmpty()) {
        s.clear();
    } else {
        if (group)
            s.remove(*group);
        if (loc.general) // and the values of a hand-written "[General]"
            for (const QString& key : childKeysOf(s, QString()))
                s.remove(key);
    }
    s.sync();
    if (s.status() != QSettings::NoError)
        raise(ErrRegistry, failure);
    return true;
}

bool cRegistry::DeleteValue()
{
    const Location loc = locate();
    const QString section = rootText() + QStringLiteral("',Section: '") + m_sectionKey;
    QSettings s(loc.file, QSettings::IniFormat);
    const QStringList groups = valueGroups(s, loc.groups, loc.general);
    if (groups.isEmpty())
        raise(ErrRegistry, QStringLiteral("Failed to open key '") + section + QStringLiteral("' for delete access"));
    const QString failure = QStringLiteral("Failed to delete registry Key: '") + section
                            + QStringLiteral("',Key: '") + m_valueKey;
    // The value goes from every place that holds it, so that no other copy is read after it.
    bool removed = false;
    for (const QString& group : groups) {
        const QString key = storedKey(s, group, m_valueKey);
        if (key.isEmpty())
            continue;
        s.remove(joinGroup(group, key));
        removed = true;
    }
    if (!removed)
        raise(ErrRegistry, failure);
    // The key itself stays, as a registry key outlives its last value.
    if (!loc.groups.isEmpty() && valueGroups(s, loc.groups, loc.general).isEmpty())
        s.setValue(joinGroup(groupForWriting(s, loc.groups), KeyMarker), QString());
    s.sync();
    if (s.status() != QSettings::NoError)
        raise(ErrRegistry, failure);
    return true;
}

QVariant cRegistry::Value()
{
    const Location loc = locate();
    QSettings s(loc.file, QSettings::IniFormat);
    const QString path = storedPath(s, valueGroups(s, loc.groups, loc.general), m_valueKey);
    if (path.isEmpty())
        return m_default;
    const QVariant stored = s.value(path);
    if (stored.typeId() == QMetaType::QByteArray) {
        m_valueType = REG_BINARY;
        return stored;
    }
    // A hand-edited unquoted text with commas comes back from the INI reader as a list.
    const QString text = stored.typeId() == QMetaType::QStringList ? stored.toStringList().join(QStringLiteral(", "))
                                                                   : stored.toString();
    if (text.startsWith(DwordPrefix)) {
        bool ok = false;
        const quint32 bits = text.mid(DwordPrefix.size()).toUInt(&ok, 16);
        if (ok) {
            m_valueType = REG_DWORD;
            return qint32(bits);
        }
    }
    m_valueType = REG_SZ;
    if (text.startsWith(TextPrefix))
        return text.mid(TextPrefix.size());
    return text;
}

void cRegistry::setValue(const QVariant& value)
{
    QVariant stored;
    switch (m_valueType) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        const QString text = AutomationTypes::toText(value);
        stored = (text.startsWith(DwordPrefix) || text.startsWith(TextPrefix)) ? TextPrefix + text : text;
        break;
    }
    case REG_BINARY:
        if (value.typeId() != QMetaType::QByteArray)
            raise(ErrRegistry, QString());
        stored = value.toByteArray();
        break;
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN: {
        const std::optional<qint32> dword = dwordOf(value);
        if (!dword)
            raise(ErrSetValue, setValueDescription(value));
        stored = DwordPrefix + QStringLiteral("%1").arg(quint32(*dword), 8, 16, QLatin1Char('0'));
        break;
    }
    default: raise(ErrSetValue, setValueDescription(value));
    }

    const Location loc = locate();
    const QFileInfo info(loc.file);
    if (!QDir().mkpath(info.absolutePath()) || (info.exists() && !info.isWritable()))
        raise(ErrRegistry, setValueDescription(value));
    QSettings s(loc.file, QSettings::IniFormat);
    // A value is written where it is read from (a hand-written "[General]" keeps its values there).
    QString path = storedPath(s, valueGroups(s, loc.groups, loc.general), m_valueKey);
    if (path.isEmpty())
        path = joinGroup(groupForWriting(s, loc.groups), storedName(m_valueKey));
    s.setValue(path, stored);
    s.sync();
    if (s.status() != QSettings::NoError)
        raise(ErrSetValue, setValueDescription(value));
}

bool cRegistry::EnumerateValues(QStringList& names, qint32& count) const
{
    names.clear();
    count = 0;
    const Location loc = locate();
    QSettings s(loc.file, QSettings::IniFormat);
    for (const QString& group : valueGroups(s, loc.groups, loc.general))
        for (const QString& key : childKeysOf(s, group))
            if (!names.contains(valueNameOf(key), Qt::CaseInsensitive))
                names.append(valueNameOf(key));
    count = qint32(names.size());
    return true;
}

bool cRegistry::EnumerateSections(QStringList& names, qint32& count) const
{
    names.clear();
    count = 0;
    const Location loc = locate();
    if (!QFileInfo::exists(loc.file))
        return true;
    QSettings s(loc.file, QSettings::IniFormat);
    if (s.status() != QSettings::NoError)
        raise(ErrEnumerate, s.status() == QSettings::AccessError ? QStringLiteral("Access is denied.")
                                                                  : QStringLiteral("The settings file is damaged."));
    const std::optional<QString> group = existingGroup(s, loc.groups);
    if (!group)
        return true;
    names = childGroupsOf(s, *group);
    count = qint32(names.size());
    return true;
}

void cRegistry::CreateEXEAssociation(const QString& exePath, const QString& className, const QString& classDescription,
                                     const QString& extension, qint32 iconIndex)
{
    // A class name that is not a plain name would name another key's or another file's place.
    if (const QString refused = DesktopRegistration::nameRefusal(className); !refused.isEmpty())
        raise(ErrRegistry, refused);
    DesktopRegistration::FileType type{DesktopRegistration::typeName(className), exePath, classDescription, extension, {}};
    const QString openCommand = exePath + QStringLiteral(" \"%1\"");
    QList<std::pair<QString, QString>> keys = {
        {u'.' + extension, className},
        {u'.' + extension + QStringLiteral("\\shell\\open\\command"), openCommand},
        {className, classDescription},
        {className + QStringLiteral("\\shell\\open\\command"), openCommand},
    };
    if (iconIndex >= 0) {
        keys.append({className + QStringLiteral("\\DefaultIcon"), exePath + u',' + QString::number(iconIndex)});
        type.icon = QFileInfo(exePath).completeBaseName();
        if (iconIndex > 0)
            type.icon += u'-' + QString::number(iconIndex);
    }
    // What the desktop cannot take is refused before anything is written.
    if (const QString refused = DesktopRegistration::refusal(type); !refused.isEmpty())
        raise(ErrRegistry, refused);
    m_classKey = HKEY_CLASSES_ROOT;
    m_valueKey.clear();
    m_valueType = REG_SZ;
    // What each key held before, so that a failure takes every value written back.
    QList<ClassesValue> before;
    try {
        for (const auto& [key, value] : keys) {
            m_sectionKey = key;
            before.append(ClassesValue::of(key));
            setValue(value);
        }
        const QString failure = DesktopRegistration::registerFileType(type);
        if (!failure.isEmpty())
            raise(ErrRegistry, failure);
    } catch (...) {
        for (auto it = before.crbegin(); it != before.crend(); ++it)
            it->putBack();
        throw;
    }
}

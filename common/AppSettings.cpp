/*
 * Reads and writes text values in the current user's settings store through cRegistry, under a key
 * built from the application and the section.
 */
#include "AppSettings.h"

#include "cRegistry.h"

// The parts are joined with backslashes, so a section containing "\" names a sub-section.
QString AppSettings::sectionKey(const QString& appName, const QString& section)
{
    return QStringLiteral("Software\\Zelvan Instruments\\") + appName + u'\\' + section;
}

QString GetAppSetting(const QString& appName, const QString& section, const QString& key, const QString& defaultValue)
{
    cRegistry reg;
    reg.setClassKey(cRegistry::HKEY_CURRENT_USER);
    reg.setSectionKey(AppSettings::sectionKey(appName, section));
    // Checking the section first means a read of a missing section returns the default and never
    // creates the section.
    if (!reg.KeyExists())
        return defaultValue;
    reg.setDefault(defaultValue);
    reg.setValueKey(key);
    reg.setValueType(cRegistry::REG_SZ);
    const QVariant value = reg.Value();
    // A value that comes back as bytes is decoded as UTF-8 text.
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

void SaveAppSetting(const QString& appName, const QString& section, const QString& key, const QString& value)
{
    cRegistry reg;
    reg.setClassKey(cRegistry::HKEY_CURRENT_USER);
    reg.setSectionKey(AppSettings::sectionKey(appName, section));
    reg.setValueKey(key);
    reg.setValueType(cRegistry::REG_SZ);
    reg.setValue(value);
}

/*
 * Typed reads and writes of one settings section, routed through GetAppSetting and SaveAppSetting
 * with the application and section names fixed at construction. Each typed getter passes the
 * stored text and the default text to the shared read template along with a StoredText converter.
 * text returns the stored text unconverted.
 */
#include "SettingsSection.h"

#include "AppSettings.h"
#include "StoredText.h"

Q_LOGGING_CATEGORY(lcSettings, "orvalis.settings")

SettingsSection::SettingsSection(QString appName, QString section)
    : m_app(std::move(appName)), m_section(std::move(section))
{
}

template <typename T, typename Convert>
T SettingsSection::read(const QString& key, const QString& defaultText, Convert convert) const
{
    const QString stored = GetAppSetting(m_app, m_section, key, defaultText);
    if (const auto value = convert(stored))
        return T(*value);
    // The warning gives the full app\section\key path and both texts, so a damaged entry can be
    // found in the store.
    qCWarning(lcSettings).noquote() << QStringLiteral("Setting %1\\%2\\%3 holds \"%4\", which does not convert; using \"%5\".")
                                           .arg(m_app, m_section, key, stored, defaultText);
    // When the default text does not convert either, the value-initialised T is returned: false, 0
    // or 0.0. For example, int16 with stored "40000" (out of range) and default "x" gives 0.
    return T(convert(defaultText).value_or(T{}));
}

QString SettingsSection::text(const QString& key, const QString& defaultText) const
{
    return GetAppSetting(m_app, m_section, key, defaultText);
}

bool SettingsSection::boolean(const QString& key, const QString& defaultText) const
{
    return read<bool>(key, defaultText, StoredText::toBoolean);
}

qint16 SettingsSection::int16(const QString& key, const QString& defaultText) const
{
    return read<qint16>(key, defaultText, StoredText::toInt16);
}

qint32 SettingsSection::int32(const QString& key, const QString& defaultText) const
{
    return read<qint32>(key, defaultText, [](const QString& t) {
        // The full qint32 range is passed, so only texts that fail to parse or that round outside
        // 32 bits are refused.
        return StoredText::toInteger(t, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    });
}

double SettingsSection::number(const QString& key, const QString& defaultText) const
{
    return read<double>(key, defaultText, StoredText::toDouble);
}

void SettingsSection::save(const QString& key, const QString& text) const
{
    SaveAppSetting(m_app, m_section, key, text);
}

#pragma once
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcSettings)

// One section of an application's settings, read and written as typed values. Each read goes through
// GetAppSetting with its default text; a stored text that does not convert gives the value of the default
// text instead and is logged (category "orvalis.settings"), so one damaged value never stops a load.
class SettingsSection
{
public:
    SettingsSection(QString appName, QString section);

    QString text(const QString& key, const QString& defaultText) const;
    bool boolean(const QString& key, const QString& defaultText) const;
    qint16 int16(const QString& key, const QString& defaultText) const;
    qint32 int32(const QString& key, const QString& defaultText) const;
    double number(const QString& key, const QString& defaultText) const;

    void save(const QString& key, const QString& text) const;

private:
    template <typename T, typename Convert>
    T read(const QString& key, const QString& defaultText, Convert convert) const;

    QString m_app;
    QString m_section;
};

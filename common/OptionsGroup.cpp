/*
 * Provides the settings access and the range check that every option group shares.
 */
#include "OptionsGroup.h"

#include "AppSettings.h"
#include "AutomationError.h"
#include "SettingsSection.h"

SettingsSection OptionsGroup::section(const QString& name)
{
    return SettingsSection(AppSettings::MainProgram, name);
}

qint16 OptionsGroup::checkedInt16(int value)
{
    // Accepts exactly the qint16 range: 32767 passes, and 32768 raises the overflow error (6).
    if (value < -32768 || value > 32767)
        throw AutomationError(QStringLiteral("Overflow"), QStringLiteral("ZelvanOrvalis"), 6);
    return qint16(value);
}

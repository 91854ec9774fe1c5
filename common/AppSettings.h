#pragma once
#include <QString>

// The program's own branch of the settings store: "Software\Zelvan Instruments\<application>\<section>".
// Sections may name sub-sections with "\" ("Script Options\Corrosion\Current"). Values are texts;
// Booleans are stored as "1" and "0", numbers as their text. Errors of the store (cRegistry) reach the
// caller unchanged. Tests point the store at a temporary folder with cRegistry::setStorageRoot.
namespace AppSettings {
inline const QString MainProgram = QStringLiteral("Zelvan Orvalis");
inline const QString ModelEditor = QStringLiteral("Model Editor");

// The key path of a section of an application, e.g. "Software\Zelvan Instruments\Zelvan Orvalis\MRU".
QString sectionKey(const QString& appName, const QString& section);
} // namespace AppSettings

// The stored text, or defaultValue when the section or the value is missing. Reading never writes.
QString GetAppSetting(const QString& appName, const QString& section, const QString& key, const QString& defaultValue);
// Stores the text, creating the section as needed.
void SaveAppSetting(const QString& appName, const QString& section, const QString& key, const QString& value);

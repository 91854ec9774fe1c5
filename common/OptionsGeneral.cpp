/*
 * Reads and writes the folder paths in "Paths" and the undo and script time limit settings in
 * "General". Save writes the paths and AllowUndo but never QCScriptTimeLimit.
 */
#include "OptionsGeneral.h"

#include "SettingsSection.h"
#include "ShellFolders.h"
#include "StoredText.h"

namespace {
const QString Paths = QStringLiteral("Paths");
const QString General = QStringLiteral("General");
} // namespace

QString OptionsGeneral::defaultDataFolder()
{
    // Uses the shared documents folder rather than a per-user one.
    return ShellFolders::commonDocuments() + QStringLiteral("/My Zelvan Data");
}

QString OptionsGeneral::defaultScriptFolder()
{
    return ShellFolders::programData() + QStringLiteral("/Scripts");
}

void OptionsGeneral::Load()
{
    const SettingsSection paths = section(Paths);
    m_pathRawData = paths.text(QStringLiteral("RawDataDir"), defaultDataFolder());
    // Raw and saved data share one default folder.
    m_pathZdata = paths.text(QStringLiteral("SavedDataDir"), defaultDataFolder());
    m_pathZscript = paths.text(QStringLiteral("ScriptDir"), defaultScriptFolder());
    m_allowUndo = section(General).boolean(QStringLiteral("AllowUndo"), QStringLiteral("0"));
    // A stored negative value is clamped, so -5 reads as 0, meaning no limit.
    m_qcScriptTimeLimit = std::max(0, section(General).int32(QStringLiteral("QCScriptTimeLimit"), QStringLiteral("600")));
}

void OptionsGeneral::Save()
{
    const SettingsSection paths = section(Paths);
    paths.save(QStringLiteral("RawDataDir"), m_pathRawData);
    paths.save(QStringLiteral("SavedDataDir"), m_pathZdata);
    paths.save(QStringLiteral("ScriptDir"), m_pathZscript);
    section(General).save(QStringLiteral("AllowUndo"), StoredText::fromBoolean(m_allowUndo));
}

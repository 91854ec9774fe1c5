#pragma once
#include <QString>

// Which analysis script analyses an experiment tag, from the two script databases in the database folder:
// "CustomAnalysisScripts.mdb" (the site's own, consulted first) and "AnalysisScripts.mdb" (the standard one),
// both SQLite files with the views qryScripts and (standard only) qryOverlayScripts giving Tag and
// "Script Path". A tag matches a row's Tag when both are equal ignoring letter case; the tag is bound as a
// parameter and never read as a pattern.
namespace modUtilities {

inline const QString NoScript = QStringLiteral("NOSCRIPT");

// The full path of the script for the tag, or "NOSCRIPT" (after a message).
QString ScriptPathFromTag(const QString& tag);
// The same from the standard database alone.
QString StandardScriptPathFromTag(const QString& tag);
// Does the script at scriptPath accept overlays of files with this tag? Never reports; failures give false.
bool IsOverlayScript(const QString& tag, const QString& scriptPath);

// The database folder (setting DatabaseDir of "Paths"), ending in a separator.
QString DatabaseFolder();

} // namespace modUtilities

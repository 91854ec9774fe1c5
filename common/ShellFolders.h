#pragma once
#include <QString>

// The two shared folders that the programs build their defaults on.
//   programData():     the program's folder below the common application-data folder, the one the
//                      defaults name "<common application data>\Zelvan Instruments\Orvalis" (databases,
//                      global projects, scripts, models, extended components, the log file):
//                      $ORVALIS_APPDATA, else the XDG data folder + "/Zelvan Instruments/Orvalis".
//   commonDocuments(): $ORVALIS_DOCUMENTS, else the XDG documents folder.
// Start-up (or a test) may fix either with the setters; an empty text returns to the lookup above.
// Paths are written with "/" and without a trailing "/".
namespace ShellFolders {
QString programData();
QString commonDocuments();
void setProgramData(const QString& path);
void setCommonDocuments(const QString& path);
} // namespace ShellFolders

#pragma once
#include "CommonDialogService.h"

#include <QString>
#include <QStringList>

class QWidget;

// The program's file dialogs. Each kind of dialog remembers the view and the sorting of its file list
// under its own settings section ("View", "ColumnSorted", "ColumnDir") and restores them the next time;
// the two script dialogs also remember the folder they were in when they closed ("StartPath"). The
// dialogs go through CommonDialogService, so tests can answer them.
namespace modFileDialog {

using ViewState = CommonDialogService::ViewState;

inline const QString FileOpenSection = QStringLiteral("FileOpenDialog");
inline const QString BrowseOpenSection = QStringLiteral("BrowseOpenDialog");
inline const QString BrowseSaveSection = QStringLiteral("BrowseSaveDialog");
inline const QString EditScriptSection = QStringLiteral("EditExistingAnalysisScript");
inline const QString RunScriptSection = QStringLiteral("RunNamedAnalysisScript");
inline const QString ScriptFilter = QStringLiteral("Zelvan Analysis Script (*.ZScript)|*.ZScript|All Files (*.*)|*.*");

// A stored value that is no number gives its default (and is logged). Saving ignores failures.
ViewState LoadViewState(const QString& section);
void SaveViewState(const QString& section, const ViewState& state);

// File Open of the main window: title "Open", starting in rawDataFolder, several files at once. The
// chosen paths (none when cancelled); rawDataFolder takes the folder the dialog ended in, also after a
// cancel.
QStringList ShowFileOpen(const QString& filter, QString& rawDataFolder, QWidget* owner = nullptr);

// The browse dialogs of the document's file collection. An empty startFolder becomes rawDataFolder and
// is written back. BrowseOpenFile and BrowseSaveFile give the chosen path or ""; BrowseOpenFiles the
// chosen paths, or one empty text when cancelled. The save dialog asks before overwriting a file.
QString BrowseOpenFile(const QString& title, const QString& filter, QString& startFolder, const QString& rawDataFolder,
                       QWidget* owner = nullptr);
QStringList BrowseOpenFiles(const QString& title, const QString& filter, QString& startFolder,
                            const QString& rawDataFolder, QWidget* owner = nullptr);
QString BrowseSaveFile(const QString& title, const QString& filter, QString& startFolder, const QString& rawDataFolder,
                       QWidget* owner = nullptr);

// The script dialogs: title "Open", the script filter, starting where the last one of that kind closed
// (first time: scriptFolder, the analysis-script folder option). The chosen path or "".
QString EditScriptDialog(const QString& scriptFolder, QWidget* owner = nullptr);
QString RunScriptDialog(const QString& scriptFolder, QWidget* owner = nullptr);

} // namespace modFileDialog

/*
 * Wraps the program's file dialogs so each kind keeps its own view and sorting between uses. Every
 * dialog goes through run, which reads the saved view state from the section of that kind, asks
 * CommonDialogService and writes the resulting state back. The public functions differ in dialog
 * kind, section, start folder and how they turn the answer into a result. The browse functions may
 * write the start folder back to the caller, and the script dialogs also keep their last folder
 * under StartPath.
 */
#include "modFileDialog.h"

#include "AppSettings.h"
#include "AutomationError.h"
#include "SettingsSection.h"

namespace {

using Kind = CommonDialogService::Kind;

// All sections live under the main program's branch of the settings, so the model editor's branch
// never holds these values.
SettingsSection sectionOf(const QString& name)
{
    return SettingsSection(AppSettings::MainProgram, name);
}

// Shows one dialog with the view state of its section and stores the state it ends with.
CommonDialogService::Answer run(const QString& section, Kind kind, const QString& title, const QString& filter,
                                const QString& startFolder, QWidget* owner)
{
    CommonDialogService::Request r;
    r.kind = kind;
    r.title = title;
    r.filter = filter;
    r.startFolder = startFolder;
    // The state is read before asking, so a dialog opens with the view it had when it last closed.
    r.view = modFileDialog::LoadViewState(section);
    const CommonDialogService::Answer a = CommonDialogService::ask(r, owner);
    // The state is saved after a cancel too. When the answer brings no view, the loaded state is
    // stored again unchanged.
    modFileDialog::SaveViewState(section, a.view.value_or(r.view));
    return a;
}

// Takes startFolder by reference, so an empty one stays filled with rawDataFolder for the caller's
// next browse.
QString browseStart(QString& startFolder, const QString& rawDataFolder)
{
    if (startFolder.isEmpty())
        startFolder = rawDataFolder;
    return startFolder;
}

QString firstPath(const CommonDialogService::Answer& a)
{
    // Gives an empty text both for a cancel and for an accepted answer without paths.
    return a.accepted && !a.paths.isEmpty() ? a.paths.first() : QString();
}

QString scriptDialog(const QString& section, const QString& scriptFolder, QWidget* owner)
{
    const SettingsSection settings = sectionOf(section);
    // Gives scriptFolder only when the section has no StartPath yet; after that the last saved
    // folder wins.
    const QString start = settings.text(QStringLiteral("StartPath"), scriptFolder);
    const CommonDialogService::Answer a = run(section, Kind::OpenFile, QStringLiteral("Open"), modFileDialog::ScriptFilter, start, owner);
    try {
        // The folder is saved even after a cancel. A failed save is logged and does not stop the
        // chosen path from being returned.
        settings.save(QStringLiteral("StartPath"), a.folder);
    } catch (const AutomationError& e) {
        qCWarning(lcSettings).noquote() << "The script dialog's folder was not saved:" << e.description();
    }
    return firstPath(a);
}

} // namespace

modFileDialog::ViewState modFileDialog::LoadViewState(const QString& section)
{
    const SettingsSection s = sectionOf(section);
    ViewState state;
    // The defaults are passed as text, the form the settings store returns.
    state.view = s.int32(QStringLiteral("View"), QStringLiteral("28716"));
    state.sortedColumn = s.int32(QStringLiteral("ColumnSorted"), QStringLiteral("0"));
    state.sortDirection = s.int32(QStringLiteral("ColumnDir"), QStringLiteral("0"));
    return state;
}

void modFileDialog::SaveViewState(const QString& section, const ViewState& state)
{
    const SettingsSection s = sectionOf(section);
    try {
        s.save(QStringLiteral("View"), QString::number(state.view));
        s.save(QStringLiteral("ColumnSorted"), QString::number(state.sortedColumn));
        s.save(QStringLiteral("ColumnDir"), QString::number(state.sortDirection));
    } catch (const AutomationError& e) {
        qCWarning(lcSettings).noquote() << "The file dialog's view was not saved:" << e.description();
    }
}

QStringList modFileDialog::ShowFileOpen(const QString& filter, QString& rawDataFolder, QWidget* owner)
{
    const CommonDialogService::Answer a = run(FileOpenSection, Kind::OpenFiles, QStringLiteral("Open"), filter, rawDataFolder, owner);
    // The folder is written back whatever the answer, so a cancel still moves the next File Open
    // to where the user browsed.
    rawDataFolder = a.folder;
    return a.accepted ? a.paths : QStringList();
}

QString modFileDialog::BrowseOpenFile(const QString& title, const QString& filter, QString& startFolder,
                                      const QString& rawDataFolder, QWidget* owner)
{
    return firstPath(run(BrowseOpenSection, Kind::OpenFile, title, filter, browseStart(startFolder, rawDataFolder), owner));
}

QStringList modFileDialog::BrowseOpenFiles(const QString& title, const QString& filter, QString& startFolder,
                                           const QString& rawDataFolder, QWidget* owner)
{
    const CommonDialogService::Answer a =
        run(FileOpenSection, Kind::OpenFiles, title, filter, browseStart(startFolder, rawDataFolder), owner);
    // A cancel, or an accepted answer with no paths, gives a one-element list holding an empty
    // text rather than an empty list.
    return a.accepted && !a.paths.isEmpty() ? a.paths : QStringList{QString()};
}

QString modFileDialog::BrowseSaveFile(const QString& title, const QString& filter, QString& startFolder,
                                      const QString& rawDataFolder, QWidget* owner)
{
    return firstPath(run(BrowseSaveSection, Kind::SaveFile, title, filter, browseStart(startFolder, rawDataFolder), owner));
}

QString modFileDialog::EditScriptDialog(const QString& scriptFolder, QWidget* owner)
{
    return scriptDialog(EditScriptSection, scriptFolder, owner);
}

QString modFileDialog::RunScriptDialog(const QString& scriptFolder, QWidget* owner)
{
    return scriptDialog(RunScriptSection, scriptFolder, owner);
}

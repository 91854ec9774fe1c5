/*
 * Sends every chooser request through ask. An installed responder answers it first. Without one, a
 * real Qt dialog opens unless the platform has no display, and then the answer stays the default
 * one, which is not accepted. After the answer arrives, ask clears the paths of a rejected answer
 * and fills in the folder and view a file chooser should report. The file dialog is Qt's own, so
 * that its view mode and sort column can be set and read back.
 */
#include "CommonDialogService.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTreeView>

namespace {

// A single responder, made on first use, is shared by every call.
CommonDialogService::Responder& responder()
{
    static CommonDialogService::Responder r;
    return r;
}

bool headless()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

// These are ViewState's codes for the list view and the details view.
constexpr qint32 ListView = 28715;
constexpr qint32 DetailsView = 28716;

// Qt's own file dialog (not the desktop's), so that its view and sorting can be restored and read back.
CommonDialogService::Answer showFileDialog(const CommonDialogService::Request& r, QWidget* parent)
{
    using Kind = CommonDialogService::Kind;
    QFileDialog dialog(parent, r.title, r.startFolder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (r.kind == Kind::Folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setNameFilters(CommonDialogService::nameFilters(r.filter));
        dialog.setFileMode(r.kind == Kind::OpenFiles ? QFileDialog::ExistingFiles
                           : r.kind == Kind::SaveFile ? QFileDialog::AnyFile
                                                      : QFileDialog::ExistingFile);
        dialog.setAcceptMode(r.kind == Kind::SaveFile ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    }
    // Any view other than details opens as the list view.
    dialog.setViewMode(r.view.view == DetailsView ? QFileDialog::Detail : QFileDialog::List);
    // The details view may not be found, and then the sort is neither restored nor read back.
    QTreeView* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (details && r.view.sortedColumn >= 0)
        details->sortByColumn(r.view.sortedColumn, r.view.sortDirection > 0 ? Qt::DescendingOrder : Qt::AscendingOrder);

    CommonDialogService::Answer a;
    // The answer counts as accepted only if the dialog was accepted and something was selected.
    a.accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (a.accepted)
        a.paths = dialog.selectedFiles();
    a.folder = dialog.directory().absolutePath();
    CommonDialogService::ViewState view = r.view;
    // Only a switch between list and details is written back. A requested code such as icons stays
    // as it was when the dialog closes in list view, so the code survives a round trip.
    if (dialog.viewMode() == QFileDialog::Detail)
        view.view = DetailsView;
    else if (view.view == DetailsView)
        view.view = ListView;
    if (details) {
        view.sortedColumn = details->header()->sortIndicatorSection();
        view.sortDirection = details->header()->sortIndicatorOrder() == Qt::DescendingOrder ? 1 : 0;
    }
    a.view = view;
    return a;
}

CommonDialogService::Answer showReal(const CommonDialogService::Request& r, QWidget* parent)
{
    using Kind = CommonDialogService::Kind;
    switch (r.kind) {
    case Kind::OpenFile:
    case Kind::OpenFiles:
    case Kind::SaveFile:
    case Kind::Folder: return showFileDialog(r, parent);
    case Kind::Colour: {
        CommonDialogService::Answer a;
        a.colour = QColorDialog::getColor(r.colour, parent, r.title);
        // The colour dialog gives an invalid colour on cancel.
        a.accepted = a.colour.isValid();
        return a;
    }
    case Kind::Font: {
        CommonDialogService::Answer a;
        a.font = QFontDialog::getFont(&a.accepted, r.font, parent, r.title);
        return a;
    }
    }
    // Reached only for a value outside the enum, and gives an answer that is not accepted.
    return {};
}

// What a responder left out of a file chooser's answer.
void completeFileAnswer(const CommonDialogService::Request& r, CommonDialogService::Answer& a)
{
    if (r.kind == CommonDialogService::Kind::Colour || r.kind == CommonDialogService::Kind::Font)
        return;
    // For example, an accepted OpenFile of "/data/a.txt" gives "/data", and a Folder answer gives
    // the chosen path itself. A cancel, or an accepted answer with no paths, gives the start
    // folder.
    if (a.folder.isEmpty()) {
        if (a.accepted && !a.paths.isEmpty())
            a.folder = r.kind == CommonDialogService::Kind::Folder ? a.paths.first() : QFileInfo(a.paths.first()).absolutePath();
        else
            a.folder = r.startFolder;
    }
    if (!a.view)
        a.view = r.view;
}

} // namespace

CommonDialogService::Answer CommonDialogService::ask(const Request& request, QWidget* parent)
{
    Answer a;
    if (responder())
        a = responder()(request);
    else if (!headless())
        a = showReal(request, parent);
    // Paths from a rejected answer, whether from a responder or a dialog, never reach the caller.
    if (!a.accepted)
        a.paths.clear();
    completeFileAnswer(request, a);
    return a;
}

void CommonDialogService::setResponder(Responder r)
{
    // An empty function tests false in ask, so the real dialogs come back.
    responder() = std::move(r);
}

QStringList CommonDialogService::nameFilters(const QString& filter)
{
    // The text alternates description and pattern. For example, "Data|*.dat;*.txt|All (*.*)|*.*"
    // gives "Data (*.dat *.txt)" and "All (*)".
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts[i];
        const QString pattern = i + 1 < parts.size() ? parts[i + 1] : QString();
        // An empty pair, such as one after a trailing "|", adds no filter.
        if (description.isEmpty() && pattern.isEmpty())
            continue;
        QStringList patterns = pattern.split(u';', Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        // A description that shows its patterns in parentheses shows the ones that apply here.
        static const QRegularExpression shownPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
        QString shown = description;
        shown.remove(shownPatterns);
        out << shown + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return out;
}

QString BrowseForFolder(const QString& initialFolder, QWidget* owner, const QString& title)
{
    CommonDialogService::Request r;
    r.kind = CommonDialogService::Kind::Folder;
    r.title = title;
    r.startFolder = initialFolder;
    const CommonDialogService::Answer a = CommonDialogService::ask(r, owner);
    // A folder chooser returns the chosen folder as its first path.
    return a.accepted && !a.paths.isEmpty() ? a.paths.first() : QString();
}

#pragma once
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

// Every file, folder, colour and font chooser of the programs goes through here, so that tests can
// answer them. With a responder installed the responder answers and no window opens; with none and no
// display (offscreen), every chooser answers "cancelled".
class CommonDialogService
{
public:
    enum class Kind { OpenFile, OpenFiles, SaveFile, Folder, Colour, Font };

    // How a file list is shown: the view (28713 icons, 28715 list, 28716 details, 28717 thumbnails,
    // 28718 tiles; Qt's dialog has a list and a details view, and shows the others as a list), the
    // column the list is sorted by (0 the name) and the direction (0 ascending, 1 descending).
    struct ViewState
    {
        qint32 view = 28716;
        qint32 sortedColumn = 0;
        qint32 sortDirection = 0;
        bool operator==(const ViewState&) const = default;
    };

    struct Request
    {
        Kind kind = Kind::OpenFile;
        QString title;
        QString filter;      // the programs' form: "Description|pattern|Description|pattern"
        QString startFolder; // file and folder choosers
        QColor colour;       // the colour chooser's preselected colour
        QFont font;          // the font chooser's starting font
        ViewState view;      // file choosers: the view to restore
    };
    struct Answer
    {
        bool accepted = false;
        QStringList paths; // the chosen file(s) or folder, with "/"
        QColor colour;
        QFont font;
        // File choosers: the folder the dialog was in when it closed (also after a cancel) and the view
        // the user left. A responder may leave them out: the folder is then that of the first chosen path
        // (or the start folder) and the view the one restored.
        QString folder;
        std::optional<ViewState> view;
    };
    using Responder = std::function<Answer(const Request&)>;

    static Answer ask(const Request& request, QWidget* parent = nullptr);
    // Installs a responder (tests); an empty one restores the real dialogs.
    static void setResponder(Responder responder);

    // "Desc|*.a;*.b|All Files (*.*)|*.*" as Qt name filters ("Desc (*.a *.b)", "All Files (*)");
    // "*.*" becomes "*", since names without a dot are common here, and patterns that a description
    // shows in parentheses are replaced by the ones that apply. A trailing description without a
    // pattern is kept as a filter of its own that matches everything.
    static QStringList nameFilters(const QString& filter);
};

// The folder picker: the chosen folder, or empty text when the user cancels.
QString BrowseForFolder(const QString& initialFolder, QWidget* owner, const QString& title);

#pragma once
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Every file, folder, colour and font chooser of the programs goes through here, so that tests can
// answer them. With a responder installed the responder answers and no window opens; with none and no
// display (offscreen), every chooser answers "cancelled".
class CommonDialogService
{
public:
    enum class Kind { OpenFile, OpenFiles, SaveFile, Folder, Colour, Font };

    struct Request
    {
        Kind kind = Kind::OpenFile;
        QString title;
        QString filter;      // the programs' form: "Description|pattern|Description|pattern"
        QString startFolder; // file and folder choosers
        QColor colour;       // the colour chooser's preselected colour
        QFont font;          // the font chooser's starting font
    };
    struct Answer
    {
        bool accepted = false;
        QStringList paths; // the chosen file(s) or folder, with "/"
        QColor colour;
        QFont font;
    };
    using Responder = std::function<Answer(const Request&)>;

    static Answer ask(const Request& request, QWidget* parent = nullptr);
    // Installs a responder (tests); an empty one restores the real dialogs.
    static void setResponder(Responder responder);

    // "Desc|*.a;*.b|All Files (*.*)|*.*" as Qt name filters ("Desc (*.a *.b)", "All Files (*.*) (*)");
    // "*.*" becomes "*", since names without a dot are common here. A trailing description without a
    // pattern is kept as a filter of its own that matches everything.
    static QStringList nameFilters(const QString& filter);
};

// The folder picker: the chosen folder, or empty text when the user cancels.
QString BrowseForFolder(const QString& initialFolder, QWidget* owner, const QString& title);

#pragma once
#include <QString>

class OptionsGrid;
class QObject;
class QWidget;
namespace DocumentModel {
class ZelvanObject;
}
using DocumentModel::ZelvanObject;

// What the document object model (objects, pages, files) uses of the document window it belongs to: its
// changed flag, the parse of an indexed object line, its first data file, its stored version, its child
// controls, its tab control with one panel per tab, its re-layout and the overlay of further files.
class DocumentHost
{
public:
    // Raised by addControl when the window already has a control of that name.
    static constexpr int NameInUse = 727;

    virtual ~DocumentHost() = default;

    // The window as page objects are handed it (SetTheForm).
    virtual QObject* form() = 0;
    virtual void setDirty(bool dirty) = 0;
    // Parses an indexed object line into its entry; throws AutomationError when the parse fails.
    virtual void parseObject(ZelvanObject& entry) = 0;
    // Path of the document's first data file (empty when it has none).
    virtual QString firstFilePath() const = 0;
    virtual int zDataVersion() const = 0;

    // Inner width and height in twips.
    virtual float scaleWidth() const = 0;
    virtual float scaleHeight() const = 0;
    // Lays every placed object of every page out again by its quadrant.
    virtual void relayout() = 0;

    // Creates a control by ProgID with a unique name inside the container; throws AutomationError (number
    // NameInUse when the name is taken).
    virtual QObject* addControl(const QString& progId, const QString& name, QWidget* container) = 0;
    // Removes a control that was added at run time; false for any other.
    virtual bool removeControl(QObject* control) = 0;
    // Removes every control added at run time.
    virtual void removeRuntimeControls() = 0;

    // Tabs are numbered from 1; tab 1 always exists.
    virtual int tabCount() const = 0;
    virtual int appendTab(const QString& caption) = 0;
    virtual void removeTab(int number) = 0;
    virtual void setTabCaption(int number, const QString& caption) = 0;
    // The panel of tab `number` (made when the tab has none yet), or nullptr for a tab that does not exist.
    virtual QWidget* tabPanel(int number) = 0;
    virtual int selectedTab() const = 0;
    virtual void selectTab(int number) = 0;

    // Reads a further data file into the document; true when it was read.
    virtual bool internalAdd(const QString& path, bool showErrors) = 0;
    // The folder file dialogs start in when the caller gives none.
    virtual QString rawDataFolder() const = 0;
    // The position panels of the main window's status bar (a grid's current cell).
    virtual void setPositionCaptions(const QString& column, const QString& row) = 0;
    // Status text while a file is added.
    virtual void showStatus(const QString& text) = 0;
    // Switches the script host's run flag off: an error is about to be raised to a running script.
    virtual void stopScriptRun() = 0;
    // Takes an undo snapshot of the document (nothing unless undo is allowed).
    virtual void saveUndoSnapshot() {}
    // The number of objects placed on all pages of the document.
    virtual int placedObjectCount() const { return 0; }
    // The program's grid options (the grid font), read when a grid is placed; nullptr when there are none.
    virtual const OptionsGrid* gridOptions() const { return nullptr; }
};

#pragma once
#include <QString>
#include <QWidget>

class Document;
class ScriptProject;
class ZelvanMenu;

// What the main window and the automation objects use of a document window (a `QuarroDoc`). Members that the
// automation object `Document` hands on by name (Reloaded, Initialized, Objects, Pages, colFiles, Notify, ...)
// are reached through late-bound calls, so a window offers them as invokable members of its own.
class DocumentWindow : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Opens a data file or compound document; false when it did not open (reported when isDisplayErrors).
    virtual bool InternalOpen(const QString& path, bool isDisplayErrors) = 0;
    // Makes an empty document.
    virtual bool InternalNew() = 0;
    virtual QString TheFileName() const = 0;

    virtual bool FileSave() = 0;
    virtual bool FileSaveAs() = 0;
    // Restores the newest undo snapshot; true when it was read back.
    virtual bool FileUndo() = 0;
    virtual void FileSaveUndo() = 0;
    virtual bool FilePrintTabs() = 0;
    // The batch run's outputs, written without a dialog: the document saved as a compound file under that name
    // (it becomes the document's name), and every tab printed as one page each into that PDF file. False when
    // the file was not written; a failure is reported as a message.
    virtual bool InternalSaveAs(const QString& path) = 0;
    virtual bool PrintTabsToPdf(const QString& pdf) = 0;
    // The document's report (its pages' charts drawn, its tables as text) printed into that PDF file.
    virtual bool PrintReportToPdf(const QString& pdf) = 0;

    // The document's analysis script project (null: no script).
    virtual ScriptProject* scriptProject() const = 0;
    // The document's script menu band.
    virtual ZelvanMenu* Menu() const = 0;
    // The document as scripts see it.
    virtual Document* QuarroDoc() const = 0;

    // The close handling: asks to save a changed document; false when the document refuses to close.
    virtual bool queryClose() = 0;
};

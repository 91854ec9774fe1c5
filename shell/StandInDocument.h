#pragma once
#include "DocumentWindow.h"
#include "ScriptProject.h"

#include <QPointer>

class AppShell;
class MainFrame;
class QLabel;

// A plain document window that lets the main window, its commands and the automation objects work before the
// document subsystem's own window exists: it "opens" any readable file (shows its name), keeps a changed flag
// and asks the save question on close, carries a script menu band and may be given a script project.
class StandInDocument : public DocumentWindow
{
    Q_OBJECT
    Q_PROPERTY(QString Notify READ Notify WRITE setNotify)
    Q_PROPERTY(QString AnalysisTag READ AnalysisTag WRITE setAnalysisTag)
    Q_PROPERTY(bool Reloaded READ Reloaded)
public:
    StandInDocument(MainFrame& frame, AppShell& shell);
    ~StandInDocument() override;

    bool InternalOpen(const QString& path, bool isDisplayErrors) override;
    bool InternalNew() override;
    QString TheFileName() const override { return m_fileName; }
    bool FileSave() override;
    bool FileSaveAs() override { return FileSave(); }
    bool FileUndo() override { return false; }
    void FileSaveUndo() override { ++m_undoSnapshots; }
    bool FilePrintTabs() override { return false; }
    // A stand-in writes no files.
    bool InternalSaveAs(const QString&) override { return false; }
    bool PrintTabsToPdf(const QString&) override { return false; }
    bool PrintReportToPdf(const QString&) override { return false; }
    ScriptProject* scriptProject() const override { return m_project; }
    ZelvanMenu* Menu() const override { return m_menu; }
    Document* QuarroDoc() const override { return m_document; }
    bool queryClose() override;

    // Members the automation object hands over by name.
    QString Notify() const;
    void setNotify(const QString& text);
    QString AnalysisTag() const { return m_tag; }
    void setAnalysisTag(const QString& tag) { m_tag = tag; }
    bool Reloaded() const { return m_reloaded; }
    Q_INVOKABLE void InternalRefresh() {}
    Q_INVOKABLE void InternalReload();

    void setScriptProject(ScriptProject* project) { m_project = project; }
    void setDirty(bool dirty) { m_dirty = dirty; }
    int undoSnapshots() const { return m_undoSnapshots; }

private:
    MainFrame& m_frame;
    AppShell& m_shell;
    Document* m_document;
    ZelvanMenu* m_menu;
    QLabel* m_label;
    QPointer<ScriptProject> m_project;
    QString m_fileName;
    QString m_tag;
    bool m_dirty = false;
    bool m_reloaded = false;
    int m_undoSnapshots = 0;
};

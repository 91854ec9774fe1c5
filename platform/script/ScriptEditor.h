#pragma once
#include "ScriptHost.h"

#include <QMainWindow>
#include <QPointer>

class CodeEditor;
class QLabel;
class QListWidget;
class QAction;

// The editor window of one project: its modules (and host items) on the left, the code of the chosen module
// with line numbers and highlighting, and the place of the last error shown in the status bar and marked in
// the code. Edits go back into the project as they are made; Save asks the project's owner to save.
class ScriptEditor : public QMainWindow
{
    Q_OBJECT
public:
    ScriptEditor(ScriptHost* host, ScriptProject* project, QWidget* parent = nullptr);

    ScriptProject* project() const { return m_project; }
    QString currentModule() const { return m_module; }
    void showModule(const QString& module);
    void showError(const ScriptErrorInfo& error);
    CodeEditor* codeEditor() const { return m_code; }
    QString statusText() const;

private:
    void refreshModules();
    void codeEdited();

    ScriptHost* m_host;
    QPointer<ScriptProject> m_project;
    QListWidget* m_modules;
    CodeEditor* m_code;
    QLabel* m_status;
    QAction* m_save;
    QAction* m_stop;
    QString m_module;
    bool m_loading = false;
};

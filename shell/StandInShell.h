#pragma once
#include "ShellContext.h"

#include <QObject>
#include <memory>

class AppLogFile;

// The root object scripts see as Application until the program's own automation root takes its place.
class StandInApplication : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name CONSTANT)
public:
    using QObject::QObject;
    QString Name() const { return QStringLiteral("ZelvanOrvalis"); }
};

// A ShellContext of its own making: a script host whose root object is a StandInApplication, the collection of
// scripts, the two global projects once opened, and a log writer. The main window replaces it; tests use it.
class StandInShell : public ShellContext
{
public:
    // Log lines go to the given writer (the shell keeps none of its own when one is given) or to "app.log" in
    // the program's data folder.
    explicit StandInShell(LogWriter* log = nullptr);
    ~StandInShell() override;

    ScriptHost& host() override { return *m_host; }
    LogWriter& log() override { return *m_log; }
    Scripts& scripts() override { return *m_scripts; }
    GlobalProject* standardGlobalProject() override { return m_standard.get(); }
    GlobalProject* customGlobalProject() override { return m_custom.get(); }
    QStringList documentCaptions() const override { return m_captions; }
    QString scriptFolder() const override { return m_scriptFolder; }
    bool qcMode() const override { return m_qcMode; }
    QVariant qcNumber() const override { return m_qcNumber; }
    QString title() const override { return QStringLiteral("Zelvan Orvalis"); }

    // Opens both global projects as start-up does (standard, then custom, each written at once when missing).
    void openGlobalProjects();
    void setDocumentCaptions(const QStringList& captions) { m_captions = captions; }
    void setScriptFolder(const QString& folder) { m_scriptFolder = folder; }
    void setQcMode(bool on, const QVariant& number)
    {
        m_qcMode = on;
        m_qcNumber = number;
    }
    StandInApplication& application() { return *m_application; }

private:
    std::unique_ptr<StandInApplication> m_application;
    std::unique_ptr<ScriptHost> m_host;
    std::unique_ptr<Scripts> m_scripts;
    std::unique_ptr<GlobalProject> m_standard;
    std::unique_ptr<GlobalProject> m_custom;
    std::unique_ptr<AppLogFile> m_ownLog;
    LogWriter* m_log;
    QStringList m_captions;
    QString m_scriptFolder;
    bool m_qcMode = false;
    QVariant m_qcNumber;
};

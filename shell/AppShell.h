#pragma once
#include "MainFrame.h"
#include "ShellContext.h"
#include "frmSplash.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class AppLogFile;
class Application;
class Documents;
class GlobalProject;
class MainFrameBus;
class SingleInstance;

// The program: the values set at start-up and kept for its life, the start-up sequence, the log and the
// release of everything at the end. It is the shell context the script classes use.
class AppShell : public QObject, public ShellContext
{
    Q_OBJECT
public:
    AppShell();
    ~AppShell() override;

    // "ZelvanOrvalis_APPLICATION_MUTEX": the name under which the first instance listens.
    static QString instanceName() { return QStringLiteral("ZelvanOrvalis_APPLICATION_MUTEX"); }
    // The program's command line as one text: the arguments after the program's name, joined by blanks.
    static QString commandLineText(const QStringList& arguments);
    // "µ" when the locale's character set writes it (UTF-8, Latin-1, Windows-1252 ...), else "u".
    static QString microSignFor(const QByteArray& codeset);

    // A missing data folder is filled from the program's installed copy (the staged folder of a build, or
    // share/orvalis/appdata of an installation), as an installer would; false when there is no copy.
    static bool seedProgramData(const QString& folder, const QStringList& copies);
    static QStringList installedCopies();

    // The hand-off receiver of the first instance (may be null: no hand-offs).
    void setSingleInstance(SingleInstance* instance);
    SingleInstance* singleInstance() const { return m_instance; }
    // Whether start-up offers the main window's commands on the session bus (tests turn it off).
    void setUseSessionBus(bool on) { m_useSessionBus = on; }

    // The start-up from the splash window on; false when the program must end at once (a missing folder, a
    // failed database connection, a global-projects folder that does not exist). The program may also have
    // ended during start-up (a "/QC" command line): see hasEnded().
    bool startUp(const QString& commandLine);
    bool hasEnded() const { return m_ended; }
    // The program's exit status: not 0 when a "/QC" run could not open its file, its script run failed or its
    // document or report could not be written.
    int exitStatus() const { return m_qcMode && m_qcFailed ? 1 : 0; }
    // Headless (a "/QC" command line, or no display): every message also goes to the log and to stderr.
    bool isHeadless() const { return m_headless; }

    // ShellContext.
    ScriptHost& host() override { return *m_host; }
    LogWriter& log() override;
    Scripts& scripts() override { return *m_scripts; }
    GlobalProject* standardGlobalProject() override { return m_standard.get(); }
    GlobalProject* customGlobalProject() override { return m_custom.get(); }
    QStringList documentCaptions() const override;
    QString scriptFolder() const override;
    bool qcMode() const override { return m_qcMode; }
    QVariant qcNumber() const override { return QVariant(m_qcNumber); }
    QString title() const override;
    void scriptRunFailed(const QString& description) override;
    // A script's summary for the status panel (Document.Notify): also written to the log and stderr in QC mode.
    void scriptNotice(const QString& text);

    void WriteLog(const QString& line);
    QString logPath() const;

    QString CommonAppDataFolder() const { return m_commonAppData; }
    QString CommonDocumentsFolder() const { return m_commonDocuments; }
    QString MicroSign() const { return m_microSign; }
    QString QCScriptPath() const { return m_qcScriptPath; }
    bool QuitPending = false;

    Application* application() const { return m_application.get(); }
    Documents& documents() const { return *m_documents; }
    // The document windows the main window makes (before start-up; a plain stand-in window when none is given).
    void setDocumentFactory(MainFrame::DocumentFactory factory) { m_documentFactory = std::move(factory); }
    MainFrame* mainFrame() const { return m_frame; }
    MainFrameBus* bus() const { return m_bus.get(); }

    // Step 19: the command line.
    void handleCommandLine(const QString& commandLine);

signals:
    // The main window has unloaded and everything is released: the program ends.
    void finished();

private:
    bool findFolders();
    void recordMessage(const QString& line);
    // The QC run: the file opened with the named script, then the document saved and its report printed beside
    // it; any failure makes the exit status 1.
    void runQc(const QString& file);
    void openBus();
    void release();

    SingleInstance* m_instance = nullptr;
    bool m_useSessionBus = true;
    bool m_ended = false;
    bool m_headless = false;
    bool m_qcFailed = false;
    QString m_qcError; // QC mode: the first error message shown during the run
    QString m_lastMessage; // headless: the text of the last message shown
    MainFrame::DocumentFactory m_documentFactory;
    QString m_commonAppData;
    QString m_commonDocuments;
    QString m_microSign;
    bool m_qcMode = false;
    QString m_qcScriptPath;
    qint16 m_qcNumber = 0;
    std::unique_ptr<AppLogFile> m_log;
    std::unique_ptr<Documents> m_documents;
    std::unique_ptr<Application> m_application;
    std::unique_ptr<ScriptHost> m_host;
    std::unique_ptr<Scripts> m_scripts;
    std::unique_ptr<GlobalProject> m_standard;
    std::unique_ptr<GlobalProject> m_custom;
    std::unique_ptr<MainFrameBus> m_bus;
    QPointer<MainFrame> m_frame;
    QPointer<frmSplash> m_splash;
};

#include "AppShell.h"

#include "Application.h"
#include "Documents.h"
#include "Document.h"
#include "GlobalProject.h"
#include "LogWriter.h"
#include "MainFrame.h"
#include "MainFrameBus.h"
#include "StatusPanel.h"
#include "MessageRecord.h"
#include "MessageService.h"
#include "QcRun.h"
#include "RunFolder.h"
#include "OptionsGeneral.h"
#include "ScriptHost.h"
#include "ScriptProject.h"
#include "Scripts.h"
#include "ShellFolders.h"
#include "SingleInstance.h"
#include "StandInDocument.h"
#include "ZelvanOptions.h"
#include "frmSplash.h"
#include "modUtilities.h"
#include "CommandLine.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <langinfo.h>
#include <limits>

namespace {
// Writes nothing: the log before start-up has found its folder.
class NoLog : public LogWriter
{
public:
    void writeLine(const QString&) override {}
};
NoLog g_noLog;
} // namespace

AppShell::AppShell() : m_scripts(std::make_unique<Scripts>())
{
    ShellContext::setCurrent(this);
}

AppShell::~AppShell()
{
    release();
    if (m_headless)
        MessageRecord::setObserver({});
    if (ShellContext::current() == this)
        ShellContext::setCurrent(nullptr);
}

void AppShell::setSingleInstance(SingleInstance* instance)
{
    if (m_instance)
        m_instance->disconnect(this);
    m_instance = instance;
    if (m_instance)
        connect(m_instance, &SingleInstance::handOffReceived, this, [this](const QString& text) {
            if (m_frame)
                m_frame->receiveHandOff(text);
        });
}

QString AppShell::commandLineText(const QStringList& arguments)
{
    return arguments.mid(1).join(QLatin1Char(' '));
}

QString AppShell::microSignFor(const QByteArray& codeset)
{
    const QByteArray c = codeset.toUpper();
    static const QList<QByteArray> writesMicro{"UTF-8", "UTF8", "ISO-8859-1", "ISO8859-1", "ISO-8859-15", "ISO8859-15",
                                               "CP1252", "WINDOWS-1252"};
    return writesMicro.contains(c) ? QString(QChar(0x00B5)) : QStringLiteral("u");
}

LogWriter& AppShell::log()
{
    if (m_log)
        return *m_log;
    return g_noLog;
}

void AppShell::WriteLog(const QString& line)
{
    log().writeLine(line);
}

void AppShell::recordMessage(const QString& line)
{
    WriteLog(line);
    std::fprintf(stderr, "orvalis: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

void AppShell::scriptNotice(const QString& text)
{
    // A headless run shows the analyses' summaries in its log and on stderr; the status panel has no reader.
    if (m_qcMode && !text.isEmpty())
        recordMessage(QStringLiteral("Notify: ") + text);
}

void AppShell::scriptRunFailed(const QString& description)
{
    if (m_qcMode)
        m_qcFailed = true;
    if (m_headless)
        recordMessage(QStringLiteral("Script run failed: ") + description);
}

QString AppShell::logPath() const
{
    return m_commonAppData + QStringLiteral("/app.log");
}

QStringList AppShell::documentCaptions() const
{
    QStringList captions;
    if (m_documents)
        for (int i = 0; i < m_documents->size(); ++i)
            if (Document* d = m_documents->at(i); d && d->GetTheDoc())
                captions << d->Name();
    return captions;
}

QString AppShell::scriptFolder() const
{
    if (m_application)
        return m_application->options().General()->PathZscript();
    return m_commonAppData + QStringLiteral("/Scripts");
}

QString AppShell::title() const
{
    return MainFrame::applicationTitle();
}

namespace {
bool copyTree(const QString& from, const QString& to)
{
    QDir source(from);
    if (!QDir().mkpath(to))
        return false;
    bool ok = true;
    for (const QFileInfo& entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isSymLink())
            continue;
        if (entry.isDir())
            ok = copyTree(entry.filePath(), target) && ok;
        else if (entry.fileName() != QLatin1String("app.log"))
            ok = QFile::copy(entry.filePath(), target) && ok;
    }
    return ok;
}
} // namespace

QStringList AppShell::installedCopies()
{
    const QString bin = QCoreApplication::applicationDirPath();
    return {bin + QStringLiteral("/../stage/appdata"), bin + QStringLiteral("/../share/orvalis/appdata")};
}

bool AppShell::seedProgramData(const QString& folder, const QStringList& copies)
{
    if (folder.isEmpty() || QFileInfo::exists(folder))
        return false;
    for (const QString& copy : copies)
        if (QFileInfo(copy).isDir())
            return copyTree(QDir::cleanPath(copy), folder);
    return false;
}

bool AppShell::findFolders()
{
    m_commonAppData = ShellFolders::programData();
    seedProgramData(m_commonAppData, installedCopies());
    if (m_commonAppData.isEmpty()) {
        MessageService::show(QStringLiteral("Unable to determine Common Application Data path."),
                             QStringLiteral("Error finding shell folder!"), MessageService::Icon::Critical);
        return false;
    }
    m_commonDocuments = ShellFolders::commonDocuments();
    if (m_commonDocuments.isEmpty()) {
        MessageService::show(QStringLiteral("Unable to determine Common Documents path."),
                             QStringLiteral("Error finding shell folder!"), MessageService::Icon::Critical);
        return false;
    }
    return true;
}

bool AppShell::startUp(const QString& commandLine)
{
    m_headless = CommandLine::parseQc(commandLine).qcMode || !MessageRecord::hasDisplay();
    if (m_headless)
        MessageRecord::setObserver([this](const MessageService::Message& message) {
            m_lastMessage = message.text;
            // An error shown while a QC run opens its file or runs its analysis means that the analysis asked for
            // was not done in full (a table whose rows could not be read, an object that could not be parsed).
            if (m_qcMode && message.icon == MessageService::Icon::Critical && m_qcError.isEmpty())
                m_qcError = message.title.isEmpty() ? message.text : message.title + QStringLiteral(": ") + message.text;
            recordMessage(QStringLiteral("Message box: ") + MessageRecord::recordLine(message));
        });
    m_splash = new frmSplash(QCoreApplication::applicationVersion());
    m_splash->setAttribute(Qt::WA_DeleteOnClose);
    m_splash->show();
    m_splash->repaint();
    QCoreApplication::processEvents();

    const auto endNow = [this] {
        if (m_splash)
            m_splash->close();
        return false;
    };
    if (!findFolders())
        return endNow();
    m_microSign = microSignFor(QByteArray(nl_langinfo(CODESET)));

    if (!m_application) {
        m_documents = std::make_unique<Documents>();
        m_application = std::make_unique<Application>(*m_documents, m_commonAppData);
        // A script that creates the Application by its ProgID holds it as its own creation: a parent keeps
        // the script engine from ever deleting it.
        m_application->setParent(this);
    }

    m_log = std::make_unique<AppLogFile>(logPath());
    m_log->clear();
    WriteLog(QStringLiteral("***Orvalis Main Routine Started ***"));
    WriteLog(QStringLiteral("COMMONAPPDATA = ") + m_commonAppData);
    WriteLog(QStringLiteral("COMMONDOCUMENTS = ") + m_commonDocuments);

    m_host = std::make_unique<ScriptHost>();
    m_frame = new MainFrame(*this);
    m_frame->setAttribute(Qt::WA_DeleteOnClose, false);
    m_frame->Host = m_host.get();
    if (m_documentFactory)
        m_frame->setDocumentFactory(m_documentFactory);
    else
        m_frame->setDocumentFactory([this](MainFrame& frame) -> DocumentWindow* { return new StandInDocument(frame, *this); });
    connect(m_frame, &MainFrame::unloaded, this, [this] {
        // Called from the main window's own close: the window itself goes once its close has returned.
        m_ended = true;
        m_frame->disconnect(this);
        m_frame->deleteLater();
        m_frame = nullptr;
        release();
        emit finished();
    });
    m_application->setMainFrame(m_frame);
    if (!m_frame->Load())
        return endNow();

    m_host->setHostName(title());
    m_host->setRootObject(m_application.get());
    m_host->setFindFileHandler([this](const QString& name) { return m_frame ? m_frame->Host_FindFile(name) : QString(); });
    m_host->setOpenProjectHandler([this](const QString& path, ScriptProject*) {
        return m_frame ? m_frame->Host_OpenProject(path) : nullptr;
    });
    connect(m_host.get(), &ScriptHost::afterRun, this, [this] {
        if (m_frame)
            m_frame->Host_AfterRun();
    });
    openBus();

    try {
        m_standard = std::make_unique<GlobalProject>(*this);
        m_standard->OpenGlobalProject(QStringLiteral("ZelvanOrvalis.pat"), true, QStringLiteral("GlobalProject"));
        WriteLog(QStringLiteral("Global Project Loaded"));
        m_custom = std::make_unique<GlobalProject>(*this);
        m_custom->OpenGlobalProject(QStringLiteral("CustomAnalysisRoutines.pat"), true, QStringLiteral("CustomGlobalProject"));
        WriteLog(QStringLiteral("Custom Global Project Loaded"));
    } catch (const AutomationError& e) {
        // The folder-missing message has been shown; any other failure is shown here.
        if (e.number() != GlobalProject::FolderMissing)
            MessageService::show(e.description(), title(), MessageService::Icon::Critical);
        endNow();
        m_ended = true;
        release();
        return false;
    }

    // From here every failure is ignored and the next step runs.
    WriteLog(QStringLiteral("Attempting to Run Main in the Global Project"));
    try {
        ScriptHost::RunSwitchOff switchOff(m_host.get());
        if (ScriptProject* project = m_standard->GetTheProject())
            project->run(QStringLiteral("Startup"), QStringLiteral("Main"));
    } catch (const AutomationError&) {
    }
    WriteLog(QStringLiteral("Passed Run Main in the Global Project"));
    if (m_ended)
        return true;

    modUtilities::SetCounters(100);
    const QString rawData = m_application->options().General()->PathRawData();
    m_frame->m_InitRawDir = rawData;
    m_frame->m_InitQuarroDir = m_application->options().General()->PathZdata();
    if (QDir::setCurrent(rawData))
        m_frame->m_InitRawDir = QDir::currentPath();

    m_frame->showMaximized();
    if (m_splash)
        m_splash->close();

    handleCommandLine(commandLine);
    if (!m_ended)
        WriteLog(QStringLiteral("Exiting modMain Main"));
    return true;
}

void AppShell::handleCommandLine(const QString& commandLine)
{
    if (commandLine.isEmpty() || !m_frame)
        return;
    const CommandLine::QcCommand qc = CommandLine::parseQc(commandLine);
    if (qc.qcMode) {
        m_qcMode = true;
        // Nobody reads a QC run's status bar (its summaries go to the log): its text keeps one line, so that the
        // window is not laid out anew with each summary.
        if (m_frame->m_ToolStatus)
            m_frame->m_ToolStatus->setMaxLines(1);
        // What runs that were killed left in the temporary folder goes, whatever this run's outcome.
        RunFolder::removeStale(QDir::tempPath());
        m_qcScriptPath = qc.scriptPath;
        m_qcNumber = qc.number;
        // Nobody watches a QC run: a script that never ends is stopped after the limit of the options.
        if (m_host && m_application)
            m_host->setRunTimeLimit(int(std::min<qint64>(qint64(m_application->options().General()->QCScriptTimeLimit()) * 1000,
                                                         std::numeric_limits<int>::max())));
        if (qc.numberValid) {
            runQc(qc.file);
        } else {
            // Without a number the run cannot tell which command of the script's menu was asked for: it runs none
            // rather than the layout alone, and says so.
            m_qcFailed = true;
            recordMessage(QStringLiteral("QC: nothing written: the QC number \"%1\" is not a whole number (a command "
                                         "of the script's menu, from 1; 0 lays the document out only)")
                              .arg(qc.numberText));
        }
        WriteLog(QStringLiteral("Exiting modMain Main"));
        if (m_frame)
            m_frame->QCexit();
        return;
    }
    m_frame->OpenFromCommandLine(CommandLine::stripQuotes(commandLine));
}

void AppShell::runQc(const QString& file)
{
    QString folder, base, extension;
    modUtilities::SplitPath(file, folder, base, extension);
    DocumentWindow* window = nullptr;
    if (extension.toUpper() == QLatin1String("ZSCRIPT"))
        m_frame->OpenFromCommandLine(file); // a script opens in the editor: there is no document to keep
    else
        window = m_frame->OpenDataFileFromCommandLine(file);
    if (!window) {
        m_qcFailed = true;
        std::fprintf(stderr, "orvalis: the QC run could not open \"%s\"\n", file.toLocal8Bit().constData());
        recordMessage(QStringLiteral("QC: nothing written: \"%1\" did not open as a document").arg(file));
        return;
    }
    // What a run of the same file left when it was stopped goes, whatever this run's outcome.
    QcRun::removeStalePartialReport(QcRun::reportPathFor(window->TheFileName()));
    if (m_qcFailed) {
        // The first error shown says more than the script's own failure that followed from it.
        recordMessage(QStringLiteral("QC: nothing written: ") +
                      (m_qcError.isEmpty() ? QStringLiteral("the analysis script failed") : m_qcError));
        return;
    }
    // Every object is read first: a table that cannot be read says why before the rows are counted.
    const QString empty = QcRun::withoutData(*window);
    if (!m_qcError.isEmpty() || !empty.isEmpty()) {
        m_qcFailed = true;
        recordMessage(QStringLiteral("QC: nothing written: ") + (m_qcError.isEmpty() ? empty : m_qcError));
        return;
    }
    // The outputs lie beside the file that opened (a bare name is found in a raw-data folder).
    const QString opened = window->TheFileName();
    QcRun run([this](const QString& line) { recordMessage(line); }, [this] { return m_lastMessage; });
    if (!run.writeOutputs(*window, opened))
        m_qcFailed = true;
}

void AppShell::openBus()
{
    if (!m_useSessionBus)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    m_bus = std::make_unique<MainFrameBus>([this](const QString& command) {
        return m_frame && m_frame->ExecuteCommand(command);
    });
    if (!bus.isConnected() || !m_bus->registerOn(bus)) {
        const QString line = QStringLiteral("No session bus service %1: the main window takes no commands from other "
                                            "programs.")
                                 .arg(MainFrameBus::ServiceName);
        WriteLog(line);
        std::fprintf(stderr, "orvalis: %s\n", line.toLocal8Bit().constData());
        m_bus.reset();
    }
}

void AppShell::release()
{
    m_bus.reset();
    if (m_frame) {
        m_frame->disconnect(this);
        m_frame->hide();
        delete m_frame.data();
    }
    m_documents.reset();
    // Scripts and the global projects ask to be saved when they are changed.
    if (m_scripts) {
        for (QObject* child : m_scripts->children())
            delete child;
    }
    if (m_standard)
        m_standard->ReleasePrompt();
    m_standard.reset();
    if (m_custom)
        m_custom->ReleasePrompt();
    m_custom.reset();
    m_application.reset();
    m_host.reset();
    if (m_splash)
        m_splash->close();
}

/*
 * Builds a self-contained ShellContext. The constructor creates the application root, the script
 * host and the scripts, falls back to a log file of its own, and names the host after title().
 * standardGlobalProject and customGlobalProject stay null until openGlobalProjects runs.
 */
#include "StandInShell.h"

#include "GlobalProject.h"
#include "LogWriter.h"
#include "ScriptHost.h"
#include "Scripts.h"
#include "ShellFolders.h"

StandInShell::StandInShell(LogWriter* log)
    : m_application(std::make_unique<StandInApplication>()), m_host(std::make_unique<ScriptHost>()),
      m_scripts(std::make_unique<Scripts>()), m_log(log)
{
    // Only when no writer is given does the shell own one; a given writer must outlive the shell.
    if (!m_log) {
        m_ownLog = std::make_unique<AppLogFile>(ShellFolders::programData() + QStringLiteral("/app.log"));
        m_log = m_ownLog.get();
    }
    m_host->setHostName(title());
    m_host->setRootObject(m_application.get());
    m_scriptFolder = ShellFolders::programData() + QStringLiteral("/Scripts");
}

// Destroys the standard project before the custom one, and the script host before the scripts and
// the application root, an order the member layout alone would not give.
StandInShell::~StandInShell()
{
    m_standard.reset();
    m_custom.reset();
    m_host.reset();
}

void StandInShell::openGlobalProjects()
{
    m_standard = std::make_unique<GlobalProject>(*this);
    m_standard->OpenGlobalProject(QStringLiteral("ZelvanOrvalis.pat"), true, QStringLiteral("GlobalProject"));
    m_custom = std::make_unique<GlobalProject>(*this);
    m_custom->OpenGlobalProject(QStringLiteral("CustomAnalysisRoutines.pat"), true, QStringLiteral("CustomGlobalProject"));
}

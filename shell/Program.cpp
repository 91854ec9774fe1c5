#include "Program.h"

#include "AppShell.h"
#include "CommandLine.h"
#include "SingleInstance.h"

#ifdef ORVALIS_DOCUMENT_WINDOW
#include "MainFrame.h"
#include "QuarroDoc.h"
#include "Script.h"
#endif
#ifdef ORVALIS_ANALYSIS
#include "AnalysisRegistration.h"
#include "circuit/CircuitFitClasses.h"
#endif
#ifdef ORVALIS_CHART_MODEL
#include "Application.h"
#include "ChartEnvironment.h"
#include "ZelvanOptions.h"
#endif

#include <QApplication>
#include <QDir>

namespace
{
#ifdef ORVALIS_CHART_MODEL
// Charts read the shell's chart options, micro sign and script options while it runs.
void setChartEnvironment(AppShell& shell)
{
    // Charts read the program's own chart options and micro sign.
    ChartEnvironment::setOptionsProvider([&shell]() -> OptionsChart* {
        return shell.application() ? shell.application()->options().Chart() : nullptr;
    });
    ChartEnvironment::setMicroSignProvider([&shell] { return shell.MicroSign(); });
#ifdef ORVALIS_DOCUMENT_WINDOW
    // The curve selector's auxiliary-channel offsets are options of the active document's analysis script.
    ChartEnvironment::setScriptOptionProvider([&shell](const QString& key) -> QString {
        MainFrame* frame = shell.mainFrame();
        auto* document = frame ? dynamic_cast<QuarroDoc*>(frame->activeDocumentWindow()) : nullptr;
        Script* script = document ? document->TheScript() : nullptr;
        return script ? script->GetOption(key, QString(), true) : QString();
    });
#endif
}

// Once the shell is gone, so are what charts read of it.
struct ChartEnvironmentOfShellEnds
{
    ChartEnvironmentOfShellEnds() = default;
    ~ChartEnvironmentOfShellEnds()
    {
        ChartEnvironment::setOptionsProvider({});
        ChartEnvironment::setMicroSignProvider({});
        ChartEnvironment::setScriptOptionProvider({});
    }
    ChartEnvironmentOfShellEnds(const ChartEnvironmentOfShellEnds&) = delete;
    ChartEnvironmentOfShellEnds& operator=(const ChartEnvironmentOfShellEnds&) = delete;
};
#endif
} // namespace

void Program::identify()
{
    QApplication::setApplicationName(QStringLiteral("orvalis"));
    QApplication::setApplicationVersion(QStringLiteral(ORVALIS_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);
}

QString Program::commandLine(const QStringList& arguments)
{
    // Relative paths name files from where the program was started, also when a first instance opens them.
    return CommandLine::withAbsolutePaths(AppShell::commandLineText(arguments), QDir::currentPath());
}

int Program::runShell(const QString& commandLine, SingleInstance* handOffs)
{
#ifdef ORVALIS_ANALYSIS
    registerAnalysisClasses();
    registerCircuitFitClasses();
#endif
#ifdef ORVALIS_CHART_MODEL
    const ChartEnvironmentOfShellEnds chartsEnd;
#endif
    AppShell shell;
    if (handOffs)
        shell.setSingleInstance(handOffs);
    shell.setUseSessionBus(handOffs != nullptr);
#ifdef ORVALIS_DOCUMENT_WINDOW
    shell.setDocumentFactory([&shell](MainFrame& frame) -> DocumentWindow* { return new QuarroDoc(frame, shell); });
#endif
#ifdef ORVALIS_CHART_MODEL
    setChartEnvironment(shell);
#endif
    // The shell is the context: an end it announces after its own is never delivered.
    QObject::connect(&shell, &AppShell::finished, &shell, [&shell] { QCoreApplication::exit(shell.exitStatus()); },
                     Qt::QueuedConnection);
    if (!shell.startUp(commandLine))
        return 1;
    if (shell.hasEnded())
        return shell.exitStatus();
    return QCoreApplication::exec();
}

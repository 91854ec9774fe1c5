// The main program: one instance per user; a second start hands its command line to the first and ends.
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

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvalis"));
    QApplication::setApplicationVersion(QStringLiteral(ORVALIS_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);

    // Relative paths name files from where the program was started, also when a first instance opens them.
    const QString commandLine =
        CommandLine::withAbsolutePaths(AppShell::commandLineText(QCoreApplication::arguments()), QDir::currentPath());
    // A QC run is a batch run of its own: it neither hands its command line to an open program (which would
    // take it for a file name) nor takes hand-offs meant for the user's window.
    const bool batchRun = CommandLine::parseQc(commandLine).qcMode;
    SingleInstance instance(AppShell::instanceName());
    if (!batchRun && !instance.isFirstInstance()) {
        SingleInstance::handOff(AppShell::instanceName(), commandLine);
        return 0;
    }

#ifdef ORVALIS_ANALYSIS
    registerAnalysisClasses();
    registerCircuitFitClasses();
#endif
    AppShell shell;
    if (!batchRun)
        shell.setSingleInstance(&instance);
    shell.setUseSessionBus(!batchRun);
#ifdef ORVALIS_DOCUMENT_WINDOW
    shell.setDocumentFactory([&shell](MainFrame& frame) -> DocumentWindow* { return new QuarroDoc(frame, shell); });
#endif
#ifdef ORVALIS_CHART_MODEL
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
#endif
    QObject::connect(&shell, &AppShell::finished, &app, [&shell] { QCoreApplication::exit(shell.exitStatus()); },
                     Qt::QueuedConnection);
    if (!shell.startUp(commandLine))
        return 1;
    if (shell.hasEnded())
        return shell.exitStatus();
    return app.exec();
}

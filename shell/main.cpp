// The main program: one instance per user; a second start hands its command line to the first and ends.
#include "AppShell.h"
#include "CommandLine.h"
#include "Program.h"
#include "SingleInstance.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Program::identify();

    const QString commandLine = Program::commandLine(QCoreApplication::arguments());
    // A QC run is a batch run of its own: it neither hands its command line to an open program (which would
    // take it for a file name) nor takes hand-offs meant for the user's window.
    const bool batchRun = CommandLine::parseQc(commandLine).qcMode;
    SingleInstance instance(AppShell::instanceName());
    if (!batchRun && !instance.isFirstInstance()) {
        SingleInstance::handOff(AppShell::instanceName(), commandLine);
        return 0;
    }
    return Program::runShell(commandLine, batchRun ? nullptr : &instance);
}

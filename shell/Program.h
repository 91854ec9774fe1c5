#pragma once
#include <QString>
#include <QStringList>

class SingleInstance;

// The `orvalis` program around its shell: what main() does between making the application object and its end, so
// that anything else that runs the program's shell (a test's runner of many QC runs in one process) runs it as the
// program does.
namespace Program
{
// The application's name and version, and a life beyond its last window (the shell ends the program itself).
void identify();
// The command line as the shell takes it: the arguments after the program's name, relative paths made absolute
// from the current folder.
QString commandLine(const QStringList& arguments);
// A fresh shell set up as the program's (the classes scripts create by name, the document windows, the charts'
// options) started on the command line and run to its end: the program's exit status, 1 when start-up failed.
// handOffs: the first instance's listener, whose hand-offs the main window takes; null for a batch ("/QC") run,
// which takes none and offers no commands on the session bus.
int runShell(const QString& commandLine, SingleInstance* handOffs);
} // namespace Program

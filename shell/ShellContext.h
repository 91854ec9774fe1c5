#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

class GlobalProject;
class LogWriter;
class ScriptHost;
class Scripts;

// What the script classes of the shell take from the program: the script host, the log, the program-wide
// collections, the two global projects, the captions of the open document windows, the script folder of the
// options and the command line's QC mode. The main window and the Application object provide it; StandInShell
// provides it until they do, and in tests.
class ShellContext
{
public:
    virtual ~ShellContext() = default;

    virtual ScriptHost& host() = 0;
    virtual LogWriter& log() = 0;
    virtual Scripts& scripts() = 0;
    // Null until opened at start-up.
    virtual GlobalProject* standardGlobalProject() = 0;
    virtual GlobalProject* customGlobalProject() = 0;
    virtual QStringList documentCaptions() const = 0;
    // OptionsGeneral.PathZscript.
    virtual QString scriptFolder() const = 0;
    virtual bool qcMode() const = 0;
    virtual QVariant qcNumber() const = 0;
    // The application title messages carry ("Zelvan Orvalis").
    virtual QString title() const = 0;
    // A script run ended in a failure (the program's QC mode counts it against the run's exit status).
    virtual void scriptRunFailed(const QString& description) { (void)description; }

    // The program's one context (null when none is set).
    static ShellContext* current();
    static void setCurrent(ShellContext* context);
};

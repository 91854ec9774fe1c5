#pragma once
#include <QString>

#include <optional>

// The texts that reach the main program from outside: its command line, a hand-off from a second start and
// the commands other programs send to the main window.
namespace CommandLine {

// A command line that begins with "/QC": "/QC <data file>|<analysis script>|<number>".
struct QcCommand
{
    bool qcMode = false;
    QString file;       // the data file to open (quotes are kept)
    QString scriptPath; // the analysis script to use for it
    qint16 number = 0;  // handed to the script's Main.Main
    QString numberText; // the text after the last "|", as given
    bool numberValid = false; // numberText is a whole number that fits in 16 bits
};

// Reads a QC command line. A line that does not begin with "/QC" (exactly) gives qcMode false. A part that
// cannot be read (no "|", a number that is not whole or does not fit in 16 bits) stays empty or 0; the others
// are still read.
QcCommand parseQc(const QString& commandLine);

// The QC number of this text: a whole number from -32768 to 32767 written in decimal digits, with an optional
// sign and blanks or tabs around it ("3", " 2", "+2", "-1"); none for any other text ("2.5", "1e0", "2.0",
// "0x2", "abc", "").
std::optional<qint16> wholeNumber(const QString& text);

// Removes one double quote at the end, then one at the start.
QString stripQuotes(const QString& text);

// The command line with each relative path that names a folder ("./x.dta", "data/x.dta") made absolute
// against the launching process's working folder, so that neither the program's own current folder (the
// raw-data folder) nor a first instance's changes what it names. A bare file name is kept: it is looked up
// in the raw-data folders. In QC mode the data file and the script path are made absolute, quotes kept;
// otherwise the path comes back without its quotes.
QString withAbsolutePaths(const QString& commandLine, const QString& workingFolder);

// A command sent to the main window: "[open](<file>)", "[show]", "[big]" or "[little]".
struct WindowCommand
{
    enum class Verb { Open, Show, Big, Little, Unknown };
    Verb verb = Verb::Unknown;
    QString fileName; // between the first "(" and the last ")", unchanged
};

// The command is the text around the parentheses, compared in lower case; without a "(" and a ")" after it
// the whole text is the command and the file name is empty.
WindowCommand parseWindowCommand(const QString& text);

} // namespace CommandLine

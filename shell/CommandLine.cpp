#include "CommandLine.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace CommandLine {

QcCommand parseQc(const QString& commandLine)
{
    QcCommand qc;
    if (!commandLine.startsWith(QStringLiteral("/QC")))
        return qc;
    qc.qcMode = true;
    const qsizetype first = commandLine.indexOf(QLatin1Char('|'));
    const qsizetype last = commandLine.lastIndexOf(QLatin1Char('|'));
    if (first < 0)
        return qc; // no "|": no file, no script, no number
    // The fourth character (normally a blank) is skipped.
    if (first > 4)
        qc.file = commandLine.mid(4, first - 4);
    if (last > first)
        qc.scriptPath = commandLine.mid(first + 1, last - first - 1);
    qc.numberText = commandLine.mid(last + 1);
    if (const std::optional<qint16> number = wholeNumber(qc.numberText)) {
        qc.number = *number;
        qc.numberValid = true;
    }
    return qc;
}

std::optional<qint16> wholeNumber(const QString& text)
{
    // Decimal digits only: a fraction or an exponent is refused, not rounded ("2.5" would run command 2).
    static const QRegularExpression whole(QStringLiteral("\\A[ \\t]*([+-]?[0-9]+)[ \\t]*\\z"));
    const QRegularExpressionMatch match = whole.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int number = match.captured(1).toInt(&ok);
    if (!ok || number < std::numeric_limits<qint16>::min() || number > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(number);
}

QString stripQuotes(const QString& text)
{
    QString result = text;
    if (result.endsWith(QLatin1Char('"')))
        result.chop(1);
    if (result.startsWith(QLatin1Char('"')))
        result.remove(0, 1);
    return result;
}

namespace {
// A relative path made absolute against the working folder: one with a folder in it always, a bare file name
// when the working folder holds that file (any other bare name is looked up in the raw-data folders).
QString absolutePath(const QString& path, const QString& workingFolder)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('"')))
        return path;
    const QString absolute = QDir::cleanPath(workingFolder + QLatin1Char('/') + path);
    if (path.contains(QLatin1Char('/')))
        return absolute;
    return QFileInfo(absolute).isFile() ? absolute : path;
}
} // namespace

QString withAbsolutePaths(const QString& commandLine, const QString& workingFolder)
{
    if (!commandLine.startsWith(QStringLiteral("/QC"))) {
        const QString path = stripQuotes(commandLine);
        const QString absolute = absolutePath(path, workingFolder);
        return absolute == path ? commandLine : absolute;
    }
    const qsizetype first = commandLine.indexOf(QLatin1Char('|'));
    const qsizetype last = commandLine.lastIndexOf(QLatin1Char('|'));
    if (first < 0)
        return commandLine;
    const QString head = commandLine.left(std::min<qsizetype>(4, first));
    const QString file = first > 4 ? absolutePath(commandLine.mid(4, first - 4), workingFolder) : QString();
    if (last == first)
        return head + file + commandLine.mid(first);
    const QString script = absolutePath(commandLine.mid(first + 1, last - first - 1), workingFolder);
    return head + file + QLatin1Char('|') + script + commandLine.mid(last);
}

WindowCommand parseWindowCommand(const QString& text)
{
    WindowCommand command;
    const qsizetype open = text.indexOf(QLatin1Char('('));
    // A file name may itself hold parentheses: it ends at the last ")".
    const qsizetype close = text.lastIndexOf(QLatin1Char(')'));
    QString verb = text;
    if (open >= 0 && close > open) {
        verb = text.left(open) + text.mid(close + 1);
        command.fileName = text.mid(open + 1, close - open - 1);
    }
    verb = verb.toLower();
    if (verb == QLatin1String("[open]"))
        command.verb = WindowCommand::Verb::Open;
    else if (verb == QLatin1String("[show]"))
        command.verb = WindowCommand::Verb::Show;
    else if (verb == QLatin1String("[big]"))
        command.verb = WindowCommand::Verb::Big;
    else if (verb == QLatin1String("[little]"))
        command.verb = WindowCommand::Verb::Little;
    return command;
}

} // namespace CommandLine

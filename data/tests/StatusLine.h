#pragma once
// Reading the status a QC run of the program writes ("Notify: ..." lines of its log).
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cmath>

namespace StatusLine {

// The last status line ("Notify: ...") of a run's log.
inline QString last(const QString& log)
{
    const QStringList lines = log.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^Notify: ")));
    return lines.isEmpty() ? QString() : lines.last().mid(8);
}

// The number the status gives after "<name> = " (NaN when it gives none).
inline double said(const QString& status, const QString& name)
{
    const QRegularExpression number(QRegularExpression::escape(name) +
                                    QStringLiteral(" = ([-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?)"));
    const QRegularExpressionMatch m = number.match(status);
    return m.hasMatch() ? m.captured(1).toDouble() : std::nan("");
}

} // namespace StatusLine

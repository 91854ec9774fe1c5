/*
 * Writes the log file by opening it again for each call: clear truncates it, and writeLine appends
 * one UTF-8 line, silently skipping it when the open fails.
 */
#include "LogWriter.h"

#include <QFile>

void AppLogFile::clear()
{
    QFile file(m_path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

void AppLogFile::writeLine(const QString& line)
{
    QFile file(m_path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write((line + QLatin1Char('\n')).toUtf8());
}

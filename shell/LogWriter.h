#pragma once
#include <QString>

// Where the program's log lines go: one line per message, no time stamp, no level.
class LogWriter
{
public:
    virtual ~LogWriter() = default;
    virtual void writeLine(const QString& line) = 0;
};

// The log file: every line is appended by opening and closing the file; failures to write are ignored.
class AppLogFile : public LogWriter
{
public:
    explicit AppLogFile(QString path) : m_path(std::move(path)) {}
    const QString& path() const { return m_path; }
    // Empties the file (at start-up).
    void clear();
    void writeLine(const QString& line) override;

private:
    QString m_path;
};

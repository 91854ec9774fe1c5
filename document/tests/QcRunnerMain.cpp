// orvalis_qc_runner: the program's shell run as `orvalis` runs it, once for each request, in one process, so that a
// test's table of QC runs pays for one start of the program rather than one a run.
//   orvalis_qc_runner <errors file>
// A request is a line on stdin: the program's command line ("/QC <file>||<k>"). The answer on stdout is
// "<exit status> <byte count>\n" and then that many bytes: what the run wrote to stderr, which goes to the errors
// file while it runs (and stays there when the run ends the process, a sanitizer's report with it). What the shell
// writes to stdout goes nowhere, as nobody reads a QC run's. The runner ends at the end of stdin.
#include "Program.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <unistd.h>

namespace
{
// fd 2 writes to a file while this lives.
class ErrorsToFile
{
public:
    explicit ErrorsToFile(const QByteArray& path)
    {
        std::fflush(stderr);
        m_saved = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
        const int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (file >= 0) {
            m_redirected = ::dup2(file, 2) == 2;
            ::close(file);
        }
    }
    // False when stderr still writes where it did (the file did not open).
    bool redirected() const { return m_saved >= 0 && m_redirected; }
    ~ErrorsToFile()
    {
        std::cerr.flush();
        std::fflush(stderr);
        if (m_saved >= 0) {
            ::dup2(m_saved, 2);
            ::close(m_saved);
        }
    }
    ErrorsToFile(const ErrorsToFile&) = delete;
    ErrorsToFile& operator=(const ErrorsToFile&) = delete;

private:
    int m_saved = -1;
    bool m_redirected = false;
};

// What ends with a process: its windows (the application object deletes those left) and the objects it deletes
// later. A busy pointer left set goes too.
void endWhatAProcessEndWouldEnd()
{
    for (int round = 0; round < 8; ++round) {
        QList<QPointer<QWidget>> windows;
        for (QWidget* window : QApplication::topLevelWidgets())
            windows << window;
        for (const QPointer<QWidget>& window : windows)
            delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        if (QApplication::topLevelWidgets().isEmpty())
            break;
    }
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Program::identify();
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvalis_qc_runner <errors file>\n");
        return 2;
    }
    const QByteArray errorsFile = argv[1];
    // The answers have stdout to themselves.
    const int answers = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (answers < 0 || nowhere < 0 || ::dup2(nowhere, 1) < 0) {
        std::perror("orvalis_qc_runner: stdout");
        return 2;
    }
    ::close(nowhere);
    const QString startFolder = QDir::currentPath();

    std::string request;
    while (std::getline(std::cin, request)) {
        // What a fresh process would have: the folder it was started in.
        QDir::setCurrent(startFolder);
        int status = 1;
        {
            const ErrorsToFile errors(errorsFile);
            if (!errors.redirected()) {
                std::perror("orvalis_qc_runner: the errors file");
                return 2;
            }
            status = Program::runShell(Program::commandLine({QString(), QString::fromUtf8(request)}), nullptr);
            endWhatAProcessEndWouldEnd();
        }
        QFile written(QFile::decodeName(errorsFile));
        const QByteArray text = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
        if (!writeAll(answers, QByteArray::number(status) + ' ' + QByteArray::number(text.size()) + '\n' + text))
            return 2;
    }
    return 0;
}

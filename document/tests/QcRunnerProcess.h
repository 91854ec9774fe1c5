#pragma once
// One orvalis_qc_runner process (the program beside the test binary): the program's shell run on one command line
// after another in one process, as `orvalis` runs it on each. Started at the first run; ended with this object, or
// at once when a run ends it or takes too long (the next run starts another). An end of its own that is not a clean
// one (a crash, a sanitizer's report as it exits) fails the test with what it wrote.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <memory>
#include <gtest/gtest.h>

class QcRunnerProcess
{
public:
    // environment: the program's; errorsFile: where a run's stderr goes while it runs.
    QcRunnerProcess(QProcessEnvironment environment, QString errorsFile)
        : m_environment(std::move(environment)), m_errorsFile(std::move(errorsFile))
    {
    }
    ~QcRunnerProcess() { stop(); }
    QcRunnerProcess(const QcRunnerProcess&) = delete;
    QcRunnerProcess& operator=(const QcRunnerProcess&) = delete;

    static QString program() { return QCoreApplication::applicationDirPath() + QStringLiteral("/orvalis_qc_runner"); }

    struct Run
    {
        bool finished = false; // false when it took too long
        bool runnerEnded = false; // the run ended the runner (a crash, a sanitizer's report): its status is the runner's
        QProcess::ExitStatus exitStatus = QProcess::NormalExit;
        int status = -1;
        QString errors; // what the run wrote to stderr
    };

    // A run of the program's shell on this command line (one line), to its end or for at most timeoutMsecs.
    Run run(const QString& commandLine, int timeoutMsecs)
    {
        Run run;
        if (!m_process && !start()) {
            run.finished = true;
            run.runnerEnded = true;
            run.errors = QStringLiteral("orvalis_qc_runner did not start: ") + m_startError;
            return run;
        }
        m_process->readAllStandardError(); // what it wrote between runs
        m_process->write(commandLine.toUtf8() + '\n');
        QElapsedTimer clock;
        clock.start();
        QByteArray answer;
        for (;;) {
            answer += m_process->readAllStandardOutput();
            const qsizetype headerEnd = answer.indexOf('\n');
            if (headerEnd >= 0) {
                const QList<QByteArray> header = answer.left(headerEnd).split(' ');
                bool statusRead = false, countRead = false;
                const int status = header.size() == 2 ? header[0].toInt(&statusRead) : 0;
                const qsizetype count = header.size() == 2 ? header[1].toLongLong(&countRead) : 0;
                if (!statusRead || !countRead || count < 0) {
                    kill();
                    run.finished = true;
                    run.runnerEnded = true;
                    run.errors = QStringLiteral("orvalis_qc_runner answered \"%1\"").arg(QString::fromUtf8(answer.left(200)));
                    return run;
                }
                if (answer.size() - headerEnd - 1 >= count) {
                    run.finished = true;
                    run.status = status;
                    run.errors = QString::fromLocal8Bit(answer.mid(headerEnd + 1, count));
                    return run;
                }
            }
            if (m_process->state() == QProcess::NotRunning)
                return ended();
            const qint64 left = timeoutMsecs - clock.elapsed();
            if (left <= 0) {
                kill();
                return run; // not finished
            }
            if (!m_process->waitForReadyRead(int(left)) && m_process->state() == QProcess::NotRunning &&
                m_process->bytesAvailable() == 0)
                return ended();
        }
    }

private:
    bool start()
    {
        m_process = std::make_unique<QProcess>();
        m_process->setProcessEnvironment(m_environment);
        m_process->start(program(), {m_errorsFile});
        if (m_process->waitForStarted(60000))
            return true;
        m_startError = m_process->errorString();
        m_process.reset();
        return false;
    }

    // The runner ended during the run: the run's status is the process's, its errors what it wrote.
    Run ended()
    {
        m_process->waitForFinished();
        Run run;
        run.finished = true;
        run.runnerEnded = true;
        run.exitStatus = m_process->exitStatus();
        run.status = m_process->exitCode();
        QFile errors(m_errorsFile);
        if (errors.open(QIODevice::ReadOnly))
            run.errors = QString::fromLocal8Bit(errors.readAll());
        run.errors += QString::fromLocal8Bit(m_process->readAllStandardError());
        m_process.reset();
        return run;
    }

    void kill()
    {
        m_process->kill();
        m_process->waitForFinished();
        m_process.reset();
    }

    // The end of its requests: it ends.
    void stop()
    {
        if (!m_process)
            return;
        if (m_process->state() != QProcess::NotRunning) {
            m_process->closeWriteChannel();
            if (!m_process->waitForFinished(60000))
                return kill();
            if (m_process->exitStatus() != QProcess::NormalExit || m_process->exitCode() != 0)
                ADD_FAILURE() << "orvalis_qc_runner did not end cleanly (status " << m_process->exitCode() << ")\n"
                              << m_process->readAllStandardError().toStdString();
        }
        m_process.reset();
    }

    QProcessEnvironment m_environment;
    QString m_errorsFile;
    QString m_startError;
    std::unique_ptr<QProcess> m_process;
};

#pragma once
// The orvalis program beside the test binary, run headless as ./run runs it, with folders of its own in a private
// temporary folder: "appdata" (seeded by the program from the staged copy), "data" for the files it works on,
// "run" as its runtime folder (owner only), "tmp" as its temporary folder (TMPDIR), "config" and "documents";
// and no session bus. The runtime folder holds the program's hand-off socket, whose path Qt takes up to 106 bytes:
// when the private folder's path leaves no room for the socket's name (a temporary folder of a long path, as
// some runners have), "run" lies in a folder of its own in /tmp instead.
//
// The QC runs of runQcOn, whose point is what a run does rather than the program's start, share one process of the
// fixture's (QcRunnerProcess): the program's shell run on each command line in turn as `orvalis` runs it. With
// ORVALIS_TEST_QC_PROCESS=1 in the environment each starts the program itself.
#include "QcRunnerProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <unistd.h>

class ProgramRunFixture
{
public:
    ProgramRunFixture()
        : m_appData(m_dir.filePath(QStringLiteral("appdata")))
        , m_data(m_dir.filePath(QStringLiteral("data")))
        , m_runtime(runtimeFolder())
        , m_temp(m_dir.filePath(QStringLiteral("tmp")))
    {
        m_valid = m_dir.isValid() && QDir().mkpath(m_data) && QDir().mkpath(m_runtime) && QDir().mkpath(m_temp);
        if (m_valid)
            QFile::setPermissions(m_runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // True once the private folder and its data and runtime folders are there.
    bool isValid() const { return m_valid; }
    // The private folder, a path in it, and its folders.
    QString folder() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    const QString& appData() const { return m_appData; }
    const QString& data() const { return m_data; }
    const QString& runtime() const { return m_runtime; }
    const QString& temp() const { return m_temp; }

    // A file of the data folder by its name, and the names of the files there (hidden ones too).
    QString beside(const char* name) const { return m_data + QLatin1Char('/') + QLatin1String(name); }
    // The files and folders in the data folder, hidden ones too (a save's working folder left behind shows); not
    // named pipes or sockets.
    QStringList dataFiles() const
    {
        return QDir(m_data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // A copy of that file in the data folder, made once: a run writes its outputs beside it.
    QString copyInData(const QString& source) const
    {
        const QString copy = m_data + QLatin1Char('/') + QFileInfo(source).fileName();
        if (!QFileInfo::exists(copy)) {
            EXPECT_TRUE(QFile::copy(source, copy));
        }
        return copy;
    }

    static QString program() { return QCoreApplication::applicationDirPath() + QStringLiteral("/orvalis"); }

    // The text of a PDF (pdftotext), its ligatures spelled out and every run of white space one blank; empty when
    // pdftotext did not end.
    static QString printedText(const QString& pdf)
    {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        if (!text.waitForFinished(60000))
            return {};
        QString printed = QString::fromUtf8(text.readAllStandardOutput());
        printed.replace(QChar(0xFB01), QStringLiteral("fi")).replace(QChar(0xFB00), QStringLiteral("ff")).replace(QChar(0xFB02), QStringLiteral("fl"));
        return printed.simplified();
    }

    // The program's environment with its settings and data in appData.
    QProcessEnvironment environment(const QString& appData) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        env.insert(QStringLiteral("TMPDIR"), m_temp);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("ORVALIS_APPDATA"), appData);
        env.insert(QStringLiteral("ORVALIS_DOCUMENTS"), m_dir.filePath(QStringLiteral("documents")));
        // No session bus: the program runs without one (and says so in its log).
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("no-bus")));
        return env;
    }

    struct Options
    {
        // A run still going then is killed: far above any honest run, also a sanitizer build's on a busy machine.
        int timeoutMsecs = 180000;
        QString workingDirectory; // the test's own when empty
        // As another user when the test runs as the superuser (whom no permission binds): the private folder is
        // handed to that user first.
        bool asUser = false;
        // When set, a run killed for taking too long fails the test: "orvalis did not end: <what>".
        QString what;
        // Run in the started process before the program is executed (limits, signal dispositions).
        std::function<void()> inChild;
        // More variables of the program's environment ("NAME" to its value).
        QMap<QString, QString> environment;
        // Called once the program has started, before its end is waited for (with the started process).
        std::function<void(QProcess&)> whileRunning;
    };

    struct Result
    {
        bool finished = false; // false when it was killed for taking too long
        QProcess::ExitStatus exitStatus = QProcess::NormalExit;
        int status = -1;
        QString log; // the run's own app.log
        QString errors;
        qint64 msecs = 0;
    };

    // A QC run of command k on these bytes, written as the file `name` of the data folder. what: how a run killed
    // for taking too long is named.
    Result runQcOn(const QString& name, const QByteArray& bytes, int k, const QString& what) const
    {
        const QString file = m_data + QLatin1Char('/') + name;
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        const QString commandLine = QStringLiteral("/QC %1||%2").arg(file).arg(k);
        Options options;
        options.what = what;
        if (qEnvironmentVariableIntValue("ORVALIS_TEST_QC_PROCESS") == 1)
            return runProgram({commandLine}, options);
        return runInRunner(commandLine, options);
    }

    // orvalis with these arguments, to its end; its log is the one written during this run.
    Result runProgram(const QStringList& arguments, const Options& options) const
    {
        QFile::remove(m_appData + QStringLiteral("/app.log"));
        QString command = program();
        QStringList commandArguments = arguments;
        if (options.asUser && ::geteuid() == 0) {
            QStringList owned{QStringLiteral("-R"), QStringLiteral("65534:65534"), m_dir.path()};
            if (m_shortFolder)
                owned << m_shortFolder->path();
            EXPECT_EQ(QProcess::execute(QStringLiteral("chown"), owned), 0);
            commandArguments = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                           QStringLiteral("--clear-groups"), command} + commandArguments;
            command = QStringLiteral("setpriv");
        }
        QProcess process;
        QProcessEnvironment env = environment(m_appData);
        for (auto it = options.environment.cbegin(); it != options.environment.cend(); ++it)
            env.insert(it.key(), it.value());
        process.setProcessEnvironment(env);
        if (!options.workingDirectory.isEmpty())
            process.setWorkingDirectory(options.workingDirectory);
        if (options.inChild)
            process.setChildProcessModifier(options.inChild);
        QElapsedTimer clock;
        clock.start();
        process.start(command, commandArguments);
        if (options.whileRunning && process.waitForStarted(options.timeoutMsecs))
            options.whileRunning(process);
        Result run;
        if (!process.waitForFinished(options.timeoutMsecs)) {
            process.kill();
            process.waitForFinished();
            if (!options.what.isEmpty())
                ADD_FAILURE() << "orvalis did not end: " << options.what.toStdString();
            return run;
        }
        run.finished = true;
        run.msecs = clock.elapsed();
        run.exitStatus = process.exitStatus();
        run.status = process.exitCode();
        run.errors = QString::fromLocal8Bit(process.readAllStandardError());
        run.log = appLog();
        return run;
    }
    Result runProgram(const QStringList& arguments) const { return runProgram(arguments, Options{}); }

private:
    // The run's own app.log.
    QString appLog() const
    {
        QFile log(m_appData + QStringLiteral("/app.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    // A run of the program's shell in the fixture's runner; a run that ends the runner fails the test with what
    // it wrote (a sanitizer's report).
    Result runInRunner(const QString& commandLine, const Options& options) const
    {
        EXPECT_FALSE(commandLine.contains(QLatin1Char('\n'))) << commandLine.toStdString();
        if (!m_runner)
            m_runner = std::make_unique<QcRunnerProcess>(environment(m_appData), m_dir.filePath(QStringLiteral("qc-run-errors")));
        QFile::remove(m_appData + QStringLiteral("/app.log"));
        QElapsedTimer clock;
        clock.start();
        const QcRunnerProcess::Run done = m_runner->run(commandLine, options.timeoutMsecs);
        Result run;
        if (!done.finished) {
            if (!options.what.isEmpty())
                ADD_FAILURE() << "orvalis did not end: " << options.what.toStdString();
            return run;
        }
        if (done.runnerEnded)
            ADD_FAILURE() << "orvalis ended in the middle of its run: " << options.what.toStdString() << "\n"
                          << done.errors.toStdString();
        run.finished = true;
        run.msecs = clock.elapsed();
        run.exitStatus = done.exitStatus;
        run.status = done.status;
        run.errors = done.errors;
        run.log = appLog();
        return run;
    }

    QString runtimeFolder()
    {
        const QString inside = m_dir.filePath(QStringLiteral("run"));
        constexpr qsizetype socketPathRoom = 106; // what Qt's local server takes: it refuses a path of 107 bytes
        if (QFile::encodeName(inside).size() + qsizetype(sizeof("/ZelvanOrvalis_APPLICATION_MUTEX")) - 1 <= socketPathRoom)
            return inside;
        m_shortFolder = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/orvalis-run-XXXXXX"));
        return m_shortFolder->filePath(QStringLiteral("run"));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QTemporaryDir> m_shortFolder; // for the runtime folder, when m_dir's path is too long for it
    QString m_appData;
    QString m_data;
    QString m_runtime;
    QString m_temp;
    bool m_valid = false;
    mutable std::unique_ptr<QcRunnerProcess> m_runner; // the QC runs' process, from the first
};

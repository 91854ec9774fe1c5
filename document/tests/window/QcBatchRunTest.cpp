// The QC batch run of the program itself tells the truth: a run that did not do the analysis asked for says why
// on stderr and in its log, ends with a status other than 0 and leaves nothing beside its file; a run beside the
// user's open program runs on its own; a run that was stopped leaves nothing for good.
#include "ProgramRunFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>
#include <iostream>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class QcBatchRunTest : public ::testing::Test, protected ProgramRunFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(isValid()); }

    void TearDown() override
    {
        if (m_open.state() != QProcess::NotRunning) {
            m_open.kill();
            m_open.waitForFinished();
        }
    }

    // The lines of the shipped polarization example up to its table's units line, and the line after its rows.
    static QByteArray exampleHead()
    {
        QFile f(QStringLiteral(ORVALIS_TEST_EXAMPLE));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        const qsizetype table = all.indexOf("CURVE\tTABLE");
        qsizetype end = table;
        for (int line = 0; line < 3; ++line) // the table line, its prompts and its units
            end = all.indexOf('\n', end) + 1;
        return all.left(end);
    }
    static QByteArray exampleTail() { return "EXPERIMENTABORTED\tTOGGLE\tF\tExperiment Aborted\r\n"; }

    // The example with `rows` rows in its table.
    QString scanOfRows(const QString& name, int rows) const
    {
        QByteArray bytes = exampleHead();
        bytes.reserve(bytes.size() + qsizetype(rows) * 40);
        for (int i = 0; i < rows; ++i)
            bytes += "\t" + QByteArray::number(i) + "\t" + QByteArray::number(2 * i) + "\t" +
                     QByteArray::number(-0.87 + 0.002 * (i % 500), 'f', 5) + "\t" +
                     QByteArray::number(1e-3 * std::sinh(((i % 500) - 250) / 40.0), 'E', 6) + "\r\n";
        bytes += exampleTail();
        const QString path = data() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // A copy of the shipped example in the data folder: the run writes its outputs beside it.
    QString example() const { return copyInData(QStringLiteral(ORVALIS_TEST_EXAMPLE)); }

    // orvalis "/QC <file>||<number>": the script is the one the file's tag selects. As another user when asUser
    // is set and the test runs as the superuser (whom no permission binds): the folders are handed to that user.
    Result qc(const QString& file, const QString& number, bool asUser = false) const
    {
        Options options;
        options.timeoutMsecs = 120000;
        options.asUser = asUser;
        return qc(file, number, options);
    }
    Result qc(const QString& file, const QString& number, Options options) const
    {
        if (options.what.isEmpty())
            options.what = file;
        const Result result = runProgram({QStringLiteral("/QC ") + file + QStringLiteral("||") + number}, options);
        if (result.finished) {
            EXPECT_EQ(result.exitStatus, QProcess::NormalExit) << result.errors.toStdString();
        }
        return result;
    }

    // The user's program, open without a file, with a log of its own; true once it listens for hand-offs.
    bool openProgram()
    {
        m_open.setProcessEnvironment(environment(path(QStringLiteral("open-appdata"))));
        m_open.start(program(), {});
        if (!m_open.waitForStarted(30000))
            return false;
        const QString socket = runtime() + QStringLiteral("/ZelvanOrvalis_APPLICATION_MUTEX");
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000 && m_open.state() != QProcess::NotRunning) {
            if (QFileInfo::exists(socket) && QFileInfo::exists(path(QStringLiteral("open-appdata/app.log"))) &&
                readFile(path(QStringLiteral("open-appdata/app.log"))).contains("Exiting modMain Main"))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    // The partial reports of the example beside it, whatever their kind: the names runs write the report under.
    QStringList partialReports() const
    {
        return QDir(data())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
            .filter(QRegularExpression(QStringLiteral("^\\.Polarization\\.pdf\\.~printing")));
    }
    // orvalis "/QC <file>||0" started, not waited for.
    void startQc(QProcess& process, const QString& file) const
    {
        process.setProcessEnvironment(environment(appData()));
        process.start(program(), {QStringLiteral("/QC ") + file + QStringLiteral("||0")});
        ASSERT_TRUE(process.waitForStarted(30000));
    }
    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QProcess m_open;
};

// Each run that could not do what was asked: its status, its message in the log and on stderr, and nothing
// written beside its file.
TEST_F(QcBatchRunTest, ARunThatDidNotDoTheAnalysisFailsWithItsReasonAndLeavesNothing)
{
    const struct
    {
        const char* name;
        QString file;
        const char* number;
        QStringList said; // every text must be in the log and on stderr
    } cases[] = {
        {"more rows than a table holds", scanOfRows(QStringLiteral("Rows262145.DTA"), 262145), "1",
         {QStringLiteral("Failure allocating new rows."), beside("Rows262145.DTA")}},
        {"a table without rows, laid out", scanOfRows(QStringLiteral("HeaderOnly.DTA"), 0), "0",
         {QStringLiteral("holds no data rows"), beside("HeaderOnly.DTA")}},
        {"a table without rows, analysed", scanOfRows(QStringLiteral("HeaderOnly.DTA"), 0), "1",
         {QStringLiteral("Tafel Fit: no scan in the file")}},
        {"a number past the menu", example(), "3", {QStringLiteral("QC number 3 names no command of the menu")}},
        {"a negative number", example(), "-1", {QStringLiteral("QC number -1 names no command of the menu")}},
        {"a number that is no number", example(), "two", {QStringLiteral("the QC number \"two\" is not a number")}},
        {"no number", example(), "", {QStringLiteral("the QC number \"\" is not a number")}},
    };
    for (const auto& c : cases) {
        const QStringList before = dataFiles();
        const Result run = qc(c.file, QString::fromLatin1(c.number));
        EXPECT_NE(run.status, 0) << c.name << "\n" << run.log.toStdString();
        for (const QString& text : c.said) {
            EXPECT_TRUE(run.log.contains(text)) << c.name << ": " << text.toStdString() << "\n" << run.log.toStdString();
            EXPECT_TRUE(run.errors.contains(text)) << c.name << ": " << text.toStdString() << "\n" << run.errors.toStdString();
        }
        EXPECT_TRUE(run.log.contains(QStringLiteral("\nQC: nothing written: "))) << c.name << "\n" << run.log.toStdString();
        EXPECT_EQ(dataFiles(), before) << c.name;
    }
}

// A run that did what was asked shows the analysis's summary, as the status panel would, in its log and on
// stderr: the Tafel fit of the example with its corrosion potential.
TEST_F(QcBatchRunTest, TheAnalysisSummaryIsInTheLogAndOnStderr)
{
    const Result run = qc(example(), QStringLiteral("1"));
    ASSERT_EQ(run.status, 0) << run.log.toStdString();
    EXPECT_TRUE(run.log.contains(QStringLiteral("\nNotify: Tafel Fit: Ecorr = "))) << run.log.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("orvalis: Notify: Tafel Fit: Ecorr = "))) << run.errors.toStdString();
    EXPECT_EQ(dataFiles(), QStringList({"Polarization.DTA", "Polarization.ZData", "Polarization.pdf"}));
}

// The user's program is open: a QC run is not handed to it, runs on its own and ends with its own status; the
// open program sees nothing of it and stays open.
TEST_F(QcBatchRunTest, ARunBesideTheOpenProgramRunsOnItsOwn)
{
    ASSERT_TRUE(openProgram()) << readFile(path(QStringLiteral("open-appdata/app.log"))).toStdString();
    const Result good = qc(example(), QStringLiteral("1"));
    EXPECT_EQ(good.status, 0) << good.log.toStdString();
    EXPECT_TRUE(good.log.contains(QStringLiteral("\nQC: saved ") + beside("Polarization.ZData"))) << good.log.toStdString();
    EXPECT_EQ(dataFiles(), QStringList({"Polarization.DTA", "Polarization.ZData", "Polarization.pdf"}));
    const Result bad = qc(example(), QStringLiteral("x"));
    EXPECT_NE(bad.status, 0) << bad.log.toStdString();
    EXPECT_TRUE(bad.log.contains(QStringLiteral("is not a number"))) << bad.log.toStdString();

    EXPECT_EQ(m_open.state(), QProcess::Running) << "the open program goes on";
    const QByteArray openLog = readFile(path(QStringLiteral("open-appdata/app.log")));
    EXPECT_FALSE(openLog.contains("Message box:")) << openLog.toStdString();
    EXPECT_FALSE(openLog.contains("/QC")) << openLog.toStdString();
    // The open program still takes a hand-off of its own user.
    EXPECT_TRUE(QFileInfo::exists(runtime() + QStringLiteral("/ZelvanOrvalis_APPLICATION_MUTEX")));
}

// The saved document of a first run, opened by a second through a path with "..", is saved over itself.
TEST_F(QcBatchRunTest, ADocumentOpenedThroughDotDotIsSavedOverItself)
{
    ASSERT_EQ(qc(example(), QStringLiteral("1")).status, 0);
    const QString dotted = data() + QStringLiteral("/../data/Polarization.ZData");
    const Result run = qc(dotted, QStringLiteral("0"));
    EXPECT_EQ(run.status, 0) << run.log.toStdString();
    EXPECT_FALSE(run.log.contains(QStringLiteral("File already in use."))) << run.log.toStdString();
    EXPECT_TRUE(run.log.contains(QStringLiteral("\nQC: saved "))) << run.log.toStdString();
    EXPECT_EQ(dataFiles(), QStringList({"Polarization.DTA", "Polarization.ZData", "Polarization.pdf"}));
}

// A run stopped while printing leaves its partial report; the next run of the file takes it away, whatever its
// outcome. A report that may not be written is refused like a document that may not be written.
TEST_F(QcBatchRunTest, APartialReportGoesAndAReadOnlyReportIsRefused)
{
    const QString file = example();
    // A run killed once its partial report is there (a few tries: the printing is short).
    for (int attempt = 0; attempt < 5 && partialReports().isEmpty(); ++attempt) {
        QProcess process;
        startQc(process, file);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000 && partialReports().isEmpty() && !process.waitForFinished(1)) {
        }
        if (process.state() == QProcess::Running)
            ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished();
        QFile::remove(beside("Polarization.ZData"));
        QFile::remove(beside("Polarization.pdf"));
    }
    if (partialReports().isEmpty()) { // never caught: what such a run leaves, made by hand
        QFile f(beside(".Polarization.pdf.~printing"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 cut short");
    }
    const Result failed = qc(file, QStringLiteral("9"));
    EXPECT_NE(failed.status, 0);
    EXPECT_EQ(dataFiles(), QStringList({"Polarization.DTA"}));

    const Result good = qc(file, QStringLiteral("0"));
    ASSERT_EQ(good.status, 0) << good.log.toStdString();
    EXPECT_EQ(dataFiles(), QStringList({"Polarization.DTA", "Polarization.ZData", "Polarization.pdf"}));

    // Read-only outputs, each alone: refused with its reason, kept as they were.
    for (const char* name : {"Polarization.pdf", "Polarization.ZData"}) {
        ASSERT_EQ(::chmod(QFile::encodeName(beside(name)).constData(), 0444), 0);
        const QByteArray before = readFile(beside(name));
        const Result run = qc(file, QStringLiteral("0"), true);
        EXPECT_NE(run.status, 0) << name << "\n" << run.log.toStdString();
        EXPECT_TRUE(run.log.contains(QStringLiteral("may not be written"))) << name << "\n" << run.log.toStdString();
        EXPECT_EQ(readFile(beside(name)), before) << name;
        EXPECT_EQ(QDir(data()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".~")), QStringList()) << name;
        ASSERT_EQ(::chmod(QFile::encodeName(beside(name)).constData(), 0644), 0);
    }
}

// A named pipe of the user's own at any hidden name the run writes under ends the run at once with its reason and
// status 1; nothing is written and the pipe is left as it was.
TEST_F(QcBatchRunTest, ANamedPipeAtAHiddenNameEndsTheRunAtOnce)
{
    const QString file = example();
    const Result plain = qc(file, QStringLiteral("0"));
    ASSERT_EQ(plain.status, 0) << plain.log.toStdString();
    ASSERT_TRUE(QFile::remove(beside("Polarization.ZData")) && QFile::remove(beside("Polarization.pdf")));
    for (const char* name : {".Polarization.pdf.~printing"}) {
        const QByteArray pipe = QFile::encodeName(beside(name));
        ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0) << name;
        Options options;
        options.timeoutMsecs = 60000;
        const Result run = qc(file, QStringLiteral("0"), options);
        ASSERT_TRUE(run.finished) << name;
        EXPECT_EQ(run.status, 1) << name << "\n" << run.log.toStdString();
        // A bound that only catches a wait (a pipe nobody opens would hold the run until it is killed): the run
        // ends within a few seconds of a run without the pipe, even in a sanitizer build on a busy machine. The
        // time is printed, since a release build ends it in well under a second.
        EXPECT_LT(run.msecs, plain.msecs + 5000) << name;
        std::cout << name << ": " << run.msecs << " ms (a run without the pipe: " << plain.msecs << " ms)\n";
        const QString said = beside(name) + QStringLiteral("\" is in the way and was left alone: it is a named pipe");
        EXPECT_TRUE(run.log.contains(said)) << name << "\n" << run.log.toStdString();
        EXPECT_TRUE(run.errors.contains(said)) << name << "\n" << run.errors.toStdString();
        EXPECT_EQ(dataFiles(), QStringList({"Polarization.DTA"})) << name;
        struct stat st = {};
        EXPECT_TRUE(::lstat(pipe.constData(), &st) == 0 && S_ISFIFO(st.st_mode)) << name;
        ASSERT_EQ(::unlink(pipe.constData()), 0);
    }
}

// A link put in place of the partial report while the report is printed: the file it points to keeps what it
// held, and the report is written where it belongs, as a file of its own.
TEST_F(QcBatchRunTest, ALinkSwappedInWhilePrintingWritesNothingElsewhere)
{
    const QString file = example();
    const QString other = path(QStringLiteral("Other.txt"));
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own text");
    }
    bool swapped = false;
    for (int attempt = 0; attempt < 5 && !swapped; ++attempt) {
        QProcess process;
        startQc(process, file);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000 && !swapped && !process.waitForFinished(1)) {
            const QStringList parts = partialReports();
            if (parts.isEmpty())
                continue;
            const QByteArray link = QFile::encodeName(beside(".link"));
            ASSERT_EQ(::symlink(QFile::encodeName(other).constData(), link.constData()), 0);
            ASSERT_EQ(::rename(link.constData(), QFile::encodeName(data() + QLatin1Char('/') + parts.first()).constData()), 0);
            swapped = true;
        }
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        EXPECT_EQ(readFile(other), QByteArray("the user's own text"));
        const QFileInfo report(beside("Polarization.pdf"));
        EXPECT_TRUE(report.isFile() && !report.isSymLink()) << attempt;
        EXPECT_TRUE(readFile(report.filePath()).startsWith("%PDF")) << attempt;
        for (const QString& part : partialReports()) // a link that came too late for the run to see it
            QFile::remove(data() + QLatin1Char('/') + part);
    }
    EXPECT_TRUE(swapped) << "the partial report was never seen";
}

// A save cut off by the limit on file sizes (EFBIG, as a full disk or an exceeded quota cut it off) ends the run
// with status 1 and its reason, without a question, and the document saved before keeps what it held.
TEST_F(QcBatchRunTest, ASaveCutOffByTheFileSizeLimitEndsTheRunAndKeepsTheOldFile)
{
    const QString file = example();
    ASSERT_EQ(qc(file, QStringLiteral("0")).status, 0);
    const QByteArray before = readFile(beside("Polarization.ZData"));
    ASSERT_GT(before.size(), 16384);
    const rlim_t limit = rlim_t(before.size() / 2);
    Options options;
    options.timeoutMsecs = 60000;
    options.inChild = [limit] {
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails with EFBIG
        const rlimit size{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &size);
    };
    const Result run = qc(file, QStringLiteral("0"), options);
    ASSERT_TRUE(run.finished) << "the run waits";
    EXPECT_EQ(run.status, 1) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("QC: not saved ") + beside("Polarization.ZData"))) << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(QStringLiteral("Save changes"))) << run.errors.toStdString();
    EXPECT_EQ(readFile(beside("Polarization.ZData")), before);
    EXPECT_EQ(dataFiles(), QStringList({"Polarization.DTA", "Polarization.ZData", "Polarization.pdf"}));
}

// Another user of the document's folder could put a link under any name that the save writes under there, so
// the save writes none: SQLite writes the new document and its journal in a folder of the save's own, and the
// document's folder sees only that folder come and go and the document arrive by a rename, on a first save and on
// a save over the document. A working folder that a killed run of the user's left goes; one that is another
// user's, or what lies under the names saves used before, stands in no save's way and is left alone.
TEST_F(QcBatchRunTest, TheSaveWritesNoFileInTheDocumentsFolder)
{
    const QString file = example();
    const QString victim = beside("Other.txt");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own text");
    }
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(data()).constData(), IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_DELETE), 0);
    // What the folder saw, as "<what> <name>"; names of the document only.
    const auto seen = [watch] {
        QStringList events;
        alignas(inotify_event) char buffer[64 * 1024];
        ssize_t n;
        while ((n = ::read(watch, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                const QString name = event->len ? QFile::decodeName(event->name) : QString();
                at += sizeof(inotify_event) + event->len;
                if (!name.contains(QStringLiteral("Polarization.ZData")))
                    continue;
                const QString folder = event->mask & IN_ISDIR ? QStringLiteral("folder ") : QString();
                if (event->mask & IN_CREATE)
                    events << QStringLiteral("created ") + folder + name;
                if (event->mask & IN_MODIFY)
                    events << QStringLiteral("written ") + folder + name;
                if (event->mask & IN_MOVED_TO)
                    events << QStringLiteral("renamed to ") + folder + name;
                if (event->mask & IN_DELETE)
                    events << QStringLiteral("removed ") + folder + name;
            }
        }
        return events;
    };
    // Before the save over the document: what lies under the names saves used before and folders like the save's.
    const bool asRoot = ::geteuid() == 0;
    const auto plant = [&] {
        ASSERT_EQ(::link(QFile::encodeName(victim).constData(), QFile::encodeName(beside(".Polarization.ZData.~saving.~new")).constData()), 0);
        ASSERT_EQ(::mkfifo(QFile::encodeName(beside(".Polarization.ZData.~saving")).constData(), 0600), 0);
        ASSERT_TRUE(QDir().mkpath(beside(".Polarization.ZData.~Killed/.Polarization.ZData.~Nested")));
        {
            QFile f(beside(".Polarization.ZData.~Killed/Polarization.ZData"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("half a document");
        }
        if (asRoot) {
            ASSERT_TRUE(QDir().mkpath(beside(".Polarization.ZData.~Others")));
            ASSERT_EQ(::chown(QFile::encodeName(beside(".Polarization.ZData.~Others")).constData(), 65534, 65534), 0);
        }
    };
    for (const char* save : {"first save", "save over the document"}) {
        if (save == std::string("save over the document")) {
            plant();
            seen(); // the test's own doing
        }
        const Result run = qc(file, QStringLiteral("0"));
        ASSERT_EQ(run.status, 0) << save << "\n" << run.log.toStdString();
        const QStringList events = seen();
        std::cout << save << ": " << events.join(QStringLiteral(", ")).toStdString() << "\n";
        QStringList made, removed;
        for (const QString& event : events) {
            if (event.startsWith(QStringLiteral("created folder ")))
                made << event.section(QLatin1Char(' '), 2);
            else if (event.startsWith(QStringLiteral("removed folder ")))
                removed << event.section(QLatin1Char(' '), 2);
            else
                EXPECT_EQ(event.toStdString(), "renamed to Polarization.ZData") << save;
        }
        EXPECT_EQ(events.count(QStringLiteral("renamed to Polarization.ZData")), 1) << save;
        ASSERT_FALSE(made.isEmpty()) << save;
        removed.removeAll(QStringLiteral(".Polarization.ZData.~Killed"));
        EXPECT_EQ(removed, made) << save;
        for (const QString& name : made)
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\.Polarization\\.ZData\\.~[A-Za-z0-9]{6}$")).match(name).hasMatch()) << name.toStdString();
    }
    ::close(watch);
    QStringList left{".Polarization.ZData.~saving.~new", "Other.txt",
                     "Polarization.DTA", "Polarization.ZData", "Polarization.pdf"};
    if (asRoot)
        left << ".Polarization.ZData.~Others";
    left.sort();
    EXPECT_EQ(dataFiles(), left);
    EXPECT_EQ(readFile(victim), QByteArray("the user's own text"));
    struct stat st = {};
    EXPECT_TRUE(::lstat(QFile::encodeName(beside(".Polarization.ZData.~saving")).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
}

// In a folder that everyone may write (sticky, as /tmp), another user's file or named pipe under the partial
// report's name stands in no run's way and is left alone; a partial report of the user's own that a stopped
// run left still goes.
TEST_F(QcBatchRunTest, AnotherUsersPartialReportStandsInNobodysWay)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's file is made through setpriv, which needs the superuser";
    const QString file = example();
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(data()).constData(), 01777), 0);
    const QString planted = beside(".Polarization.pdf.~printing");
    const QStringList asOther{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")};
    const QStringList makeFile{QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("printf 'not yours' > \"$0\""), planted};
    const QStringList makePipe{QStringLiteral("mkfifo"), planted};
    for (const QStringList& make : {makeFile, makePipe}) {
        ASSERT_EQ(QProcess::execute(QStringLiteral("setpriv"), asOther + make), 0) << make.first().toStdString();
        const QString stale = beside(".Polarization.pdf.~printing-stale0");
        {
            QFile f(stale);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4 cut short");
        }
        const Result run = qc(file, QStringLiteral("0"));
        EXPECT_EQ(run.status, 0) << make.first().toStdString() << "\n" << run.log.toStdString();
        struct stat st = {};
        ASSERT_EQ(::lstat(QFile::encodeName(beside("Polarization.pdf")).constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) << make.first().toStdString();
        EXPECT_TRUE(readFile(beside("Polarization.pdf")).startsWith("%PDF"));
        ASSERT_EQ(::lstat(QFile::encodeName(planted).constData(), &st), 0) << make.first().toStdString();
        EXPECT_EQ(st.st_uid, uid_t(65534));
        if (make == makeFile) {
            EXPECT_EQ(readFile(planted), QByteArray("not yours"));
        }
        EXPECT_EQ(partialReports(), QStringList({".Polarization.pdf.~printing"})) << make.first().toStdString();
        ASSERT_TRUE(QFile::remove(planted));
    }
}

} // namespace

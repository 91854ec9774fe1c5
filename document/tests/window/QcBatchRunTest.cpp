// The QC batch run of the program itself tells the truth: a run that did not do the analysis asked for says why
// on stderr and in its log, ends with a status other than 0 and leaves nothing beside its file; a run beside the
// user's open program runs on its own; a run that was stopped leaves nothing for good.
#include "ProgramRunFixture.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <memory>
#include <sched.h>
#include <sqlite3.h>
#include <cstdio>
#include <cstdlib>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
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

    // The folders laid out for another user: he reaches the test's folders, and may write `shared` (not sticky).
    void openToOthers(const QString& shared) const
    {
        ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    }

    // The lines of the shipped polarization example (of the older dialect, or the version-3 one) up to its table's
    // units line, and the line after its rows.
    static QByteArray exampleHead(bool version3)
    {
        QFile f(version3 ? TestSupport::sourcePath(QStringLiteral("data/examples/Polarization.DTA")).replace(QStringLiteral(".DTA"), QStringLiteral("3.DTA"))
                         : TestSupport::sourcePath(QStringLiteral("data/examples/Polarization.DTA")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        const qsizetype table = all.indexOf(version3 ? "\nCURVE\r\n" : "CURVE\tTABLE");
        qsizetype end = table + (version3 ? 1 : 0);
        for (int line = 0; line < 3; ++line) // the table line, its prompts and its units
            end = all.indexOf('\n', end) + 1;
        return all.left(end);
    }
    static QByteArray exampleTail(bool version3)
    {
        return version3 ? "EXPERIMENTABORTED\tF\tExperiment Aborted\r\n" : "EXPERIMENTABORTED\tTOGGLE\tF\tExperiment Aborted\r\n";
    }

    // The example with `rows` rows in its table.
    QString scanOfRows(const QString& name, int rows, bool version3 = false) const
    {
        QByteArray bytes = exampleHead(version3);
        bytes.reserve(bytes.size() + qsizetype(rows) * 40);
        for (int i = 0; i < rows; ++i)
            bytes += "\t" + QByteArray::number(i) + "\t" + QByteArray::number(2 * i) + "\t" +
                     QByteArray::number(-0.87 + 0.002 * (i % 500), 'f', 5) + "\t" +
                     QByteArray::number(1e-3 * std::sinh(((i % 500) - 250) / 40.0), 'E', 6) + "\r\n";
        bytes += exampleTail(version3);
        const QString path = data() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // A copy of the shipped example in the data folder: the run writes its outputs beside it.
    QString example() const { return copyInData(TestSupport::sourcePath(QStringLiteral("data/examples/Polarization.DTA"))); }

    // orvalis "/QC <file>||<number>": the script is the one the file's tag selects. As another user when asUser
    // is set and the test runs as the superuser (whom no permission binds): the folders are handed to that user.
    Result qc(const QString& file, const QString& number, bool asUser = false) const
    {
        Options options;
        options.timeoutMsecs = 180000;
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
        while (clock.elapsed() < 180000 && m_open.state() != QProcess::NotRunning) {
            if (QFileInfo::exists(socket) && QFileInfo::exists(path(QStringLiteral("open-appdata/app.log"))) &&
                readFile(path(QStringLiteral("open-appdata/app.log"))).contains("Exiting modMain Main"))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    // What lies beside the example under the names of partial reports, whatever its kind: the folders runs write
    // the report in (".Polarization.pdf.~XXXXXX"), and the names older builds wrote it under
    // (".Polarization.pdf.~printing", followed by "-XXXXXX").
    QStringList partialReports() const
    {
        return QDir(data())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
            .filter(QRegularExpression(QStringLiteral("^\\.Polarization\\.pdf\\.~")));
    }
    // The folders of partial reports of today's runs among them.
    QStringList partialReportFolders() const
    {
        return partialReports().filter(QRegularExpression(QStringLiteral("^\\.Polarization\\.pdf\\.~[A-Za-z0-9]{6}$")));
    }
    // The folders of the program's own runs in the temporary folder (whatever the form of their names).
    QStringList runFolders() const
    {
        return QDir(temp())
            .entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
            .filter(QRegularExpression(QStringLiteral("^orvalis-"), QRegularExpression::CaseInsensitiveOption));
    }
    // orvalis "/QC <file>||0" started, not waited for; when stopBeforePrinting is set, the run stops itself once its
    // folder in the temporary folder is made, just before it prints.
    void startQc(QProcess& process, const QString& file, bool stopBeforePrinting = false) const
    {
        QProcessEnvironment env = environment(appData());
        if (stopBeforePrinting)
            env.insert(StopBeforePrinting, QStringLiteral("1"));
        process.setProcessEnvironment(env);
        process.start(program(), {QStringLiteral("/QC ") + file + QStringLiteral("||0")});
        ASSERT_TRUE(process.waitForStarted(30000));
    }
    // The variable that has a run stop itself just before it prints (SIGSTOP; SIGCONT lets it go on).
    static inline const QString StopBeforePrinting = QStringLiteral("ORVALIS_TEST_STOP_BEFORE_PRINTING");
    // Waits until the process has stopped itself; false when it ended first, or did not stop within a time far
    // above any run's (then it is a failure of the test).
    static bool waitUntilStopped(qint64 pid)
    {
        const QString stat = QStringLiteral("/proc/%1/stat").arg(pid);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 180000) {
            const QByteArray line = readFile(stat);
            const qsizetype name = line.lastIndexOf(')'); // the state follows the program's name in parentheses
            if (name < 0 || line.size() < name + 3)
                return false;
            const char state = line.at(name + 2);
            if (state == 'T' || state == 't')
                return true;
            if (state == 'Z' || state == 'X')
                return false;
            QThread::msleep(20);
        }
        ADD_FAILURE() << "the run did not stop before printing";
        return false;
    }
    // A run of file killed just before it prints, its partial report's folder made beside the report: the name of
    // the folder it left there, empty when none (a failure of the test). As the user of qc() when asUser is set.
    QString killedBeforePrinting(const QString& file, bool asUser = false) const
    {
        const QStringList before = partialReportFolders();
        Options options;
        options.asUser = asUser;
        options.environment.insert(StopBeforePrinting, QStringLiteral("1"));
        options.whileRunning = [](QProcess& process) {
            waitUntilStopped(process.processId());
            ::kill(pid_t(process.processId()), SIGKILL);
        };
        runProgram({QStringLiteral("/QC ") + file + QStringLiteral("||0")}, options);
        QStringList left = partialReportFolders();
        for (const QString& name : before)
            left.removeAll(name);
        EXPECT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
        return left.size() == 1 ? left.first() : QString();
    }
    // The folder in the temporary folder of the run of that process ("orvalis-<pid>-XXXXXX"); empty when none.
    QString runFolderOf(qint64 pid) const
    {
        const QStringList own = runFolders().filter(QRegularExpression(QStringLiteral("^orvalis-%1-").arg(pid)));
        return own.size() == 1 ? own.first() : QString();
    }
    // The other user of the folders that everyone may write: uid and gid 54321, in the group of the user who runs
    // the program (65534) as colleagues sharing files are. Runs command as that user; its exit status.
    static int asOtherUser(const QStringList& command)
    {
        return QProcess::execute(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=54321"), QStringLiteral("--regid=54321"),
                                                                         QStringLiteral("--groups=65534")} + command);
    }
    // Why the run and the other user cannot be two users here; null when they can.
    static const char* whyNotTwoUsers()
    {
        if (::geteuid() != 0)
            return "the run and the other user are two users through setpriv, which needs the superuser";
        if (asOtherUser({QStringLiteral("true")}) != 0)
            return "setpriv cannot run a command as another user here";
        return nullptr;
    }
    // Every file and folder under folder (links not followed), each with what it holds ("<folder>" for a folder,
    // "-> <target>" for a link), one a line in order: what must stay as it was.
    static QString contentsOf(const QString& folder)
    {
        QStringList lines;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo entry = it.nextFileInfo();
            const QString name = entry.filePath().mid(folder.size() + 1);
            if (entry.isSymLink())
                lines << name + QStringLiteral(" -> ") + entry.symLinkTarget();
            else if (entry.isDir())
                lines << name + QStringLiteral(" <folder>");
            else
                lines << name + QStringLiteral(": ") + QString::fromUtf8(readFile(entry.filePath()));
        }
        lines.sort();
        return lines.join(QLatin1Char('\n'));
    }
    // A folder of the user's own, three levels deep, with a file at each level.
    static void makeUsersFolder(const QString& folder)
    {
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/plans/2026")));
        for (const char* name : {"/notes.txt", "/plans/budget.txt", "/plans/2026/march.txt"}) {
            QFile f(folder + QLatin1String(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("the user's own ") + name);
        }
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
         {QStringLiteral("could not be read: it has more rows than the 262,144 a table holds."), beside("Rows262145.DTA")}},
        {"a table without rows, laid out", scanOfRows(QStringLiteral("HeaderOnly.DTA"), 0), "0",
         {QStringLiteral("holds no data rows"), beside("HeaderOnly.DTA")}},
        {"a table without rows, analysed", scanOfRows(QStringLiteral("HeaderOnly.DTA"), 0), "1",
         {QStringLiteral("Tafel Fit: no scan in the file")}},
        {"a number past the menu", example(), "3", {QStringLiteral("QC number 3 names no command of the menu")}},
        {"a negative number", example(), "-1", {QStringLiteral("QC number -1 names no command of the menu")}},
        {"a number that is no number", example(), "two", {QStringLiteral("the QC number \"two\" is not a whole number")}},
        {"no number", example(), "", {QStringLiteral("the QC number \"\" is not a whole number")}},
        {"a number with decimals", example(), "2.5", {QStringLiteral("the QC number \"2.5\" is not a whole number")}},
        {"a whole number with decimals", example(), "2.0", {QStringLiteral("the QC number \"2.0\" is not a whole number")}},
        {"a number with an exponent", example(), "1e0", {QStringLiteral("the QC number \"1e0\" is not a whole number")}},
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

// A table one row past the limit, in either dialect: one message names the limit and the table (not the table's
// own text of a failed allocation, nor the same message again each time the document reads the table).
TEST_F(QcBatchRunTest, ATablePastTheRowLimitIsSaidOnceWithTheLimit)
{
    for (const bool version3 : {false, true}) {
        const QString name = version3 ? QStringLiteral("Rows262145v3.DTA") : QStringLiteral("Rows262145.DTA");
        const Result run = qc(scanOfRows(name, 262145, version3), QStringLiteral("1"));
        EXPECT_EQ(run.status, 1) << name.toStdString() << "\n" << run.log.toStdString();
        const QStringList boxes = run.log.split(QLatin1Char('\n')).filter(QStringLiteral("Message box: "));
        ASSERT_EQ(boxes.size(), 1) << name.toStdString() << "\n" << run.log.toStdString();
        for (const QString& text : {QStringLiteral("CURVE"), name,
                                    QStringLiteral("could not be read: it has more rows than the 262,144 a table holds.")})
            EXPECT_TRUE(boxes[0].contains(text)) << text.toStdString() << "\n" << boxes[0].toStdString();
        EXPECT_FALSE(run.log.contains(QStringLiteral("Failure allocating"))) << run.log.toStdString();
        EXPECT_FALSE(run.errors.contains(QStringLiteral("Failure allocating"))) << run.errors.toStdString();
    }
}

// A data file with a line longer than any line of a data file (the file one huge line, or such a line after
// lines that read) is refused at that line, in either dialect: status 1 and a message naming the file and the
// line. It costs little memory: the run keeps within an address space of 1,000,000 KiB. The files are sparse,
// so the disk holds next to nothing of them.
TEST_F(QcBatchRunTest, AHugeLineIsRefusedAtOnceWithItsNumberInLittleMemory)
{
    QByteArray version3Settings = exampleHead(true);
    version3Settings.truncate(version3Settings.indexOf("VINIT"));
    const struct
    {
        const char* name;
        const char* file;
        QByteArray head; // the lines before the huge one
        qint64 size;
        QString said;
    } cases[] = {
        {"500 MB of NUL bytes", "Nul500MB.DTA", QByteArray(), 500000000,
         QStringLiteral("' could not be read: its line 1 is longer than 1,048,576 bytes")},
        {"an older-dialect file of 2 GB", "Older2GB.DTA", exampleHead(false), 2000000000,
         QStringLiteral("' could not be read: its line 24 is longer than 1,048,576 bytes")},
        {"a version-3 file of 2 GB, among its settings", "Settings2GB.DTA", version3Settings, 2000000000,
         QStringLiteral(", line 9: the line is longer than 1,048,576 bytes")},
        {"a version-3 file of 2 GB, among a table's rows", "Rows2GB.DTA", exampleHead(true) + "\t0\t1\t-0.25\t1E-05\r\n", 2000000000,
         QStringLiteral(", line 24: the line is longer than 1,048,576 bytes")},
    };
    for (const auto& c : cases) {
        const QString path = beside(c.file);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(c.head), c.head.size());
            ASSERT_TRUE(f.resize(c.size)) << c.name;
        }
        Options options;
#if defined(ORVALIS_ADDRESS_SANITIZER)
        std::cout << c.name << ": run without the limit on its address space, which the address sanitizer's shadow "
                             "memory alone exceeds\n";
#else
        options.inChild = [] {
            constexpr rlim_t addressSpace = rlim_t(1000000) * 1024; // ulimit -v 1000000
            const rlimit limit{addressSpace, addressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
        };
#endif
        const Result run = qc(path, QStringLiteral("0"), options);
        ASSERT_TRUE(run.finished) << c.name;
        EXPECT_EQ(run.status, 1) << c.name << "\n" << run.errors.toStdString();
        const QStringList boxes = run.log.split(QLatin1Char('\n')).filter(QStringLiteral("Message box: "));
        ASSERT_EQ(boxes.size(), 1) << c.name << "\n" << run.log.toStdString();
        EXPECT_TRUE(boxes[0].contains(path + c.said)) << c.name << "\n" << boxes[0].toStdString();
        EXPECT_TRUE(run.errors.contains(c.said)) << c.name << "\n" << run.errors.toStdString();
        EXPECT_EQ(dataFiles(), QStringList{QLatin1String(c.file)}) << c.name;
        ASSERT_TRUE(QFile::remove(path));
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

// The tables' runs of one process (runQcOn) are the program's own: one after another in the same runner, each
// gives what a start of the program gives for its command line (status, stderr, log and the files beside it), an
// analysis, a layout, a refused number and a refused file alike.
TEST_F(QcBatchRunTest, RunsInOneProcessGiveWhatTheProgramGives)
{
    QFile source(TestSupport::sourcePath(QStringLiteral("data/examples/Polarization.DTA")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray polarization = source.readAll();
    const QByteArray headerOnly = exampleHead(false) + exampleTail(false);
    const struct
    {
        const char* what;
        const QByteArray& bytes;
        int number;
    } cases[] = {
        {"the Tafel fit", polarization, 1}, {"the polarization resistance", polarization, 2},
        {"the layout alone", polarization, 0}, {"a number past the menu", polarization, 3},
        {"a table without rows", headerOnly, 1}, {"the Tafel fit again", polarization, 1},
    };
    const QString file = beside("Polarization.DTA");
    const auto emptyData = [this] {
        for (const QString& name : dataFiles())
            QFile::remove(data() + QLatin1Char('/') + name);
    };
    for (const auto& c : cases) {
        const Result inRunner = runQcOn(QStringLiteral("Polarization.DTA"), c.bytes, c.number, QLatin1String(c.what));
        const QStringList runnerFiles = dataFiles();
        emptyData();
        QFile copy(file);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(c.bytes);
        copy.close();
        const Result program = qc(file, QString::number(c.number));
        ASSERT_TRUE(inRunner.finished && program.finished) << c.what;
        EXPECT_EQ(inRunner.exitStatus, program.exitStatus) << c.what;
        EXPECT_EQ(inRunner.status, program.status) << c.what;
        EXPECT_EQ(inRunner.errors, program.errors) << c.what;
        EXPECT_EQ(inRunner.log, program.log) << c.what;
        EXPECT_EQ(runnerFiles, dataFiles()) << c.what;
        emptyData();
    }
}

// A whole number is read with its sign and the blanks around it: each of these runs the second command.
TEST_F(QcBatchRunTest, AWholeNumberWithASignOrBlanksRunsItsCommand)
{
    for (const char* number : {"2", " 2", "+2", "2 "}) {
        const Result run = qc(example(), QString::fromLatin1(number));
        EXPECT_EQ(run.status, 0) << "\"" << number << "\"\n" << run.log.toStdString();
        EXPECT_TRUE(run.log.contains(QStringLiteral("\nNotify: Polarization Resistance: Rp = "))) << "\"" << number << "\"\n"
                                                                                               << run.log.toStdString();
    }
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
    EXPECT_TRUE(bad.log.contains(QStringLiteral("is not a whole number"))) << bad.log.toStdString();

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

// A run killed while printing leaves its partial report; the next run of the file takes it away, whatever its
// outcome. A report that may not be written is refused like a document that may not be written.
TEST_F(QcBatchRunTest, APartialReportGoesAndAReadOnlyReportIsRefused)
{
    const QString file = example();
    const QString killed = killedBeforePrinting(file);
    ASSERT_FALSE(killed.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(data() + QLatin1Char('/') + killed + QStringLiteral("/Polarization.pdf")));
    ASSERT_TRUE(QFile::remove(beside("Polarization.ZData"))); // saved before the printing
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

// A report cut short while it was printed into the temporary folder (the printing itself does not tell) ends the
// run with status 1 and the reason, and the report printed before keeps what it held. The temporary folder is
// full (a small file system of its own mounted there for the run) or the limit on file sizes lies between the
// document's size and the report's. The file is the cyclic voltammogram: the lines of its report's charts alone
// (some 375 kB) make the report larger than its document (some 225 kB), whichever faces the machine has; for a
// smaller record the fonts the report embeds (16 kB with DejaVu's upright faces only, 23 kB with its oblique one
// too) decide which is larger. The document holds the data file's path in every object's key, so its size grows
// with the path of the folder the test runs in: the runs name the file through a descriptor of the data folder
// that each run gets as number 200 ("/proc/self/fd/200/CyclicVoltammetry.DTA"), a path of one length wherever the
// temporary folder lies.
TEST_F(QcBatchRunTest, AReportCutShortWhilePrintedEndsTheRunAndKeepsTheOldReport)
{
    copyInData(TestSupport::sourcePath(QStringLiteral("data/examples/CyclicVoltammetry.DTA")));
    const QStringList outputs({"CyclicVoltammetry.DTA", "CyclicVoltammetry.ZData", "CyclicVoltammetry.pdf"});
    const int folder = ::open(QFile::encodeName(data()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    const std::shared_ptr<void> closeFolder(nullptr, [folder](void*) { ::close(folder); });
    constexpr int named = 200;
    const QString through = QStringLiteral("/proc/self/fd/%1").arg(named);
    const QString file = through + QStringLiteral("/CyclicVoltammetry.DTA");
    // A run's options: the data folder as descriptor 200, then what the case does in the started process.
    const auto runOptions = [folder](const std::function<void()>& inChild) {
        Options options;
        options.timeoutMsecs = 120000;
        options.inChild = [folder, inChild] {
            if (::dup2(folder, named) != named)
                ::_exit(126);
            if (inChild)
                inChild();
        };
        return options;
    };
    ASSERT_EQ(qc(file, QStringLiteral("1"), runOptions(nullptr)).status, 0);
    const QByteArray report = readFile(beside("CyclicVoltammetry.pdf"));
    const qint64 document = QFileInfo(beside("CyclicVoltammetry.ZData")).size();
    std::cout << "report " << report.size() << " bytes, document " << document << " bytes\n";
    ASSERT_GT(report.size(), document + 1024) << "the limit must lie between the document's size and the report's";
    const rlim_t limit = rlim_t(document + (report.size() - document) / 2);
    const QByteArray temporary = QFile::encodeName(temp());
    const QByteArray fileSystem = "size=" + QByteArray::number(report.size() / 2 / 4096 * 4096) + ",mode=0700";
    const QByteArray uidMap = QByteArray::number(::geteuid()) + ' ' + QByteArray::number(::geteuid()) + " 1";
    const QByteArray gidMap = QByteArray::number(::getegid()) + ' ' + QByteArray::number(::getegid()) + " 1";
    constexpr int noMount = 125;
    const struct
    {
        const char* name;
        std::function<void()> inChild;
        QString reason;
    } cases[] = {
        {"a full temporary folder",
         [&] {
             // A mount namespace of the run's own (inside a user namespace of its own when not the superuser).
             // Nothing is allocated here: the child of a process with threads may only make system calls.
             const auto put = [](const char* path, const char* text, qsizetype size) {
                 const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
                 const bool ok = fd >= 0 && ::write(fd, text, size_t(size)) == size;
                 if (fd >= 0)
                     ::close(fd);
                 return ok;
             };
             if (::unshare(CLONE_NEWNS) != 0 &&
                 (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !put("/proc/self/setgroups", "deny", 4) ||
                  !put("/proc/self/uid_map", uidMap.constData(), uidMap.size()) ||
                  !put("/proc/self/gid_map", gidMap.constData(), gidMap.size())))
                 ::_exit(noMount);
             if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 ::mount("tmpfs", temporary.constData(), "tmpfs", MS_NOSUID | MS_NODEV, fileSystem.constData()) != 0)
                 ::_exit(noMount);
         },
         QStringLiteral("the temporary folder \"%1\" is full").arg(temp())},
        {"the limit on file sizes",
         [limit] {
             std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails with EFBIG
             const rlimit size{limit, limit};
             ::setrlimit(RLIMIT_FSIZE, &size);
         },
         QStringLiteral("the limit on file sizes (%1 bytes) was reached").arg(qint64(limit))},
    };
    for (const auto& c : cases) {
        const Result run = qc(file, QStringLiteral("1"), runOptions(c.inChild));
        ASSERT_TRUE(run.finished) << c.name;
        if (run.status == noMount) {
            std::cout << c.name << ": skipped, no file system could be mounted for the run\n";
            continue;
        }
        EXPECT_EQ(run.status, 1) << c.name << "\n" << run.log.toStdString();
        const QString said = QStringLiteral("QC: no report %1/CyclicVoltammetry.pdf: the report printed in \"%2/orvalis-")
                                 .arg(through, temp());
        for (const QString& text : {said, QStringLiteral(" is not whole ("), c.reason}) {
            EXPECT_TRUE(run.log.contains(text)) << c.name << ": " << text.toStdString() << "\n" << run.log.toStdString();
            EXPECT_TRUE(run.errors.contains(text)) << c.name << ": " << text.toStdString() << "\n" << run.errors.toStdString();
        }
        EXPECT_FALSE(run.log.contains(QStringLiteral("\nQC: report "))) << c.name;
        const qsizetype line = run.log.indexOf(QStringLiteral("QC: no report "));
        std::cout << c.name << ": " << run.log.mid(line, run.log.indexOf(QLatin1Char('\n'), line) - line).toStdString() << "\n";
        EXPECT_TRUE(readFile(beside("CyclicVoltammetry.pdf")) == report) << c.name << ": the older report was replaced";
        EXPECT_EQ(dataFiles(), outputs) << c.name;
        EXPECT_EQ(runFolders(), QStringList()) << c.name;
    }
    // Whole again once there is room.
    ASSERT_EQ(qc(file, QStringLiteral("1"), runOptions(nullptr)).status, 0);
    EXPECT_EQ(QProcess::execute(QStringLiteral("pdfinfo"), {beside("CyclicVoltammetry.pdf")}), 0);
}

// The folder of a run killed while it printed goes at the next run, and the folder of a run still printing
// (stopped meanwhile) stays, its run then ending well. A folder in the temporary folder goes only when all of it
// is what a run of this user that is gone made there; every other stays as it was: one held (by a run of another
// process namespace), one of a process that lives, another user's, a link, another name, a folder of the user's
// under a gone run's name that no run made (holding a folder), and a run's folder holding what no run puts there
// (a file, a folder).
TEST_F(QcBatchRunTest, TheTemporaryFolderOfAKilledRunGoesAndAnythingElseStays)
{
    const QString file = example();
    const QString live = data() + QStringLiteral("/Live.DTA");
    ASSERT_TRUE(QFile::copy(file, live));
    const auto at = [this](const QString& name) { return temp() + QLatin1Char('/') + name; };
    // Runs stopped just before they print, their folders made: one goes on later, the others are killed. Each run
    // takes away, as it starts, what killed runs left: those made before are held meanwhile.
    QProcess stoppedRun;
    startQc(stoppedRun, live, true);
    ASSERT_TRUE(waitUntilStopped(stoppedRun.processId()));
    const QString stopped = runFolderOf(stoppedRun.processId());
    ASSERT_FALSE(stopped.isEmpty()) << runFolders().join(QLatin1Char(' ')).toStdString();
    QMap<QString, int> holds;
    const auto killedRun = [&] {
        QProcess run;
        startQc(run, file, true);
        QString folder;
        if (waitUntilStopped(run.processId()))
            folder = runFolderOf(run.processId());
        ::kill(pid_t(run.processId()), SIGKILL);
        run.waitForFinished();
        const int fd = ::open(QFile::encodeName(at(folder)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_TRUE(!folder.isEmpty() && fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) << runFolders().join(QLatin1Char(' ')).toStdString();
        holds.insert(folder, fd);
        return folder;
    };
    const QString killed = killedRun();
    const QString held = killedRun();
    const QString withFile = killedRun();
    const QString withFolder = killedRun();
    const QString ofLiving = killedRun();
    const QString others = ::geteuid() == 0 ? killedRun() : QString();
    ASSERT_FALSE(HasFailure());
    {
        QFile f(at(withFile) + QStringLiteral("/notes.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own");
    }
    ASSERT_TRUE(QDir().mkdir(at(withFolder) + QStringLiteral("/plans")));
    // Under the name of a process that lives: this one's.
    const QString living = QStringLiteral("orvalis-%1-%2").arg(::getpid()).arg(ofLiving.right(6));
    ASSERT_TRUE(QDir().rename(at(ofLiving), at(living)));
    if (!others.isEmpty()) {
        ASSERT_EQ(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("65534:65534"), at(others)}), 0);
    }
    // Made by hand: a folder of the user's under a gone run's name, a link under such a name to a folder of the
    // user's, and the names of the hand-off folder.
    QProcess gone;
    gone.start(QStringLiteral("true"));
    ASSERT_TRUE(gone.waitForStarted());
    const QString deadPid = QString::number(gone.processId());
    ASSERT_TRUE(gone.waitForFinished());
    const QString usersFolder = QStringLiteral("orvalis-%1-a1B2c3").arg(deadPid);
    makeUsersFolder(at(usersFolder));
    makeUsersFolder(at(QStringLiteral("elsewhere")));
    const QString link = QStringLiteral("orvalis-%1-link00").arg(deadPid);
    ASSERT_EQ(::symlink(QFile::encodeName(at(QStringLiteral("elsewhere"))).constData(), QFile::encodeName(at(link)).constData()), 0);
    ASSERT_TRUE(QDir().mkdir(at(QStringLiteral("orvalis-100000"))));
    const QString usersBefore = contentsOf(at(usersFolder));
    const QString elsewhereBefore = contentsOf(at(QStringLiteral("elsewhere")));

    // Held as a run of another process namespace holds its folder; the others free.
    for (auto it = holds.cbegin(); it != holds.cend(); ++it)
        if (it.key() != held)
            ::close(it.value());
    const Result next = qc(file, QStringLiteral("0"));
    ::close(holds.value(held));
    EXPECT_EQ(next.status, 0) << next.log.toStdString();
    QStringList kept = QDir(temp()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList expected{stopped, held, withFile, withFolder, living, usersFolder, QStringLiteral("elsewhere"), link,
                         QStringLiteral("orvalis-100000")};
    if (!others.isEmpty())
        expected.append(others);
    kept.sort();
    expected.sort();
    EXPECT_EQ(kept.join(QStringLiteral(", ")).toStdString(), expected.join(QStringLiteral(", ")).toStdString()) << "to go: " << killed.toStdString();
    EXPECT_EQ(contentsOf(at(usersFolder)).toStdString(), usersBefore.toStdString());
    EXPECT_EQ(contentsOf(at(QStringLiteral("elsewhere"))).toStdString(), elsewhereBefore.toStdString());
    EXPECT_EQ(readFile(at(withFile) + QStringLiteral("/notes.txt")), QByteArray("the user's own"));
    EXPECT_TRUE(QFileInfo(at(withFolder) + QStringLiteral("/plans")).isDir());

    // The stopped run goes on and ends well, its folder gone with it.
    ASSERT_EQ(::kill(pid_t(stoppedRun.processId()), SIGCONT), 0);
    ASSERT_TRUE(stoppedRun.waitForFinished(120000));
    EXPECT_EQ(stoppedRun.exitCode(), 0) << stoppedRun.readAllStandardError().toStdString();
    EXPECT_EQ(QProcess::execute(QStringLiteral("pdfinfo"), {beside("Live.pdf")}), 0);
    EXPECT_FALSE(QFileInfo::exists(at(stopped)));
}

// In a temporary folder that every user may write and that is not sticky, another user swaps the run's folder,
// while the run is about to print into it, for a folder of his own holding a link named like the report to a file
// of the user's (a hard link, or a symbolic one), or for a symbolic link to a folder of the user's. The user's
// files keep what they held and nothing comes into or goes from his folder; the run writes its report, or ends
// with status 1 and its reason. The run is the user's (uid 65534), the swap another user's (uid 54321).
TEST_F(QcBatchRunTest, ARunFolderSwappedByAnotherUserTouchesNothingOfTheUsers)
{
    if (const char* why = whyNotTwoUsers())
        GTEST_SKIP() << why;
    const QString file = example();
    ASSERT_NO_FATAL_FAILURE(openToOthers(temp()));
    const QString mine = path(QStringLiteral("mine"));
    const struct
    {
        const char* name;
        const char* swap; // as the other user: $1 the run's folder, $2 a name to move it to, $3 the user's folder
    } cases[] = {
        {"his folder with a hard link", "mv \"$1\" \"$2\" && mkdir \"$1\" && ln \"$3/notes.txt\" \"$1/report.pdf\""},
        {"his folder with a symbolic link", "mv \"$1\" \"$2\" && mkdir \"$1\" && ln -s \"$3/notes.txt\" \"$1/report.pdf\""},
        {"a link to the user's folder", "mv \"$1\" \"$2\" && ln -s \"$3\" \"$1\""},
    };
    int n = 0;
    for (const auto& c : cases) {
        makeUsersFolder(mine);
        // With the kernel's protection of hard links another user may link only a file he may read and write: a
        // file the user shares with his group.
        ASSERT_EQ(::chmod(QFile::encodeName(mine + QStringLiteral("/notes.txt")).constData(), 0660), 0);
        QFile::remove(beside("Polarization.pdf"));
        Options options;
        options.asUser = true; // the folders are handed to the user first
        options.environment.insert(StopBeforePrinting, QStringLiteral("1"));
        QString before;
        bool swapped = false;
        options.whileRunning = [&](QProcess& process) {
            const qint64 pid = process.processId();
            if (waitUntilStopped(pid)) {
                before = contentsOf(mine);
                const QString made = runFolderOf(pid);
                swapped = !made.isEmpty() &&
                          asOtherUser({QStringLiteral("sh"), QStringLiteral("-c"), QLatin1String(c.swap), QStringLiteral("sh"),
                                       temp() + QLatin1Char('/') + made, temp() + QStringLiteral("/moved%1").arg(++n), mine}) == 0;
            }
            ::kill(pid_t(pid), SIGCONT);
        };
        const Result run = qc(file, QStringLiteral("0"), options);
        EXPECT_TRUE(swapped) << c.name;
        EXPECT_EQ(contentsOf(mine).toStdString(), before.toStdString()) << c.name;
        if (run.status == 0) {
            EXPECT_TRUE(run.log.contains(QStringLiteral("\nQC: report ") + beside("Polarization.pdf"))) << c.name << "\n" << run.log.toStdString();
            EXPECT_EQ(QProcess::execute(QStringLiteral("pdfinfo"), {beside("Polarization.pdf")}), 0) << c.name;
        } else {
            EXPECT_EQ(run.status, 1) << c.name << "\n" << run.log.toStdString();
            EXPECT_TRUE(run.log.contains(QStringLiteral("\nQC: no report ") + beside("Polarization.pdf") + QStringLiteral(": ")))
                << c.name << "\n" << run.log.toStdString();
        }
        std::cout << c.name << ": status " << run.status << "\n";
        // What the other user left goes before the next case (rm follows no link).
        for (const QString& name : QDir(temp()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            ASSERT_EQ(QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), temp() + QLatin1Char('/') + name}), 0);
        ASSERT_EQ(QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), mine}), 0);
    }
}

// In folders that every user may write and that are not sticky, another user renames a folder of the user's (no
// right on the folder itself is needed) to the name of a save's working folder beside the document, or to that of
// the folder of a run that is gone in the temporary folder. The user's next run saves and prints, and the folder
// keeps everything it held, three levels deep. The run is the user's (uid 65534), the rename another user's (uid
// 54321).
TEST_F(QcBatchRunTest, AFolderOfTheUsersRenamedToAWorkingFoldersNameIsLeftAsItWas)
{
    if (const char* why = whyNotTwoUsers())
        GTEST_SKIP() << why;
    const QString file = example();
    ASSERT_EQ(qc(file, QStringLiteral("0"), true).status, 0); // the document is there: the next run saves over it
    QProcess gone;
    gone.start(QStringLiteral("true"));
    ASSERT_TRUE(gone.waitForStarted());
    const QString deadPid = QString::number(gone.processId());
    ASSERT_TRUE(gone.waitForFinished());
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0755), 0); // the other user reaches the folders
    const struct
    {
        const char* name;
        QString folder;
        QString renamedTo;
    } cases[] = {
        {"beside the document", data(), QStringLiteral(".Polarization.ZData.~AbC123")},
        {"in the temporary folder", temp(), QStringLiteral("orvalis-%1-AbC123").arg(deadPid)},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(::chmod(QFile::encodeName(c.folder).constData(), 0777), 0);
        const QString project = c.folder + QStringLiteral("/Project");
        makeUsersFolder(project);
        ASSERT_EQ(::chmod(QFile::encodeName(project).constData(), 0700), 0);
        ASSERT_EQ(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("65534:65534"), project}), 0);
        const QString before = contentsOf(project);
        const QString renamed = c.folder + QLatin1Char('/') + c.renamedTo;
        ASSERT_EQ(asOtherUser({QStringLiteral("mv"), project, renamed}), 0) << c.name;
        const Result run = qc(file, QStringLiteral("0"), true);
        EXPECT_EQ(run.status, 0) << c.name << "\n" << run.log.toStdString();
        EXPECT_TRUE(QFileInfo(renamed).isDir()) << c.name;
        EXPECT_EQ(contentsOf(renamed).toStdString(), before.toStdString()) << c.name;
        ASSERT_EQ(QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), renamed}), 0);
    }
}

// In a data folder that every user may write and that is not sticky, another user exchanges a folder a run has just
// made (its name and nothing in it yet), before the run takes it, for a folder of the user's holding files three
// levels deep, in one step: the folder of the writability probe, the save's working folder and the partial
// report's. The run takes none of them for its own: the user's folder keeps everything it held under the name it
// was given, and the run saves and prints. The run is the user's (uid 65534); the exchange is the test's own, of
// another uid (the superuser's, whom the kernel treats as any user for a rename in such a folder).
TEST_F(QcBatchRunTest, AFolderOfTheUsersExchangedForANewFolderIsNotTaken)
{
    if (const char* why = whyNotTwoUsers())
        GTEST_SKIP() << why;
    const QString file = example();
    ASSERT_NO_FATAL_FAILURE(openToOthers(data()));
    const auto at = [this](const QString& name) { return data() + QLatin1Char('/') + name; };
    for (const char* prefix : {".orvalis-qc-", ".Polarization.ZData.~", ".Polarization.pdf.~"}) {
        const QString project = at(QStringLiteral("Project"));
        makeUsersFolder(project);
        ASSERT_EQ(::chmod(QFile::encodeName(project).constData(), 0700), 0);
        const QString before = contentsOf(project);
        Options options;
        options.asUser = true; // the folders (the user's among them) are handed to the user first
        options.environment.insert(QStringLiteral("ORVALIS_TEST_STOP_AFTER_MAKING"), QLatin1String(prefix));
        QString made;
        bool exchanged = false;
        options.whileRunning = [&](QProcess& process) {
            const qint64 pid = process.processId();
            if (waitUntilStopped(pid)) {
                const QStringList found = QDir(data())
                                              .entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)
                                              .filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(QLatin1String(prefix)) +
                                                                         QStringLiteral("[A-Za-z0-9]{6}$")));
                if (found.size() == 1) {
                    made = found.first();
                    exchanged = ::renameat2(AT_FDCWD, QFile::encodeName(project).constData(), AT_FDCWD,
                                            QFile::encodeName(at(made)).constData(), RENAME_EXCHANGE) == 0;
                }
            }
            ::kill(pid_t(pid), SIGCONT);
        };
        const Result run = qc(file, QStringLiteral("0"), options);
        ASSERT_TRUE(exchanged) << prefix << ": " << dataFiles().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(run.status, 0) << prefix << "\n" << run.log.toStdString();
        EXPECT_TRUE(run.log.contains(QStringLiteral("\nQC: report ") + beside("Polarization.pdf"))) << prefix << "\n" << run.log.toStdString();
        EXPECT_EQ(contentsOf(at(made)).toStdString(), before.toStdString()) << prefix;
        // The folder the run made and lost stays where the exchange put it, as it was: empty.
        EXPECT_EQ(contentsOf(project).toStdString(), "") << prefix;
        for (const QString& name : {made, QStringLiteral("Project")})
            ASSERT_EQ(QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), at(name)}), 0);
    }
}

// In a folder that every user may write, not sticky or sticky (where he cannot replace the document but can make a
// file under any free name), another user puts a file of his own (mode 0666) beside the user's document under the
// name of one of SQLite's companions: a rollback journal with SQLite's magic whose header alone would cut the
// document to one page, a write-ahead log with its magic, or shared memory. The user's run does not open the
// document and names the file; the document keeps every byte and the file stays as it was. A journal of a save of
// the user's own that was cut off is still rolled back: the run opens the document whole and the journal goes.
// The runs are the user's (uid 65534), the files another user's (uid 54321).
TEST_F(QcBatchRunTest, ACompanionOfAnotherUserBesideTheDocumentIsRefusedAndKept)
{
    if (const char* why = whyNotTwoUsers())
        GTEST_SKIP() << why;
    const QString file = example();
    ASSERT_EQ(qc(file, QStringLiteral("1"), true).status, 0); // the user's document
    const QByteArray document = readFile(beside("Polarization.ZData"));
    ASSERT_FALSE(document.isEmpty());
    // A folder shared with others, beside the test's own (which is handed to the user before each run).
    QTemporaryDir sharedParent;
    ASSERT_TRUE(sharedParent.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(sharedParent.path()).constData(), 0755), 0);
    const QString shared = sharedParent.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    const QString doc = shared + QStringLiteral("/Polarization.ZData");
    const auto be32 = [](quint32 v) {
        const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(bytes, 4);
    };
    QByteArray journal = QByteArray::fromHex("d9d505f920a163d7") + be32(0) + be32(0x1234) + be32(1) + be32(512) + be32(4096);
    journal.append(512 - journal.size(), '\0');
    QByteArray wal = QByteArray::fromHex("377f0682") + be32(3007000) + be32(4096) + be32(0);
    wal.append(32 - wal.size(), '\0');
    const struct
    {
        const char* suffix;
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"-journal", "a journal", journal},
        {"-wal", "a write-ahead log", wal},
        {"-shm", "a shared-memory file", QByteArray(32768, '\0')},
    };
    const auto placeDocument = [&] {
        TestSupport::writeFile(doc, document);
        ASSERT_EQ(::chown(QFile::encodeName(doc).constData(), 65534, 65534), 0);
    };
    for (const mode_t mode : {mode_t(0777), mode_t(01777)}) {
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), mode), 0);
        for (const auto& c : cases) {
            const std::string name = std::string(mode == 0777 ? "0777 " : "1777 ") + c.suffix;
            placeDocument();
            const QString planted = TestSupport::writeFile(doc + QLatin1String(c.suffix), c.bytes);
            ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), 54321, 54321), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(planted).constData(), 0666), 0);
            const Result run = qc(doc, QStringLiteral("0"), true);
            EXPECT_EQ(run.status, 1) << name << "\n" << run.log.toStdString();
            const QString refusal = QLatin1String(c.what) + QStringLiteral(" that is not this user's lies beside \"") + doc +
                                    QStringLiteral("\" (\"") + planted + QStringLiteral("\"): the document was not opened");
            EXPECT_TRUE(run.log.contains(refusal)) << name << "\n" << run.log.toStdString();
            EXPECT_TRUE(readFile(doc) == document) << name << ": the document was changed";
            struct stat st = {};
            EXPECT_TRUE(::lstat(QFile::encodeName(planted).constData(), &st) == 0 && st.st_uid == uid_t(54321) &&
                        readFile(planted) == c.bytes)
                << name << ": the planted file was changed or removed";
            QFile::remove(planted);
        }
    }
    // The user's own save, cut off (killed) once it had begun to overwrite the document.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    placeDocument();
    QProcess cutOff;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVALIS_CUT_OFF_SAVE"), doc);
    cutOff.setProcessEnvironment(env);
    cutOff.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                                             QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=QcBatchRunChild.*")});
    ASSERT_TRUE(cutOff.waitForFinished(120000));
    ASSERT_TRUE(QFileInfo::exists(doc + QStringLiteral("-journal"))) << cutOff.readAll().toStdString();
    ASSERT_FALSE(readFile(doc) == document) << "the cut-off save changed nothing";
    const Result run = qc(doc, QStringLiteral("0"), true);
    EXPECT_EQ(run.status, 0) << run.log.toStdString();
    EXPECT_TRUE(run.log.contains(QStringLiteral("\nQC: saved ") + doc)) << run.log.toStdString();
    EXPECT_FALSE(QFileInfo::exists(doc + QStringLiteral("-journal")));
}

// Runs only as the child of the test above: a save of the document named by ORVALIS_CUT_OFF_SAVE that has begun to
// overwrite it (its cache is too small to hold the change, so SQLite writes its journal and then the file) ends
// there, as a killed one does: the document is left half written beside its journal.
TEST(QcBatchRunChild, CutOffSave)
{
    const QByteArray file = qgetenv("ORVALIS_CUT_OFF_SAVE");
    if (file.isEmpty())
        GTEST_SKIP() << "runs only as the child of the test of a cut-off save";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA cache_size = 2; BEGIN IMMEDIATE; UPDATE entry SET data = zeroblob(300000);", nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::_Exit(0);
}

// In a data folder that every user may write and that is not sticky, another user gives files of the user's the
// names of partial reports beside the report (of today's runs, and the names older builds wrote under, with any
// ending), and a folder of the user's a partial report folder's name. While the user's run is about to print,
// he moves the run's own partial report folder away (in the same folder) and gives its name to a file, or a folder, of the user's.
// The run prints its report and everything of the user's keeps its name and what it held; the partial report of
// a run of the user's that was killed goes. The runs are the user's (uid 65534), the renames another user's (uid
// 54321).
TEST_F(QcBatchRunTest, AUsersFileUnderAPartialReportsNameIsLeftAsItWas)
{
    if (const char* why = whyNotTwoUsers())
        GTEST_SKIP() << why;
    const QString file = example();
    ASSERT_NO_FATAL_FAILURE(openToOthers(data()));
    const auto at = [this](const QString& name) { return data() + QLatin1Char('/') + name; };
    const QStringList staleNames{QStringLiteral(".Polarization.pdf.~printing"), QStringLiteral(".Polarization.pdf.~printing-"),
                                 QStringLiteral(".Polarization.pdf.~printing-AbC123"), QStringLiteral(".Polarization.pdf.~printing-x.y"),
                                 QStringLiteral(".Polarization.pdf.~AbC123")};
    const QString staleFolder = QStringLiteral(".Polarization.pdf.~DeF456");
    // The user's own things, each given its name by the other user.
    const auto usersFile = [&](const QString& name, const QByteArray& text) {
        const QString made = TestSupport::writeFile(at(QStringLiteral("made")), text);
        ASSERT_EQ(::chown(QFile::encodeName(made).constData(), 65534, 65534), 0);
        ASSERT_EQ(asOtherUser({QStringLiteral("mv"), made, at(name)}), 0) << name.toStdString();
    };
    const auto usersFolder = [&](const QString& name) {
        makeUsersFolder(at(QStringLiteral("made")));
        ASSERT_EQ(::chmod(QFile::encodeName(at(QStringLiteral("made"))).constData(), 0700), 0);
        ASSERT_EQ(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("65534:65534"), at(QStringLiteral("made"))}), 0);
        ASSERT_EQ(asOtherUser({QStringLiteral("mv"), at(QStringLiteral("made")), at(name)}), 0) << name.toStdString();
    };
    for (const bool folderInItsPlace : {false, true}) {
        const char* const what = folderInItsPlace ? "a folder of the user's under the run's name" : "a file of the user's under the run's name";
        const QString killed = killedBeforePrinting(file, true);
        ASSERT_FALSE(killed.isEmpty()) << what;
        for (const QString& name : staleNames)
            usersFile(name, "the user's own " + QFile::encodeName(name));
        usersFolder(staleFolder);
        ASSERT_FALSE(HasFailure());
        QMap<QString, QString> before;
        for (const QString& name : staleNames)
            before[name] = QString::fromUtf8(readFile(at(name)));
        before[staleFolder] = contentsOf(at(staleFolder));

        Options options;
        options.asUser = true;
        options.environment.insert(StopBeforePrinting, QStringLiteral("1"));
        QString runsName, inItsPlace;
        options.whileRunning = [&](QProcess& process) {
            const qint64 pid = process.processId();
            if (waitUntilStopped(pid)) {
                QStringList own = partialReportFolders();
                own.removeAll(QStringLiteral(".Polarization.pdf.~AbC123"));
                own.removeAll(staleFolder);
                if (own.size() == 1) {
                    runsName = own.first();
                    EXPECT_EQ(asOtherUser({QStringLiteral("mv"), at(runsName), at(QStringLiteral("moved"))}), 0) << what;
                    if (folderInItsPlace)
                        usersFolder(runsName);
                    else
                        usersFile(runsName, "the user's own file under the run's name");
                    inItsPlace = folderInItsPlace ? contentsOf(at(runsName)) : QString::fromUtf8(readFile(at(runsName)));
                }
            }
            ::kill(pid_t(pid), SIGCONT);
        };
        const Result run = qc(file, QStringLiteral("0"), options);
        ASSERT_FALSE(runsName.isEmpty()) << what << ": the run's partial report folder was not found: "
                                         << partialReports().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(run.status, 0) << what << "\n" << run.log.toStdString();
        EXPECT_TRUE(run.log.contains(QStringLiteral("\nQC: report ") + beside("Polarization.pdf"))) << what << "\n" << run.log.toStdString();
        EXPECT_EQ(QProcess::execute(QStringLiteral("pdfinfo"), {beside("Polarization.pdf")}), 0) << what;
        struct stat st = {};
        ASSERT_EQ(::lstat(QFile::encodeName(beside("Polarization.pdf")).constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_uid == uid_t(65534)) << what;
        // Everything of the user's is where it was put, as it was; the killed run's partial report is gone.
        for (const QString& name : staleNames)
            EXPECT_EQ(QString::fromUtf8(readFile(at(name))).toStdString(), before.value(name).toStdString()) << what << ": " << name.toStdString();
        EXPECT_EQ(contentsOf(at(staleFolder)).toStdString(), before.value(staleFolder).toStdString()) << what;
        const QString now = folderInItsPlace ? contentsOf(at(runsName)) : QString::fromUtf8(readFile(at(runsName)));
        EXPECT_FALSE(inItsPlace.isEmpty()) << what;
        EXPECT_EQ(now.toStdString(), inItsPlace.toStdString()) << what;
        EXPECT_EQ(QFileInfo(at(runsName)).isDir(), folderInItsPlace) << what;
        QStringList expected = staleNames + QStringList{staleFolder, runsName}, left = partialReports();
        expected.sort();
        left.sort();
        EXPECT_EQ(left.join(QStringLiteral(", ")).toStdString(), expected.join(QStringLiteral(", ")).toStdString())
            << what << ", to go: " << killed.toStdString();
        // The run's own folder, moved away, holds nothing of the run's any more.
        EXPECT_EQ(QDir(at(QStringLiteral("moved"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList()) << what;
        for (const QString& name : partialReports() + QStringList{QStringLiteral("moved")})
            ASSERT_EQ(QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), at(name)}), 0);
    }
}

// A named pipe of the user's own under a hidden name beside the report (a partial report's of today's runs, or of
// older builds') stands in no run's way: the run ends by itself with its report, and the pipe is left as it was.
TEST_F(QcBatchRunTest, ANamedPipeAtAHiddenNameStandsInNoRunsWay)
{
    const QString file = example();
    const Result plain = qc(file, QStringLiteral("0"));
    ASSERT_EQ(plain.status, 0) << plain.log.toStdString();
    ASSERT_TRUE(QFile::remove(beside("Polarization.ZData")) && QFile::remove(beside("Polarization.pdf")));
    for (const char* name : {".Polarization.pdf.~printing", ".Polarization.pdf.~printing-AbC123", ".Polarization.pdf.~AbC123"}) {
        const QByteArray pipe = QFile::encodeName(beside(name));
        ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0) << name;
        // A run that opened the pipe would wait there for a reader or writer that never comes, until it is
        // killed: the run has to end by itself. The time before the kill is far above any honest run's, also a
        // sanitizer build's on a busy machine; the times are printed (a release build ends it in well under a
        // second).
        Options options;
        options.timeoutMsecs = 180000;
        const Result run = qc(file, QStringLiteral("0"), options);
        ASSERT_TRUE(run.finished) << name;
        EXPECT_EQ(run.status, 0) << name << "\n" << run.log.toStdString();
        std::cout << name << ": " << run.msecs << " ms (a run without the pipe: " << plain.msecs << " ms)\n";
        EXPECT_TRUE(run.log.contains(QStringLiteral("\nQC: report ") + beside("Polarization.pdf"))) << name << "\n" << run.log.toStdString();
        QStringList written{QLatin1String(name), QStringLiteral("Polarization.DTA"), QStringLiteral("Polarization.ZData"),
                            QStringLiteral("Polarization.pdf")};
        written.sort();
        QStringList left = QDir(data()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        left.sort();
        EXPECT_EQ(left, written) << name;
        struct stat st = {};
        EXPECT_TRUE(::lstat(pipe.constData(), &st) == 0 && S_ISFIFO(st.st_mode)) << name;
        ASSERT_EQ(::unlink(pipe.constData()), 0);
        ASSERT_TRUE(QFile::remove(beside("Polarization.ZData")) && QFile::remove(beside("Polarization.pdf")));
    }
}

// Another process swaps the folder of the partial report, while the run is about to print, for a link to a folder
// of the user's holding a file under the report's name, or for a folder holding a link under that name to a file
// of the user's: the user's files keep what they held, and the report is written where it belongs, as a file of
// its own.
TEST_F(QcBatchRunTest, ALinkSwappedInWhilePrintingWritesNothingElsewhere)
{
    const QString file = example();
    const QString mine = path(QStringLiteral("mine"));
    const QString other = mine + QStringLiteral("/Other.txt");
    const struct
    {
        const char* name;
        const char* swap; // $1 the partial report's folder, $2 a name to move it to, $3 the user's folder
    } cases[] = {
        {"a link to the user's folder", "mv \"$1\" \"$2\" && ln -s \"$3\" \"$1\""},
        {"a folder with a link", "mv \"$1\" \"$2\" && mkdir \"$1\" && ln -s \"$3/Other.txt\" \"$1/Polarization.pdf\""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(QDir().mkpath(mine));
        TestSupport::writeFile(other, "the user's own text");
        TestSupport::writeFile(mine + QStringLiteral("/Polarization.pdf"), "the user's own report");
        const QString before = contentsOf(mine);
        Options options;
        options.environment.insert(StopBeforePrinting, QStringLiteral("1"));
        bool swapped = false;
        options.whileRunning = [&](QProcess& process) {
            const qint64 pid = process.processId();
            const QStringList folders = waitUntilStopped(pid) ? partialReportFolders() : QStringList();
            swapped = folders.size() == 1 &&
                      QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QLatin1String(c.swap), QStringLiteral("sh"),
                                                               data() + QLatin1Char('/') + folders.first(),
                                                               path(QStringLiteral("moved")), mine}) == 0;
            ::kill(pid_t(pid), SIGCONT);
        };
        const Result run = qc(file, QStringLiteral("0"), options);
        EXPECT_TRUE(swapped) << c.name;
        EXPECT_EQ(run.status, 0) << c.name << "\n" << run.log.toStdString();
        EXPECT_EQ(contentsOf(mine).toStdString(), before.toStdString()) << c.name;
        const QFileInfo report(beside("Polarization.pdf"));
        EXPECT_TRUE(report.isFile() && !report.isSymLink()) << c.name;
        EXPECT_EQ(QProcess::execute(QStringLiteral("pdfinfo"), {report.filePath()}), 0) << c.name;
        // The run's own folder, moved away, holds nothing of the run's any more; what was put under its name stays.
        EXPECT_EQ(QDir(path(QStringLiteral("moved"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList()) << c.name;
        for (const QString& name : partialReports()) // rm follows no link
            ASSERT_EQ(QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), data() + QLatin1Char('/') + name}), 0);
        ASSERT_EQ(QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), mine, path(QStringLiteral("moved"))}), 0);
    }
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
    options.timeoutMsecs = 180000;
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
// a save over the document. A folder under a working folder's name that is another user's, or the user's own but
// made by no save (one holding a document and a folder), or what lies under the names saves used before, stands
// in no save's way and is left as it is.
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
        EXPECT_EQ(removed, made) << save;
        for (const QString& name : made)
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\.Polarization\\.ZData\\.~[A-Za-z0-9]{6}$")).match(name).hasMatch()) << name.toStdString();
    }
    ::close(watch);
    EXPECT_EQ(readFile(beside(".Polarization.ZData.~Killed/Polarization.ZData")), QByteArray("half a document"));
    EXPECT_TRUE(QFileInfo(beside(".Polarization.ZData.~Killed/.Polarization.ZData.~Nested")).isDir());
    QStringList left{".Polarization.ZData.~Killed", ".Polarization.ZData.~saving.~new", "Other.txt",
                     "Polarization.DTA", "Polarization.ZData", "Polarization.pdf"};
    if (asRoot)
        left << ".Polarization.ZData.~Others";
    left.sort();
    EXPECT_EQ(dataFiles(), left);
    EXPECT_EQ(readFile(victim), QByteArray("the user's own text"));
    struct stat st = {};
    EXPECT_TRUE(::lstat(QFile::encodeName(beside(".Polarization.ZData.~saving")).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
}

// In a folder that everyone may write (sticky, as /tmp), another user's file or named pipe under a partial
// report's name (of today's runs, or of older builds) stands in no run's way and is left alone; the partial report
// of a run of the user's own that was killed still goes. What older builds left under their names stays: it cannot
// be told from a file of the user's that someone gave such a name.
TEST_F(QcBatchRunTest, AnotherUsersPartialReportStandsInNobodysWay)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's file is made through setpriv, which needs the superuser";
    const QString file = example();
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(data()).constData(), 01777), 0);
    const QStringList planted{beside(".Polarization.pdf.~AbC123"), beside(".Polarization.pdf.~printing")};
    const QString older = beside(".Polarization.pdf.~printing-stale0");
    const QStringList asOther{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")};
    for (const char* kind : {"file", "pipe"}) {
        for (const QString& name : planted) {
            const QStringList make = kind == std::string("file")
                                         ? QStringList{QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("printf 'not yours' > \"$0\""), name}
                                         : QStringList{QStringLiteral("mkfifo"), name};
            ASSERT_EQ(QProcess::execute(QStringLiteral("setpriv"), asOther + make), 0) << kind;
        }
        const QString killed = killedBeforePrinting(file);
        ASSERT_FALSE(killed.isEmpty()) << kind;
        TestSupport::writeFile(older, "%PDF-1.4 cut short");
        const Result run = qc(file, QStringLiteral("0"));
        EXPECT_EQ(run.status, 0) << kind << "\n" << run.log.toStdString();
        struct stat st = {};
        ASSERT_EQ(::lstat(QFile::encodeName(beside("Polarization.pdf")).constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) << kind;
        EXPECT_TRUE(readFile(beside("Polarization.pdf")).startsWith("%PDF"));
        for (const QString& name : planted) {
            ASSERT_EQ(::lstat(QFile::encodeName(name).constData(), &st), 0) << kind << " " << name.toStdString();
            EXPECT_EQ(st.st_uid, uid_t(65534));
            if (kind == std::string("file")) {
                EXPECT_EQ(readFile(name), QByteArray("not yours"));
            }
        }
        EXPECT_EQ(readFile(older), QByteArray("%PDF-1.4 cut short")) << kind;
        EXPECT_EQ(partialReports(), QStringList({".Polarization.pdf.~AbC123", ".Polarization.pdf.~printing",
                                                 ".Polarization.pdf.~printing-stale0"})) << kind << ", to go: " << killed.toStdString();
        for (const QString& name : planted + QStringList{older})
            ASSERT_TRUE(QFile::remove(name));
    }
}

} // namespace

/*
 * Tests how the program starts on the AppTest fixture. start() runs a first instance in the test
 * folders, and the tests then check the log, the global projects, the main frame and whether
 * hand-offs are taken. secondStart launches the built program as a child that shares the fixture's
 * runtime folder, so it finds the first instance's socket. While it waits for the child it keeps
 * this process's events running, because the first instance answers from here. Tests that start
 * twice reset shell and instance in between, and the other tests call the static helpers of
 * AppShell and SingleInstance directly.
 */
#include "AppTestFixture.h"
#include "Application.h"
#include "DocumentWindow.h"
#include "ScriptHost.h"
#include "StandInDocument.h"
#include "cMRUFileList.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A missing or unreadable file gives an empty list. Lines split on either line ending, and the
// empty element left by a final newline is dropped, so whole lists compare exactly.
QStringList logLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

class StartupTest : public AppTest
{
protected:
    // Runs the program as a second start with these arguments; gives its exit code (-1: it did not end).
    int secondStart(const QStringList& arguments)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child gets the fixture's runtime folder so that it looks for the socket where the
        // first instance listens, and the offscreen platform so that it needs no display.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        // The program is built beside the test program.
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/orvalis"), arguments);
        if (!process.waitForStarted(60000)) {
            ADD_FAILURE() << process.errorString().toStdString();
            return -1;
        }
        // The first instance (this process) must keep taking events while the second start talks to it.
        if (!waitFor([&] { return process.state() == QProcess::NotRunning; })) {
            // A child that is still running is killed and reaped so that it does not outlive the
            // test; -1 then marks the timeout.
            process.kill();
            process.waitForFinished();
            return -1;
        }
        if (process.exitStatus() != QProcess::NormalExit)
            ADD_FAILURE() << "the second start crashed: " << process.readAllStandardError().toStdString();
        // A crash is reported as a failure and also returns -1, so callers comparing against 0
        // fail too.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
};

TEST_F(StartupTest, WritesTheLogLinesInOrder)
{
    ASSERT_TRUE(start());
    const QStringList expected{
        QStringLiteral("***Orvalis Main Routine Started ***"),
        QStringLiteral("COMMONAPPDATA = ") + appData,
        QStringLiteral("COMMONDOCUMENTS = ") + documents,
        QStringLiteral("Attempting to Update Toolbar"),
        QStringLiteral("Attempting to Load MRU"),
        QStringLiteral("Loading ADODB Connection"),
        QStringLiteral("Exiting MDIForm Load"),
        QStringLiteral("Global Project Loaded"),
        QStringLiteral("Custom Global Project Loaded"),
        QStringLiteral("Attempting to Run Main in the Global Project"),
        QStringLiteral("Passed Run Main in the Global Project"),
        QStringLiteral("Exiting modMain Main"),
    };
    // The whole list is compared, so a missing, extra or reordered line fails the test.
    EXPECT_EQ(logLines(appData + QStringLiteral("/app.log")), expected);
    // The global projects are made at the first start.
    EXPECT_TRUE(QFile::exists(appData + QStringLiteral("/Global Projects/ZelvanOrvalis.pat")));
    EXPECT_TRUE(QFile::exists(appData + QStringLiteral("/Global Projects/CustomAnalysisRoutines.pat")));
    EXPECT_TRUE(frame().isVisible());
    EXPECT_TRUE(instance->isReceiving());
    EXPECT_TRUE(messages.empty());

    // Closing the main frame is what ends the program, as finished shows.
    frame().close();
    EXPECT_TRUE(finished);
}

TEST_F(StartupTest, RunsStartupMainOfTheStandardProject)
{
    // A first start makes the project; the second start runs its Startup.Main.
    ASSERT_TRUE(start());
    // The script writes "ran" into an option that the frame reads at start into m_InitQuarroDir,
    // so that value after the restart proves Startup.Main ran.
    setStandardModule(QStringLiteral("Startup"), QStringLiteral("function Main() { Application.Options().General().PathZdata = 'ran'; }"));
    // The project is saved because the next start loads it from disk.
    ASSERT_TRUE(shell->standardGlobalProject()->Save());
    frame().close();
    // Both are reset so that the next start() makes a new first instance rather than handing off
    // to the old one.
    shell.reset();
    instance.reset();
    ASSERT_TRUE(start());
    EXPECT_EQ(frame().m_InitQuarroDir, QStringLiteral("ran"));
}

TEST_F(StartupTest, MissingGlobalProjectsFolderEndsWithTheMessage)
{
    ASSERT_TRUE(QDir(appData + QStringLiteral("/Global Projects")).removeRecursively());
    EXPECT_FALSE(start());
    const QString folder = appData + QStringLiteral("/Global Projects/");
    // The folder in the message keeps its trailing slash.
    EXPECT_TRUE(messageShown(QStringLiteral("The global project directory, %1 does not exist.  Please reinstall the software.")
                                 .arg(folder)));
    EXPECT_TRUE(shell->hasEnded());
    // The start ended before any main frame was made.
    EXPECT_EQ(shell->mainFrame(), nullptr);
}

TEST_F(StartupTest, MissingObjectDatabaseEndsWithTheMessage)
{
    ASSERT_TRUE(QFile::remove(appData + QStringLiteral("/Databases/ZelvanObjects.mdb")));
    EXPECT_FALSE(start());
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().title, QStringLiteral("Unable to open the database connection."));
    EXPECT_EQ(messages.back().icon, MessageService::Icon::Critical);
    EXPECT_FALSE(QFile::exists(appData + QStringLiteral("/Databases/ZelvanObjects.mdb"))) << "no empty database is made";
    // Headless, the message follows the last line of the load in the log.
    const QStringList lines = logLines(appData + QStringLiteral("/app.log"));
    ASSERT_GE(lines.size(), 2);
    // The next-to-last line shows the load stopped at the database step, and the message box
    // follows it as the last line.
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("Loading ADODB Connection"));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("Message box: Unable to open the database connection.: ")))
        << lines.last().toStdString();
}

TEST_F(StartupTest, SecondStartHandsItsCommandLineToTheFirstAndEnds)
{
    ASSERT_TRUE(start());
    const QString file = dataFile(QStringLiteral("run 1.dta"));
    // The child ends with 0 once the first instance has the text; the file then opens there and
    // heads the recent list at index 1.
    EXPECT_EQ(secondStart({file}), 0);
    ASSERT_EQ(frame().documentWindows().size(), 1);
    EXPECT_EQ(frame().documentWindows().first()->TheFileName(), file);
    EXPECT_EQ(frame().recentFiles().file(1), file);
}

TEST_F(StartupTest, EmptyHandOffOnlyBringsTheWindowToTheFront)
{
    ASSERT_TRUE(start());
    frame().showMinimized();
    EXPECT_EQ(secondStart({}), 0);
    // Restoring the window is waited for because it happens after the hand-off returns.
    EXPECT_TRUE(waitFor([&] { return !frame().isMinimized(); }));
    EXPECT_TRUE(frame().documentWindows().isEmpty());
    EXPECT_TRUE(messages.empty()) << "no file of an empty name is looked for";
}

TEST_F(StartupTest, HandOffWithQuotesAndQcIsOpenedAsAPath)
{
    ASSERT_TRUE(start());
    const QString file = dataFile(QStringLiteral("a b.dta"));
    // Quotes around a path with a space are stripped before it is opened.
    frame().receiveHandOff(QStringLiteral("\"") + file + QStringLiteral("\""));
    ASSERT_EQ(frame().documentWindows().size(), 1);
    EXPECT_EQ(frame().documentWindows().first()->TheFileName(), file);
    // A /QC hand-off neither switches the running program into QC mode nor opens a second window.
    frame().receiveHandOff(QStringLiteral("/QC ") + file + QStringLiteral("|s|3"));
    EXPECT_FALSE(shell->qcMode());
    EXPECT_EQ(frame().documentWindows().size(), 1);
}

TEST_F(StartupTest, QcCommandLineOpensTheFileAndExits)
{
    const QString file = dataFile(QStringLiteral("qc.dta"));
    // The QC argument holds a file, a script path and a number separated by '|'; the program opens
    // the file and ends on its own.
    ASSERT_TRUE(start(QStringLiteral("/QC ") + file + QStringLiteral("|/scripts/cv.ZScript|3")));
    EXPECT_TRUE(shell->qcMode());
    EXPECT_EQ(shell->QCScriptPath(), QStringLiteral("/scripts/cv.ZScript"));
    EXPECT_EQ(shell->qcNumber().toInt(), 3);
    EXPECT_TRUE(shell->hasEnded());
    EXPECT_TRUE(finished);
    const QStringList lines = logLines(appData + QStringLiteral("/app.log"));
    // The closing log line appears once even though QC mode ends the program during start.
    EXPECT_EQ(lines.count(QStringLiteral("Exiting modMain Main")), 1);
}

// The hand-off socket goes only into a folder of the user's own: owner the user, mode 0700, no link.
TEST_F(StartupTest, TheHandOffFolderMustBeTheUsersOwn)
{
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temp));
    const QByteArray savedTmp = qgetenv("TMPDIR");
    // With TMPDIR pointed into the test folder and XDG_RUNTIME_DIR unset, socketPath falls back to
    // a folder under TMPDIR named with the user id.
    qputenv("TMPDIR", temp.toLocal8Bit());
    qunsetenv("XDG_RUNTIME_DIR");
    const QString folder = temp + QStringLiteral("/orvalis-") + QString::number(getuid());
    const QByteArray path = QFile::encodeName(folder);

    // Made by the program: user-only access, and the socket lies in it.
    EXPECT_EQ(SingleInstance::socketPath(QStringLiteral("n")), folder + QStringLiteral("/n"));
    struct stat info {};
    ASSERT_EQ(::stat(path.constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Opened up to others, or made by another user first, or a link: refused.
    ASSERT_EQ(::chmod(path.constData(), 0755), 0);
    EXPECT_TRUE(SingleInstance::socketPath(QStringLiteral("n")).isEmpty());
    ASSERT_EQ(::chmod(path.constData(), 0700), 0);
    // Only root may give the folder to another user (uid 65534), so that case runs only as root,
    // and the ownership is put back afterwards.
    if (getuid() == 0) {
        ASSERT_EQ(::chown(path.constData(), 65534, 65534), 0);
        EXPECT_TRUE(SingleInstance::socketPath(QStringLiteral("n")).isEmpty());
        ASSERT_EQ(::chown(path.constData(), 0, 0), 0);
    }
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0700), 0);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // The folder is replaced by a link to a 0700 folder of this user, and the link alone is enough
    // for refusal.
    ASSERT_TRUE(QFile::link(elsewhere, folder));
    EXPECT_TRUE(SingleInstance::socketPath(QStringLiteral("n")).isEmpty());
    // The run-time folder is held to the same rule.
    qputenv("XDG_RUNTIME_DIR", elsewhere.toLocal8Bit());
    // A set XDG_RUNTIME_DIR is used directly, with no subfolder, but a 0777 mode is refused there
    // too.
    EXPECT_EQ(SingleInstance::socketPath(QStringLiteral("n")), elsewhere + QStringLiteral("/n"));
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0777), 0);
    EXPECT_TRUE(SingleInstance::socketPath(QStringLiteral("n")).isEmpty());
    // Without a folder of its own the program still starts, as a first instance without hand-offs.
    SingleInstance lonely(QStringLiteral("n"));
    EXPECT_TRUE(lonely.isFirstInstance());
    EXPECT_FALSE(lonely.isListening());
    EXPECT_FALSE(SingleInstance::handOff(QStringLiteral("n"), QStringLiteral("x.dta"), 500));

    // The environment is put back so the fixture and later tests use the test runtime folder.
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    if (savedTmp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTmp);
}

TEST_F(StartupTest, HandOffsWaitForTheMainWindowAndStopAtTheCloseRequest)
{
    // The instance is made directly, without start(), so nothing has turned on receiving yet.
    instance = std::make_unique<SingleInstance>(AppShell::instanceName());
    ASSERT_TRUE(instance->isFirstInstance());
    EXPECT_FALSE(instance->isReceiving());
    QStringList received;
    QObject::connect(instance.get(), &SingleInstance::handOffReceived, [&](const QString& t) { received << t; });
    // Not receiving: the text is taken and dropped.
    EXPECT_EQ(secondStart({QStringLiteral("x.dta")}), 0);
    instance->setReceiving(true);
    EXPECT_EQ(secondStart({QStringLiteral("y.dta")}), 0);
    EXPECT_EQ(received, QStringList{QStringLiteral("y.dta")});
}

TEST_F(StartupTest, PeerUserOfAHandOffIsTold)
{
    // The peer check answers the connecting process's user; a socket pair of this process is this user.
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    // A socket pair belongs to this process, so its peer is this user; an invalid descriptor gives
    // -1.
    EXPECT_EQ(peerUserId(fds[0]), qint64(getuid()));
    close(fds[0]);
    close(fds[1]);
    EXPECT_EQ(peerUserId(-1), -1);
}

TEST_F(StartupTest, RefusedShutDownTakesHandOffsAgainAndForgetsThePendingQuit)
{
    ASSERT_TRUE(start());
    const QString file = dataFile(QStringLiteral("changed.dta"));
    auto* doc = qobject_cast<StandInDocument*>(frame().InternalOpen(file, true));
    ASSERT_NE(doc, nullptr);
    // The dirty document makes closing ask about saving, and the queued Cancel answer refuses the
    // shutdown.
    doc->setDirty(true);
    shell->QuitPending = true;
    answers.push_back(MessageService::Cancel);
    frame().close();
    EXPECT_FALSE(finished);
    EXPECT_TRUE(frame().isVisible());
    EXPECT_TRUE(instance->isReceiving());
    // A refused shutdown clears QuitPending, Exiting and NoToAll, so a later close of one document
    // is not treated as part of a quit.
    EXPECT_FALSE(shell->QuitPending);
    EXPECT_FALSE(frame().Exiting);
    EXPECT_FALSE(frame().NoToAll);
    // The ordinary question is asked when one document closes later.
    answers.push_back(MessageService::No);
    EXPECT_TRUE(frame().closeDocumentWindow(doc));
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(StartupTest, ClosingWhileAScriptRunsIsRefusedAndCompletesAfterTheRun)
{
    ASSERT_TRUE(start());
    setStandardModule(QStringLiteral("Closing"), QStringLiteral("function Quit() { Application.Quit(); return 1; }"));
    // Quit called from inside a running script does not stop the script, which still returns 1.
    EXPECT_EQ(standardProject().run(QStringLiteral("Closing"), QStringLiteral("Quit")).toInt(), 1);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().text, QStringLiteral("VBA is still active."));
    EXPECT_EQ(messages.front().title, QStringLiteral("Unable to close application..."));
    EXPECT_EQ(messages.front().icon, MessageService::Icon::Critical);
    EXPECT_TRUE(instance->isReceiving()) << "the program goes on taking hand-offs while the run lasts";
    // The close refused during the run completes on its own after the run, so this waits for it.
    EXPECT_TRUE(waitFor([&] { return finished; }));
}

TEST_F(StartupTest, AMissingDataFolderIsFilledFromTheInstalledCopy)
{
    const QString copy = dir.filePath(QStringLiteral("installed"));
    QDir().mkpath(copy + QStringLiteral("/Global Projects"));
    QDir().mkpath(copy + QStringLiteral("/Databases"));
    makeObjectDatabase(copy + QStringLiteral("/Databases/ZelvanObjects.mdb"));
    // The copy also holds a log file, which the seeding leaves out.
    dataFile(QStringLiteral("app.log"), copy);
    const QString fresh = dir.filePath(QStringLiteral("fresh/Zelvan Instruments/Orvalis"));
    // The first candidate does not exist, so the seeding falls through to the second one.
    EXPECT_TRUE(AppShell::seedProgramData(fresh, {dir.filePath(QStringLiteral("none")), copy}));
    EXPECT_TRUE(QFileInfo(fresh + QStringLiteral("/Global Projects")).isDir());
    EXPECT_TRUE(QFile::exists(fresh + QStringLiteral("/Databases/ZelvanObjects.mdb")));
    EXPECT_FALSE(QFile::exists(fresh + QStringLiteral("/app.log")));
    // An existing folder is left as it is.
    EXPECT_FALSE(AppShell::seedProgramData(appData, {copy}));
    // The seeded folder becomes the program data, and a start from it must succeed.
    ShellFolders::setProgramData(fresh);
    appData = fresh;
    EXPECT_TRUE(start());
}

TEST_F(StartupTest, MicroSignFollowsTheCharacterSet)
{
    // The first two character sets give U+00B5, and the other two give a plain "u".
    EXPECT_EQ(AppShell::microSignFor("UTF-8"), QString(QChar(0x00B5)));
    EXPECT_EQ(AppShell::microSignFor("CP1252"), QString(QChar(0x00B5)));
    EXPECT_EQ(AppShell::microSignFor("ANSI_X3.4-1968"), QStringLiteral("u"));
    EXPECT_EQ(AppShell::microSignFor("KOI8-R"), QStringLiteral("u"));
}

TEST_F(StartupTest, CommandLineIsTheArgumentsJoined)
{
    // The first argument, the program itself, is dropped and the rest are joined with single
    // spaces; with the program alone the result is empty.
    EXPECT_EQ(AppShell::commandLineText({QStringLiteral("orvalis"), QStringLiteral("/QC"), QStringLiteral("a.dta|s|3")}),
              QStringLiteral("/QC a.dta|s|3"));
    EXPECT_EQ(AppShell::commandLineText({QStringLiteral("orvalis")}), QString());
}

} // namespace

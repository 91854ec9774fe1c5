// The program itself, run headless in QC mode as ./run runs it: every message goes to its log and to stderr,
// the document and its report are written beside the data file, and a run whose open, script, save or report
// failed ends with a status other than 0.
#include "PdfPages.h"
#include "ProgramRunFixture.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <algorithm>

namespace {

class HeadlessRunTest : public ::testing::Test, protected ProgramRunFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(isValid()); }

    QString bin(const char* name) const { return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name); }
    // A copy of the shipped example in the data folder: the run writes its outputs beside it.
    QString example() const { return copyInData(TestSupport::sourcePath(QStringLiteral("data/examples/Polarization.DTA"))); }

    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = data() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // orvalis "/QC <file>|<script>|0" headless, with folders of its own; the log is read after it ended.
    // As another user (the superuser passes every permission check) when asUser is set and the test runs as
    // the superuser: the folders are handed to that user first.
    Result qc(const QString& file, const QString& script, bool asUser = false) const
    {
        Options options;
        options.asUser = asUser;
        options.what = file;
        const Result result = runProgram({QStringLiteral("/QC ") + file + QLatin1Char('|') + script + QStringLiteral("|0")}, options);
        if (result.finished) {
            EXPECT_EQ(result.exitStatus, QProcess::NormalExit) << result.errors.toStdString();
        }
        return result;
    }

    QString script() const { return appData() + QStringLiteral("/Scripts/Polarization.ZScript"); }
};

// A QC run shows nobody a window: the place the user gave the main window stays in the settings as it was.
TEST_F(HeadlessRunTest, TheExampleRunsAndEndsWithStatusZero)
{
    const QString settings = path(QStringLiteral("config/Zelvan Instruments/Zelvan Orvalis.ini"));
    // A place beyond the screen, which a window shown there would be moved from.
    const QByteArray placement = "MainLeft=30000\nMainTop=22500\nMainWidth=45000\nMainHeight=30000\n";
    TestSupport::writeFile(settings, "[Settings]\n" + placement);
    const Result run = qc(example(), script());
    EXPECT_EQ(run.status, 0) << run.errors.toStdString();
    EXPECT_EQ(dataFiles(), QStringList({"Polarization.DTA", "Polarization.ZData", "Polarization.pdf"}));
    EXPECT_TRUE(run.log.contains(QStringLiteral("\nQC: saved ") + beside("Polarization.ZData") + QLatin1Char('\n')))
        << run.log.toStdString();
    EXPECT_TRUE(run.log.contains(QStringLiteral("\nQC: report ") + beside("Polarization.pdf") + QLatin1Char('\n')));
    EXPECT_FALSE(run.log.contains(QStringLiteral("Message box:"))) << run.log.toStdString();
    EXPECT_TRUE(run.log.contains(QStringLiteral("\nExiting modMain Main\n"))) << "every entry ends its line";
    // A batch run offers nothing on the session bus: commands for the user's window never reach it.
    EXPECT_FALSE(run.log.contains(QStringLiteral("session bus"))) << run.log.toStdString();
    QFile stored(settings);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    QByteArrayList kept; // in any order: the settings library writes its keys sorted
    for (const QByteArray& line : stored.readAll().split('\n'))
        if (line.startsWith("Main") && (line.contains("Left=") || line.contains("Top=") || line.contains("Width=") || line.contains("Height=")))
            kept << line;
    QByteArrayList given = placement.trimmed().split('\n');
    std::sort(kept.begin(), kept.end());
    std::sort(given.begin(), given.end());
    EXPECT_EQ(kept.join(' ').toStdString(), given.join(' ').toStdString());
}

// The report holds one printed page per tab, each with something drawn on it; the saved document opens again
// (in a second run, without its scripts: the folder lies outside the data folders) with the same pages.
TEST_F(HeadlessRunTest, TheSavedDocumentReopensWithItsPagesAndItsReportHasThem)
{
    // No script named: the one the file's tag selects, as ./run runs it.
    const Result run = qc(example(), QString());
    ASSERT_EQ(run.status, 0) << run.log.toStdString();
    const QList<QImage> printed = pdfPages(beside("Polarization.pdf"), QStringLiteral("qc-example"));
    ASSERT_GE(printed.size(), 2) << "a chart page and the set-up page at least";
    for (int i = 0; i < printed.size(); ++i) {
        EXPECT_TRUE(hasInk(printed[i])) << "page " << i + 1;
    }
    const QString saved = beside("Polarization.ZData");
    const QByteArray before = [&] {
        QFile f(saved);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_TRUE(before.startsWith("SQLite format 3")) << "a compound file";
    const Result again = qc(saved, QString());
    EXPECT_EQ(again.status, 0) << again.log.toStdString();
    EXPECT_EQ(pdfPages(beside("Polarization.pdf"), QStringLiteral("qc-reopened")).size(), printed.size());
    EXPECT_EQ(dataFiles(), QStringList({"Polarization.DTA", "Polarization.ZData", "Polarization.pdf"}));
}

// A folder that cannot be written: the reason is logged, the status is 1 and nothing is left there.
TEST_F(HeadlessRunTest, AReadOnlyFolderEndsWithAFailureAndLeavesNothing)
{
    const QString file = example();
    ASSERT_TRUE(QFile::setPermissions(data(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup));
    const Result run = qc(file, script(), true);
    QFile::setPermissions(data(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(run.status, 1) << run.log.toStdString();
    EXPECT_TRUE(run.log.contains(QStringLiteral("QC: nothing written: the folder \"") + data() + QStringLiteral("\" cannot be written")))
        << run.log.toStdString();
    EXPECT_EQ(dataFiles(), QStringList({"Polarization.DTA"}));
}

// The bad files of the document tests: each is refused with a message that the log and stderr hold.
TEST_F(HeadlessRunTest, EachBadFileEndsWithAFailureAndItsMessage)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* message; // the message text, where one text is known
    } cases[] = {
        {"NoTag.DTA", "QUILLET\r\nA\tQUANT\t1\tp\r\n", "This is not a valid Zelvan Data File."},
        {"HeaderOnly.DTA", "QUILLET\r\n", "The file ends after its first line."},
        {"Empty.DTA", "", nullptr},
        {"Binary.DTA", QByteArray("\x00\x01\x02\xff\xfe", 5), nullptr},
        {"Compound.DTA", QByteArray("SQLite format 3\0 not really", 27), nullptr},
        {"NoSuchTag.DTA", "Unknown first line\r\nsecond\r\nthird\r\n", nullptr},
    };
    for (const auto& c : cases) {
        const Result run = qc(write(QLatin1String(c.name), c.bytes), script());
        EXPECT_NE(run.status, 0) << c.name;
        EXPECT_TRUE(run.log.contains(QStringLiteral("Message box: "))) << c.name << "\n" << run.log.toStdString();
        EXPECT_TRUE(run.errors.contains(QStringLiteral("Message box: "))) << c.name;
        if (c.message) {
            EXPECT_TRUE(run.log.contains(QLatin1String(c.message))) << c.name << "\n" << run.log.toStdString();
        }
    }
    // A file that is not there.
    const Result missing = qc(data() + QStringLiteral("/Missing.DTA"), script());
    EXPECT_NE(missing.status, 0);
    EXPECT_TRUE(missing.log.contains(QStringLiteral("Message box: "))) << missing.log.toStdString();
}

TEST_F(HeadlessRunTest, AScriptThatFailsEndsWithAFailure)
{
    const QString source = write(QStringLiteral("Main.js"), "function Main(doc, number) { throw new Error('deliberate'); }\n");
    const QString failing = data() + QStringLiteral("/Failing.ZScript");
    ASSERT_EQ(QProcess::execute(bin("orvalis_pack_script"),
                                {failing, QStringLiteral("ZScript"), QStringLiteral("Main=") + source}),
              0);
    const Result run = qc(example(), failing);
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(run.log.contains(QStringLiteral("deliberate"))) << run.log.toStdString();
    EXPECT_TRUE(run.log.contains(QStringLiteral("QC: nothing written: the analysis script failed"))) << run.log.toStdString();
    EXPECT_FALSE(QFileInfo::exists(beside("Polarization.ZData")));
    EXPECT_FALSE(QFileInfo::exists(beside("Polarization.pdf")));
    EXPECT_TRUE(run.errors.contains(QStringLiteral("deliberate"))) << run.errors.toStdString();
    // A missing script: the open fails with its message.
    const Result noScript = qc(example(), data() + QStringLiteral("/Nowhere.ZScript"));
    EXPECT_NE(noScript.status, 0);
    EXPECT_TRUE(noScript.log.contains(QStringLiteral("Unable to open specified Analysis Script."))) << noScript.log.toStdString();
}

// A script that never ends is stopped at the QC run's time limit, "QCScriptTimeLimit" of the settings file's
// section "General", written as the documentation gives it ("[General]", in any letter case) or as the settings
// library writes it ("[%General]"): the run ends with status 1 and says why. Without the limit (600 s by
// default) the run would go on until the test's catcher of hangs kills it.
TEST_F(HeadlessRunTest, ARunawayScriptStopsAtTheTimeLimitOfTheSettingsFile)
{
    const QString source = path(QStringLiteral("Main.js"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("function Main(doc, number) { for (;;) {} }\n");
    }
    const QString runaway = path(QStringLiteral("Runaway.ZScript"));
    ASSERT_EQ(QProcess::execute(bin("orvalis_pack_script"), {runaway, QStringLiteral("ZScript"), QStringLiteral("Main=") + source}), 0);
    const QString settings = path(QStringLiteral("config/Zelvan Instruments/Zelvan Orvalis.ini"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).path()));
    for (const char* section : {"[General]", "[general]", "[%General]"}) {
        {
            QFile f(settings);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(section) + "\nQCScriptTimeLimit=2\n");
        }
        const Result run = qc(example(), runaway);
        ASSERT_TRUE(run.finished) << section;
        EXPECT_EQ(run.status, 1) << section << "\n" << run.log.toStdString();
        for (const QString& text : {QStringLiteral("The script was interrupted: it ran longer than 2 s."),
                                    QStringLiteral("QC: nothing written: ")}) {
            EXPECT_TRUE(run.log.contains(text)) << section << ": " << text.toStdString() << "\n" << run.log.toStdString();
            EXPECT_TRUE(run.errors.contains(text)) << section << ": " << text.toStdString();
        }
        EXPECT_EQ(dataFiles(), QStringList{QStringLiteral("Polarization.DTA")}) << section;
    }
}

} // namespace

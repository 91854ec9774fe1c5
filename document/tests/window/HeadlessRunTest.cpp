// The program itself, run headless in QC mode as ./run runs it: every message goes to its log and to stderr,
// and a run whose open or script failed ends with a status other than 0.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class HeadlessRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_appData = m_dir.filePath(QStringLiteral("appdata")); // seeded by the program from the staged copy
        m_data = m_dir.filePath(QStringLiteral("data"));
        m_runtime = m_dir.filePath(QStringLiteral("run"));
        ASSERT_TRUE(QDir().mkpath(m_data));
        ASSERT_TRUE(QDir().mkpath(m_runtime));
        QFile::setPermissions(m_runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString bin(const char* name) const { return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name); }
    static QString example() { return QStringLiteral(ORVALIS_TEST_EXAMPLE); }

    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = m_data + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    struct Run
    {
        int status = -1;
        QString log;
        QString errors;
    };

    // orvalis "/QC <file>|<script>|0" headless, with folders of its own; the log is read after it ended.
    Run qc(const QString& file, const QString& script) const
    {
        QFile::remove(m_appData + QStringLiteral("/app.log"));
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("ORVALIS_APPDATA"), m_appData);
        env.insert(QStringLiteral("ORVALIS_DOCUMENTS"), m_dir.filePath(QStringLiteral("documents")));
        // No session bus: the program runs without one (and says so in its log).
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("no-bus")));
        process.setProcessEnvironment(env);
        process.start(bin("orvalis"), {QStringLiteral("/QC ") + file + QLatin1Char('|') + script + QStringLiteral("|0")});
        Run run;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "orvalis did not end: " << file.toStdString();
            return run;
        }
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << process.readAllStandardError().toStdString();
        run.status = process.exitCode();
        run.errors = QString::fromLocal8Bit(process.readAllStandardError());
        QFile log(m_appData + QStringLiteral("/app.log"));
        if (log.open(QIODevice::ReadOnly))
            run.log = QString::fromUtf8(log.readAll());
        return run;
    }

    QString script() const { return m_appData + QStringLiteral("/Scripts/Polarization.ZScript"); }

    QTemporaryDir m_dir;
    QString m_appData;
    QString m_data;
    QString m_runtime;
};

TEST_F(HeadlessRunTest, TheExampleRunsAndEndsWithStatusZero)
{
    const Run run = qc(example(), script());
    EXPECT_EQ(run.status, 0) << run.errors.toStdString();
    EXPECT_FALSE(run.log.contains(QStringLiteral("Message box:"))) << run.log.toStdString();
    EXPECT_TRUE(run.log.contains(QStringLiteral("\nExiting modMain Main\n"))) << "every entry ends its line";
    EXPECT_TRUE(run.log.contains(QStringLiteral("\nNo session bus service com.zelvan.Orvalis: the main window takes no "
                                                "commands from other programs.\n")))
        << run.log.toStdString();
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
        const Run run = qc(write(QLatin1String(c.name), c.bytes), script());
        EXPECT_NE(run.status, 0) << c.name;
        EXPECT_TRUE(run.log.contains(QStringLiteral("Message box: "))) << c.name << "\n" << run.log.toStdString();
        EXPECT_TRUE(run.errors.contains(QStringLiteral("Message box: "))) << c.name;
        if (c.message) {
            EXPECT_TRUE(run.log.contains(QLatin1String(c.message))) << c.name << "\n" << run.log.toStdString();
        }
    }
    // A file that is not there.
    const Run missing = qc(m_data + QStringLiteral("/Missing.DTA"), script());
    EXPECT_NE(missing.status, 0);
    EXPECT_TRUE(missing.log.contains(QStringLiteral("Message box: "))) << missing.log.toStdString();
}

TEST_F(HeadlessRunTest, AScriptThatFailsEndsWithAFailure)
{
    const QString source = write(QStringLiteral("Main.js"), "function Main(doc, number) { throw new Error('deliberate'); }\n");
    const QString failing = m_data + QStringLiteral("/Failing.ZScript");
    ASSERT_EQ(QProcess::execute(bin("orvalis_pack_script"),
                                {failing, QStringLiteral("ZScript"), QStringLiteral("Main=") + source}),
              0);
    const Run run = qc(example(), failing);
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(run.log.contains(QStringLiteral("deliberate"))) << run.log.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("deliberate"))) << run.errors.toStdString();
    // A missing script: the open fails with its message.
    const Run noScript = qc(example(), m_data + QStringLiteral("/Nowhere.ZScript"));
    EXPECT_NE(noScript.status, 0);
    EXPECT_TRUE(noScript.log.contains(QStringLiteral("Unable to open specified Analysis Script."))) << noScript.log.toStdString();
}

} // namespace

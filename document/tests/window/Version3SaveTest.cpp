// The program itself, headless, as a new user runs it: every version-3 example is opened, analysed and saved, the
// saved document is opened and saved again, and each time the document holds every table once, under the key the
// reader gave it; a bare file name on the command line names a file of the folder the program was started in.
#include "ByteStream.h"
#include "CompoundFile.h"
#include "CompoundStorage.h"
#include "CompoundStream.h"
#include "DocumentStream.h"
#include "TestSupport.h"
#include "ZelvanObject.h"
#include "ZelvanObjects.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Version3SaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_data = m_dir.filePath(QStringLiteral("data"));
        m_runtime = m_dir.filePath(QStringLiteral("run"));
        ASSERT_TRUE(QDir().mkpath(m_data));
        ASSERT_TRUE(QDir().mkpath(m_runtime));
        QFile::setPermissions(m_runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    struct Run
    {
        int status = -1;
        QString errors;
    };

    // orvalis with that command line, headless, started in the data folder.
    Run orvalis(const QString& commandLine) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("ORVALIS_APPDATA"), m_dir.filePath(QStringLiteral("appdata")));
        env.insert(QStringLiteral("ORVALIS_DOCUMENTS"), m_dir.filePath(QStringLiteral("documents")));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("no-bus")));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_data);
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/orvalis"), {commandLine});
        Run run;
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "orvalis did not end: " << commandLine.toStdString();
            return run;
        }
        run.status = process.exitCode();
        run.errors = QString::fromLocal8Bit(process.readAllStandardError());
        return run;
    }

    QString copyExample(const QString& name) const
    {
        const QString copy = m_data + QLatin1Char('/') + name;
        EXPECT_TRUE(QFile::copy(TestSupport::sourcePath(QStringLiteral("data/examples/") + name), copy));
        return copy;
    }

    // The keys of the document-level objects a saved document holds, in order.
    static QStringList savedKeys(const QString& path)
    {
        try {
            const std::unique_ptr<CompoundFile> file = CompoundFile::open(path, CompoundFile::Access::ReadOnly);
            const std::unique_ptr<CompoundStream> body = file->root().openStream(QStringLiteral("ThisDocument"));
            ByteStream& in = body->values();
            DocumentStream::readText(in); // the item name
            DocumentStream::readBool(in); // the project-stored flag
            DocumentStream::readText(in); // the script path
            DocumentStream::readText(in); // the analysis tag
            ZelvanObjects objects;
            objects.Read(in);
            QStringList keys;
            for (ZelvanObject* entry : objects.entries())
                keys << entry->key();
            return keys;
        } catch (const std::exception& e) {
            ADD_FAILURE() << path.toStdString() << ": " << e.what();
            return {};
        }
    }

    QTemporaryDir m_dir;
    QString m_data;
    QString m_runtime;
};

// The key a table got from the reader ("<file>!CURVE1") also names it in every later save: no table is filed a
// second time under "<file>!<file>!CURVE1" by the charts that show it.
TEST_F(Version3SaveTest, EachKindSavedReopenedAndSavedAgainHoldsEveryTableOnce)
{
    for (const char* name : {"Polarization3.DTA", "CyclicVoltammetry3.DTA", "Impedance3.DTA", "Chronoamperometry3.DTA",
                             "BatteryCycling3.DTA"}) {
        SCOPED_TRACE(name);
        const QString data = copyExample(QString::fromLatin1(name));
        const QString saved = QFileInfo(data).absolutePath() + QLatin1Char('/') + QFileInfo(data).completeBaseName() +
                              QStringLiteral(".ZData");
        Run first = orvalis(QStringLiteral("/QC ") + data + QStringLiteral("||1"));
        ASSERT_EQ(first.status, 0) << first.errors.toStdString();
        const QStringList keys = savedKeys(saved);
        ASSERT_FALSE(keys.isEmpty());
        EXPECT_EQ(keys.count(), QSet<QString>(keys.begin(), keys.end()).size()) << keys.join(QLatin1Char(' ')).toStdString();
        for (const QString& key : keys)
            EXPECT_FALSE(key.startsWith(data + QLatin1Char('!') + data)) << key.toStdString();

        // Opened again (its stored project is declined in this mode) and saved in place, twice.
        for (int round = 0; round < 2; ++round) {
            Run again = orvalis(QStringLiteral("/QC ") + saved + QStringLiteral("||1"));
            ASSERT_EQ(again.status, 0) << again.errors.toStdString();
            EXPECT_EQ(savedKeys(saved), keys) << round;
        }
    }
}

// A bare name on the command line is the file of that name in the folder the program was started in; a name
// found nowhere is reported once.
TEST_F(Version3SaveTest, ABareNameIsAFileOfTheStartingFolder)
{
    copyExample(QStringLiteral("CyclicVoltammetry3.DTA"));
    Run run = orvalis(QStringLiteral("/QC CyclicVoltammetry3.DTA||1"));
    EXPECT_EQ(run.status, 0) << run.errors.toStdString();
    EXPECT_TRUE(QFileInfo::exists(m_data + QStringLiteral("/CyclicVoltammetry3.ZData"))) << run.errors.toStdString();

    Run missing = orvalis(QStringLiteral("/QC Nowhere.DTA||1"));
    EXPECT_NE(missing.status, 0);
    EXPECT_EQ(missing.errors.count(QStringLiteral("This file could not be opened")), 1) << missing.errors.toStdString();
}

} // namespace

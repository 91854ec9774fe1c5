// The program itself, headless, as a new user runs it: every version-3 example is opened, analysed and saved, the
// saved document is opened and saved again, and each time the document holds every table once, under the key the
// reader gave it; a bare file name on the command line names a file of the folder the program was started in.
#include "ByteStream.h"
#include "CompoundFile.h"
#include "CompoundStorage.h"
#include "CompoundStream.h"
#include "DocumentStream.h"
#include "ProgramRunFixture.h"
#include "TestSupport.h"
#include "ZelvanObject.h"
#include "ZelvanObjects.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

namespace {

class Version3SaveTest : public ::testing::Test, protected ProgramRunFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(isValid()); }

    // orvalis with that command line, headless, started in the data folder.
    Result orvalis(const QString& commandLine) const
    {
        Options options;
        options.workingDirectory = data();
        options.what = commandLine;
        return runProgram({commandLine}, options);
    }

    QString copyExample(const QString& name) const
    {
        const QString copy = data() + QLatin1Char('/') + name;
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
};

// The key a table got from the reader ("<file>!CURVE1") also names it in every later save: no table is filed a
// second time under "<file>!<file>!CURVE1" by the charts that show it. One case a kind, so that a sanitizer build
// on a busy machine runs each case's three runs well within the time CTest gives a test.
class Version3SaveKindTest : public Version3SaveTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(Version3SaveKindTest, SavedReopenedAndSavedAgainHoldsEveryTableOnce)
{
    const char* name = GetParam();
    const QString data = copyExample(QString::fromLatin1(name));
    const QString saved = QFileInfo(data).absolutePath() + QLatin1Char('/') + QFileInfo(data).completeBaseName() +
                          QStringLiteral(".ZData");
    Result first = orvalis(QStringLiteral("/QC ") + data + QStringLiteral("||1"));
    ASSERT_EQ(first.status, 0) << first.errors.toStdString();
    const QStringList keys = savedKeys(saved);
    ASSERT_FALSE(keys.isEmpty());
    EXPECT_EQ(keys.count(), QSet<QString>(keys.begin(), keys.end()).size()) << keys.join(QLatin1Char(' ')).toStdString();
    for (const QString& key : keys)
        EXPECT_FALSE(key.startsWith(data + QLatin1Char('!') + data)) << key.toStdString();

    // Opened again (its stored project is declined in this mode) and saved in place, twice.
    for (int round = 0; round < 2; ++round) {
        Result again = orvalis(QStringLiteral("/QC ") + saved + QStringLiteral("||1"));
        ASSERT_EQ(again.status, 0) << again.errors.toStdString();
        EXPECT_EQ(savedKeys(saved), keys) << round;
    }
}

INSTANTIATE_TEST_SUITE_P(EachKind, Version3SaveKindTest,
                         ::testing::Values("Polarization3.DTA", "CyclicVoltammetry3.DTA", "Impedance3.DTA",
                                           "Chronoamperometry3.DTA", "BatteryCycling3.DTA"),
                         [](const auto& info) { return std::string(info.param).substr(0, std::string(info.param).find('.')); });

// A bare name on the command line is the file of that name in the folder the program was started in; a name
// found nowhere is reported once.
TEST_F(Version3SaveTest, ABareNameIsAFileOfTheStartingFolder)
{
    copyExample(QStringLiteral("CyclicVoltammetry3.DTA"));
    Result run = orvalis(QStringLiteral("/QC CyclicVoltammetry3.DTA||1"));
    EXPECT_EQ(run.status, 0) << run.errors.toStdString();
    EXPECT_TRUE(QFileInfo::exists(data() + QStringLiteral("/CyclicVoltammetry3.ZData"))) << run.errors.toStdString();

    Result missing = orvalis(QStringLiteral("/QC Nowhere.DTA||1"));
    EXPECT_NE(missing.status, 0);
    EXPECT_EQ(missing.errors.count(QStringLiteral("This file could not be opened")), 1) << missing.errors.toStdString();
}

} // namespace

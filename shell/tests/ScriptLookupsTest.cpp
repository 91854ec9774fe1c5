/*
 * Tests of the modUtilities script lookups by tag. SetUp builds a custom and a standard SQLite
 * database from their SQL text, both with .mdb names in the app data Databases folder. Each test
 * inserts rows with exec, then checks the paths returned under the shell's script folder and the
 * messages the fixture recorded.
 */
#include "ScriptLookups.h"

#include "ShellTestFixture.h"
#include "TestSupport.h"

#include <QFile>
#include <sqlite3.h>

namespace {

class ScriptLookupsTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The folder must exist before sqlite3_open can create the database files in it.
        QDir().mkpath(databaseFolder());
        custom = makeDatabase(QStringLiteral("CustomAnalysisScripts"));
        standard = makeDatabase(QStringLiteral("AnalysisScripts"));
    }

    QString databaseFolder() const { return dir.filePath(QStringLiteral("appdata/Databases/")); }
    // The lookups return script paths joined to the script folder with "/", so every expected
    // value is built the same way.
    QString scripts() const { return shell->scriptFolder() + QLatin1Char('/'); }

    // The database as the build makes it from its SQL text.
    QString makeDatabase(const QString& name)
    {
        const QString path = databaseFolder() + name + QStringLiteral(".mdb");
        QFile sql(TestSupport::sourcePath(QStringLiteral("data/databases/") + name + QStringLiteral(".sql")));
        EXPECT_TRUE(sql.open(QIODevice::ReadOnly));
        exec(path, sql.readAll());
        return path;
    }

    static void exec(const QString& path, const QByteArray& sql)
    {
        sqlite3* db = nullptr;
        // An ASSERT inside this void helper leaves only exec, not the calling test.
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        char* error = nullptr;
        // SQLite's error text goes into the failure message. sqlite3_free is called whether or not
        // an error was set.
        EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    QString custom;
    QString standard;
};

TEST_F(ScriptLookupsTest, TheCustomDatabaseComesFirstAndTheLastRowWins)
{
    // The standard database has two EISPOT rows; the later Eis2 row is the one expected, so the
    // last row wins.
    exec(standard, "INSERT INTO tblScripts(Tag, \"Script Path\") VALUES('CORPOT', 'Corrosion/Polarization.ZScript'),"
                   "('EISPOT', 'Eis/Eis.ZScript'), ('EISPOT', 'Eis/Eis2.ZScript'), ('CV', 'Cv/Std.ZScript');"
                   "INSERT INTO tblOverlayScripts(Tag, \"Script Path\") VALUES('CV', 'Cv/Std.ZScript');");
    // Custom CV has an empty path, so the lookup falls back to the standard row. Custom CORPOT
    // overrides the standard one.
    exec(custom, "INSERT INTO tblScripts(Tag, \"Script Path\") VALUES('CORPOT', 'Site/Corr.ZScript'), ('CV', ''),"
                 "('EIS', NULL);");
    struct Case { const char* tag; QString expected; };
    // For example, "corpot" matches the custom CORPOT row despite its case and gives
    // Site/Corr.ZScript.
    const Case cases[] = {
        {"CORPOT", scripts() + QStringLiteral("Site/Corr.ZScript")},   // custom first
        {"corpot", scripts() + QStringLiteral("Site/Corr.ZScript")},   // letter case ignored
        {"EISPOT", scripts() + QStringLiteral("Eis/Eis2.ZScript")},    // last row
        {"CV", scripts() + QStringLiteral("Cv/Std.ZScript")},          // empty custom path: standard
    };
    for (const Case& c : cases)
        EXPECT_EQ(modUtilities::ScriptPathFromTag(QString::fromLatin1(c.tag)), c.expected) << c.tag;
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(modUtilities::StandardScriptPathFromTag(QStringLiteral("CORPOT")), scripts() + QStringLiteral("Corrosion/Polarization.ZScript"));
}

TEST_F(ScriptLookupsTest, ATagWithPatternCharactersMatchesOnlyItself)
{
    // The tags hold the SQL LIKE pattern characters "_" and "%". The overlay row EISXGALV would
    // match EIS_GALV only if "_" acted as a wildcard.
    exec(standard, "INSERT INTO tblScripts(Tag, \"Script Path\") VALUES('EIS_GALV', 'a.ZScript'), ('EIS%', 'b.ZScript'),"
                   "('EISXGALV', 'c.ZScript');"
                   "INSERT INTO tblOverlayScripts(Tag, \"Script Path\") VALUES('EISXGALV', 'c.ZScript');");
    EXPECT_EQ(modUtilities::ScriptPathFromTag(QStringLiteral("EIS_GALV")), scripts() + QStringLiteral("a.ZScript"));
    EXPECT_EQ(modUtilities::ScriptPathFromTag(QStringLiteral("EIS%")), scripts() + QStringLiteral("b.ZScript"));
    EXPECT_FALSE(modUtilities::IsOverlayScript(QStringLiteral("EIS_GALV"), scripts() + QStringLiteral("c.ZScript")));
    // Wildcard-only tags, a bare prefix and a tag carrying a quote and SQL text must each find
    // nothing and raise exactly one "No analysis script" message.
    for (const char* tag : {"EIS", "%", "_", "EIS_", "' OR 1=1 --"}) {
        messages.clear();
        EXPECT_EQ(modUtilities::ScriptPathFromTag(QString::fromLatin1(tag)), modUtilities::NoScript) << tag;
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, QStringLiteral("No analysis script has been defined for tag '%1'.").arg(QString::fromLatin1(tag)));
        EXPECT_EQ(messages[0].title, QStringLiteral("Unable to process data file..."));
    }
}

TEST_F(ScriptLookupsTest, MissingDatabasesAreReported)
{
    // With the custom file gone, the lookup fails before reaching the standard database, and
    // reports one Critical message titled with the missing path.
    QFile::remove(custom);
    EXPECT_EQ(modUtilities::ScriptPathFromTag(QStringLiteral("CV")), modUtilities::NoScript);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, QStringLiteral("Unable to open ") + databaseFolder() + QStringLiteral("CustomAnalysisScripts.mdb"));
    EXPECT_EQ(messages[0].icon, MessageService::Icon::Critical);
    QFile::remove(standard);
    messages.clear();
    EXPECT_EQ(modUtilities::StandardScriptPathFromTag(QStringLiteral("CV")), modUtilities::NoScript);
    ASSERT_EQ(messages.size(), 1u);
    // With the standard file also gone, IsOverlayScript answers false and adds no further message.
    EXPECT_FALSE(modUtilities::IsOverlayScript(QStringLiteral("CV"), scripts() + QStringLiteral("x")));
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(ScriptLookupsTest, OverlayScriptsCompareTheFullPathExactly)
{
    exec(standard, "INSERT INTO tblOverlayScripts(Tag, \"Script Path\") VALUES('CV', 'Cv/Std.ZScript'), ('CV', 'Cv/Two.ZScript');");
    // The tag is compared ignoring case, but the path must match exactly, case included.
    EXPECT_TRUE(modUtilities::IsOverlayScript(QStringLiteral("cv"), scripts() + QStringLiteral("Cv/Two.ZScript")));
    EXPECT_FALSE(modUtilities::IsOverlayScript(QStringLiteral("CV"), scripts() + QStringLiteral("cv/std.ZScript")));
    EXPECT_FALSE(modUtilities::IsOverlayScript(QStringLiteral("CORPOT"), scripts() + QStringLiteral("Cv/Std.ZScript")));
    EXPECT_TRUE(messages.empty());
}

// The databases the build stages hold the tables and queries the lookups read.
TEST_F(ScriptLookupsTest, TheStagedDatabasesHaveTheirQueries)
{
    const QString staged = TestSupport::stagePath(QStringLiteral("Databases/"));
    if (!QFile::exists(staged + QStringLiteral("AnalysisScripts.mdb")))
        GTEST_SKIP() << "the data folder is not part of this build";
    for (const char* file : {"AnalysisScripts.mdb", "CustomAnalysisScripts.mdb"}) {
        // The files from SetUp are removed first because QFile::copy does not overwrite an
        // existing file.
        QFile::remove(databaseFolder() + QString::fromLatin1(file));
        ASSERT_TRUE(QFile::copy(staged + QString::fromLatin1(file), databaseFolder() + QString::fromLatin1(file)));
    }
    exec(standard, "INSERT INTO tblScripts(Tag, \"Script Path\") VALUES('CV', 'Cv.ZScript');"
                   "INSERT INTO tblOverlayScripts(Tag, \"Script Path\") VALUES('CV', 'Cv.ZScript');");
    EXPECT_EQ(modUtilities::ScriptPathFromTag(QStringLiteral("CV")), scripts() + QStringLiteral("Cv.ZScript"));
    EXPECT_TRUE(modUtilities::IsOverlayScript(QStringLiteral("CV"), scripts() + QStringLiteral("Cv.ZScript")));
}

} // namespace

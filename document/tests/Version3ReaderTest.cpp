#include "LineScanner.h"
#include "MemberCall.h"
#include "ObjectDatabase.h"
#include "ObjectDatabaseFixture.h"
#include "QuilletClasses.h"
#include "RecordedMessages.h"
#include "TestSupport.h"
#include "Version3Reader.h"
#include "Version3Tags.h"
#include "Version3TagsFixture.h"
#include "ZelvanObject.h"
#include "ZelvanObjects.h"
#include "ZelvanTable.h"

#include <QElapsedTimer>
#include <QSet>
#include <cstdio>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every kind the tag database can give: the analysis tag, notes, a numbered run of tables followed at once by
// an object line, a table whose units spread over five columns, parameter lines of one and three lines,
// names that hold wildcard characters, a line the database leaves empty, a duplicate in other letter case,
// and a notes block that the end of the file cuts short.
QByteArray fullFile(const char* eol)
{
    const QByteArrayList lines{
        "Instrument v3 export",
        "V3TEST\tignored\tfields",
        "NOTES\t2",
        "\tfirst note",
        "",
        "CURVE5\tunused",
        "\tPt\tT\tVf",
        "\t#\ts\tV",
        "\t0\t0\t-0.5",
        "\t1\t2\t-0.4",
        "CURVE6",
        "\tPt\tT\tVf",
        "\t#\ts\tV",
        "\t0\t0\t0.1",
        "CURVE7",
        "\tPt\tT\tVf",
        "\t#\ts\tV",
        "\t0\t0\t0.2",
        "\t1\t0\t0.3",
        "\t2\t0\t0.4",
        "AREA\t1.5",
        "AR_A\t9",
        "%\t9",
        "AR%\t9",
        "IGNORED\t1",
        "VINIT\t-0.25\tT",
        "ONE\tT\t3",
        "TWO1\tT\t1.5\t2.5",
        "TWO3\tT",
        "\t0.5",
        "\t0.75",
        "SINGLE",
        "\ta\tb\tc\td\te",
        "\tunits",
        "\t1\t2\t3\t4\t5",
        "GAPS",
        "\tx\ty\tz",
        "\t",
        "area\t2.5",
        "LATENOTES\t5",
        "\tonly line",
    };
    return lines.join(eol) + eol;
}

class Version3ReaderTest : public testing::TestWithParam<const char*>
{
protected:
    Version3ReaderTest() : database(QStringLiteral("Version3ReaderTest"))
    {
        registerQuilletClasses();
        tagPath = dir.filePath(QStringLiteral("ZelvanVersion3Tags.mdb"));
        buildVersion3TagDatabase(tagPath);
    }

    bool read(const QString& file, const QString& fileTag = QStringLiteral("V3TEST"))
    {
        Version3Tags tags(tagPath);
        Version3Reader::Target target;
        target.objects = &objects;
        target.objectDatabase = ObjectDatabase(database.connection());
        target.keyPrefix = file;
        target.onAnalysisTag = [this](const QString& tag) {
            analysisTags << tag;
            return acceptTag;
        };
        Version3Reader reader(tags, std::move(target));
        return reader.read(file, fileTag);
    }

    QObject* object(const QString& path, const QString& name)
    {
        ZelvanObject* entry = objects.find(path + QLatin1Char('!') + name);
        return entry ? entry->TheObject() : nullptr;
    }
    ZelvanTable* table(const QString& path, const QString& name) { return qobject_cast<ZelvanTable*>(object(path, name)); }

    QTemporaryDir dir;
    ObjectDatabaseFixture database;
    QString tagPath;
    ZelvanObjects objects;
    QStringList analysisTags;
    bool acceptTag = true;
    RecordedMessages messages;
};

QString prop(QObject* o, const char* name)
{
    return o ? o->property(name).toString() : QStringLiteral("<none>");
}

TEST_P(Version3ReaderTest, ReadsEveryKindAndResumesExactlyAfterEachTable)
{
    const QString path = TestSupport::writeFile(dir.filePath(QStringLiteral("run1.dta")), fullFile(GetParam()));
    ASSERT_TRUE(read(path));
    EXPECT_EQ(analysisTags, QStringList{QStringLiteral("V3ANALYSIS")});
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('|')).toStdString();

    QStringList keys;
    for (ZelvanObject* entry : objects.entries()) {
        keys << entry->key().mid(path.size() + 1);
        EXPECT_TRUE(entry->loaded());
    }
    // The run's tables are numbered from the first table line; the object line right after the run is read;
    // wildcard names match nothing; the duplicate "area" is left out.
    EXPECT_EQ(keys, (QStringList{"NOTES", "CURVE5", "CURVE6", "CURVE7", "AREA", "VINIT", "ONE", "TWO1", "TWO3", "SINGLE",
                                 "GAPS", "LATENOTES"}));

    EXPECT_EQ(prop(object(path, "NOTES"), "Text"), QStringLiteral("first note\r\n\r\n"));
    EXPECT_EQ(prop(object(path, "NOTES"), "Prompt"), QStringLiteral("Notes"));
    EXPECT_EQ(prop(object(path, "NOTES"), "Parent"), path);
    // Cut short by the end of the file: the line that is there is kept.
    EXPECT_EQ(prop(object(path, "LATENOTES"), "Text"), QStringLiteral("only line\r\n"));

    const int rows[] = {2, 1, 3};
    for (int i = 0; i < 3; ++i) {
        ZelvanTable* t = table(path, QStringLiteral("CURVE%1").arg(5 + i));
        ASSERT_NE(t, nullptr) << i;
        EXPECT_EQ(t->Rows(), rows[i]);
        EXPECT_EQ(t->ColumnTags(), (QStringList{"COL0", "COL1", "COL2"}));
        EXPECT_EQ(t->ColumnPrompts(), (QStringList{"Pt", "T", "Vf"}));
        EXPECT_EQ(t->ColumnUnits(), (QStringList{"s", "V", "A"}));
        EXPECT_EQ(t->parentText(), path);
    }
    EXPECT_FLOAT_EQ(table(path, "CURVE7")->cell(2, 2), 0.4f);
    ASSERT_NE(table(path, "SINGLE"), nullptr);
    EXPECT_EQ(table(path, "SINGLE")->ColumnUnits(), (QStringList{"s", "V", "A", "A", "A"}));
    EXPECT_EQ(table(path, "SINGLE")->Rows(), 1);
    EXPECT_EQ(table(path, "GAPS")->ColumnUnits(), (QStringList{"s", "", "A"}));

    EXPECT_EQ(object(path, "AREA")->property("Value").toFloat(), 1.5f);
    EXPECT_EQ(prop(object(path, "AREA"), "Prompt"), QStringLiteral("Sample Area"));
    EXPECT_EQ(object(path, "VINIT")->property("Value").toFloat(), -0.25f);
    EXPECT_EQ(object(path, "ONE")->property("Value").toFloat(), 3.0f);
    EXPECT_EQ(prop(object(path, "ONE"), "ValuePrompt"), QStringLiteral("Time (s)"));
    QObject* one = object(path, "TWO1");
    QObject* three = object(path, "TWO3");
    EXPECT_EQ(one->property("Value1").toFloat(), 1.5f);
    EXPECT_EQ(one->property("Value2").toFloat(), 2.5f);
    EXPECT_EQ(three->property("Value1").toFloat(), 0.5f);
    EXPECT_EQ(three->property("Value2").toFloat(), 0.75f);
    EXPECT_EQ(prop(three, "Value2Prompt"), QStringLiteral("Drift"));
}

TEST_P(Version3ReaderTest, AKindThatCannotBeFilledFailsTheReadAndLeavesNothing)
{
    const QByteArray text = QByteArray("V3TEST\nAREA\t1\nBADKIND\t1\nVINIT\t1\tT\n").replace("\n", GetParam());
    const QString path = TestSupport::writeFile(dir.filePath(QStringLiteral("bad.dta")), text);
    EXPECT_FALSE(read(path));
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].startsWith(QStringLiteral("This is not a valid data file.  Please double check your filename.")));
    // The one message names the file, the line and the reason.
    EXPECT_TRUE(messages.texts[0].contains(path + QStringLiteral(", line 3: the ")));
    // It says what the program cannot read, without the names of its classes, in one sentence.
    EXPECT_TRUE(messages.texts[0].contains(QStringLiteral("the setting \"BADKIND\" is of a kind (MLTPARAM) that this program "
                                                          "does not read from version-3 files.")))
        << messages.texts[0].toStdString();
    EXPECT_FALSE(messages.texts[0].contains(QStringLiteral("Zelvan"))) << messages.texts[0].toStdString();
    EXPECT_FALSE(messages.texts[0].endsWith(QStringLiteral(".."))) << messages.texts[0].toStdString();
    EXPECT_EQ(messages.titles[0], QStringLiteral("Invalid File... (3)"));
    EXPECT_EQ(objects.Count(), 0); // AREA, read before, is taken out again
}

TEST_P(Version3ReaderTest, ARefusedAnalysisTagFailsTheRead)
{
    const QByteArray text = QByteArray("AREA\t1\nV3TEST\nVINIT\t1\tT\n").replace("\n", GetParam());
    const QString path = TestSupport::writeFile(dir.filePath(QStringLiteral("tag.dta")), text);
    acceptTag = false;
    EXPECT_FALSE(read(path));
    EXPECT_EQ(objects.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(LineEnds, Version3ReaderTest, testing::Values("\r\n", "\n", "\r"),
                         [](const auto& info) { return std::string(info.index == 0 ? "CRLF" : info.index == 1 ? "LF" : "CR"); });

struct RunCase
{
    const char* name;
    QByteArray text;
    bool ok;
    int line = 0;          // the line a failure names
    const char* reason = ""; // and words of its reason
};

TEST(Version3ReaderEdges, RunsAndTablesThatCannotBeRead)
{
    registerQuilletClasses();
    QTemporaryDir dir;
    const QString tagPath = dir.filePath(QStringLiteral("tags.mdb"));
    buildVersion3TagDatabase(tagPath);
    ObjectDatabaseFixture database(QStringLiteral("Version3ReaderEdges"));
    const RunCase cases[] = {
        {"run without a number", "CURVE\n\ta\n\tu\n\t1\n", true},      // resolves to nothing: CURVE is no tag
        {"run cut after its prompts", "CURVE5\n\ta\n", true},             // no units line, no rows
        {"run named by its prefix alone", "RUN\n\ta\n\tu\n\t1\n", false, 2, "first number of the run of tables \"\""},
        {"prompts without a Tab", "SINGLE\nnoTab\n\t1\n", false, 2, "holds no Tab"},
        {"table at the end", "SINGLE\n", false, 1, "ends before its line of column prompts"},
        {"notes count not a number", "NOTES\tmany\n\tx\n", false, 1, "the notes count \"many\" is not a number"},
        {"notes count out of range", "AREA\t1\nNOTES\t40000\n", false, 2, "the notes count \"40000\""},
        // Lines are counted through the rows of tables read before the failure.
        {"failure after a table", "SINGLE\n\ta\n\tu\n\t1\n\t2\nNOTES\tx\n", false, 6, "the notes count \"x\""},
        // The row limit is said as such, once, with the table (the table's own text speaks of an allocation).
        {"one row past the limit", "SINGLE\n\ta\n\tu\n" + QByteArray("\t1\n").repeated(262145), false, 3,
         "the table SINGLE could not be read: it has more rows than the 262,144 a table holds."},
    };
    for (const RunCase& c : cases) {
        RecordedMessages messages;
        const QString path = TestSupport::writeFile(dir.filePath(QString::fromLatin1(c.name)), c.text);
        ZelvanObjects objects;
        Version3Tags tags(tagPath);
        Version3Reader::Target target;
        target.objects = &objects;
        target.objectDatabase = ObjectDatabase(database.connection());
        target.keyPrefix = path;
        Version3Reader reader(tags, std::move(target));
        EXPECT_EQ(reader.read(path, QStringLiteral("v3test")), c.ok) << c.name;
        // A failed read says so once, naming the file, the line and the reason.
        ASSERT_EQ(messages.texts.size(), c.ok ? 0 : 1) << c.name;
        if (c.ok)
            continue;
        EXPECT_TRUE(messages.texts[0].contains(QStringLiteral("%1, line %2: ").arg(path).arg(c.line))) << messages.texts[0].toStdString();
        EXPECT_TRUE(messages.texts[0].contains(QString::fromLatin1(c.reason))) << messages.texts[0].toStdString();
        EXPECT_FALSE(messages.texts[0].contains(QStringLiteral("Failure allocating"))) << messages.texts[0].toStdString();
        EXPECT_EQ(messages.titles[0], QStringLiteral("Invalid File... (%1)").arg(c.line));
        EXPECT_EQ(objects.Count(), 0) << c.name;
    }
}

// A file of 100,000 small tables (four runs of 25,000) is read once, front to back: each table's rows come from
// the scan's own buffer, so the read takes time in proportion to the file.
TEST(Version3ReaderEdges, AHundredThousandSmallTablesAreReadInOnePass)
{
    registerQuilletClasses();
    QTemporaryDir dir;
    const QString tagPath = dir.filePath(QStringLiteral("tags.mdb"));
    buildVersion3TagDatabase(tagPath);
    ObjectDatabaseFixture database(QStringLiteral("Version3ReaderBulk"));
    QByteArray text = "V3TEST\r\nNOTES\t1\r\n\tbulk\r\n";
    text.reserve(6 << 20);
    constexpr int PerRun = 25000;
    for (const char* run : {"PARTA", "PARTB", "PARTC", "PARTD"})
        for (int n = 1; n <= PerRun; ++n) {
            text += run + QByteArray::number(n) + "\r\n\tT\tV\r\n\ts\tV\r\n";
            text += "\t" + QByteArray::number(n) + "\t0.5\r\n\t" + QByteArray::number(n + 1) + "\t-1.25\r\n";
        }
    text += "AREA\t2.5\r\n";
    const QString path = TestSupport::writeFile(dir.filePath(QStringLiteral("bulk.dta")), text);
    ZelvanObjects objects;
    Version3Tags tags(tagPath);
    Version3Reader::Target target;
    target.objects = &objects;
    target.objectDatabase = ObjectDatabase(database.connection());
    target.keyPrefix = path;
    Version3Reader reader(tags, std::move(target));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(reader.read(path, QStringLiteral("V3TEST")));
    const qint64 elapsed = clock.elapsed();
    EXPECT_EQ(objects.Count(), 4 * PerRun + 2);
    // The line after the last run, and the runs' first and last tables, are all there and whole.
    for (const char* key : {"PARTA1", "PARTB25000", "PARTD12345"}) {
        ZelvanObject* entry = objects.find(path + QStringLiteral("!") + QString::fromLatin1(key));
        ASSERT_NE(entry, nullptr) << key;
        auto* t = qobject_cast<ZelvanTable*>(entry->TheObject());
        ASSERT_NE(t, nullptr) << key;
        EXPECT_EQ(t->Rows(), 2) << key;
        EXPECT_FLOAT_EQ(t->cell(1, 1), -1.25f) << key;
    }
    ASSERT_NE(objects.find(path + QStringLiteral("!AREA")), nullptr);
    // A bound that only catches reading the file again for each table, which took more than five minutes; an
    // idle machine reads it in about 1 to 2 s, and the bound is far above a sanitizer build's read on a busy one.
    EXPECT_LT(elapsed, 180000) << elapsed << " ms";
    std::printf("[ bulk read ] 100,000 tables, %lld bytes: %lld ms\n", qint64(text.size()), elapsed);
}

TEST(Version3ReaderEdges, FileTagsAreExactNamesAmongTheFirstThreeLines)
{
    QTemporaryDir dir;
    const QString tagPath = dir.filePath(QStringLiteral("tags.mdb"));
    buildVersion3TagDatabase(tagPath);
    const Version3Tags tags(tagPath);
    ASSERT_TRUE(tags.isOpen());
    QString line = QStringLiteral("V3TEST\tmore\ttext");
    EXPECT_TRUE(Version3Reader::CheckFileTag(line, tags));
    EXPECT_EQ(line, QStringLiteral("V3TEST"));
    line = QStringLiteral("NOTATAG\tmore");
    EXPECT_FALSE(Version3Reader::CheckFileTag(line, tags));
    EXPECT_EQ(line, QStringLiteral("NOTATAG"));
    for (const char* pattern : {"%", "V3TES_", "V3%", "_3TEST"}) {
        QString text = QString::fromLatin1(pattern);
        EXPECT_FALSE(Version3Reader::CheckFileTag(text, tags)) << pattern;
    }
    line = QStringLiteral("v3test");
    EXPECT_TRUE(Version3Reader::CheckFileTag(line, tags));

    const QString path = TestSupport::writeFile(dir.filePath(QStringLiteral("three.dta")),
                                                "V3OTHER\r\nV3TEST\tx\r\nV3THIRD\r\nV3TEST\r\n");
    EXPECT_EQ(Version3Reader::fileTagCandidates(path, tags), (QStringList{"V3OTHER", "V3TEST", "V3THIRD"}));
    EXPECT_TRUE(Version3Reader::fileTagCandidates(path, Version3Tags(dir.filePath(QStringLiteral("none.mdb")))).isEmpty());
}

// Every kind the shipped tag rows name is one the reader builds itself or a type of the shipped object database.
TEST(Version3ShippedTags, EveryObjectTypeResolves)
{
    QTemporaryDir dir;
    const QString tagPath = dir.filePath(QStringLiteral("tags.mdb"));
    buildVersion3TagDatabase(tagPath);
    ObjectDatabaseFixture objects(QStringLiteral("ShippedTags"));
    const ObjectDatabase database(QStringLiteral("ShippedTags"));
    const Version3Tags tags(tagPath);
    ASSERT_TRUE(tags.isFileTag(QStringLiteral("POTENTIODYNAMIC")));
    const Version3Tags::Rows rows = tags.rowsOf(QStringLiteral("POTENTIODYNAMIC"));
    EXPECT_GT(rows.size(), 20);
    QSet<QString> kinds;
    for (const char* name : {"POTENTIODYNAMIC", "TITLE", "NOTES", "VINIT", "AREA", "IRCOMP", "CURVE", "CYCLES", "PSTAT",
                             "ELECTRODE", "DELAY", "STABILITY", "STABILITY3", "OCCURVE", "CYCLE1", "COMMENT"}) {
        const Version3Tags::Row* row = rows.find(QString::fromLatin1(name).toLower());
        ASSERT_NE(row, nullptr) << name;
        kinds << row->objectType;
        if (row->objectType.isEmpty() || row->objectType == QLatin1String("TAG") || row->objectType == QLatin1String("TABLE"))
            continue;
        EXPECT_TRUE(database.lookup(row->objectType)) << name << " " << row->objectType.toStdString();
    }
    // Every kind of the dialect is there: the tag, notes, tables, and each parameter kind.
    for (const char* kind : {"TAG", "NOTES", "TABLE", "LABEL", "POTEN", "QUANT", "IQUANT", "STATIC", "SELECTOR", "TOGGLE",
                             "ONEPARAM", "TWOPARAM", ""})
        EXPECT_TRUE(kinds.contains(QString::fromLatin1(kind))) << kind;
}

TEST(Version3ReaderEdges, FieldNumberLeavesOutTrailingEmptyFields)
{
    QTemporaryDir dir;
    const QString path = TestSupport::writeFile(dir.filePath(QStringLiteral("f.txt")),
                                                "a\tb\t\t\na\tb\na\t\na\t\t\t\n\t\t\t\n");
    LineScanner scanner;
    ASSERT_TRUE(scanner.open(path));
    for (int expected : {2, 2, 1, 1, 1}) {
        ASSERT_TRUE(scanner.readLine());
        EXPECT_EQ(Version3Reader::GetFieldNumber(scanner), expected) << scanner.line().toStdString();
    }
}

} // namespace

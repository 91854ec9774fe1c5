/*
 * Tests the Quillet data-file reader on a fixture file written once with CRLF and once with LF
 * line ends. Indexing makes one unparsed entry for each object line, keyed by the file's path, '!'
 * and the object's name. The collection then parses an entry on first access through the host's
 * parser, which looks the line's type up in a test object database. Further tests cover header and
 * tag recognition, short files, where a table's rows begin, lookups that ignore case and filling a
 * large collection in linear time.
 */
#include "FakeDocumentHost.h"
#include "MemberCall.h"
#include "MessageService.h"
#include "RecordedMessages.h"
#include "ObjectDatabase.h"
#include "ObjectDatabaseFixture.h"
#include "QuilletClasses.h"
#include "QuilletReader.h"
#include "TestSupport.h"
#include "ZelvanObject.h"
#include "ZelvanObjects.h"
#include "ZelvanTable.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// A set-up section of every kind the reader treats apart, a table of 100 rows followed by the next object, a
// duplicate name, a line its object refuses and a type the object database does not list.
QByteArray fixtureText(const char* eol)
{
    // The NOTES count of 2 takes the two lines after it, the tab-led "first" and the empty line.
    // The table's lines are its column tags, its units (one more than the columns) and then the
    // rows.
    QByteArrayList lines{
        "QUILLET\tPolarization",
        "TAG\tTESTPOL  \tmore",
        "TRELLIUMVERSION\tLABEL\t6.10\tAcquisition Version",
        "VINIT\tPOTEN\t-0.25\tT\tInitial E (V)\t\t",
        "NOTE1\tNOTES\t2\tNotes...",
        "\tfirst",
        "",
        "T1\tTABLE\t100",
        "\tPt\tT\tVf",
        "\t#\ts\tV vs. Ref.\tA\tspare",
    };
    // Row r holds r, r × 0.5 and -0.25 + r × 0.005, so the last row (r = 99) ends with -0.25 +
    // 0.495 = 0.245.
    for (int r = 0; r < 100; ++r)
        lines << QByteArray("\t") + QByteArray::number(r) + "\t" + QByteArray::number(r * 0.5) + "\t"
                     + QByteArray::number(-0.25 + r * 0.005);
    // "vinit" differs from "VINIT" only in case, so indexing drops it. The line without a tab
    // yields no entry and is absent from the indexed keys.
    lines << "AREA\tQUANT\t1.5\tSample Area (cm^2)"
          << "vinit\tQUANT\t2\tSecond VINIT"
          << "BAD\tQUANT\tnotenough"
          << "ODD\tUNLISTEDTYPE\t1"
          << "a line without a separator";
    // The last line also ends with eol, so the parameter sets every line end in the file.
    return lines.join(eol) + eol;
}

using Messages = RecordedMessages;

// Parameterized by the line end, so each test runs once on a CRLF file and once on an LF file.
class QuilletReaderTest : public testing::TestWithParam<const char*>
{
protected:
    // database is declared before objectDatabase, and members are built in declaration order. So
    // the fixture of that name exists before the ObjectDatabase of the same name is made.
    QuilletReaderTest() : database(QStringLiteral("QuilletReaderTest"))
    {
        registerQuilletClasses();
        // Each test writes the file afresh, with the line end of its parameter.
        path = TestSupport::writeFile(dir.filePath(QStringLiteral("pol.dat")), fixtureText(GetParam()));
        host.firstFile = path;
        // The host parses an entry against this test's object database; host.parses counts these
        // calls.
        host.parser = [this](ZelvanObject& entry) { QuilletReader::parseObject(entry, objectDatabase); };
        objects.SetOwner(&host);
    }

    void index()
    {
        // Both arguments are the path, so every key reads path + '!' + name and every entry's
        // parent path is the path.
        QuilletReader::Index result = QuilletReader::indexFile(path, path);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        tag = result.tag;
        for (ZelvanObject* entry : result.entries)
            objects.AddWrapper(entry);
    }

    QVariant value(const char* key, const char* property)
    {
        // ItemObject on an unparsed entry parses it, so the first value() call on a key is that
        // object's first use.
        return MemberCall::get(objects.ItemObject(QString::fromLatin1(key)), QString::fromLatin1(property)).value;
    }

    QTemporaryDir dir;
    ObjectDatabaseFixture database;
    ObjectDatabase objectDatabase{QStringLiteral("QuilletReaderTest")};
    FakeDocumentHost host;
    ZelvanObjects objects;
    QString path;
    QString tag;
};

TEST_P(QuilletReaderTest, IndexesEveryObjectLineUnderTheFileAndItsName)
{
    index();
    // The second field of the TAG line loses its trailing blanks ("TESTPOL  " becomes "TESTPOL"),
    // and the field after it is ignored.
    EXPECT_EQ(tag, QStringLiteral("TESTPOL"));
    QStringList keys;
    for (ZelvanObject* entry : objects.entries()) {
        // Strips the path and the '!' that begin each key; the key list comes out in file order.
        keys << entry->key().mid(path.size() + 1);
        EXPECT_FALSE(entry->loaded());
        EXPECT_EQ(entry->parentPath(), path);
        EXPECT_EQ(entry->quadrant(), QUADALL);
    }
    // "vinit" meets "VINIT" and is dropped.
    EXPECT_EQ(keys, QStringList({"TRELLIUMVERSION", "VINIT", "NOTE1", "T1", "AREA", "BAD", "ODD"}));
    // Indexing alone never calls the host's parser.
    EXPECT_EQ(host.parses, 0);
}

TEST_P(QuilletReaderTest, ObjectsAreParsedOnFirstUse)
{
    index();
    Messages messages;
    // The first access parses VINIT: its POTEN line gives the value -0.25, Reference true from its
    // T field, and its prompt.
    EXPECT_FLOAT_EQ(value("VINIT", "Value").toFloat(), -0.25f);
    EXPECT_TRUE(value("VINIT", "Reference").toBool());
    EXPECT_EQ(value("VINIT", "Prompt").toString(), QStringLiteral("Initial E (V)"));
    EXPECT_EQ(objects.Item(QStringLiteral("VINIT"))->objectType(), QStringLiteral("ZelvanQuilletObjects.ZelvanPoten.1"));
    EXPECT_EQ(objects.Item(QStringLiteral("VINIT"))->name(), QStringLiteral("ZelvanPoten"));
    EXPECT_FLOAT_EQ(value("AREA", "Value").toFloat(), 1.5f);
    // The two lines counted by NOTES come back with CRLF after each, even in the LF file.
    EXPECT_EQ(value("NOTE1", "Text").toString(), QStringLiteral("first\r\n\r\n"));
    EXPECT_EQ(value("NOTE1", "Prompt").toString(), QStringLiteral("Notes..."));
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_FALSE(objects.find(path + QStringLiteral("!T1"))->loaded()); // untouched objects stay unparsed
}

TEST_P(QuilletReaderTest, ATableOfAHundredRowsEndsAtTheNextObject)
{
    index();
    // qobject_cast gives null unless T1 parsed into a ZelvanTable; the ASSERT then stops the test.
    auto* table = qobject_cast<ZelvanTable*>(objects.ItemObject(QStringLiteral("T1")));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Columns(), 3);
    // The AREA line after the hundredth row is not read as a row: the table ends where the next
    // object begins.
    EXPECT_EQ(table->Rows(), 100);
    // A table's tag is its full key, path included.
    EXPECT_EQ(table->Tag(), path + QStringLiteral("!T1"));
    EXPECT_EQ(table->ColumnTags(), QStringList({"Pt", "T", "Vf"}));
    // More units than columns: the spare unit is not read and the table stays.
    EXPECT_EQ(table->ColumnUnits(), QStringList({"#", "s", "V vs. Ref."}));
    // cell takes the column first: column 2 of row 99 is that row's Vf, -0.25 + 99 × 0.005 =
    // 0.245.
    EXPECT_FLOAT_EQ(table->cell(2, 99), -0.25f + 99 * 0.005f);
    EXPECT_EQ(objects.Item(QStringLiteral("T1"))->name(), QStringLiteral("ZelvanTable"));
}

TEST_P(QuilletReaderTest, UnlistedTypesStayUnparsedWithoutAMessage)
{
    index();
    Messages messages;
    // Asked twice: an unlisted type gives null each time, stays unparsed and posts no message.
    EXPECT_EQ(objects.ItemObject(QStringLiteral("ODD")), nullptr);
    EXPECT_EQ(objects.ItemObject(QStringLiteral("ODD")), nullptr);
    EXPECT_FALSE(objects.Item(QStringLiteral("ODD"))->loaded());
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_P(QuilletReaderTest, ALineTheObjectRefusesIsReportedWithItsKey)
{
    index();
    Messages messages;
    // The refused line gives no object and exactly one message. Its text begins with the data-file
    // error lead and ends with the object's key, and its title begins "Invalid Data File... (".
    EXPECT_EQ(objects.ItemObject(QStringLiteral("BAD")), nullptr);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].startsWith(QStringLiteral("An error occured processing the data file...\r\n\r\n")));
    EXPECT_TRUE(messages.texts[0].endsWith(QStringLiteral("\r\nObject Key: BAD")));
    EXPECT_TRUE(messages.titles[0].startsWith(QStringLiteral("Invalid Data File... (")));
    // Said once: the entry is not read again on the next access.
    EXPECT_EQ(objects.ItemObject(QStringLiteral("BAD")), nullptr);
    EXPECT_FALSE(objects.Item(QStringLiteral("BAD"))->loaded());
    EXPECT_EQ(messages.texts.size(), 1);
}

TEST_P(QuilletReaderTest, AChangedFileIsNeverReadForUnparsedObjects)
{
    index();
    // VINIT is parsed before the file changes, so its object must outlast the change.
    EXPECT_NE(objects.ItemObject(QStringLiteral("VINIT")), nullptr);
    QByteArray changed = fixtureText(GetParam());
    changed.replace("1.5\tSample", "9.5\tSample");
    QThread::msleep(20);
    // The rewrite changes AREA's value and adds an object line, after a 20 ms pause from the first
    // write.
    TestSupport::writeFile(path, changed + "X\tQUANT\t1\tx");
    Messages messages;
    // AREA was never parsed, so reaching it now gives null and one message that the file has
    // changed.
    EXPECT_EQ(objects.ItemObject(QStringLiteral("AREA")), nullptr);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].contains(QStringLiteral("has changed")));
    EXPECT_NE(objects.ItemObject(QStringLiteral("VINIT")), nullptr); // parsed before: kept
}

// The name function gives each line end a readable suffix, CrLf or Lf, since gtest takes only
// alphanumeric characters and underscores in test names.
INSTANTIATE_TEST_SUITE_P(LineEnds, QuilletReaderTest, testing::Values("\r\n", "\n"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param[0] == '\r' ? "CrLf" : "Lf");
                         });

TEST(QuilletHeader, FirstLinesAndTags)
{
    // The header check is case sensitive: "QUILLET" and "KRX900 data" pass, lower-case "quillet"
    // does not.
    EXPECT_TRUE(QuilletReader::isQuilletHeader(QStringLiteral("QUILLET")));
    EXPECT_TRUE(QuilletReader::isQuilletHeader(QStringLiteral("KRX900 data")));
    EXPECT_FALSE(QuilletReader::isQuilletHeader(QStringLiteral("quillet")));
    QString tag;
    EXPECT_TRUE(QuilletReader::tagOfLine(QStringLiteral("TAG\tCORPOT \tx"), tag));
    EXPECT_EQ(tag, QStringLiteral("CORPOT"));
    // The tag may also follow TAG after a blank. A line whose first field is not TAG gives false.
    EXPECT_TRUE(QuilletReader::tagOfLine(QStringLiteral("TAG CORPOT"), tag));
    EXPECT_EQ(tag, QStringLiteral("CORPOT"));
    EXPECT_FALSE(QuilletReader::tagOfLine(QStringLiteral("VINIT\tPOTEN\t1"), tag));
}

TEST(QuilletIndex, ShortFilesAndMissingTagLines)
{
    QTemporaryDir dir;
    const QString empty = TestSupport::writeFile(dir.filePath(QStringLiteral("e.dat")), QByteArray());
    const QString one = TestSupport::writeFile(dir.filePath(QStringLiteral("o.dat")), "QUILLET\r\n");
    const QString noTag =
        TestSupport::writeFile(dir.filePath(QStringLiteral("n.dat")), "QUILLET\r\nA\tQUANT\t1\tp\r\nB\tQUANT\t2\tq\r\n");
    // An empty file and a file holding only the header line both fail with "File Error...".
    for (const QString& path : {empty, one}) {
        const QuilletReader::Index index = QuilletReader::indexFile(path, path);
        EXPECT_FALSE(index.ok);
        EXPECT_EQ(index.errorTitle, QStringLiteral("File Error..."));
    }
    // A file that cannot be opened fails with a title of its own.
    EXPECT_EQ(QuilletReader::indexFile(dir.filePath(QStringLiteral("absent.dat")), QStringLiteral("x")).errorTitle,
              QStringLiteral("Unable to open file..."));
    const QuilletReader::Index index = QuilletReader::indexFile(noTag, noTag);
    ASSERT_TRUE(index.ok);
    // A missing TAG line is not an error: the index is ok, with hasTag false.
    EXPECT_FALSE(index.hasTag);
    ASSERT_EQ(index.entries.size(), 1); // line 2 is taken as the (absent) TAG line
    EXPECT_EQ(index.entries[0]->key(), noTag + QStringLiteral("!B"));
    // These entries are in no collection, so the test deletes them.
    qDeleteAll(index.entries);
}

// The rows begin on the line after the units line, as in the version-3 dialect: a table that the end of the file
// cuts after its units line is a table without rows.
TEST(QuilletTable, RowsBeginAfterTheUnitsLine)
{
    QTemporaryDir dir;
    // Lines end in lone CRs here. T1 has a tags line, a units line and one row before T2. The file
    // ends T2 right after its units line.
    const QString path = TestSupport::writeFile(dir.filePath(QStringLiteral("t.dat")),
                                                "QUILLET\rTAG\tX\rT1\tTABLE\r\tPt\tVf\r\t#\tV\r\t1\t2\rT2\tTABLE\r\tPt\r\t#");
    QuilletReader::Index index = QuilletReader::indexFile(path, path);
    ASSERT_EQ(index.entries.size(), 2);
    for (ZelvanObject* entry : index.entries)
        QuilletReader::parseObject(*entry, ObjectDatabase());
    auto* first = qobject_cast<ZelvanTable*>(index.entries[0]->TheObject());
    auto* last = qobject_cast<ZelvanTable*>(index.entries[1]->TheObject());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(first->Rows(), 1);
    EXPECT_EQ(first->ColumnUnits(), (QStringList{"#", "V"}));
    // T2 has no line after its units, so it has zero rows.
    EXPECT_EQ(last->Rows(), 0);
    qDeleteAll(index.entries);
}

} // namespace

namespace {

TEST(ObjectDatabaseLookup, TypesCompareExactlyWithoutRegardToCase)
{
    ObjectDatabaseFixture fixture(QStringLiteral("LookupTest"));
    const ObjectDatabase database(QStringLiteral("LookupTest"));
    // The whole type must match, in any case: "poten" finds POTEN. The SQL wildcards % and _ and a
    // string with a quote and an OR clause match nothing, so the type is compared as a value, not
    // as a pattern.
    ASSERT_TRUE(database.lookup(QStringLiteral("poten")));
    EXPECT_EQ(database.lookup(QStringLiteral("POTEN"))->progId, QStringLiteral("ZelvanQuilletObjects.ZelvanPoten.1"));
    EXPECT_FALSE(database.lookup(QStringLiteral("POT%")));
    EXPECT_FALSE(database.lookup(QStringLiteral("_OTEN")));
    EXPECT_FALSE(database.lookup(QStringLiteral("' OR 1=1 --")));
    // An ObjectDatabase built without a name finds nothing.
    EXPECT_FALSE(ObjectDatabase().lookup(QStringLiteral("POTEN")));
}

// Indexing a file and filling the collection take time in proportion to the objects: 100,000 of them are
// indexed, added and found again in well under a test's time (adding once searched every earlier entry).
TEST(ObjectCollection, ADataFileOfManyObjectsFillsTheCollectionInLinearTime)
{
    QTemporaryDir dir;
    QByteArray text = "QUILLET\r\nTAG\tX\r\n";
    // 100,000 QUANT lines, V0 to V99999, after the header and TAG lines.
    for (int i = 0; i < 100000; ++i)
        text += "V" + QByteArray::number(i) + "\tQUANT\t" + QByteArray::number(i) + "\tValue\r\n";
    const QString path = TestSupport::writeFile(dir.filePath(QStringLiteral("many.dat")), text);
    QuilletReader::Index index = QuilletReader::indexFile(path, path);
    ASSERT_TRUE(index.ok);
    ASSERT_EQ(index.entries.size(), 100000);
    ZelvanObjects objects;
    int added = 0;
    for (ZelvanObject* entry : std::as_const(index.entries))
        added += objects.AddWrapper(entry) ? 1 : 0;
    EXPECT_EQ(added, 100000);
    // Keys match without regard to case: the lower-case "v99999" finds V99999.
    EXPECT_NE(objects.find(path + QStringLiteral("!v99999")), nullptr);
    auto* twin = new ZelvanObject;
    twin->setKey(path + QStringLiteral("!v5"));
    EXPECT_FALSE(objects.AddWrapper(twin)); // the key in other letter case is taken
    // Removing by the upper-case key takes out V5, so the lower-case lookup then finds nothing and
    // the count drops to 99,999.
    objects.Remove(path + QStringLiteral("!V5"));
    EXPECT_EQ(objects.find(path + QStringLiteral("!v5")), nullptr);
    EXPECT_EQ(objects.Count(), 99999);
}

TEST(ObjectDatabaseLookup, ATypeOfAnUnregisteredClassStaysUnparsed)
{
    ObjectDatabaseFixture fixture(QStringLiteral("UnregisteredTest"));
    // Adds a SHELL type to the fixture's tblObjects table, listed under a ProgID no registered
    // class has.
    QSqlQuery(QSqlDatabase::database(QStringLiteral("UnregisteredTest")))
        .exec(QStringLiteral("INSERT INTO tblObjects VALUES ('SHELL', 'Some.Other.Class', 'Other')"));
    QTemporaryDir dir;
    const QString path =
        TestSupport::writeFile(dir.filePath(QStringLiteral("u.dat")), "QUILLET\r\nTAG\tX\r\nS\tSHELL\t1\tp\r\n");
    QuilletReader::Index index = QuilletReader::indexFile(path, path);
    ASSERT_EQ(index.entries.size(), 1);
    Messages messages;
    // The lookup finds SHELL but no class answers to its ProgID, so the entry stays unloaded with
    // no object, and no message is posted.
    QuilletReader::parseObject(*index.entries[0], ObjectDatabase(QStringLiteral("UnregisteredTest")));
    EXPECT_FALSE(index.entries[0]->loaded());
    EXPECT_EQ(index.entries[0]->TheObject(), nullptr);
    EXPECT_TRUE(messages.texts.isEmpty());
    qDeleteAll(index.entries);
}

} // namespace

/*
 * Tests the binary stream form of ZelvanTable through savedState and loadState: the exact bytes of
 * a small table, a full round trip, stored column offsets, and the rejection of crafted streams
 * field by field. Crafted streams patch the bytes of twoByThree at offsets computed from its
 * layout, so changing that fixture or its hex constants moves every patched field. Write failures
 * are forced with LimitedDevice, which stops taking bytes at a chosen offset, and the dirty mark
 * is followed through initNew and both kinds of save.
 */
#include "TableTestSupport.h"
#include "TestSupport.h"

#include <QBuffer>

using TableTest::failureOf;
using TableTest::loadState;
using TableTest::savedState;

namespace {

// A table of 2 columns and 3 rows, row 1 disabled, tag "T", no prompt and no parent.
std::unique_ptr<ZelvanTable> twoByThree()
{
    auto table = std::make_unique<ZelvanTable>();
    // The arguments are tag "T", an empty prompt, column tags, prompts and units, giving Vf/E/V
    // and Im/I/A.
    table->Init("T", QString(), {"Vf", "Im"}, {"E", "I"}, {"V", "A"});
    table->AddRow({1.0, 2.0});
    table->AddRow({-1.5, 0.5});
    table->AddRow({0.0, 100.0});
    // Row 1 is disabled, which TwoByThreeBody writes as the middle enabled flag 00000000.
    table->setEnabled(1, false);
    return table;
}

// The fields are little-endian. Texts are a 4-byte byte count followed by UTF-16 characters and a
// 2-byte terminator, so "T" takes 4+4 bytes. Each column is written as prompt, units, tag, a
// 4-byte offset and 2 bytes after it.
const char* const TwoByThreeBody =
    "02000000 03000000 08000000"                          // columns, rows, row width
    "0000803F 00000040  0000C0BF 0000003F  00000000 0000C842" // cells, row by row
    "01000000 00000000 01000000"                          // enabled flags
    "04000000 5400 0000"                                  // table tag "T"
    "04000000 4500 0000  04000000 5600 0000  06000000 5600 6600 0000  00000000 0000" // E, V, Vf, offset 0
    "04000000 4900 0000  04000000 4100 0000  06000000 4900 6D00 0000  04000000 0000"; // I, A, Im, offset 4
const char* const EmptyProperties = "00090000  0800 00000000  0800 00000000";

// The body and the property block are kept apart because the property tests patch the last 16
// bytes, which are exactly EmptyProperties.
QByteArray twoByThreeBytes() { return TestSupport::fromHex(TwoByThreeBody) + TestSupport::fromHex(EmptyProperties); }

TEST(ZelvanTableStream, TwoByThreeTableWritesItsExactBytes)
{
    auto table = twoByThree();
    const QByteArray bytes = savedState(*table);
    EXPECT_EQ(bytes.toHex(' '), twoByThreeBytes().toHex(' '));
    // The sum is built as follows: 12 for columns, rows and width; 24 for 6 float cells; 12 for 3
    // enabled flags; 8 for the tag; and per column 8 prompt + 8 units + 10 tag + 6 offset and
    // type. The 4 + 12 at the end is the property block, for 132 bytes in all.
    EXPECT_EQ(bytes.size(), 12 + 24 + 12 + 8 + 2 * (8 + 8 + 10 + 6) + 4 + 12);
}

TEST(ZelvanTableStream, ReadingRestoresColumnsCellsFlagsAndTexts)
{
    auto original = twoByThree();
    original->setPrompt("Curve");
    original->setParentText("C:\\data\\run.dta");
    original->setEnabledOnly(-1);

    ZelvanTable copy;
    // An empty description means the load succeeded; any failure text would show in the assertion
    // output.
    ASSERT_EQ(loadState(copy, savedState(*original)), QString());
    EXPECT_EQ(copy.Columns(), 2);
    EXPECT_EQ(copy.Rows(), 3);
    EXPECT_EQ(copy.Tag(), "T");
    EXPECT_EQ(copy.Prompt(), "Curve");
    EXPECT_EQ(copy.parentText(), "C:\\data\\run.dta");
    EXPECT_EQ(copy.ColumnTags(), original->ColumnTags());
    EXPECT_EQ(copy.ColumnPrompts(), original->ColumnPrompts());
    EXPECT_EQ(copy.ColumnUnits(), original->ColumnUnits());
    EXPECT_EQ(copy.Grid(), original->Grid());
    EXPECT_EQ(copy.EnabledColumn(), (QList<bool>{true, false, true}));
    EXPECT_EQ(copy.enabledOnly(), 0); // not part of the stream form
    // A freshly loaded table counts as clean even though its contents changed.
    EXPECT_FALSE(copy.isDirty());
}

TEST(ZelvanTableStream, TableWithoutRowsReadsBackInitialised)
{
    ZelvanTable empty;
    // The table has a column count of 2 and tags, but no rows; the stream then has no cells and no
    // flags, and it must still read back as initialised.
    empty.Init("E", "P", 2, QStringList{"a", "b"}, {}, {});
    ZelvanTable copy;
    ASSERT_EQ(loadState(copy, savedState(empty)), QString());
    EXPECT_TRUE(copy.isInitialized());
    EXPECT_EQ(copy.Rows(), 0);
    EXPECT_EQ(copy.ColumnTags(), (QStringList{"a", "b"}));
}

TEST(ZelvanTableStream, StoredOffsetsAddressTheCells)
{
    // Column 0 stored at offset 4 and column 1 at offset 0: the cells swap places.
    QByteArray bytes = twoByThreeBytes();
    const QByteArray offset0 = TestSupport::fromHex("0600000056006600 0000 00000000");
    const QByteArray offset4 = TestSupport::fromHex("060000004900 6D00 0000 04000000");
    // The offset field starts 10 bytes after the start of the tag field, that is, after a 4-byte
    // count and 6 bytes of "Vf" with its terminator.
    bytes.replace(bytes.indexOf(offset0) + 10, 4, TestSupport::fromHex("04000000"));
    bytes.replace(bytes.indexOf(offset4) + 10, 4, TestSupport::fromHex("00000000"));
    ZelvanTable table;
    ASSERT_EQ(loadState(table, bytes), QString());
    // The offset 4 makes Vf read the second float of each row, so Vf gets Im's former values.
    EXPECT_EQ(table.Column("Vf"), (QList<float>{2.0f, 0.5f, 100.0f}));
    EXPECT_EQ(table.Column("Im"), (QList<float>{1.0f, -1.5f, 0.0f}));
}

struct CraftedStream
{
    const char* name;
    std::function<QByteArray()> bytes;
    const char* failure;
};

void PrintTo(const CraftedStream& c, std::ostream* os) { *os << c.name; }

// Patches the fixture in place, leaving its length unchanged, so only the targeted field is wrong.
QByteArray withBytesAt(int offset, const char* hex)
{
    QByteArray bytes = twoByThreeBytes();
    const QByteArray patch = TestSupport::fromHex(hex);
    bytes.replace(offset, patch.size(), patch);
    return bytes;
}

class CraftedTableStream : public ::testing::TestWithParam<CraftedStream>
{
};

// Every count, width, offset and text length is checked against what the stream holds.
TEST_P(CraftedTableStream, FailsWithTheMessageOfItsField)
{
    ZelvanTable table;
    EXPECT_EQ(loadState(table, GetParam().bytes()), QString::fromLatin1(GetParam().failure));
    // Each rejected stream must leave a fresh table uninitialised, so no partly read state is
    // applied.
    EXPECT_FALSE(table.isInitialized());
}

// 48 is 12 header bytes, plus 24 bytes of cells, plus 12 bytes of flags. The first column starts
// after the 8-byte tag.
constexpr int TagAt = 48;
constexpr int FirstColumnAt = TagAt + 8;
// This skips the first column's 32 bytes and then the second column's prompt (8), units (8) and
// tag "Im" (10), landing on the second column's offset.
constexpr int SecondOffsetAt = FirstColumnAt + 32 + 26;

INSTANTIATE_TEST_SUITE_P(
    Cases, CraftedTableStream,
    ::testing::Values(
        CraftedStream{"Empty", [] { return QByteArray(); },
                      "CZelvanTable:ReadTableDataFromStream - Unable to read in number of columns."},
        CraftedStream{"NoRowCount", [] { return twoByThreeBytes().left(6); },
                      "CZelvanTable:ReadTableDataFromStream - Unable to read in number of rows."},
        CraftedStream{"NegativeColumns", [] { return withBytesAt(0, "FFFFFFFF"); },
                      "CZelvanTable:ReadTableDataFromStream - Unable to allocate table columns."},
        CraftedStream{"ColumnsBeyondWidth", [] { return withBytesAt(0, "00000040"); },
                      "CZelvanTable:ReadTableDataFromStream - Unable to allocate table columns."},
        CraftedStream{"WidthNotFourTimesColumns", [] { return withBytesAt(8, "0C000000"); },
                      "CZelvanTable:ReadTableDataFromStream - Unable to read in table width."},
        CraftedStream{"NoWidth", [] { return twoByThreeBytes().left(10); },
                      "CZelvanTable:ReadTableDataFromStream - Unable to read in table width."},
        CraftedStream{"RowsAboveCeiling", [] { return withBytesAt(4, "01000400"); },
                      "CZelvanTable:ReadTableDataFromStream - Unable to allocate new rows."},
        CraftedStream{"NegativeRows", [] { return withBytesAt(4, "FEFFFFFF"); },
                      "CZelvanTable:ReadTableDataFromStream - Unable to allocate new rows."},
        CraftedStream{"CellsBeyondEnd", [] { return withBytesAt(4, "00000400"); },
                      "CZelvanTable:ReadTableDataFromStream - Unable to read in table data."},
        CraftedStream{"ShortCells", [] { return twoByThreeBytes().left(30); },
                      "CZelvanTable:ReadTableDataFromStream - Unable to read in table data."},
        CraftedStream{"ShortFlags", [] { return twoByThreeBytes().left(40); },
                      "CZelvanTable:ReadTableDataFromStream - Unable to read in enabled array."},
        CraftedStream{"TagCountOne", [] { return withBytesAt(TagAt, "01000000"); },
                      "CZelvanTable:ReadTableDataFromStream - Unable to read in table tag."},
        CraftedStream{"TagCountAboveLimit", [] { return withBytesAt(TagAt, "01001000"); },
                      "CZelvanTable:ReadTableDataFromStream - Unable to read in table tag."},
        CraftedStream{"PromptCountOdd", [] { return withBytesAt(FirstColumnAt, "03000000"); },
                      "CZelvanTable:ReadTableDataFromStream - Unable to read in column prompt."},
        CraftedStream{"UnitsBeyondEnd", [] { return withBytesAt(FirstColumnAt + 8, "FFFF0000"); },
                      "CZelvanTable:ReadTableDataFromStream - Unable to read in column units."},
        CraftedStream{"ColumnTagCountOne", [] { return withBytesAt(FirstColumnAt + 16, "01000000"); },
                      "CZelvanTable:ReadTableDataFromStream - Unable to read in column tag."},
        CraftedStream{"OffsetOutsideRow", [] { return withBytesAt(SecondOffsetAt, "08000000"); },
                      "CZelvanTable:ReadTableDataFromStream - Unable to read in column offset."},
        CraftedStream{"OffsetBetweenCells", [] { return withBytesAt(SecondOffsetAt, "02000000"); },
                      "CZelvanTable:ReadTableDataFromStream - Unable to read in column offset."},
        CraftedStream{"NegativeOffset", [] { return withBytesAt(SecondOffsetAt, "FCFFFFFF"); },
                      "CZelvanTable:ReadTableDataFromStream - Unable to read in column offset."},
        CraftedStream{"NoType", [] { return twoByThreeBytes().left(SecondOffsetAt + 5); },
                      "CZelvanTable:ReadTableDataFromStream - Unable to read in column type."}),
    [](const ::testing::TestParamInfo<CraftedStream>& info) { return std::string(info.param.name); });

// The stream is cut 5 bytes after the second column's offset starts, so the offset reads whole but
// only 1 byte of the 2-byte field after it remains.
TEST(ZelvanTableStream, PropertyBlockVersionAboveNineHundredIsRefused)
{
    QByteArray bytes = twoByThreeBytes();
    // bytes.size()-16 is the start of the property block, so this replaces its first 4 bytes.
    bytes.replace(bytes.size() - 16, 4, TestSupport::fromHex("01090000"));
    ZelvanTable table;
    // A bad property block fails in Load rather than in ReadTableDataFromStream, because the table
    // data before it has already been read.
    EXPECT_EQ(loadState(table, bytes), "CZelvanTable:Load - Unable to read in table properties.");

    bytes = twoByThreeBytes();
    bytes.replace(bytes.size() - 12, 2, TestSupport::fromHex("0300")); // a number where a text belongs
    EXPECT_EQ(loadState(table, bytes), "CZelvanTable:Load - Unable to read in table properties.");
}

TEST(ZelvanTableStream, FailedReadKeepsWhatTheTableHeld)
{
    auto table = twoByThree();
    // The load fails at the tag, after the counts and cells have been read, yet the table keeps
    // its 3 rows and old tags, so nothing read is applied until the whole stream is valid.
    EXPECT_NE(loadState(*table, withBytesAt(TagAt, "01000000")), QString());
    EXPECT_EQ(table->Rows(), 3);
    EXPECT_EQ(table->ColumnTags(), (QStringList{"Vf", "Im"}));
}

// Every field's write is checked: a device that takes only so many bytes fails at that field.
TEST(ZelvanTableStream, FailedWritesNameTheirField)
{
    // Each limit is the offset where the named field starts, so the device takes all earlier
    // fields and refuses the first bytes of this one. For example, 36 is 12 + 24 bytes, where the
    // enabled flags begin.
    const std::pair<int, const char*> cases[] = {
        {0, "Unable to write number of columns in table."},
        {4, "Unable to write number of rows in table."},
        {8, "Unable to write table width."},
        {12, "Unable to write table array."},
        {36, "Unable to write enabled array."},
        {48, "Unable to write table tag."},
        {FirstColumnAt, "Unable to write column prompt."},
        {FirstColumnAt + 8, "Unable to write column units."},
        {FirstColumnAt + 16, "Unable to write column tag."},
        {FirstColumnAt + 26, "Unable to write column offset."},
        {FirstColumnAt + 30, "Unable to write column type."},
    };
    auto table = twoByThree();
    for (const auto& [limit, reason] : cases) {
        TableTest::LimitedDevice device(limit);
        ByteStream out(&device);
        try {
            table->save(out, true);
            ADD_FAILURE() << limit;
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.description(), "CZelvanTable:WriteTableDataToStream - " + QString::fromLatin1(reason));
            // Every write failure carries HResult::CantSave, whichever field it hit.
            EXPECT_EQ(e.number(), HResult::CantSave);
        }
    }
}

TEST(ZelvanTableStream, DirtyMarkFollowsInitNewSaveAndLoad)
{
    auto table = twoByThree();
    EXPECT_FALSE(table->isDirty());
    table->initNew();
    EXPECT_TRUE(table->isDirty());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ByteStream out(&buffer);
    table->save(out, false);
    EXPECT_TRUE(table->isDirty());
    table->save(out, true);
    EXPECT_FALSE(table->isDirty());
}

} // namespace

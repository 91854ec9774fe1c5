#include "TableTestSupport.h"
#include "TestSupport.h"
#include "ZelvanVariantTable.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <limits>

using TableTest::failureOf;
using TableTest::loadState;
using TableTest::savedState;

namespace {

std::unique_ptr<ZelvanVariantTable> variantTable(int columns)
{
    auto table = std::make_unique<ZelvanVariantTable>();
    table->Init("V", QString(), columns, QStringList{"x", "y", "Over"}, QStringList{"p", "q", "o"},
                QStringList{"u", "v", "w"});
    return table;
}

TEST(ZelvanVariantTable, CellsKeepTheirValuesAndTypes)
{
    auto table = variantTable(3);
    const QDateTime when(QDate(2024, 5, 17), QTime(10, 30));
    table->AddRow({QStringLiteral("text"), when, 2.5});
    EXPECT_EQ(table->Column(0), QVariantList{QStringLiteral("text")});
    EXPECT_EQ(table->Column(1), QVariantList{when});
    EXPECT_EQ(table->Row(0).at(2).metaType().id(), QMetaType::Double);
    EXPECT_EQ(table->Array(), table->Grid());
    EXPECT_EQ(failureOf([&] { table->AddRow({1}); }),
              "CZelvanVariantTable:AddRow - The number of arguments do not match the number of columns.");
}

TEST(ZelvanVariantTable, AbsColumnTouchesOnlySingleAndDoubleCells)
{
    auto table = variantTable(1);
    table->AddRow({-3.0f});
    table->AddRow({0.0});
    table->AddRow({QStringLiteral("-7")});
    const QVariantList values = table->AbsColumn(0);
    EXPECT_EQ(values.at(0).metaType().id(), QMetaType::Float);
    EXPECT_EQ(values.at(0).toFloat(), 3.0f);
    EXPECT_EQ(values.at(1).toDouble(), 1.1754943508222875e-38);
    EXPECT_EQ(values.at(2), QVariant(QStringLiteral("-7")));
}

TEST(ZelvanVariantTable, MembersOfANewTableFailWithTheVariantPrefix)
{
    ZelvanVariantTable table;
    EXPECT_EQ(failureOf([&] { table.Row(0); }), "CZelvanVariantTable:Row - Table not yet initialized.");
    EXPECT_EQ(failureOf([&] { table.Grid(); }), "CZelvanVariantTable:Grid - Table not yet initialized.");
    EXPECT_EQ(failureOf([&] { table.Column(QStringLiteral("x")); }),
              "CZelvanVariantTable:Column - Table not yet initialized.");
    EXPECT_EQ(table.ProgID(), "ZelvanAnalysisObjects.ZelvanVariantTable.1");
    auto initialised = variantTable(2);
    EXPECT_EQ(failureOf([&] { initialised->Column(QStringLiteral("X")); }),
              "CZelvanVariantTable:Column - Column Tag not found.");
}

TEST(ZelvanVariantTable, SecondInitReplacesTheColumnsAndEmptiesTheTable)
{
    auto table = variantTable(2);
    table->AddRow({1, 2});
    table->Init("W", "P", 1, QStringList{"z"}, {}, {});
    EXPECT_EQ(table->Rows(), 0);
    EXPECT_EQ(table->ColumnTags(), QStringList{"z"});
    EXPECT_EQ(table->ColumnUnits(), QStringList{"N/A"});
}

TEST(ZelvanVariantTable, CopyRowsAndColumnsEdit)
{
    auto table = variantTable(2);
    for (int i = 0; i < 5; ++i)
        table->AddRow({i, QString::number(i)});
    std::unique_ptr<ZelvanVariantTable> copy(table->CopyRows("C", 1, 1));
    EXPECT_EQ(copy->Column(0), (QVariantList{1, 3}));
    std::unique_ptr<ZelvanVariantTable> none(table->CopyRows("C", 5, 0));
    EXPECT_EQ(none->Rows(), 0);
    EXPECT_EQ(none->Columns(), 2);
    table->AddColumn("n", "n", "", 0, {QVariant(), 1, 2, 3, 4});
    EXPECT_EQ(table->ColumnTags(), (QStringList{"n", "x", "y"}));
    table->RemoveColumn(QStringLiteral("x"));
    EXPECT_EQ(table->Row(4), (QVariantList{4, QStringLiteral("4")}));
}

class ZelvanVariantTableParse : public ::testing::Test
{
protected:
    QString write(const QByteArray& bytes)
    {
        return TestSupport::writeFile(m_dir.filePath(QStringLiteral("data.dta")), bytes);
    }
    QTemporaryDir m_dir;
};

TEST_F(ZelvanVariantTableParse, CellsAreDoublesAndMissingFieldsStayEmpty)
{
    auto table = variantTable(3);
    EXPECT_EQ(table->Parse(write("\t1.5\t2\t..x...\t9\r\nEND\r\n"), 0), 18);
    EXPECT_EQ(table->Row(0), (QVariantList{1.5, 2.0, 8.0}));
    table->Clear();
    table->Parse(write("\t4\r\n"), 0);
    ASSERT_EQ(table->Rows(), 1);
    EXPECT_EQ(table->Row(0), (QVariantList{4.0, QVariant(), QVariant()}));
    EXPECT_EQ(failureOf([&] { table->Parse(m_dir.filePath("none"), 0); }),
              "CZelvanVariantTable:Parse - Unable to open stream.");
}

// A table of one column and two rows: a text and a double.
const char* const OneByTwo = "01000000 02000000 10000000"
                             "0800 06000000 6100 6200 0000"  // "ab"
                             "0500 000000000000F83F"         // 1.5
                             "04000000 5600 0000"            // tag "V"
                             "04000000 7000 0000  04000000 7500 0000  04000000 7800 0000  00000000 0000"
                             "00090000 0800 00000000 0800 00000000";

TEST(ZelvanVariantTableStream, OneByTwoTableWritesItsExactBytes)
{
    auto table = variantTable(1);
    table->AddRow({QStringLiteral("ab")});
    table->AddRow({1.5});
    EXPECT_EQ(savedState(*table).toHex(' '), TestSupport::fromHex(OneByTwo).toHex(' '));

    ZelvanVariantTable copy;
    ASSERT_EQ(loadState(copy, TestSupport::fromHex(OneByTwo)), QString());
    EXPECT_EQ(copy.Column(0), (QVariantList{QStringLiteral("ab"), 1.5}));
    EXPECT_EQ(copy.Tag(), "V");
}

TEST(ZelvanVariantTableStream, TextAndEmptyCellsReadBackWithTheirTypes)
{
    auto table = variantTable(2);
    table->AddRow({QStringLiteral("x"), QVariant()});
    table->AddRow({QVariant::fromValue<short>(7), true});
    ZelvanVariantTable copy;
    ASSERT_EQ(loadState(copy, savedState(*table)), QString());
    EXPECT_EQ(copy.Grid(), table->Grid());
    EXPECT_FALSE(copy.Row(0).at(1).isValid());
    EXPECT_EQ(copy.Row(1).at(0).metaType().id(), QMetaType::Short);
}

TEST(ZelvanVariantTableStream, ObjectCellsTravelWithTheirClassAndBelongToTheTable)
{
    auto inner = TableTest::fiveRows();
    auto table = variantTable(1);
    table->AddRow({QVariant::fromValue<QObject*>(inner.get())});
    ZelvanVariantTable copy;
    ASSERT_EQ(loadState(copy, savedState(*table)), QString());
    auto* restored = qobject_cast<ZelvanTable*>(copy.Row(0).at(0).value<QObject*>());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->parent(), &copy);
    EXPECT_EQ(restored->Grid(), inner->Grid());
}

TEST(ZelvanVariantTableStream, CraftedStreamsFailWithTheirFieldsMessage)
{
    const auto bytes = TestSupport::fromHex(OneByTwo);
    auto patched = [&](int offset, const char* hex) {
        QByteArray b = bytes;
        const QByteArray patch = TestSupport::fromHex(hex);
        b.replace(offset, patch.size(), patch);
        return b;
    };
    const std::pair<QByteArray, const char*> cases[] = {
        {patched(8, "04000000"), "Unable to read in table width."},     // not 16 × columns
        {patched(4, "00000400"), "Unable to read in table data."},      // far more cells than the stream holds
        {patched(12, "0800 01000000"), "Unable to read in table data."}, // text count 1
        {patched(34, "01000000"), "Unable to read in table tag."},
        {patched(66, "10000000"), "Unable to read in column offset."},
    };
    for (const auto& [stream, reason] : cases) {
        ZelvanVariantTable table;
        EXPECT_EQ(loadState(table, stream), "CZelvanVariantTable:ReadTableDataFromStream - " + QString::fromLatin1(reason));
        EXPECT_FALSE(table.isInitialized());
    }
}

// An object cell names a class that is not registered: nothing is created, and since the state of such
// an object cannot be skipped, the load fails instead of reading the rest from the wrong place.
TEST(ZelvanVariantTableStream, UnregisteredClassesAreNotCreated)
{
    const QByteArray stream = TestSupport::fromHex("01000000 01000000 10000000"
                                                   "0900 01020304 0506 0708 090A0B0C0D0E0F10" // an unknown class
                                                   "04000000 5600 0000"
                                                   "04000000 7000 0000  04000000 7500 0000  04000000 7800 0000"
                                                   "00000000 0000  00090000 0800 00000000 0800 00000000");
    ZelvanVariantTable table;
    EXPECT_EQ(loadState(table, stream), QStringLiteral("CZelvanVariantTable:ReadTableDataFromStream - Unable to read in table data."));
    EXPECT_FALSE(table.isInitialized());
    EXPECT_TRUE(table.children().isEmpty());
}

// Variant tables nested in cells of variant tables, deeper than any document holds, are refused.
TEST(ZelvanVariantTableStream, DeeplyNestedObjectsAreRefused)
{
    const QByteArray head = TestSupport::fromHex("01000000 01000000 10000000  0900 8264DB63 4A24 D511 A1A3 00609737B5E5");
    QByteArray stream;
    for (int i = 0; i < 10000; ++i)
        stream += head;
    ZelvanVariantTable table;
    EXPECT_NE(loadState(table, stream), QString());
    EXPECT_FALSE(table.isInitialized());
}

} // namespace

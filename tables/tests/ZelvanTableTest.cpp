#include "TableTestSupport.h"

#include <QVariant>
#include <cmath>
#include <limits>

using TableTest::failureOf;

namespace {

QList<float> floats(std::initializer_list<float> values) { return QList<float>(values); }

TEST(ZelvanTable, NewTableAnswersItsTextsButFailsEveryMemberThatNeedsInit)
{
    ZelvanTable table;
    EXPECT_EQ(table.Tag(), QString());
    EXPECT_EQ(table.Prompt(), QString());
    EXPECT_EQ(table.parentText(), QString());
    EXPECT_EQ(table.ProgID(), QStringLiteral("ZelvanAnalysisObjects.ZelvanTable.1"));
    EXPECT_EQ(table.enabledOnly(), 0);

    const std::vector<std::pair<std::function<void()>, const char*>> cases = {
        {[&] { table.Columns(); }, "CZelvanTable:get_Columns - Table not yet initialized."},
        {[&] { table.Rows(); }, "CZelvanTable:get_Rows - Table not yet initialized."},
        {[&] { table.Clear(); }, "CZelvanTable:Clear - Table not yet initialized."},
        {[&] { table.AddRow({1}); }, "CZelvanTable:AddRow - Table not yet initialized."},
        {[&] { table.Row(0); }, "CZelvanTable:Row - Table not yet initialized."},
        {[&] { table.Column(0); }, "CZelvanTable:Column - Table not yet initialized."},
        {[&] { table.AbsColumn(0); }, "CZelvanTable:AbsColumn - Table not yet initialized."},
        {[&] { table.Array(); }, "CZelvanTable:Array - Table not yet initialized."},
        {[&] { table.Grid(); }, "CZelvanTable:Grid - Table not yet initialized."},
        {[&] { table.ColumnTags(); }, "CZelvanTable:ColumnTags - Table not yet initialized."},
        {[&] { table.ColumnPrompts(); }, "CZelvanTable:ColumnPrompts - Table not yet initialized."},
        {[&] { table.ColumnUnits(); }, "CZelvanTable:ColumnUnits - Table not yet initialized."},
        {[&] { table.AddColumn("A", "A", "V", 0, QList<float>()); }, "CZelvanTable:AddColumn - Table not yet initialized."},
        {[&] { table.RemoveColumn(0); }, "CZelvanTable:RemoveColumn - Table not yet initialized."},
        {[&] { table.AddArray(FloatArray2D(1, 1)); }, "CZelvanTable:AddArray - Table not yet initialized."},
        {[&] { table.Enabled(0); }, "CZelvanTable:get_Enabled - Table not yet initialized."},
        {[&] { table.Enabled(0, true); }, "CZelvanTable:put_Enabled - Table not yet initialized."},
        {[&] { table.EnabledColumn(); }, "CZelvanTable:EnabledColumn - Table not yet initialized."},
        {[&] { delete table.Copy(); }, "CZelvanTable:Copy - Table not yet initialized."},
        {[&] { delete table.CopyAs("X"); }, "CZelvanTable:Copy - Table not yet initialized."},
        {[&] { delete table.CopyRows("X", 0, 0); }, "CZelvanTable:CopyRows - Table not yet initialized."},
    };
    for (const auto& [call, text] : cases)
        EXPECT_EQ(failureOf(call), QString::fromLatin1(text));
}

TEST(ZelvanTable, ErrorsCarryTheProgIdAsSource)
{
    ZelvanTable table;
    try {
        table.Rows();
        FAIL();
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.source(), ZelvanTable::ProgId);
        EXPECT_EQ(e.number(), HResult::Fail);
    }
}

TEST(ZelvanTable, InitGivesMissingColumnTextsNA)
{
    ZelvanTable table;
    table.Init("T", "P", 3, QStringList{"a", "b"}, QVariantList{"pa", "pb"}, QStringList{"ua", "ub"});
    EXPECT_EQ(table.Columns(), 3);
    EXPECT_EQ(table.Rows(), 0);
    EXPECT_EQ(table.capacity(), 10);
    EXPECT_EQ(table.ColumnTags(), (QStringList{"a", "b", "N/A"}));
    EXPECT_EQ(table.ColumnPrompts(), (QStringList{"pa", "pb", "N/A"}));
    EXPECT_EQ(table.ColumnUnits(), (QStringList{"ua", "ub", "N/A"}));
    EXPECT_EQ(table.Tag(), "T");
    EXPECT_EQ(table.Prompt(), "P");
}

TEST(ZelvanTable, InitWithANegativeColumnCountFails)
{
    auto table = TableTest::fiveRows();
    EXPECT_EQ(failureOf([&] { table->Init("T", "P", -1, {}, {}, {}); }),
              "CZelvanTable:Init - Table could not be initialized.");
    EXPECT_FALSE(table->isInitialized());
}

struct SpecifierCase
{
    const char* name;
    QVariant specifier;
    QString failure; // empty: the column of Vf
};

void PrintTo(const SpecifierCase& c, std::ostream* os) { *os << c.name; }

class ColumnSpecifier : public ::testing::TestWithParam<SpecifierCase>
{
};

TEST_P(ColumnSpecifier, ResolvesOrFails)
{
    auto table = TableTest::fiveRows();
    const SpecifierCase& c = GetParam();
    if (c.failure.isEmpty()) {
        EXPECT_EQ(table->Column(c.specifier), floats({-1.f, -2.5f, 0.f, 3.f, -4.f}));
        return;
    }
    EXPECT_EQ(failureOf([&] { table->Column(c.specifier); }), "CZelvanTable:Column - " + c.failure);
    EXPECT_EQ(failureOf([&] { table->AbsColumn(c.specifier); }), "CZelvanTable:AbsColumn - " + c.failure);
    EXPECT_EQ(failureOf([&] { table->RemoveColumn(c.specifier); }), "CZelvanTable:RemoveColumn - " + c.failure);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnSpecifier,
    ::testing::Values(SpecifierCase{"I4Index", QVariant(2), {}},
                      SpecifierCase{"I2Index", QVariant::fromValue<short>(2), {}},
                      SpecifierCase{"Tag", QVariant(QStringLiteral("Vf")), {}},
                      SpecifierCase{"TagOtherCase", QVariant(QStringLiteral("vf")), "Column Tag not found."},
                      SpecifierCase{"EmptyTag", QVariant(QString()), "Column Tag not found."},
                      SpecifierCase{"Index65538", QVariant(65538), "Column out of bounds."},
                      SpecifierCase{"NegativeIndex", QVariant(-1), "Column out of bounds."},
                      SpecifierCase{"IndexAtCount", QVariant(3), "Column out of bounds."},
                      SpecifierCase{"DoubleIndex", QVariant(2.0), "Invalid column specifier."},
                      SpecifierCase{"Empty", QVariant(), "Invalid column specifier."},
                      SpecifierCase{"Null", QVariant::fromValue(nullptr), "Invalid column specifier."},
                      SpecifierCase{"Boolean", QVariant(true), "Invalid column specifier."}),
    [](const ::testing::TestParamInfo<SpecifierCase>& info) { return std::string(info.param.name); });

TEST(ZelvanTable, EnabledOnlyOfExactlyMinusOneLeavesDisabledRowsOut)
{
    auto table = TableTest::fiveRows();
    table->setEnabled(1, false);
    table->setEnabledOnlyValue(true); // a script's true is VB's True, -1
    EXPECT_EQ(table->enabledOnly(), -1);
    EXPECT_EQ(table->Column("Vf"), floats({-1.f, 0.f, 3.f, -4.f}));
    EXPECT_EQ(table->AbsColumn("Vf").size(), 4);
    EXPECT_EQ(table->Array().rows, 4);
    EXPECT_EQ(table->Array().at(2, 1), 0.f);
    EXPECT_EQ(table->Rows(), 5);
    EXPECT_EQ(table->Row(1), floats({1, 0.5f, -2.5f}));
    EXPECT_EQ(table->Grid().rows, 5);
    EXPECT_EQ(table->EnabledColumn(), (QList<bool>{true, false, true, true, true}));

    table->setEnabledOnlyValue(1);
    EXPECT_EQ(table->enabledOnly(), 1);
    EXPECT_EQ(table->Column("Vf").size(), 5);
    table->setEnabledOnlyValue(false);
    EXPECT_EQ(table->enabledOnly(), 0);
}

TEST(ZelvanTable, EnabledPutSetsTheFlagOnlyForTrue)
{
    auto table = TableTest::fiveRows();
    table->Enabled(0, 1); // not VB's True
    EXPECT_FALSE(table->Enabled(0));
    table->Enabled(0, -1);
    EXPECT_TRUE(table->Enabled(0));
    table->Enabled(0, false);
    EXPECT_FALSE(table->Enabled(0));
    EXPECT_EQ(failureOf([&] { table->Enabled(5); }), "CZelvanTable:get_Enabled - Row value is invalid.");
    EXPECT_EQ(failureOf([&] { table->Enabled(5, true); }), "CZelvanTable:put_Enabled - Row value is invalid.");
    EXPECT_EQ(failureOf([&] { table->Enabled(-1); }), "CZelvanTable:get_Enabled - Row value is invalid.");
}

TEST(ZelvanTable, AbsColumnRaisesToTheSmallestNormalFloat)
{
    auto table = TableTest::sampleTable({{0, 0, 0.f}, {0, 0, -2.5f}, {0, 0, std::numeric_limits<float>::quiet_NaN()},
                                        {0, 0, -1e-40f}});
    const QList<float> values = table->AbsColumn(2);
    ASSERT_EQ(values.size(), 4);
    EXPECT_EQ(values[0], 1.1754944e-38f);
    EXPECT_EQ(values[1], 2.5f);
    EXPECT_TRUE(std::isnan(values[2]));
    EXPECT_EQ(values[3], 1.1754944e-38f);
}

TEST(ZelvanTable, RowConvertsItsArgumentAndChecksBounds)
{
    auto table = TableTest::fiveRows();
    EXPECT_EQ(table->Row(QStringLiteral("3")), floats({3, 1.5f, 3.f}));
    EXPECT_EQ(table->Row(2.5), floats({2, 1.f, 0.f})); // half-way rounds to even
    EXPECT_EQ(table->Row(3.5), floats({4, 2.f, -4.f}));
    EXPECT_EQ(failureOf([&] { table->Row(5); }), "CZelvanTable:Row - Row out of bounds.");
    EXPECT_EQ(failureOf([&] { table->Row(true); }), "CZelvanTable:Row - Row out of bounds."); // True is -1
    EXPECT_EQ(failureOf([&] { table->Row(QStringLiteral("x")); }),
              "CZelvanTable:Row - Unable to convert to row number to long.");
    EXPECT_EQ(failureOf([&] { table->Row(1e12); }), "CZelvanTable:Row - Unable to convert to row number to long.");
}

TEST(ZelvanTable, AddRowIsAtomic)
{
    auto table = TableTest::fiveRows();
    EXPECT_EQ(failureOf([&] { table->AddRow({1, QStringLiteral("abc"), 3}); }),
              "CZelvanTable:AddRow - Unable to coerce data type.");
    EXPECT_EQ(failureOf([&] { table->AddRow({1, QVariant::fromValue(ErrorCode{ParamNotFound}), 3}); }),
              "CZelvanTable:AddRow - Unable to coerce data type.");
    EXPECT_EQ(failureOf([&] { table->AddRow({1, 1e300, 3}); }), "CZelvanTable:AddRow - Unable to coerce data type.");
    EXPECT_EQ(failureOf([&] { table->AddRow({1, 2}); }),
              "CZelvanTable:AddRow - The array size does not match the number of columns.");
    EXPECT_EQ(table->Rows(), 5);

    table->AddRow({QStringLiteral(" 7.25 "), true, QVariant()});
    EXPECT_EQ(table->Row(5), floats({7.25f, -1.f, 0.f}));
    EXPECT_TRUE(table->Enabled(5));
}

TEST(ZelvanTable, AddRowStopsAtTheRowCeiling)
{
    ZelvanTable table;
    table.Init("T", "P", 1, QStringList{"x"}, {}, {});
    FloatArray2D block(1, 0x40000 - 1);
    table.AddArray(block);
    table.AddRow({1});
    EXPECT_EQ(table.Rows(), 0x40000);
    EXPECT_EQ(failureOf([&] { table.AddRow({1}); }), "CZelvanTable:AddRow - Failure allocating new row.");
    EXPECT_EQ(failureOf([&] { table.AddArray(FloatArray2D(1, 1)); }), "CZelvanTable:AddArray - Failure allocating new rows.");
    EXPECT_EQ(table.Rows(), 0x40000);
}

TEST(ZelvanTable, CapacityGrowsByExactlyTheMissingRows)
{
    auto table = TableTest::sampleTable({});
    EXPECT_EQ(table->capacity(), 10);
    table->AddArray(FloatArray2D(3, 12));
    EXPECT_EQ(table->capacity(), 12);
    table->AddRow({1, 2, 3});
    EXPECT_EQ(table->capacity(), 13);
    table->Clear();
    EXPECT_EQ(table->Rows(), 0);
    EXPECT_EQ(table->capacity(), 10);
    EXPECT_EQ(table->Columns(), 3);
    table->AddRow({1, 2, 3});
    EXPECT_EQ(table->Row(0), floats({1, 2, 3}));
    EXPECT_TRUE(table->Enabled(0));
}

TEST(ZelvanTable, AddArrayAppendsByColumnAndRow)
{
    auto table = TableTest::sampleTable({{9, 9, 9}});
    FloatArray2D data(3, 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            data.at(c, r) = float(10 * r + c);
    table->AddArray(data);
    EXPECT_EQ(table->Rows(), 3);
    EXPECT_EQ(table->Row(2), floats({10, 11, 12}));
    EXPECT_EQ(failureOf([&] { table->AddArray(FloatArray2D(2, 1)); }),
              "CZelvanTable:AddArray - The number of Columns is incorrect.");
}

// An array given up to an empty table becomes its cells; given to a table with rows, it is appended.
TEST(ZelvanTable, AddArrayOfAGivenUpArray)
{
    auto table = TableTest::sampleTable({});
    FloatArray2D data(3, 5);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            data.at(c, r) = float(10 * r + c);
    table->AddArray(FloatArray2D(data));
    EXPECT_EQ(table->Rows(), 5);
    EXPECT_EQ(table->Array(), data);
    for (int r = 0; r < 5; ++r)
        EXPECT_TRUE(table->Enabled(r));
    table->AddArray(FloatArray2D(data));
    table->AddRow({7, 8, 9});
    EXPECT_EQ(table->Rows(), 11);
    EXPECT_EQ(table->Row(9), floats({40, 41, 42}));
    EXPECT_EQ(table->Row(10), floats({7, 8, 9}));
    EXPECT_EQ(failureOf([&] { table->AddArray(FloatArray2D(2, 1)); }),
              "CZelvanTable:AddArray - The number of Columns is incorrect.");
    auto empty = TableTest::sampleTable({});
    EXPECT_EQ(failureOf([&] { empty->AddArray(FloatArray2D(2, 3)); }),
              "CZelvanTable:AddArray - The number of Columns is incorrect.");
    EXPECT_EQ(empty->Rows(), 0);
}

TEST(ZelvanTable, AddColumnPlacesTheColumnAndEnablesEveryRow)
{
    struct Case
    {
        int position;
        QStringList tags;
    };
    for (const Case& c : {Case{-1, {"Pt", "T", "Vf", "New"}}, Case{3, {"Pt", "T", "Vf", "New"}},
                          Case{0, {"New", "Pt", "T", "Vf"}}, Case{1, {"Pt", "New", "T", "Vf"}}}) {
        auto table = TableTest::fiveRows();
        table->setEnabled(2, false);
        table->setParentText("file.dta");
        table->setEnabledOnly(-1);
        table->AddColumn("New", "New prompt", "A", c.position, floats({10, 11, 12, 13, 14}));
        EXPECT_EQ(table->ColumnTags(), c.tags) << c.position;
        EXPECT_EQ(table->Column("New"), floats({10, 11, 12, 13, 14}));
        EXPECT_EQ(table->Column("Vf"), floats({-1.f, -2.5f, 0.f, 3.f, -4.f}));
        EXPECT_EQ(table->EnabledColumn(), QList<bool>(5, true));
        EXPECT_EQ(table->parentText(), "file.dta");
        EXPECT_EQ(table->enabledOnly(), -1);
    }
    auto table = TableTest::fiveRows();
    EXPECT_EQ(failureOf([&] { table->AddColumn("N", "N", "A", 0, floats({1})); }),
              "CZelvanTable:AddColumn - The number of rows in the column do not match the number of rows in the table.");
    EXPECT_EQ(failureOf([&] { table->AddColumn("N", "N", "A", 0, QVariant(QStringLiteral("x"))); }),
              "CZelvanTable:AddColumn - Unable to access safearray.");
    table->AddColumn("N", "N", "A", 0, QVariant(QVariantList{1, 2, 3, 4, 5}));
    EXPECT_EQ(table->Column(0), floats({1, 2, 3, 4, 5}));
}

TEST(ZelvanTable, RemoveColumnKeepsTheOthers)
{
    auto table = TableTest::fiveRows();
    table->RemoveColumn("T");
    EXPECT_EQ(table->ColumnTags(), (QStringList{"Pt", "Vf"}));
    EXPECT_EQ(table->Row(1), floats({1, -2.5f}));

    ZelvanTable single;
    single.Init("S", "S", 1, QStringList{"x"}, {}, {});
    for (const QVariant& spec : {QVariant(0), QVariant(QStringLiteral("x")), QVariant(2.0)})
        EXPECT_EQ(failureOf([&] { single.RemoveColumn(spec); }),
                  "CZelvanTable:RemoveColumn - Table must have at least one column.");
}

TEST(ZelvanTable, CopyRowsTakesEveryNthRow)
{
    auto table = TableTest::fiveRows();
    table->setEnabled(2, false);
    table->setEnabledOnly(-1);
    std::unique_ptr<ZelvanTable> copy(table->CopyRows("C", 0, 1));
    EXPECT_EQ(copy->Column(0), floats({0, 2, 4})); // regardless of EnabledOnly
    EXPECT_EQ(copy->Tag(), "C");
    EXPECT_EQ(copy->Prompt(), "Curve");
    EXPECT_EQ(copy->ColumnUnits(), table->ColumnUnits());

    std::unique_ptr<ZelvanTable> none(table->CopyRows("C", 5, 1));
    EXPECT_EQ(none->Rows(), 0);
    EXPECT_EQ(none->Columns(), 3);

    std::unique_ptr<ZelvanTable> wide(table->CopyRows("C", 1, std::numeric_limits<int>::max() - 1));
    EXPECT_EQ(wide->Column(0), floats({1}));

    EXPECT_EQ(failureOf([&] { delete table->CopyRows("C", -1, 0); }), "CZelvanTable:CopyRows - Row out of bounds.");
    EXPECT_EQ(failureOf([&] { delete table->CopyRows("C", 0, -1); }),
              "CZelvanTable:CopyRows - Invalid number of rows to skip.");
}

TEST(ZelvanTable, CopyAsTakesTheKeptRowsAllEnabled)
{
    auto table = TableTest::fiveRows();
    table->setEnabled(1, false);
    table->setEnabled(3, false);
    table->setEnabledOnly(-1);
    table->setParentText("file.dta");
    std::unique_ptr<ZelvanTable> copy(table->CopyAs("NEW"));
    EXPECT_EQ(copy->Tag(), "NEW");
    EXPECT_EQ(copy->Column(0), floats({0, 2, 4}));
    EXPECT_EQ(copy->EnabledColumn(), QList<bool>(3, true));
    EXPECT_EQ(copy->parentText(), QString());
    EXPECT_EQ(copy->enabledOnly(), 0);

    std::unique_ptr<ZelvanTable> same(table->Copy());
    EXPECT_EQ(same->Tag(), "CURVE");
    EXPECT_EQ(same->ColumnTags(), table->ColumnTags());
    EXPECT_EQ(same->ColumnPrompts(), table->ColumnPrompts());
}

TEST(ZelvanTable, GridHoldsSinglePrecisionValues)
{
    auto table = TableTest::fiveRows();
    const VariantArray2D grid = table->Grid();
    EXPECT_EQ(grid.columns, 3);
    EXPECT_EQ(grid.rows, 5);
    EXPECT_EQ(grid.at(2, 1).metaType().id(), QMetaType::Float);
    EXPECT_EQ(grid.at(2, 1).toFloat(), -2.5f);
}

} // namespace

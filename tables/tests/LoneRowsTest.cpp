// The lone rows of a column (LoneRows, ZelvanTable::LoneCandidates) on a narrow peak sampled coarsely: a sech^2
// peak 22 mV wide at half height, sampled every 10 mV (the narrowest a stripping peak is drawn with).
#include "LoneRows.h"
#include "TableTestSupport.h"

#include <cmath>

namespace {

using Values = std::vector<double>;

// The peak's current at row k (its top between rows 10 and 11), and the potential of each row.
double peak(int k)
{
    const double x = (0.01 * k - 0.105) / (0.022 / 1.7627);
    return 1e-5 / (std::cosh(x) * std::cosh(x)) + 1e-7;
}

struct Column
{
    Values e, i;
    std::vector<bool> enabled;
};

Column peakColumn()
{
    Column c;
    for (int k = 0; k < 22; ++k) {
        c.e.push_back(0.01 * k);
        c.i.push_back(peak(k));
        c.enabled.push_back(true);
    }
    return c;
}

const LoneRows::Limits Limits{10, 20, 4, 0.5};

// The peak as sampled holds no lone row: its top lies within a factor of 1.5 of the cubic of its neighbours' logs.
// A row a decade off beside the top (10 times, a tenth) is lone on the log scale alone (its departure is no 10
// times the change between its neighbours there), and its neighbours, whose cubics it enters, are not; the cubic
// gives it the value between its neighbours.
TEST(LoneRows, ARowADecadeOffOnANarrowPeaksFlankIsLoneOnALogScale)
{
    EXPECT_TRUE(LoneRows::of(peakColumn().e, peakColumn().i, peakColumn().enabled, Limits).rows.empty());
    for (const double factor : {10.0, 0.1}) {
        Column c = peakColumn();
        c.i[9] *= factor;
        const LoneRows found = LoneRows::of(c.e, c.i, c.enabled, Limits);
        ASSERT_EQ(found.rows, std::vector<int>{9}) << factor;
        EXPECT_GT(found.expected[0], peak(8)) << factor;
        EXPECT_LT(found.expected[0], peak(10)) << factor;
        EXPECT_TRUE(LoneRows::of(c.e, c.i, c.enabled, {10, 20, 0, 0.5}).rows.empty()) << factor;
    }
}

// Two adjacent rows 10 times too large on a line are lone together, none beside them, and the cubic gives each the
// line's value; a disabled neighbour leaves the pair unjudged.
TEST(LoneRows, TwoAdjacentRowsOffTheSameWayAreLoneTogether)
{
    Column c = peakColumn();
    for (Values::size_type k = 0; k < c.i.size(); ++k)
        c.i[k] = 1e-6 + 1e-8 * double(k); // a line
    c.i[5] *= 10;
    c.i[6] *= 10;
    const LoneRows found = LoneRows::of(c.e, c.i, c.enabled, Limits);
    EXPECT_EQ(found.rows, (std::vector<int>{5, 6}));
    ASSERT_EQ(found.expected.size(), 2u);
    EXPECT_NEAR(found.expected[0], 1e-6 + 5e-8, 1e-12);
    EXPECT_NEAR(found.expected[1], 1e-6 + 6e-8, 1e-12);
    c.enabled[8] = false;
    EXPECT_TRUE(LoneRows::of(c.e, c.i, c.enabled, Limits).rows.empty());
}

// A value that is no number (a "nan" cell, an overload read as infinite) is no reading: neither it nor the rows
// whose neighbour it is are taken for lone, on a line or on a falling transient, while a glitch two rows past it
// still is.
TEST(LoneRows, ARowThatHoldsNoNumberIsNeitherLoneNorANeighbour)
{
    Column c = peakColumn();
    for (Values::size_type k = 0; k < c.i.size(); ++k)
        c.i[k] = 1e-3 / std::sqrt(1.0 + double(k)); // a transient's fall
    for (const double none : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        Values i = c.i;
        i[10] = none;
        EXPECT_TRUE(LoneRows::of(c.e, i, c.enabled, Limits).rows.empty()) << none;
        i[15] *= 60;
        EXPECT_EQ(LoneRows::of(c.e, i, c.enabled, Limits).rows, std::vector<int>{15}) << none;
    }
}

// The script's call: ratio 0 or above 1, ratioSteps finite and not negative.
TEST(LoneRows, LoneCandidatesRefusesARatioOfOneOrLess)
{
    auto table = TableTest::sampleTable({{0, 0.f, 1.f}, {1, 1.f, 1.f}, {2, 2.f, 1.f}, {3, 3.f, 1.f}, {4, 4.f, 1.f}});
    EXPECT_TRUE(table->LoneCandidates(1, 2, 10, 20, 3, 0.5).value(QStringLiteral("rows")).toList().isEmpty());
    for (const double ratio : {1.0, 0.5, -1.0, std::nan(""), HUGE_VAL})
        EXPECT_TRUE(TableTest::failureOf([&] { table->LoneCandidates(1, 2, 10, 20, ratio, 0.5); })
                        .startsWith(QStringLiteral("CZelvanTable:LoneCandidates - ratio must be 0")))
            << ratio;
    EXPECT_TRUE(TableTest::failureOf([&] { table->LoneCandidates(1, 2, 10, 20, 3, -1); })
                    .startsWith(QStringLiteral("CZelvanTable:LoneCandidates - ratioSteps must be finite")));
}

} // namespace

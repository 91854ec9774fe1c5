// The lone rows of a column (LoneRows, ZelvanTable::LoneCandidates) on a narrow peak sampled coarsely: a sech^2
// peak 22 mV wide at half height, sampled every 10 mV (the narrowest a stripping peak is drawn with).
#include "LoneRows.h"
#include "TableTestSupport.h"

#include <algorithm>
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

// A voltammetric wave sampled every 2 mV: a peak of 8e-5 A whose flanks fall to a tenth within 50 mV (its top at
// row 165), over a charging current of 3e-7 A.
Column waveColumn()
{
    Column c;
    for (int k = 0; k < 300; ++k) {
        const double e = -0.1 + 0.002 * k, x = (e - 0.23) / 0.025;
        c.e.push_back(e);
        c.i.push_back(3e-7 + 8e-5 / (std::cosh(x) * std::cosh(x)));
        c.enabled.push_back(true);
    }
    return c;
}

// Two adjacent rows read 10 to 1000 times too large, or a tenth or a hundredth of their current (an autoranging
// instrument's range change over two rows), on the baseline, on the rising flank, near the top and on the falling
// flank of a wave: the two rows are lone, no row beside them, and each is given the wave's current within 1 % of
// the peak. The rows beside the pair lie far off their own cubics, which the pair enters, but less far than the
// pair off its own: they wait for it and are then back on their course. (Taken first, a row beside the pair was
// lone in its place from 20 times up on the rising flank, set to a value the pair made, and the pair then kept.)
TEST(LoneRows, TheRowsBesideTwoAdjacentLoneRowsWaitForThem)
{
    const Column wave = waveColumn();
    EXPECT_TRUE(LoneRows::of(wave.e, wave.i, wave.enabled, Limits).rows.empty());
    for (const int first : {100, 140, 150, 162, 175, 190})
        for (const double factor : {10.0, 20.0, 50.0, 100.0, 1000.0, 0.1, 0.01}) {
            Column c = wave;
            c.i[size_t(first)] *= factor;
            c.i[size_t(first + 1)] *= factor;
            const LoneRows found = LoneRows::of(c.e, c.i, c.enabled, Limits);
            ASSERT_EQ(found.rows, (std::vector<int>{first, first + 1})) << first << " x" << factor;
            for (size_t j = 0; j < 2; ++j)
                EXPECT_NEAR(found.expected[j], wave.i[size_t(first) + j], 0.01 * 8e-5) << first << " x" << factor;
        }
}

// Rows that only mirror a glitch are never taken for it, where the glitch itself cannot be told: two rows 3 times
// their current where a current rising 1e-6 A a row crosses zero (within a factor of 4 of their cubic's values, and
// the one nearer zero departs by 1e-6 A, less than 10 times two thirds of the 3e-6 A the current changes across
// them), and a table's first row alone 20 times its current (the first and last two rows have no two neighbours on
// one side and are never judged alone). The rows beside them, off their own cubics on the log scale, wait for them
// and are not taken (before, the row after the pair at the zero crossing was, and the row beside a pair at the
// start: a good row named and set to a value the glitch made). The same pair 20 or 100 times is told as one factor
// of its cubic's values (before, at 20 times it was kept: the one nearer zero departs by 9.5e-6 A, and the
// neighbours hold both signs, so that no log scale tells it), and so is a pair that holds one of a table's first
// or last two rows, by the straight line through the six rows beside it (before, kept); a current that falls to a
// floor about zero within a row, its first two rows there a like share of their cubic's values, and a start's
// transient, its first two rows 8 and 3 times the course, are no glitch. A glitch of the row beside a table's
// first or last two rows is still told.
TEST(LoneRows, ARowThatOnlyMirrorsAGlitchNobodyCanTellIsNotTaken)
{
    Column line = waveColumn();
    for (size_t k = 0; k < line.i.size(); ++k)
        line.i[k] = 1e-6 * (double(k) - 50.5); // through zero between rows 50 and 51
    Column floor = line; // 1 mA, then within 20 nA of zero from row 50 on
    for (size_t k = 0; k < floor.i.size(); ++k)
        floor.i[k] = k < 50 ? 1e-3 : k == 50 ? 2e-8 : k == 51 ? 1e-8 : 2e-8 * ((k % 3) - 1.0);
    const Column wave = waveColumn();
    Column transient = wave;
    transient.i[0] *= 8;
    transient.i[1] *= 3;
    const int last = int(wave.i.size()) - 1;
    const struct
    {
        const char* name;
        const Column& column;
        std::vector<int> rows;
        double factor;
        std::vector<int> lone;
    } cases[] = {
        {"a pair 3 times its current where the current crosses zero", line, {51, 52}, 3, {}},
        {"a pair 20 times its current there", line, {51, 52}, 20, {51, 52}},
        {"a pair 100 times its current there", line, {51, 52}, 100, {51, 52}},
        {"a fall to a floor about zero", floor, {}, 1, {}},
        {"the first row alone 20 times", wave, {0}, 20, {}},
        {"a start's transient", transient, {}, 1, {}},
        {"the first two rows 20 times", wave, {0, 1}, 20, {0, 1}},
        {"the second and third rows 1000 times", wave, {1, 2}, 1000, {1, 2}},
        {"the last two rows 20 times", wave, {last - 1, last}, 20, {last - 1, last}},
        {"the last two rows a hundredth", wave, {last - 1, last}, 0.01, {last - 1, last}},
        {"the second and third rows from the end a tenth", wave, {last - 2, last - 1}, 0.1, {last - 2, last - 1}},
        {"the third row 20 times", wave, {2}, 20, {2}},
        {"the third row from the end a tenth", wave, {last - 2}, 0.1, {last - 2}},
        {"the third and fourth rows 1000 times", wave, {2, 3}, 1000, {2, 3}},
    };
    for (const auto& c : cases) {
        Values i = c.column.i;
        for (const int k : c.rows)
            i[size_t(k)] *= c.factor;
        EXPECT_EQ(LoneRows::of(c.column.e, i, c.column.enabled, Limits).rows, c.lone) << c.name;
    }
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

// Two cycles of one record, each a table: a line sampled every second, the first table's rows 0 to 19, the second's
// 20 to 39 running on from them. Two rows 20 times too large at the first table's end or the second's start have no
// two neighbours on one side in their own table and are not judged by neighbours (here without the judgement of a
// factor, which tells them by the line beside them); given the table they run into (or on from), they are lone and
// named by their rows in their own table, with the line's values. Rows found in the neighbouring table are its own
// to name, not this one's.
TEST(LoneRows, TheCyclesOfOneRecordAreTheNeighboursOfEachOthersEndRows)
{
    const auto cycle = [](int from, const std::vector<int>& glitch) {
        std::vector<std::vector<float>> rows;
        for (int k = from; k < from + 20; ++k) {
            const float line = 1e-6f * float(k + 5);
            const bool off = std::find(glitch.begin(), glitch.end(), k) != glitch.end();
            rows.push_back({float(k - from), float(k), off ? 20 * line : line});
        }
        return TableTest::sampleTable(rows);
    };
    const auto table = [](const std::unique_ptr<ZelvanTable>& t) { return QVariant::fromValue<QObject*>(t.get()); };
    const auto rowsOf = [](const QVariantMap& found) {
        std::vector<int> rows;
        for (const QVariant& row : found.value(QStringLiteral("rows")).toList())
            rows.push_back(row.toInt());
        return rows;
    };
    {
        auto first = cycle(0, {18, 19}), second = cycle(20, {});
        EXPECT_TRUE(rowsOf(first->LoneCandidates(1, 2, 10, 20)).empty());
        const QVariantMap found = first->LoneCandidates(1, 2, 10, 20, 0, 0, {}, table(second));
        EXPECT_EQ(rowsOf(found), (std::vector<int>{18, 19}));
        EXPECT_NEAR(found.value(QStringLiteral("expected")).toList().value(1).toDouble(), 24e-6, 1e-8);
        EXPECT_TRUE(rowsOf(second->LoneCandidates(1, 2, 10, 20, 0, 0, table(first))).empty());
    }
    {
        auto first = cycle(0, {}), second = cycle(20, {20, 21});
        EXPECT_TRUE(rowsOf(second->LoneCandidates(1, 2, 10, 20)).empty());
        EXPECT_EQ(rowsOf(second->LoneCandidates(1, 2, 10, 20, 0, 0, table(first))),
                  (std::vector<int>{0, 1}));
        EXPECT_TRUE(rowsOf(first->LoneCandidates(1, 2, 10, 20, 0, 0, {}, table(second))).empty());
    }
}

} // namespace
